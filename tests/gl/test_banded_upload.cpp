// A reloaded image given to GL in bands of rows: the texture shows its old
// picture, exactly, until the last band is in and its new one, exactly, from
// then on, under a new name; the name it had is deleted only once the frame
// is drawn; an upload dropped by a new picture, or under way when the
// document's GL side goes, leaves no GL name and no budget behind.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <SDL.h>
#include <memory>
#include <vector>
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "render/DocumentGl.h"
#include "render/ImageDecode.h"
#include "tests/gl/ImageBytes.h"

namespace {

constexpr int oldSide = 8, newWidth = 16, newHeight = 40;

// A picture whose every pixel differs from its neighbours, so a row out of
// place or a band missing shows.
std::vector<Pixel> pattern(int width, int height, uint8_t seed) {
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back({uint8_t(seed + x * 7), uint8_t(y * 5 + seed), uint8_t(x ^ y), 255});
    return pixels;
}

std::unique_ptr<ByteBuffer> pngOf(int width, int height, uint8_t seed) {
    const std::vector<unsigned char> png = encodeImage(width, height, pattern(width, height, seed), true);
    return std::make_unique<ByteBuffer>(png.data(), uint32_t(png.size()));
}

DecodedImage decoded(int width, int height, uint8_t seed) {
    const std::unique_ptr<ByteBuffer> png = pngOf(width, height, seed);
    return decodeImageAs(ImageFormat::Png, png->bytes, png->size);
}

// The texture's level 0 as GL holds it.
std::vector<uint8_t> readBack(uint32_t name, int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

std::vector<uint8_t> bytesOf(const DecodedImage& image) {
    const auto* first = static_cast<const uint8_t*>(image.pixels());
    return std::vector<uint8_t>(first, first + size_t(image.width()) * image.height() * 4);
}

// The storage is made on a thread: the frames go on meanwhile, and so does
// this loop, until the upload ends (or a generous time passes).
template <typename EachFrame>
std::vector<Texture*> advanceUntilDone(DocumentGl& gl, size_t bytes, EachFrame eachFrame) {
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 30000) {
        std::vector<Texture*> done = gl.advanceUploads(bytes);
        if (!done.empty()) return done;
        eachFrame();
        SDL_Delay(1);
    }
    return {};
}

bool deletedSoon(uint32_t name) {
    const uint32_t start = SDL_GetTicks();
    while (glIsTexture(name) && SDL_GetTicks() - start < 30000) SDL_Delay(1);
    return !glIsTexture(name);
}

}  // namespace

TEST(BandedUpload, OldPictureUntilTheLastBandThenTheNewOneUnderANewName) {
    Demo demo;
    Texture* texture = demo.textures.push_back(
        new Texture("resources\\pic.png", pngOf(oldSide, oldSide, 1).release()));
    DocumentGl gl(demo, testMemory());
    const uint32_t old = gl.texture(*texture).id;
    const std::vector<uint8_t> oldPixels = readBack(old, oldSide, oldSide);
    const DecodedImage expected = decoded(newWidth, newHeight, 2);

    ASSERT_EQ(gl.startUpload(*texture, decoded(newWidth, newHeight, 2)), "");
    EXPECT_TRUE(gl.uploading(*texture));
    // Three rows a frame: fourteen frames for forty rows.
    int frames = 0;
    const std::vector<Texture*> done = advanceUntilDone(gl, size_t(newWidth) * 4 * 3, [&] {
        ++frames;
        ASSERT_EQ(gl.texture(*texture).id, old);
        ASSERT_EQ(texture->width, oldSide);
        ASSERT_EQ(readBack(old, oldSide, oldSide), oldPixels);
    });
    ASSERT_EQ(done, std::vector<Texture*>{texture});
    EXPECT_GE(frames, newHeight / 3);
    EXPECT_FALSE(gl.uploading(*texture));

    const uint32_t now = gl.texture(*texture).id;
    EXPECT_NE(now, old);
    EXPECT_EQ(texture->width, newWidth);
    EXPECT_EQ(texture->height, newHeight);
    EXPECT_EQ(readBack(now, newWidth, newHeight), bytesOf(expected));
    // The frame under way may still draw the old name (a thumbnail).
    EXPECT_TRUE(glIsTexture(old));
    gl.deleteForgotten();
    EXPECT_TRUE(deletedSoon(old));
    EXPECT_TRUE(glIsTexture(now));
}

// What a new picture replaces (the undo of an earlier reload, another
// reload), and a document whose GL side goes (Load, New, a quit) while
// bands are under way: nothing is left of the upload.
TEST(BandedUpload, DroppedOrLeftUnfinishedItLeavesNoNameAndNoBudget) {
    MemoryBudget memory(testMemoryLimit);
    Demo demo;
    Texture* texture = demo.textures.push_back(
        new Texture("resources\\pic.png", pngOf(oldSide, oldSide, 1).release()));
    GLuint firstNew = 0;
    {
        DocumentGl gl(demo, memory);
        const uint32_t old = gl.texture(*texture).id;
        ASSERT_EQ(gl.startUpload(*texture, decoded(newWidth, newHeight, 2)), "");
        // A first upload done: the texture's storage is now fixed in size.
        ASSERT_FALSE(advanceUntilDone(gl, SIZE_MAX, [] {}).empty());
        firstNew = gl.texture(*texture).id;
        gl.deleteForgotten();
        ASSERT_TRUE(deletedSoon(old));

        // Replaced by an image of another size (an undo) mid-upload.
        ASSERT_EQ(gl.startUpload(*texture, decoded(newWidth, newHeight, 3)), "");
        gl.advanceUploads(size_t(newWidth) * 4);
        const std::unique_ptr<ByteBuffer> small = pngOf(oldSide, oldSide, 4);
        ASSERT_EQ(gl.replaceImage(*texture, *small), "");
        EXPECT_FALSE(gl.uploading(*texture));
        EXPECT_TRUE(gl.advanceUploads(SIZE_MAX).empty());
        const DecodedImage expected = decoded(oldSide, oldSide, 4);
        EXPECT_EQ(readBack(gl.texture(*texture).id, oldSide, oldSide), bytesOf(expected));
        EXPECT_EQ(texture->width, oldSide);
        gl.deleteForgotten();
        EXPECT_TRUE(deletedSoon(firstNew));

        // Left under way when the document's GL side goes.
        ASSERT_EQ(gl.startUpload(*texture, decoded(newWidth, newHeight, 5)), "");
        gl.advanceUploads(size_t(newWidth) * 4);
    }
    glFinish();
    // Every name the test's uploads could have had.
    for (GLuint name = firstNew; name < firstNew + 16; ++name)
        EXPECT_FALSE(glIsTexture(name)) << name;
    EXPECT_EQ(memory.used(), 0u);
}
