// The beat view's arithmetic: zooming around the mouse, scroll limits, the
// pixel <-> beat round trip, following play; the ruler's steps and labels;
// snapping; the loop; tap tempo.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "rules/BeatView.h"

namespace {
constexpr float width = 750.0f, lastBeat = 528.0f;
}

TEST(BeatView, ZoomKeepsTheBeatUnderTheMouseAndStaysWithinLimits) {
    struct Case {
        float x, factor;
    } cases[] = {{0, 2}, {375, 1.25f}, {749, 8}, {100, 0.5f}, {600, 1000}, {20, 1e-3f}};
    BeatView view;
    for (const Case& c : cases) {
        const BeatAxis before = beatAxis(view, 0, width, lastBeat);
        const float under = before.beat(c.x);
        zoomAround(view, c.x, c.factor, width, lastBeat);
        const BeatAxis after = beatAxis(view, 0, width, lastBeat);
        const float ppb = resolvedPixelsPerBeat(view, width, lastBeat);
        EXPECT_GE(ppb, width / lastBeat * 0.999f);
        EXPECT_LE(ppb, maxPixelsPerBeat);
        EXPECT_GE(after.firstBeat, 0.0f);
        EXPECT_LE(after.lastBeat, lastBeat * 1.0001f);
        // Unless a limit was reached, the beat under the mouse stays there.
        if (ppb < maxPixelsPerBeat && ppb > width / lastBeat * 1.001f) {
            EXPECT_NEAR(after.beat(c.x), under, 1e-3f) << c.x << " x" << c.factor;
        }
    }
    // At the deepest zoom a sixteenth of a beat is wide enough to pick.
    zoomAround(view, 300, 1e6f, width, lastBeat);
    EXPECT_GE(resolvedPixelsPerBeat(view, width, lastBeat) / 16.0f, 12.0f);
}

TEST(BeatView, BeatAndPixelRoundTripAtEveryZoom) {
    for (float ppb : {width / lastBeat, 3.0f, 40.0f, 200.0f, maxPixelsPerBeat}) {
        BeatView view{100.0f, ppb, true};
        const BeatAxis axis = beatAxis(view, 30.0f, width, lastBeat);
        for (float beat : {100.0f, 100.25f, 101.0625f, axis.lastBeat})
            EXPECT_NEAR(axis.beat(axis.x(beat)), beat, 1e-3f) << ppb;
        EXPECT_NEAR(axis.x(axis.firstBeat), 30.0f, 1e-3f);
    }
}

TEST(BeatView, ScrollStopsAtTheEndsAndFollowingPlayStopsWhenTheBeatLeaves) {
    BeatView view{0.0f, 40.0f, true};
    scrollBy(view, -500, width, lastBeat, 0.0f);
    EXPECT_EQ(view.firstBeat, 0.0f);
    EXPECT_TRUE(view.followsPlay);
    scrollBy(view, 1e7f, width, lastBeat, 0.0f);
    EXPECT_FLOAT_EQ(view.firstBeat, lastBeat - width / 40.0f);
    EXPECT_FALSE(view.followsPlay);  // beat 0 is out of view
    // Playing on does not pull a view the user scrolled away.
    keepInView(view, 5.0f, width, lastBeat);
    EXPECT_FLOAT_EQ(view.firstBeat, lastBeat - width / 40.0f);
    // Scrolled back over the current beat, the view follows again and pages.
    scrollBy(view, -1e7f, width, lastBeat, 5.0f);
    EXPECT_TRUE(view.followsPlay);
    keepInView(view, 30.0f, width, lastBeat);
    const BeatAxis axis = beatAxis(view, 0, width, lastBeat);
    EXPECT_GT(30.0f, axis.firstBeat);
    EXPECT_LT(30.0f, axis.lastBeat);
    fitWhole(view);
    EXPECT_FLOAT_EQ(beatAxis(view, 0, width, lastBeat).lastBeat, lastBeat);
}

