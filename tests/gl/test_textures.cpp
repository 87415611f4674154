// Image textures as a shader sees them: channel order (v.abgr), row order (top
// row at t = 0), nearest filtering with clamped coordinates, premultiplied
// alpha from the blit, what a Texture holds when its bytes or its file are
// not an image, and images refused by their declared size before decoding.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "document/Texture.h"
#include "tests/gl/ImageBytes.h"
#include "render/GlTexture.h"
#include "render/ImageDecode.h"
#include "tests/gl/RenderTest.h"

namespace {

// Samples texture unit 0 at (s, t): the left half of the window shows the
// texel's rgb, the right half its alpha, so all four channels reach the back
// buffer even when it has no alpha bits.
class ImageSampling : public ::testing::Test {
protected:
    void SetUp() override {
        probe = makeProgram(fragment(
            "uniform sampler2D tex;\n"
            "uniform vec2 resolution;\n"
            "uniform vec2 probe;\n"
            "void main() {\n"
            "    vec4 v = texture(tex, probe);\n"
            "    colour = gl_FragCoord.x < resolution.x * 0.5 ? vec4(v.rgb, 1.0)\n"
            "                                                 : vec4(v.aaa, 1.0);\n"
            "}\n"));
        ASSERT_TRUE(isLinked(*probe)) << testGl().program(*probe).compileLog;
    }

    Rgba sample(uint32_t texture, float s, float t) {
        auto effect = std::make_unique<Effect>("probe", probe.get(), nullptr, nullptr, false);
        effect->textureInputs.push_back(TextureInput::bare(texture));
        glUseProgram(testGl().program(*probe).program);
        glUniform2f(glGetUniformLocation(testGl().program(*probe).program, "probe"), s, t);
        render(*effect);
        const Rgba colour = readPixel(4, 4);
        const Rgba alpha = readPixel(testScreen.width - 4, 4);
        return Rgba{colour.r, colour.g, colour.b, alpha.r};
    }

