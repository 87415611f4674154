// The frame walk without GL: the order effects are drawn in, which draw into
// their own outputs and which is shown, each effect drawn at most once per
// frame however often it is reached, cycles and none entries, the early stop, the prepare pass in one
// draw per effect, and a 140,000-effect chain walked without deep recursion.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "document/Demo.h"
#include "rules/FrameWalk.h"

namespace {

// Records what the walk asks for, by effect name.
class Recorder final : public FrameWalk::Steps {
public:
    bool readsInputs(const Effect& effect) override { return effect.name != "clears"; }
    bool draw(Effect& effect, bool intoOutput, bool shown) override {
        drawn.push_back(effect.name);
        if (intoOutput) outputs.push_back(effect.name);
        if (shown) this->shown.push_back(effect.name);
        noteStackDepth();
        return true;
    }
    bool stop() override { return stopAfter >= 0 && int(drawn.size()) >= stopAfter; }

    // The deepest stack address seen while drawing, to tell whether the walk
    // nests a call per level of the graph.
    void noteStackDepth() {
        char here = 0;
        const auto address = reinterpret_cast<uintptr_t>(&here);
        if (deepest == 0 || address < deepest) deepest = address;
    }

    std::vector<std::string> drawn, outputs, shown;
    int stopAfter = -1;
    uintptr_t deepest = 0;
};

using Names = std::vector<std::string>;

// effects[i] reads effects[i - 1].
std::vector<std::unique_ptr<Effect>> chain(size_t length) {
    std::vector<std::unique_ptr<Effect>> effects;
    effects.reserve(length);
    for (size_t i = 0; i < length; ++i)
        effects.push_back(std::make_unique<Effect>(std::to_string(i), nullptr, nullptr,
                                                   i ? effects.back().get() : nullptr, false));
    return effects;
}

Recorder walkFrom(Effect& top, bool captureTop = false) {
    Recorder steps;
    FrameWalk walk(steps);
    walk.render(top, captureTop);
    EXPECT_EQ(walk.counts().rendered, steps.drawn.size());
    EXPECT_EQ(walk.counts().outputs, steps.outputs.size());
    return steps;
}

TEST(FrameWalk, InputsComeFirstIntoTheirOutputsAndOnlyTheTopIsShown) {
    Effect a("a", nullptr, nullptr, nullptr, false), b("b", nullptr, nullptr, nullptr, false);
    Effect c("c", nullptr, nullptr, nullptr, false);
    Effect top("top", nullptr, nullptr, &a, false);
    top.effectInputs.push_back(&b);
    a.effectInputs.push_back(&c);
    Recorder steps = walkFrom(top);
    EXPECT_EQ(steps.drawn, (Names{"c", "a", "b", "top"}));
    EXPECT_EQ(steps.outputs, (Names{"c", "a", "b"}));
    EXPECT_EQ(steps.shown, (Names{"top"}));
    EXPECT_EQ(walkFrom(top, true).outputs, (Names{"c", "a", "b", "top"}));
    // A feedback effect played by an event writes its output and is shown.
    Effect looped("looped", nullptr, nullptr, nullptr, true);
    const Recorder played = walkFrom(looped);
    EXPECT_EQ(played.outputs, (Names{"looped"}));
    EXPECT_EQ(played.shown, (Names{"looped"}));
}

TEST(FrameWalk, EffectReachedTwiceIsDrawnOnce) {
    // Listed twice; and a diamond (a reads b and c, both read d).
    Effect shared("shared", nullptr, nullptr, nullptr, true);
    Effect parent("parent", nullptr, nullptr, &shared, false);
    parent.effectInputs.push_back(&shared);
    Recorder twice = walkFrom(parent);
    EXPECT_EQ(twice.drawn, (Names{"shared", "parent"}));
    EXPECT_EQ(twice.outputs, (Names{"shared"}));

    Effect d("d", nullptr, nullptr, nullptr, true);
    Effect b("b", nullptr, nullptr, &d, false), c("c", nullptr, nullptr, &d, false);
    Effect a("a", nullptr, nullptr, &b, false);
    a.effectInputs.push_back(&c);
    Recorder diamond = walkFrom(a);
    EXPECT_EQ(diamond.drawn, (Names{"d", "b", "c", "a"}));
    EXPECT_EQ(diamond.outputs, (Names{"d", "b", "c"}));
}

TEST(FrameWalk, SharedInputsCostOneDrawPerEffectNotOnePerPath) {
    // 24 effects, each reading the next one twice: 2^23 paths, 24 draws.
    auto effects = chain(24);
    for (size_t i = 1; i < effects.size(); ++i)
        effects[i]->effectInputs.push_back(effects[i - 1].get());
    Recorder steps = walkFrom(*effects.back());
    EXPECT_EQ(steps.drawn.size(), 24u);
    EXPECT_EQ(steps.outputs.size(), 23u);
}

TEST(FrameWalk, CyclesNoneEntriesAndEffectsThatOnlyClear) {
    // a -> b -> a: b is drawn and keeps a's last output; a draws after it.
    Effect a("a", nullptr, nullptr, nullptr, false), b("b", nullptr, nullptr, &a, false);
    a.effectInputs.push_back(&b);
    EXPECT_EQ(walkFrom(a).drawn, (Names{"b", "a"}));

    Effect self("self", nullptr, nullptr, nullptr, false);
    self.effectInputs.push_back(&self);
    EXPECT_EQ(walkFrom(self).drawn, (Names{"self"}));

    Effect input("input", nullptr, nullptr, nullptr, false);
    Effect holes("holes", nullptr, nullptr, nullptr, false);
    holes.effectInputs = {nullptr, &input, nullptr};
    EXPECT_EQ(walkFrom(holes).drawn, (Names{"input", "holes"}));

    // An effect that only clears reads nothing, so its inputs are not drawn.
    Effect clears("clears", nullptr, nullptr, &input, false);
    Effect parent("parent", nullptr, nullptr, &clears, false);
    Recorder steps = walkFrom(parent);
    EXPECT_EQ(steps.drawn, (Names{"clears", "parent"}));
    EXPECT_EQ(steps.outputs, (Names{"clears"}));
}

TEST(FrameWalk, StopEndsTheFrameBeforeTheNextDraw) {
    auto effects = chain(10);
    Recorder steps;
    steps.stopAfter = 4;
    FrameWalk walk(steps);
    walk.render(*effects.back(), false);
    EXPECT_TRUE(walk.counts().stopped);
    EXPECT_EQ(steps.drawn, (Names{"0", "1", "2", "3"}));

    // A stopped walk draws nothing more, in the prepare pass either.
    Demo demo;
    for (auto& effect : effects) demo.effects.push_back(effect.release());
    walk.prepare(demo);
    EXPECT_EQ(steps.drawn.size(), 4u);
}

TEST(FrameWalk, PrepareDrawsEveryEffectOnceAndWhatOthersReadIntoItsOutput) {
    struct Case {
        const char* order;
        bool reversed;
    };
    for (const Case& c : {Case{"inputs first", false}, Case{"readers first", true}}) {
        SCOPED_TRACE(c.order);
        auto effects = chain(300);
        if (c.reversed) std::reverse(effects.begin(), effects.end());
        Demo demo;
        for (auto& effect : effects) demo.effects.push_back(std::move(effect));
        demo.effects.push_back(new Effect("loose", nullptr, nullptr, nullptr, false));
        demo.effects.push_back(nullptr);
        Recorder steps;
        FrameWalk walk(steps);
        walk.prepare(demo);
        EXPECT_EQ(steps.drawn.size(), 301u);
        // All but the last of the chain are read; the last and "loose" are not.
        EXPECT_EQ(steps.outputs.size(), 299u);
        EXPECT_EQ(std::count(steps.outputs.begin(), steps.outputs.end(), "299"), 0);
        EXPECT_EQ(std::count(steps.outputs.begin(), steps.outputs.end(), "loose"), 0);
        EXPECT_EQ(steps.drawn.front(), "0");
    }
}

TEST(FrameWalk, InputReadOnlyThroughAnEffectOutsideTheDocumentIsDrawnOnce) {
    // "removed" is not in the document's list, yet "reader" takes it.
    Demo demo;
    Effect* input = demo.effects.push_back(new Effect("input", nullptr, nullptr, nullptr, true));
    Effect removedEffect("removed", nullptr, nullptr, input, false);
    Effect* removed = &removedEffect;
    demo.effects.push_back(new Effect("reader", nullptr, nullptr, removed, false));
    Recorder steps;
    FrameWalk walk(steps);
    walk.prepare(demo);
    EXPECT_EQ(steps.drawn, (Names{"input", "removed", "reader"}));
    EXPECT_EQ(steps.outputs, (Names{"input", "removed"}));
}

TEST(FrameWalk, ChainOf140000EffectsNeedsNoDeeperStackThanAChainOfTwo) {
    // Recursing per level would need megabytes of stack here and overflow the
    // default; the walk's own depth does not grow with the chain.
    auto shortChain = chain(2);
    const Recorder shallow = walkFrom(*shortChain.back());
    auto longChain = chain(140000);
    const Recorder deep = walkFrom(*longChain.back());
    EXPECT_EQ(deep.drawn.size(), 140000u);
    EXPECT_EQ(deep.outputs.size(), 139999u);
    EXPECT_EQ(deep.drawn.front(), "0");
    EXPECT_EQ(deep.drawn.back(), "139999");
    const intptr_t deeper = intptr_t(shallow.deepest) - intptr_t(deep.deepest);
    EXPECT_LE(deeper, 256) << "the walk went " << deeper << " bytes deeper";
}

}  // namespace
