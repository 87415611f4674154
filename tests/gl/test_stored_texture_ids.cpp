// Texture inputs across a save and a load into a running program: the input
// that names one of the document's textures names the same image after the
// load, although the image got another GL name; other numbers are kept.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "render/DocumentBuild.h"
#include "tests/DocumentBytes.h"
#include "tests/gl/GlTest.h"

namespace {

Bytes pngBytes() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 10, 30, 255));
    Bytes out(65536);
    SDL_RWops* stream = SDL_RWFromMem(out.data(), int(out.size()));
    IMG_SavePNG_RW(surface, stream, 0);
    out.resize(size_t(SDL_RWtell(stream)));
    SDL_RWclose(stream);
    SDL_FreeSurface(surface);
    return out;
}

LoadedDocument readBack(const Bytes& bytes) {
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    LoadedDocument demo = readDocument(file, "test.demo", testMemory(), nullptr);
    std::fclose(file);
    return demo;
}

}  // namespace

TEST(StoredTextureIds, LoadIntoARunningProgramKeepsWhatInputsShow) {
    const Bytes png = pngBytes();
    Demo demo;
    demo.textures.push_back(new Texture("junk.png", new ByteBuffer("not an image", 12)));
    Texture* red = demo.textures.push_back(
        new Texture("resources\\red.png", new ByteBuffer(png.data(), uint32_t(png.size()))));
    DocumentGl gl(demo, testMemory());
    const uint32_t image = gl.texture(*red).id;
    // The built-in cards hold the first names of this context.
    ASSERT_GT(image, 2u);
    const uint32_t foreign = image + 1000;
    demo.effects.push_back(new Effect("wired", nullptr, red, nullptr, false));
    demo.effects[0]->textureInputs.push_back(TextureInput::bare(foreign));

    const Bytes file = written(demo);
    // Stored as the image's name in a process started from the file.
    EXPECT_EQ(parsed(file).effects[0].textureInputs, (std::vector<uint32_t>{1, foreign}));

    const LoadedDocument loaded = readBack(file);
    ASSERT_TRUE(loaded);
    Texture* reread = loaded.demo->textures[1];
    const uint32_t reloaded = loaded.gl->texture(*reread).id;
    ASSERT_NE(reloaded, 0u);
    EXPECT_NE(reloaded, image);
    EXPECT_EQ(loaded.demo->effects[0]->textureInputs,
              (std::list<TextureInput>{TextureInput::of(reread), TextureInput::bare(foreign)}));
    EXPECT_EQ(written(*loaded.demo), file);
}