    std::unique_ptr<ShaderProgram> probe;
};

struct Probe {
    float s, t;
    Rgba want;
};

struct ImageCase {
    const char* what;
    int width, height;
    std::vector<Pixel> pixels;
    bool png;
    std::vector<Probe> probes;
};

TEST_F(ImageSampling, ChannelAndRowOrderFilteringAndAlpha) {
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
        black{0, 0, 0, 255};
    const std::vector<ImageCase> cases = {
        {"opaque (r, g, b) samples as (1, b, g, r)", 1, 1, {{200, 100, 50, 255}}, false,
         {{0.5f, 0.5f, {255, 50, 100, 200}}}},
        {"2 x 1 red | blue: nearest, clamped outside 0..1", 2, 1, {red, blue}, false,
         {{0.02f, 0.5f, {255, 0, 0, 255}},
          {0.49f, 0.5f, {255, 0, 0, 255}},
          {0.51f, 0.5f, {255, 255, 0, 0}},
          {0.98f, 0.5f, {255, 255, 0, 0}},
          {-0.5f, 0.5f, {255, 0, 0, 255}},
          {1.5f, 0.5f, {255, 255, 0, 0}},
          {0.25f, -3.0f, {255, 0, 0, 255}},
          {0.75f, 4.0f, {255, 255, 0, 0}}}},
        {"top row (white) at t = 0", 1, 2, {white, black}, true,
         {{0.5f, 0.25f, {255, 255, 255, 255}}, {0.5f, 0.75f, {255, 0, 0, 0}}}},
        {"half-transparent white is premultiplied, alpha kept", 1, 1, {{255, 255, 255, 128}},
         true, {{0.5f, 0.5f, {128, 128, 128, 128}}}},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto texture = textureFromBytes(encodeImage(c.width, c.height, c.pixels, c.png));
        ASSERT_NE(testGl().texture(*texture).id, 0u);
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
        for (const Probe& p : c.probes) {
            const Rgba got = sample(testGl().texture(*texture).id, p.s, p.t);
            EXPECT_TRUE(near(got, p.want)) << "at (" << p.s << ", " << p.t << ") got "
                                           << describe(got) << " want " << describe(p.want);
        }
    }
}

TEST(ImageTexture, BytesThatAreNotAnImageKeepTheirBytesAndDecodeToNothing) {
    const std::string junk("this is not an image\0\x01\x02\xff", 24);
    testing::internal::CaptureStdout();
    auto texture = textureFromBytes(std::vector<unsigned char>(junk.begin(), junk.end()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no image, so nothing to report";
    EXPECT_EQ(testGl().texture(*texture).id, 0u);
    EXPECT_EQ(texture->width, 0);
    EXPECT_EQ(texture->height, 0);
    ASSERT_EQ(texture->image->size, junk.size());
    EXPECT_EQ(std::memcmp(texture->image->bytes, junk.data(), junk.size()), 0);
}

TEST(ImageTexture, FromAFileKeepsItsPathAndBytes) {
    const Pixel grey{90, 90, 90, 255};
    const std::vector<unsigned char> png = encodeImage(3, 2, std::vector<Pixel>(6, grey), true);
    std::filesystem::create_directories("build/gl-test-shaders");
    {
        std::ofstream("build/gl-test-shaders/image.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    Texture texture("build\\gl-test-shaders\\image.png");
    EXPECT_EQ(texture.name, "build\\gl-test-shaders\\image.png");
    EXPECT_NE(testGl().texture(texture).id, 0u);
    EXPECT_EQ(texture.width, 3);
    EXPECT_EQ(texture.height, 2);
    ASSERT_EQ(texture.image->size, png.size());
    EXPECT_EQ(std::memcmp(texture.image->bytes, png.data(), png.size()), 0);
}

TEST(ImageTexture, MissingFileGivesAnEmptyTextureAndOneLine) {
    testing::internal::CaptureStdout();
    Texture texture("build\\gl-test-shaders\\no such image.png");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testGl().texture(texture).id, 0u);
    EXPECT_EQ(texture.width, 0);
    EXPECT_EQ(texture.height, 0);
    ASSERT_NE(texture.image, nullptr);
    EXPECT_EQ(texture.image->size, 0u);
    EXPECT_NE(out.find("no such image.png"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// A thumbnail queued in the GUI's draw list names the texture until the
// frame is drawn: forgetting it takes it out of the document's GL side at
// once (a later use makes a new one), but its name stays valid until then.
TEST(ImageTexture, AForgottenTextureIsDeletedOnlyWhenTheForgottenAreDeleted) {
    const size_t before = testMemory().used();
    auto texture = textureFromBytes(encodeImage(1, 1, {{1, 2, 3, 255}}, true));
    const GLuint id = testGl().texture(*texture).id;
    ASSERT_TRUE(glIsTexture(id));
    testGl().forget(*texture);
    EXPECT_TRUE(glIsTexture(id));
    EXPECT_EQ(testGl().textureNamed(id), nullptr);
    const GLuint again = testGl().texture(*texture).id;
    EXPECT_NE(again, id) << "a use after forget makes a new texture";
    testGl().forget(*texture);
    testGl().deleteForgotten();
    EXPECT_FALSE(glIsTexture(id));
    EXPECT_FALSE(glIsTexture(again));
    EXPECT_EQ(testMemory().used(), before);
}

std::string decodingOutput(TestTexture* texture,
                           const std::vector<unsigned char>& bytes) {
    testing::internal::CaptureStdout();
    *texture = textureFromBytes(bytes);
    return testing::internal::GetCapturedStdout();
}

TEST(ImageTexture, EachFormatWhoseSizeIsReadFirstStillDecodes) {
    // 3 x 2 images made with ImageMagick's convert (QOI by hand).
    for (const char* extension : {"gif", "jpg", "ppm", "qoi", "tif", "webp"}) {
        SCOPED_TRACE(extension);
        const size_t before = testMemory().used();
        {
            Texture texture(std::string("tests\\gl\\images\\three-by-two.") + extension);
            EXPECT_NE(testGl().texture(texture).id, 0u);
            EXPECT_EQ(texture.width, 3);
            EXPECT_EQ(texture.height, 2);
            EXPECT_EQ(testMemory().used(), before + rgbaBytes(3, 2));
            testGl().forget(texture);
            testGl().deleteForgotten();
        }
        EXPECT_EQ(testMemory().used(), before);
    }
}

TEST(ImageTexture, SizesPastTheLargestTextureAreRefusedBeforeDecoding) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const size_t before = testMemory().used();
    TestTexture texture;
    const std::string out = decodingOutput(&texture, pngClaiming(40000, 40000));
    EXPECT_EQ(out, "Cannot decode image memory image: it declares 40000 x 40000 pixels, more than "
                   "the largest texture (" + std::to_string(largest) + " x " +
                   std::to_string(largest) + " pixels)\n");
    EXPECT_EQ(testGl().texture(*texture).id, 0u);
    EXPECT_EQ(texture->width, 0);
    EXPECT_EQ(texture->height, 0);
    EXPECT_EQ(testMemory().used(), before);
}

TEST(ImageTexture, DecodedImagesAreChargedToTheBudgetAndRefusedPastIt) {
    const std::vector<unsigned char> png = encodeImage(64, 32, std::vector<Pixel>(64 * 32), true);
    const size_t size = rgbaBytes(64, 32);
    {
        // One byte less than the image needs.
        MemoryBudget tight(size - 1);
        Texture refused("memory image", new ByteBuffer(png.data(), uint32_t(png.size())));
        DocumentGl gl(tight);
        testing::internal::CaptureStdout();
        EXPECT_EQ(gl.texture(refused).id, 0u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Cannot decode image memory image: it declares 64 x 32 pixels (8192 bytes), "
                  "more than the 8191 bytes left of the document memory budget\n");
        EXPECT_EQ(tight.used(), 0u);
    }

    MemoryBudget& budget = testMemory();
    const size_t before = budget.used();

    auto texture = textureFromBytes(png);
    const GLuint id = testGl().texture(*texture).id;
    EXPECT_NE(id, 0u);
    EXPECT_EQ(budget.used(), before + size);
    testGl().forget(*texture);
    testGl().deleteForgotten();
    EXPECT_FALSE(glIsTexture(id));
    EXPECT_EQ(budget.used(), before);
    testGl().texture(*texture);
    EXPECT_EQ(budget.used(), before + size);
    testGl().texture(*texture);  // decoding again replaces, never charges twice
    EXPECT_EQ(budget.used(), before + size);
}

// A document of one texture whose image is bytes, built with the images
// decoded ahead; what it printed.
std::string buildingOutput(Demo& demo, const std::vector<unsigned char>& bytes,
                           std::vector<DecodedImage> ahead, std::unique_ptr<DocumentGl>* gl,
                           MemoryBudget& memory) {
    demo.textures.push_back(
        new Texture("memory image", new ByteBuffer(bytes.data(), uint32_t(bytes.size()))));
    testing::internal::CaptureStdout();
    *gl = std::make_unique<DocumentGl>(demo, memory, std::move(ahead), MakeGl::AtFirstUse);
    return testing::internal::GetCapturedStdout();
}

std::vector<DecodedImage> decodedAhead(const std::vector<unsigned char>& bytes) {
    std::vector<DecodedImage> images;
    images.push_back(decodeImageAhead(bytes.data(), bytes.size(), testMemoryLimit));
    return images;
}

// An image decoded on another thread is uploaded only after the checks the
// GL thread makes of any image: the same texels, the same refusals.
TEST(ImageTexture, AnImageDecodedAheadPassesTheChecksOfOneDecodedHere) {
    std::vector<Pixel> pixels;
    for (int n = 0; n < 64 * 32; ++n)
        pixels.push_back({uint8_t(n), uint8_t(n / 64 * 8), 200, uint8_t(n % 3 ? 255 : 128)});
    const std::vector<unsigned char> png = encodeImage(64, 32, pixels, true);
    const auto serial = textureFromBytes(png);
    ASSERT_EQ(serial->width, 64);

    // One byte less than the image needs, for the refusal below.
    MemoryBudget tight(rgbaBytes(64, 32) - 1);
    Demo taken;
    std::unique_ptr<DocumentGl> gl;
    EXPECT_EQ(buildingOutput(taken, png, decodedAhead(png), &gl, testMemory()), "");
    Texture& texture = *taken.textures[0];
    ASSERT_EQ(texture.width, 64);
    ASSERT_EQ(texture.height, 32);
    EXPECT_TRUE(texels(gl->texture(texture).id, 64, 32) ==
                texels(testGl().texture(*serial).id, 64, 32));
    gl.reset();

    Demo refused;
    const std::string out = buildingOutput(refused, png, decodedAhead(png), &gl, tight);
    EXPECT_EQ(out, "Cannot decode image memory image: it declares 64 x 32 pixels (8192 bytes), "
                   "more than the 8191 bytes left of the document memory budget\n");
    EXPECT_EQ(gl->texture(*refused.textures[0]).id, 0u);
    EXPECT_EQ(refused.textures[0]->width, 0);
    EXPECT_EQ(tight.used(), 0u);
}

// Uploaded at first use (as at start-up), a document's images are still
// decoded and named, in document order, as its GL side is built, so their
// sizes (what Save numbers them by) and names are known at once. Asked for
// in the middle of binding a draw's inputs, the unit bound last keeps its
// texture.
TEST(ImageTexture, ADocumentsImagesAreNamedAtOnceAndUploadedWhenFirstAskedFor) {
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    const std::vector<unsigned char> wide = encodeImage(2, 1, {red, green}, true);
    const std::vector<unsigned char> tall = encodeImage(1, 2, {blue, red}, true);
    Demo demo;
    for (const auto* bytes : {&wide, &tall})
        demo.textures.push_back(
            new Texture("image", new ByteBuffer(bytes->data(), uint32_t(bytes->size()))));
    DocumentGl gl(demo, testMemory(), {}, MakeGl::AtFirstUse);
    Texture& first = *demo.textures[0];
    Texture& second = *demo.textures[1];
    EXPECT_TRUE(first.decodes() && second.decodes());
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(second.height, 2);

    uint32_t firstName = 0, secondName = 0;
    for (uint32_t name = 1; name < 4096; ++name) {
        if (gl.textureNamed(name) == &first) firstName = name;
        if (gl.textureNamed(name) == &second) secondName = name;
    }
    ASSERT_NE(firstName, 0u);
    EXPECT_GT(secondName, firstName);
    // A name that was never bound is no texture yet.
    EXPECT_FALSE(glIsTexture(firstName));
    EXPECT_FALSE(glIsTexture(secondName));

    const uint32_t other = createTexture(1, 1, &blue, clampWrapMode());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, other);
    EXPECT_EQ(gl.texture(first).id, firstName);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), other);
    const auto reference = textureFromBytes(wide);
    EXPECT_TRUE(texels(firstName, 2, 1) == texels(testGl().texture(*reference).id, 2, 1));
    testGl().forget(*reference);
    testGl().deleteForgotten();
    EXPECT_FALSE(glIsTexture(secondName));
    glBindTexture(GL_TEXTURE_2D, 0);
    deleteTexture(other);
}

// Ahead of the GL thread, nothing is decoded that the GL thread would refuse
// before decoding; the GL thread then decodes (or refuses) as always.
TEST(ImageTexture, ImagesNotDecodedAheadAreLeftToTheGlThread) {
    const std::vector<unsigned char> notAnImage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm'};
    const std::vector<unsigned char> huge = pngClaiming(40000, 40000);
    EXPECT_TRUE(decodeImageAhead(notAnImage.data(), notAnImage.size(), testMemoryLimit).empty());
    EXPECT_TRUE(decodeImageAhead(huge.data(), huge.size(), testMemoryLimit).empty());

    TestTexture serial;
    const std::string serialOut = decodingOutput(&serial, huge);
    Demo demo;
    std::unique_ptr<DocumentGl> gl;
    EXPECT_EQ(buildingOutput(demo, huge, decodedAhead(huge), &gl, testMemory()), serialOut);
    EXPECT_EQ(gl->texture(*demo.textures[0]).id, 0u);

    const std::vector<unsigned char> png = encodeImage(3, 2, std::vector<Pixel>(6), true);
    Demo fallback;
    EXPECT_EQ(buildingOutput(fallback, png, std::vector<DecodedImage>(1), &gl, testMemory()), "");
    EXPECT_NE(gl->texture(*fallback.textures[0]).id, 0u);
    EXPECT_EQ(fallback.textures[0]->width, 3);
}

TEST(ImageTexture, AFormatWhoseSizeCannotBeReadFirstIsNotDecoded) {
    const std::string xpm =
        "/* XPM */\nstatic char* dot[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n";
    TestTexture texture;
    const std::string out =
        decodingOutput(&texture, std::vector<unsigned char>(xpm.begin(), xpm.end()));
    EXPECT_EQ(out, "Cannot decode image memory image: its size cannot be read before decoding\n");
    EXPECT_EQ(testGl().texture(*texture).id, 0u);
}

TEST(ImageTexture, ANameThatIsNotARegularFileIsRefusedOnOneLine) {
    std::filesystem::create_directories("build/gl-test-shaders/folder.png");
    testing::internal::CaptureStdout();
    Texture texture("build\\gl-test-shaders\\folder.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot read file build\\gl-test-shaders\\folder.png: a directory, not a regular "
              "file\n");
    EXPECT_EQ(testGl().texture(texture).id, 0u);
    EXPECT_EQ(texture.image->size, 0u);
}

}  // namespace
