// The built-in production: two cards stored in the program, eight shader
// programs from resources, nine effects and seven events. The cards are made
// first so they receive the first GL texture names of the context, which a
// saved document records.
#include "app/Builtin.h"
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include "app/EmbeddedAssets.h"
#include "document/Demo.h"
#include "render/GlTexture.h"

uint32_t introTexture = 0;
uint32_t outroTexture = 0;

namespace {
uint32_t cardTexture(const unsigned char* png, uint32_t length, const char* what) {
    SDL_RWops* stream = SDL_RWFromConstMem(png, static_cast<int>(length));
    SDL_Surface* decoded = IMG_LoadPNG_RW(stream);
    SDL_RWclose(stream);
    if (!decoded) {
        std::printf("Cannot decode the %s card: %s\n", what, IMG_GetError());
        return 0;
    }
    int32_t width = 0;
    int32_t height = 0;
    const uint32_t name = textureFromSurface(decoded, &width, &height);
    SDL_FreeSurface(decoded);
    return name;
}

struct EffectRow {
    const char* name;
    int shader;
    uint32_t* texture;
    int inputEffect;
    bool feedback;
};

struct EventRow {
    const char* name;
    int effect;
    float start;
    float end;
};
}  // namespace

Demo* buildBuiltinProduction() {
    introTexture = cardTexture(introImage, introImageLength, "intro");
    outroTexture = cardTexture(outroImage, outroImageLength, "outro");

    Demo* demo = new Demo();
    static const char* const fragments[] = {
        "resources\\bol.frag",      "resources\\scroller.frag", "resources\\stars.frag",
        "resources\\fancy.frag",    "resources\\gol_back.frag", "resources\\gol_front.frag",
        "resources\\gol_post.frag", "resources\\texture.frag"};
    for (const char* fragment : fragments)
        demo->shaders.push_back(new ShaderProgram("resources\\default.vert", fragment));

    const EffectRow effects[] = {
        {"intro", 7, &introTexture, -1, false}, {"bol", 0, nullptr, -1, false},
        {"scroller", 1, nullptr, -1, false},    {"stars", 2, nullptr, -1, false},
        {"fancy", 3, nullptr, -1, false},       {"outro", 7, &outroTexture, -1, false},
        {"gol_back", 4, nullptr, -1, true},     {"gol_front", 5, nullptr, 6, false},
        {"gol_post", 6, nullptr, 7, false},
    };
    for (const EffectRow& row : effects) {
        demo->effects.push_back(new Effect(row.name, demo->shaders[row.shader],
                                           row.texture ? *row.texture : 0,
                                           row.inputEffect >= 0 ? demo->effects[row.inputEffect]
                                                                : nullptr,
                                           row.feedback));
    }

    const EventRow events[] = {
        {"intro", 0, 0.0f, 16.0f},          {"bol", 1, 16.0f, 160.0f},
        {"scroller", 2, 160.0f, 224.0f},    {"stars", 3, 224.0f, 288.0f},
        {"fancy", 4, 288.0f, 416.0f},       {"game_of_life", 8, 416.0f, 512.0f},
        {"outro", 5, 512.0f, 528.0f},
    };
    for (const EventRow& row : events)
        demo->events.push_back(new Event(row.name, demo->effects[row.effect], row.start, row.end));
    return demo;
}
