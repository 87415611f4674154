// The GL side of a document as a whole: built, drawn and destroyed, it leaves
// no GL object and no budget behind; a feedback effect played directly by an
// event advances every frame from a zero-filled first frame.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <vector>
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "tests/gl/RenderTest.h"

namespace {

// Adds a tenth of red to what it read last frame.
const char* const brighten =
    "uniform sampler2D tex;\n"
    "uniform vec2 resolution;\n"
    "void main() {\n"
    "    vec4 last = texture(tex, gl_FragCoord.xy / resolution);\n"
    "    colour = vec4(last.r + 0.1, last.g, last.b, 1.0);\n"
    "}\n";

// Encodes a 4 by 4 picture of one colour as a PNG file in memory, so the test below has real image
// bytes to decode without a file on disk.
std::vector<unsigned char> pngImage() {
    // Room to write into: a stream from SDL_RWFromMem cannot grow, so the encoded file must fit in
    // these 4096 bytes.
    std::vector<unsigned char> bytes(4096);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 9, 99, 199, 255));
    SDL_RWops* stream = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    // The last argument 0 leaves the stream open, because its position is still needed below.
    IMG_SavePNG_RW(surface, stream, 0);
    // The write position is the length of the encoded file; the unused tail of the buffer is cut
    // off.
    bytes.resize(size_t(SDL_RWtell(stream)));
    SDL_RWclose(stream);
    SDL_FreeSurface(surface);
    return bytes;
}

}  // namespace

TEST(DocumentGl, FeedbackPlayedByAnEventAdvancesEveryFrameFromBlack) {
    Demo demo;
    ShaderProgram* program = demo.shaders.push_back(
        new ShaderProgram("v", passThroughVertex, "f", fragment(brighten)));
    Effect* effect = demo.effects.push_back(new Effect("fb", program, nullptr, nullptr, true));
    demo.events.push_back(new Event("fb", effect, 0.0f, 100.0f));
    std::vector<int> reds;
    // Both runs share one Demo but build their own DocumentGl, so a picture left over from the
    // first run would show up in the second run's reds.
    for (int run = 0; run < 2; ++run) {
        DocumentGl gl(demo, testMemory());
        for (int frame = 0; frame < 3; ++frame) {
            // Blue has no red in it, so a frame that drew nothing would read 0 and miss the 26
            // expected of even the first frame.
            clearTo(0, 0, 1);
            // The same moment is drawn each time, so red can rise only through the effect reading
            // its own last picture.
            renderCurrentEvent(gl, frameAt(1.0f), RenderTarget::window());
            reds.push_back(opaque(readPixel(160, 90)).r);
        }
    }
    // 0.1, 0.2, 0.3 of red: the first frame read zeros, and each frame the last.
    for (int frame = 0; frame < 3; ++frame) {
        // One step is 0.1 * 255 = 25.5, so the exact reds are 25.5, 51 and 76.5 against 26, 52 and
        // 78 here; the tolerance of 2 also takes in 8-bit rounding.
        EXPECT_NEAR(reds[size_t(frame)], 26 * (frame + 1), 2) << frame;
        // Entries 0 to 2 are the first run and 3 to 5 the second.
        EXPECT_EQ(reds[size_t(frame)], reds[size_t(frame) + 3]) << "a fresh run repeats it";
    }
}

TEST(DocumentGl, DestroyedItLeavesNoGlObjectAndNoBudgetBehind) {
    // A budget of the test's own, so that the final zero counts this document alone.
    MemoryBudget memory(testMemoryLimit);
    Demo demo;
    const std::vector<unsigned char> png = pngImage();
    Texture* image = demo.textures.push_back(
        new Texture("resources\\image.png", new ByteBuffer(png.data(), uint32_t(png.size()))));
    ShaderProgram* copy = demo.shaders.push_back(new ShaderProgram(
        "v", passThroughVertex, "f",
        fragment("uniform sampler2D tex;\nuniform vec2 resolution;\n"
                 "void main() { colour = texture(tex, gl_FragCoord.xy / resolution); }\n")));
    Effect* input = demo.effects.push_back(new Effect("input", copy, image, nullptr, true));
    Effect* top = demo.effects.push_back(new Effect("top", copy, nullptr, input, false));
    demo.events.push_back(new Event("top", top, 0.0f, 10.0f));

    // Declared outside the block, since the names must outlive the DocumentGl that owns the
    // objects.
    std::vector<GLuint> textures, programs, shaders, buffers, arrays;
    {
        DocumentGl gl(demo, memory);
        preparePass(gl, frameAt(), RenderTarget::window());
        renderCurrentEvent(gl, frameAt(1.0f), RenderTarget::window());
        // The played effect draws onto the window, so it has no output texture.
        EXPECT_EQ(gl.effect(*top).outputTexture, 0u);
        textures = {gl.texture(*image).id, gl.effect(*input).outputTexture};
        const ProgramGl& built = gl.program(*copy);
        programs = {built.program};
        shaders = {built.vertexShader, built.fragmentShader};
        for (Effect* effect : {input, top}) {
            buffers.push_back(gl.effect(*effect).quadBuffer);
            arrays.push_back(gl.effect(*effect).quadVertexArray);
        }
        // Zero or an unused name is no object either, so the checks after destruction mean
        // something only if these names were live here.
        for (GLuint name : textures) ASSERT_TRUE(glIsTexture(name)) << name;
        for (GLuint name : arrays) ASSERT_TRUE(glIsVertexArray(name)) << name;
        ASSERT_TRUE(glIsProgram(programs[0]));
        EXPECT_GT(memory.used(), 0u);
    }
    for (GLuint name : textures) EXPECT_FALSE(glIsTexture(name)) << name;
    // GL keeps a deleted program alive while it is current, so this also fails if the program is
    // still in use.
    for (GLuint name : programs) EXPECT_FALSE(glIsProgram(name)) << name;
    // Likewise, a deleted shader lives on while attached to a program.
    for (GLuint name : shaders) EXPECT_FALSE(glIsShader(name)) << name;
    for (GLuint name : buffers) EXPECT_FALSE(glIsBuffer(name)) << name;
    for (GLuint name : arrays) EXPECT_FALSE(glIsVertexArray(name)) << name;
    EXPECT_EQ(memory.used(), 0u);
}