TEST(Ruler, StepsKeepLabelsApartAtEveryZoom) {
    const float minTick = 6.0f, minLabel = 48.0f;
    for (float ppb = width / lastBeat; ppb <= maxPixelsPerBeat; ppb *= 1.1f) {
        const RulerSteps steps = rulerSteps(ppb, minTick, minLabel);
        EXPECT_GE(steps.labelBeats * ppb, minLabel) << ppb;
        EXPECT_GE(steps.tickBeats * ppb, minTick) << ppb;
        // The finest that fits: half the step would not.
        if (steps.labelBeats > 0.25f && steps.labelBeats != beatsPerBar) {
            EXPECT_LT(steps.labelBeats / 2.0f * ppb, minLabel) << ppb;
        }
        // Labels fall on ticks, and bars on labels.
        EXPECT_EQ(std::fmod(steps.labelBeats, steps.tickBeats), 0.0f) << ppb;
        if (steps.labelBeats < beatsPerBar) {
            EXPECT_EQ(std::fmod(beatsPerBar, steps.labelBeats), 0.0f);
        }
    }
    EXPECT_EQ(rulerSteps(maxPixelsPerBeat, minTick, minLabel).tickBeats, 1.0f / 16.0f);
    EXPECT_EQ(rulerSteps(maxPixelsPerBeat, minTick, minLabel).labelBeats, 0.25f);
}

TEST(Ruler, LabelsCountBarsFromOneAtBeatZero) {
    const struct {
        float beat;
        const char* label;
    } cases[] = {{0, "1"}, {1, "1.2"}, {4, "2"}, {34, "9.3"}, {34.25f, "9.3.2"},
                 {527.75f, "132.4.4"}, {-4, "0"}};
    for (const auto& c : cases) EXPECT_EQ(rulerLabel(c.beat), c.label) << c.beat;
}

TEST(Snap, GridAnchorsAndAlt) {
    const std::vector<float> anchors = {10.1f, 20.0f};
    const struct {
        float beat;
        SnapGrid grid;
        bool free;
        float landed;
    } cases[] = {
        {3.4f, SnapGrid::Beat, false, 3.0f},      {3.6f, SnapGrid::Beat, false, 4.0f},
        {3.3f, SnapGrid::Quarter, false, 3.25f},  {3.3f, SnapGrid::Sixteenth, false, 3.3125f},
        {5.9f, SnapGrid::Bar, false, 4.0f},       {6.1f, SnapGrid::Bar, false, 8.0f},
        {3.3f, SnapGrid::Off, false, 3.3f},       {3.3f, SnapGrid::Beat, true, 3.3f},
        {10.2f, SnapGrid::Beat, false, 10.1f},    // an anchor inside the radius wins
        {10.4f, SnapGrid::Beat, false, 10.0f},    // outside it the grid does
        {19.9f, SnapGrid::Off, false, 20.0f},     // anchors hold with the grid off
        {10.2f, SnapGrid::Beat, true, 10.2f},     // Alt frees from anchors too
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(snapBeat(c.beat, c.grid, anchors, 0.25f, c.free), c.landed)
            << c.beat << " grid " << int(c.grid);
}

TEST(Loop, JumpsBackFromTheEndOnlyFromInside) {
    const LoopRange loop{32.0f, 48.0f};
    const struct {
        float previous, beat, landed;
        bool jumped;
    } cases[] = {
        {40.0f, 47.9f, 47.9f, false}, {47.9f, 48.1f, 32.1f, true}, {47.0f, 48.0f, 32.0f, true},
        {20.0f, 33.0f, 33.0f, false},  // entering from before plays on
        {60.0f, 61.0f, 61.0f, false},  // a seek past it plays on
        {31.9f, 48.5f, 48.5f, false},  // not from inside: no jump
    };
    for (const auto& c : cases) {
        const LoopStep step = loopStep(loop, c.previous, c.beat);
        EXPECT_FLOAT_EQ(step.beat, c.landed) << c.previous << " -> " << c.beat;
        EXPECT_EQ(step.jumped, c.jumped) << c.previous << " -> " << c.beat;
    }
    EXPECT_FALSE(loopStep(LoopRange{8, 8}, 8, 9).jumped);
}

TEST(TapTempo, MeanIntervalOfTheLastTapsSinceAPause) {
    const struct {
        std::vector<double> taps;
        float bpm;
    } cases[] = {
        {{}, 0.0f},
        {{1.0}, 0.0f},
        {{1.0, 1.5}, 120.0f},
        {{0.0, 0.5, 1.0, 1.5, 2.0}, 120.0f},
        {{0.0, 0.45, 0.9, 1.35}, 60.0f / 0.45f},
        {{0.0, 0.3, 10.0, 10.5, 11.0}, 120.0f},  // the pause starts a new count
        {{0.0, 0.3, 10.0}, 0.0f},
        // Only the last 8 taps: the early slow ones are forgotten.
        {{0.0, 1.0, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5}, 120.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(tapTempo(c.taps), c.bpm, 1e-3f) << c.taps.size();
}
