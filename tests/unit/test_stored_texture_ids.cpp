// The numbers a file stores for texture inputs: an input referring to one of
// the document's textures is stored as its position among the textures that
// decode (the GL name it gets in a process started from the file), and read
// back as a reference to that texture; every other number passes unchanged.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "document/Demo.h"
#include "document/StoredTextureIds.h"

namespace {
// A texture as decoding left it: decoded when it has a size.
Texture* texture(Demo& demo, int32_t side) {
    Texture* made = demo.textures.push_back(new Texture("t", new ByteBuffer("", 0)));
    made->width = made->height = side;
    return made;
}
}  // namespace

TEST(StoredTextureIds, WrittenAndReadAsATable) {
    Demo demo;
    Texture* first = texture(demo, 4);
    Texture* broken = texture(demo, 0);
    Texture* second = texture(demo, 2);
    Texture stranger("elsewhere", new ByteBuffer("", 0));
    stranger.width = stranger.height = 1;
    const StoredTextureIds ids(demo.textures.pointers());

    const struct {
        TextureInput input;
        uint32_t stored;
    } written[] = {{TextureInput::of(first), 1},     {TextureInput::of(second), 2},
                   {TextureInput::of(broken), 0},    {TextureInput::of(&stranger), 0},
                   {TextureInput::bare(0), 0},       {TextureInput::bare(2), 2},
                   {TextureInput::bare(7), 7},       {TextureInput::bare(4000000000u), 4000000000u}};
    for (const auto& c : written) EXPECT_EQ(ids.stored(c.input), c.stored) << c.stored;

    const struct {
        uint32_t stored;
        TextureInput input;
    } read[] = {{1, TextureInput::of(first)}, {2, TextureInput::of(second)},
                {0, TextureInput::bare(0)},   {3, TextureInput::bare(3)},
                {0xFFFFFFFFu, TextureInput::bare(0xFFFFFFFFu)}};
    for (const auto& c : read) EXPECT_EQ(ids.loaded(c.stored), c.input) << c.stored;
}

TEST(StoredTextureIds, LoadingResolvesNumbersOnceAndKeepsTheRest) {
    Demo demo;
    texture(demo, 0);
    Texture* image = texture(demo, 8);
    Effect* effect = demo.effects.push_back(new Effect("e", nullptr, nullptr, nullptr, false));
    effect->textureInputs = {TextureInput::bare(1), TextureInput::bare(2),
                             TextureInput::bare(0)};
    loadTextureInputs(demo);
    EXPECT_EQ(effect->textureInputs,
              (std::list<TextureInput>{TextureInput::of(image), TextureInput::bare(2),
                                       TextureInput::bare(0)}));
}
