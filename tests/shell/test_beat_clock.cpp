// The beat clock's float arithmetic against its worked values, the end rule
// and the key release rules.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "rules/BeatClock.h"
#include "app/Keys.h"

TEST(BeatClock, BeatToMillisecondsWorkedValues) {
    const struct {
        float beat;
        uint32_t ms;
    } cases[] = {{0.0f, 230}, {16.0f, 7615}, {160.0f, 74076}, {301.0f, 139153}, {528.0f, 243923}};
    for (const auto& c : cases) EXPECT_EQ(beatToMilliseconds(c.beat), c.ms) << "beat " << c.beat;
}

TEST(BeatClock, BeatsBeforeTheTrackGiveZeroMilliseconds) {
    EXPECT_EQ(beatToMilliseconds(-0.5f), 0u);
    EXPECT_EQ(beatToMilliseconds(-10.0f), 0u);
    EXPECT_EQ(beatToMilliseconds(std::numeric_limits<float>::quiet_NaN()), 0u);
}

TEST(BeatClock, FirstMillisecondAtOrPastBeatZero) {
    EXPECT_LT(beatAtTicks(1000 + 230, 1000), 0.0f);
    EXPECT_GE(beatAtTicks(1000 + 231, 1000), 0.0f);
    EXPECT_NEAR(beatAtTicks(1000 + 231, 1000), 0.0005f, 1e-6f);
    EXPECT_FLOAT_EQ(beatAtTicks(500, 500), -0.5f);
}

TEST(BeatClock, FirstMillisecondPastTheEndBeat) {
    const float before = beatAtTicks(139153, 0);
    const float after = beatAtTicks(139154, 0);
    EXPECT_FALSE(beatEndsRun(before, runEndBeat)) << before;
    EXPECT_TRUE(beatEndsRun(after, runEndBeat)) << after;
    EXPECT_NEAR(after, 301.0003f, 1e-4f);
    EXPECT_FALSE(beatEndsRun(301.0f, runEndBeat));
}

TEST(BeatClock, TheEditorKeepsTheWholeTimelineOpen) {
    const struct {
        float beat, end;
        bool editorShown, paused;
        RunEnd want;
    } cases[] = {
        {300.0f, runEndBeat, false, false, RunEnd::Plays},
        {301.5f, runEndBeat, false, false, RunEnd::Ends},
        {301.5f, runEndBeat, false, true, RunEnd::Ends},  // hiding the editor past the end
        {450.0f, runEndBeat, true, false, RunEnd::Plays},  // seeked there in the editor
        {450.0f, runEndBeat, true, true, RunEnd::Plays},
        {528.0f, runEndBeat, true, false, RunEnd::PausesAtTimelineEnd},
        {529.0f, runEndBeat, true, false, RunEnd::PausesAtTimelineEnd},
        {529.0f, runEndBeat, true, true, RunEnd::Plays},  // already waiting there
        // A document's own end: the run ends just past it, not at 301.
        {8.0f, 8.0f, false, false, RunEnd::Plays},
        {8.001f, 8.0f, false, false, RunEnd::Ends},
        {40.0f, 32.0f, false, false, RunEnd::Ends},
        {300.0f, 400.0f, false, false, RunEnd::Plays},
        {350.0f, 400.0f, false, false, RunEnd::Plays},  // past 301 when the document goes on
        {401.0f, 400.0f, false, false, RunEnd::Ends},
        {40.0f, 32.0f, true, false, RunEnd::Plays},  // the editor plays on past it
        {528.0f, 32.0f, true, false, RunEnd::PausesAtTimelineEnd},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runEndAt(c.beat, c.end, c.editorShown, c.paused), c.want)
            << "beat " << c.beat << " end " << c.end << " editor " << c.editorShown
            << " paused " << c.paused;
}

TEST(BeatClock, StartTicksAheadOfTheTickCountGivesPositiveElapsedTime) {
    // A seek to beat 16 at tick 100 puts the start 7515 ms in the "future"
    // of a counter that has not reached it yet: the difference wraps.
    const uint32_t start = 100 - beatToMilliseconds(16.0f);
    EXPECT_EQ(start, uint32_t(100) - 7615u);
    EXPECT_GT(start, 100u);
    EXPECT_NEAR(beatAtTicks(100, start), 16.0f, 0.01f);
    EXPECT_NEAR(beatAtTicks(100 + 4615, start), 26.0f, 0.01f);
}

TEST(BeatClock, WrappedTickCounter) {
    const uint32_t start = 0xFFFFFF00u;
    EXPECT_NEAR(beatAtTicks(0x100u, start), 512 * 130.0f / 60000.0f - 0.5f, 1e-5f);
}

TEST(Keys, ReleaseActions) {
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        KeyAction action;
    } cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, KeyAction::Quit},
        {SDLK_ESCAPE, KMOD_LCTRL, KeyAction::Quit},
        {SDLK_t, KMOD_LCTRL, KeyAction::ToggleEditor},
        {SDLK_t, KMOD_RCTRL, KeyAction::ToggleEditor},
        {SDLK_t, KMOD_LCTRL | KMOD_LSHIFT, KeyAction::ToggleEditor},
        {SDLK_t, KMOD_NONE, KeyAction::None},
        {SDLK_t, KMOD_LSHIFT, KeyAction::None},
        {SDLK_LCTRL, KMOD_LCTRL, KeyAction::None},
        {SDLK_SPACE, KMOD_NONE, KeyAction::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyReleaseAction(c.key, c.mod), c.action) << SDL_GetKeyName(c.key) << " " << c.mod;
}

TEST(BeatClock, AStartTakenBackByTheBeatsMillisecondsLandsOnThatBeat) {
    // Beat 0 stands 0.23 s into the track.
    EXPECT_DOUBLE_EQ(beatToMilliseconds(0.0f) / 1000.0, 0.23);
    // A clock started that far back from now reads the beat, and runs on.
    const float frozen = 123.25f;
    const uint32_t now = 500000;
    const uint32_t start = now - beatToMilliseconds(frozen);
    EXPECT_NEAR(beatAtTicks(now, start), frozen, 0.002f);
    EXPECT_NEAR(beatAtTicks(now + 60000, start), frozen + 130.0f, 0.01f);
}
