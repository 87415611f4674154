// The frame walk wired to real GL: a chain drawn through every output onto
// the window, the stop check, the prepare pass leaving the outputs others
// read, and effect outputs refused past the document memory budget.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "render/EffectDraw.h"
#include "tests/gl/RenderTest.h"

namespace {

// effects[i] reads effects[i - 1]; the first draws with its own program, the
// rest with another. The document lists them in chain order, or reversed.
struct Chain {
    Chain(ShaderProgram* first, ShaderProgram* rest, size_t length, bool reversed = false) {
        std::vector<std::unique_ptr<Effect>> made;
        for (size_t i = 0; i < length; ++i) {
            made.push_back(std::make_unique<Effect>("link", i ? rest : first, nullptr,
                                                    i ? made.back().get() : nullptr, false));
            effects.push_back(made.back().get());
        }
        if (reversed) std::reverse(made.begin(), made.end());
        for (auto& effect : made) demo.effects.push_back(std::move(effect));
    }
    Effect& last() { return *effects.back(); }

    Demo demo;
    std::vector<Effect*> effects;
};

// What the stop check saw in one frame: how often it was asked and the
// deepest stack address it ran at (it runs right before each draw). It stops
// the frame once asked more than stopAfter times, or never when negative.
struct RecordingStop final : StopCheck {
    bool stopRequested() override {
        char here = 0;
        const auto address = reinterpret_cast<uintptr_t>(&here);
        if (deepest == 0 || address < deepest) deepest = address;
        ++asked;
        return stopAfter >= 0 && asked > stopAfter;
    }
    int asked = 0;
    int stopAfter = -1;
    uintptr_t deepest = 0;
};

// A frame whose stop check is stopCheck, reset to stop after stopAfter.
FrameInputs checkedFrame(RecordingStop& stopCheck, int stopAfter) {
    stopCheck = RecordingStop{};
    stopCheck.stopAfter = stopAfter;
    FrameInputs inputs = frameAt();
    inputs.stop = &stopCheck;
    return inputs;
}

FrameCounts renderChecked(RecordingStop& stopCheck, Effect& top, int stopAfter = -1) {
    return renderEffect(testGl(), top, checkedFrame(stopCheck, stopAfter), RenderTarget::window());
}

TEST(FrameWalk, RenderAndPreparePassDrawThroughTheWalkOnGl) {
    // The walk's order, stop and depth on long chains are the unit tests';
    // here its steps draw for real: the first link's colour reaches the
    // window through every output, and the GL side nests no call per level.
    auto green = solidProgram(0, 1, 0);
    auto copy = copyProgram();
    Chain shortChain(green.get(), copy.get(), 2), chain(green.get(), copy.get(), 64);
    RecordingStop stopCheck;
    renderChecked(stopCheck, shortChain.last());
    const uintptr_t shallow = stopCheck.deepest;
    clearTo(1, 0, 0);
    FrameCounts counts = renderChecked(stopCheck, chain.last());
    EXPECT_EQ(counts.rendered, 64u);
    EXPECT_EQ(counts.outputs, 63u);
    EXPECT_FALSE(counts.stopped);
    EXPECT_EQ(stopCheck.asked, 64);
    const Rgba seen = opaque(readPixel(160, 90));
    EXPECT_TRUE(near(seen, Rgba{0, 255, 0, 255})) << describe(seen);
    const intptr_t deeper = intptr_t(shallow) - intptr_t(stopCheck.deepest);
    EXPECT_LE(deeper, 256) << "rendering went " << deeper << " bytes deeper";

    counts = renderChecked(stopCheck, chain.last(), 10);
    EXPECT_TRUE(counts.stopped);
    EXPECT_EQ(counts.rendered, 10u);

    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "last effect first" : "first effect first");
        Chain listed(green.get(), copy.get(), 64, reversed);
        DocumentGl gl(listed.demo, testMemory());
        counts = preparePass(gl, checkedFrame(stopCheck, 7), RenderTarget::window());
        EXPECT_TRUE(counts.stopped);
        EXPECT_EQ(counts.rendered, 7u);
        counts = preparePass(gl, frameAt(), RenderTarget::window());
        EXPECT_EQ(counts.rendered, 64u);
        EXPECT_EQ(counts.outputs, 63u);
        // Every effect read by another has its output; the last one needs none.
        for (size_t i = 0; i + 1 < listed.effects.size(); ++i)
            ASSERT_NE(gl.effect(*listed.effects[i]).outputTexture, 0u) << i;
        EXPECT_EQ(gl.effect(listed.last()).outputTexture, 0u);
    }
}

TEST(FrameWalk, OutputsPastTheMemoryBudgetAreRefusedAndBindNothing) {
    auto solid = solidProgram(0, 1, 0);
    auto copy = copyProgram();
    Effect input("input", solid.get(), 0, nullptr, false);
    Effect parent("parent", copy.get(), 0, &input, false);
    const size_t frame = rgbaBytes(testScreen.width, testScreen.height);

    // Room for less than one output (one texture).
    MemoryBudget tight(frame - 1);
    DocumentGl refused(tight);
    testing::internal::CaptureStdout();
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        clearTo(1, 0, 0);
        const FrameCounts counts = renderEffect(refused, parent, frameAt(), RenderTarget::window());
        EXPECT_EQ(counts.rendered, 2u);
        EXPECT_EQ(counts.outputs, 0u);
        EXPECT_EQ(refused.effect(input).outputTexture, 0u);
        EXPECT_EQ(refused.effect(input).framebuffer, 0u);
        // Unit 0 holds texture 0, which samples black.
        const Rgba seen = opaque(readPixel(160, 90));
        EXPECT_TRUE(near(seen, Rgba{0, 0, 0, 255})) << describe(seen);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Not making effect outputs of " + std::to_string(testScreen.width) + " x " +
                       std::to_string(testScreen.height) +
                       ": past the document memory budget; inputs without an output bind "
                       "nothing\n");

    // With room for it the output is made, counted, and given back when destroyed.
    MemoryBudget roomy(frame);
    DocumentGl made(roomy);
    EXPECT_EQ(renderEffect(made, parent, frameAt(), RenderTarget::window()).outputs, 1u);
    EXPECT_EQ(roomy.used(), frame);
    const Rgba seen = opaque(readPixel(160, 90));
    EXPECT_TRUE(near(seen, Rgba{0, 255, 0, 255})) << describe(seen);
    destroyOutput(made.effect(input), roomy);
    EXPECT_EQ(roomy.used(), 0u);
    EXPECT_EQ(made.effect(input).outputTexture, 0u);
    EXPECT_EQ(made.effect(input).framebuffer, 0u);
}

}  // namespace
