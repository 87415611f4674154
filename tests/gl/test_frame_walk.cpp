// The frame as a whole on real GL: draws and outputs counted for long chains
// (walked without recursion, and started in one draw per effect by the
// prepare pass), a frame ended early by the stop check, and effect outputs
// refused past the document memory budget.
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

// effects[i] reads effects[i - 1]; all draw with one program.
// The document lists them in chain order, or reversed.
struct Chain {
    Chain(ShaderProgram* program, size_t length, bool reversed = false) {
        std::vector<std::unique_ptr<Effect>> made;
        for (size_t i = 0; i < length; ++i) {
            made.push_back(std::make_unique<Effect>("link", program, nullptr,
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

// Notes the deepest stack address it runs at, right before each draw; it
// never stops the frame.
struct StackDepthProbe final : StopCheck {
    bool stopRequested() override {
        char here = 0;
        const auto address = reinterpret_cast<uintptr_t>(&here);
        if (deepest == 0 || address < deepest) deepest = address;
        return false;
    }
    uintptr_t deepest = 0;
};

FrameCounts renderNotingStackDepth(Effect& top, FrameInputs inputs, uintptr_t& deepest) {
    StackDepthProbe probe;
    inputs.stop = &probe;
    const FrameCounts counts = renderEffect(testGl(), top, inputs, RenderTarget::window());
    deepest = probe.deepest;
    return counts;
}

TEST(FrameWalk, LongChainRendersWithTheStackDepthOfAShortOne) {
    // The full 140,000-effect chain is walked in the unit tests; drawn for real
    // it would take minutes here. One-pixel outputs keep the draws cheap.
    auto copy = copyProgram();
    Chain shortChain(copy.get(), 2), longChain(copy.get(), 1000);
    FrameInputs tiny = frameAt();
    tiny.width = 1;
    tiny.height = 1;
    uintptr_t shallow = 0, deep = 0;
    renderNotingStackDepth(shortChain.last(), tiny, shallow);
    const FrameCounts counts = renderNotingStackDepth(longChain.last(), tiny, deep);
    EXPECT_EQ(counts.rendered, 1000u);
    EXPECT_EQ(counts.outputs, 999u);
    const intptr_t deeper = intptr_t(shallow) - intptr_t(deep);
    EXPECT_LE(deeper, 256) << "rendering went " << deeper << " bytes deeper";
}

TEST(FrameWalk, PreparePassStartsAChainInOneDrawPerEffect) {
    auto copy = copyProgram();
    // In array order every effect's input comes first, and in reverse order the
    // first effect pulls in all the others: both are one draw per effect.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "last effect first" : "first effect first");
        Chain listed(copy.get(), 100, reversed);
        DocumentGl gl(listed.demo);
        const FrameCounts counts = preparePass(gl, frameAt(), RenderTarget::window());
        EXPECT_EQ(counts.rendered, 100u);
        EXPECT_EQ(counts.outputs, 99u);
        // Every effect read by another has its output; the last one needs none.
        for (size_t i = 0; i + 1 < listed.effects.size(); ++i)
            ASSERT_NE(gl.effect(*listed.effects[i]).outputTexture, 0u) << i;
        EXPECT_EQ(gl.effect(listed.last()).outputTexture, 0u);
    }
}

// Lets `left` effects draw, then asks for a stop.
struct StopAfter final : StopCheck {
    bool stopRequested() override { return --left < 0; }
    int left = 0;
};

TEST(FrameWalk, StopCheckEndsTheFrameAtTheNextEffect) {
    auto copy = copyProgram();
    Chain chain(copy.get(), 50);
    StopAfter stop;
    FrameInputs inputs = frameAt();
    inputs.stop = &stop;

    stop.left = 10;
    FrameCounts counts = renderEffect(testGl(), chain.last(), inputs, RenderTarget::window());
    EXPECT_TRUE(counts.stopped);
    EXPECT_EQ(counts.rendered, 10u);

    stop.left = 7;
    DocumentGl gl(chain.demo);
    counts = preparePass(gl, inputs, RenderTarget::window());
    EXPECT_TRUE(counts.stopped);
    EXPECT_EQ(counts.rendered, 7u);

    // Asked once per effect, and a frame it never stops is whole.
    stop.left = 50;
    counts = renderEffect(testGl(), chain.last(), inputs, RenderTarget::window());
    EXPECT_FALSE(counts.stopped);
    EXPECT_EQ(counts.rendered, 50u);
}

TEST(FrameWalk, OutputsPastTheMemoryBudgetAreRefusedAndBindNothing) {
    auto solid = solidProgram(0, 1, 0);
    auto copy = copyProgram();
    Effect input("input", solid.get(), 0, nullptr, false);
    Effect parent("parent", copy.get(), 0, &input, false);
    const size_t frame = rgbaBytes(testScreen.width, testScreen.height);

    // Leave room for less than one output (one texture).
    MemoryBudget& budget = documentMemory();
    const size_t filler = budget.limit() - budget.used() - (frame - 1);
    ASSERT_TRUE(budget.reserve(filler));
    testing::internal::CaptureStdout();
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        clearTo(1, 0, 0);
        const FrameCounts counts = render(parent);
        EXPECT_EQ(counts.rendered, 2u);
        EXPECT_EQ(counts.outputs, 0u);
        EXPECT_EQ(testGl().effect(input).outputTexture, 0u);
        EXPECT_EQ(testGl().effect(input).framebuffer, 0u);
        // Unit 0 holds texture 0, which samples black.
        const Rgba seen = opaque(readPixel(160, 90));
        EXPECT_TRUE(near(seen, Rgba{0, 0, 0, 255})) << describe(seen);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Not making effect outputs of " + std::to_string(testScreen.width) + " x " +
                       std::to_string(testScreen.height) +
                       ": past the document memory budget; inputs without an output bind "
                       "nothing\n");

    // With room again the output is made, counted, and given back when destroyed.
    budget.release(filler);
    const size_t before = budget.used();
    EXPECT_EQ(render(parent).outputs, 1u);
    EXPECT_EQ(budget.used(), before + frame);
    const Rgba seen = opaque(readPixel(160, 90));
    EXPECT_TRUE(near(seen, Rgba{0, 255, 0, 255})) << describe(seen);
    destroyOutput(testGl().effect(input));
    EXPECT_EQ(budget.used(), before);
    EXPECT_EQ(testGl().effect(input).outputTexture, 0u);
    EXPECT_EQ(testGl().effect(input).framebuffer, 0u);
}

}  // namespace
