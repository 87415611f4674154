// The frame function: a frame state is drawn at its target's size, onto a
// target cleared to its clear colour, with ShaderToy's iFrame counted for the
// event that plays; the Viewport's kind of target leaves the window alone.
#include <gtest/gtest.h>
#include <vector>
#include "document/Demo.h"
#include "render/FrameState.h"
#include "tests/gl/RenderTest.h"

namespace {

constexpr int32_t width = 64, height = 32;

// Red when "resolution" is the target's size; green counts iFrame in tenths;
// the right half is left to the clear colour.
const char* const sizeAndFrame =
    "uniform vec2 resolution;\n"
    "uniform int iFrame;\n"
    "void main() {\n"
    "    if (gl_FragCoord.x > resolution.x / 2.0) discard;\n"
    "    colour = vec4(resolution == vec2(64.0, 32.0) ? 1.0 : 0.0, float(iFrame) / 10.0, 0.0, 1.0);\n"
    "}\n";

// One effect drawing sizeAndFrame, played by an event from beat 0 to 10.
Effect* playedEffect(Demo& demo) {
    ShaderProgram* program = demo.shaders.push_back(
        new ShaderProgram("test.vert", passThroughVertex, "test.frag", fragment(sizeAndFrame)));
    Effect* effect = demo.effects.push_back(new Effect("e", program, nullptr, nullptr, false));
    demo.events.push_back(new Event("first", effect, 0.0f, 10.0f));
    return effect;
}

}  // namespace

TEST(FrameState, DrawsAtTheTargetsSizeOverItsClearColourAndCountsTheFrames) {
    Demo demo;
    Effect* effect = playedEffect(demo);
    demo.events.push_back(new Event("second", effect, 10.0f, 20.0f));
    DocumentGl gl(demo, testMemory());
    // An export's kind of target, smaller than the window.
    FramebufferObject target(width, height);
    FrameState frame;
    frame.target = RenderTarget::framebufferObject(target.framebuffer, width, height);
    frame.clearColour = {0.0f, 0.0f, 1.0f, 1.0f};

    const struct {
        float beat;
        int frame;  // iFrame, -1 where no event plays
    } frames[] = {{1.0f, 0}, {1.5f, 1}, {2.0f, 2}, {10.0f, 0}, {11.0f, 1}, {30.0f, -1}, {12.0f, 0}};
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "beat " << f.beat);
        frame.inputs.beat = f.beat;
        drawFrame(gl, frame);
        EXPECT_TRUE(near(opaque(target.pixel(width - 4, height / 2)), Rgba{0, 0, 255, 255}));
        const Rgba left = opaque(target.pixel(4, height / 2));
        if (f.frame < 0) {
            EXPECT_TRUE(near(left, Rgba{0, 0, 255, 255})) << describe(left);
        } else {
            EXPECT_EQ(frame.inputs.frame, f.frame);
            EXPECT_TRUE(near(left, Rgba{255, uint8_t(f.frame * 255 / 10), 0, 255}, 2))
                << describe(left);
        }
    }
}

TEST(FrameState, TheViewportsTargetIsTheEffectsOutputAndTheWindowIsLeftAlone) {
    Demo demo;
    Effect* effect = playedEffect(demo);
    DocumentGl gl(demo, testMemory());
    clearTo(0, 1, 0);
    FrameState frame;
    frame.target = RenderTarget::effectOutput(width, height);
    frame.clearColour = {0.0f, 0.0f, 1.0f, 1.0f};
    frame.inputs.beat = 1.0f;
    drawFrame(gl, frame);
    EXPECT_TRUE(near(opaque(readPixel(4, 4)), Rgba{0, 255, 0, 255})) << "the window is untouched";
    const EffectGl& output = gl.effect(*effect);
    ASSERT_NE(output.outputTexture, 0u);
    EXPECT_EQ(output.width, width);
    const std::vector<uint8_t> pixels = texels(output.outputTexture, width, height);
    const size_t right = (size_t(height / 2) * width + (width - 4)) * 4;
    const size_t left = (size_t(height / 2) * width + 4) * 4;
    EXPECT_EQ(pixels[right + 2], 255) << "the output is cleared to the clear colour";
    EXPECT_EQ(pixels[left], 255) << "drawn at the target's size";
}
