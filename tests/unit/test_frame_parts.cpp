// Parts of an export: how a range splits (contiguous, covering, each at
// least a keyframe interval unless the range is shorter) and which events
// leave state behind that a later part must draw again, and which programs
// the frames of a range draw.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/Event.h"
#include "document/ShaderProgram.h"
#include "rules/ExportOptions.h"
#include "rules/FrameParts.h"
#include "rules/FrameTiming.h"

namespace {
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tarvik");
    return parseCommandLine(int(args.size()), args.data());
}
}  // namespace

TEST(FrameParts, SplitTable) {
    const struct {
        int64_t frames;
        int parts;
        int64_t minimum;
        std::vector<FrameRange> expected;
    } cases[] = {
        // on keyframe intervals: 2 s at 30 fps and at 25 fps
        {600, 2, 60, {{0, 300}, {300, 600}}},
        {1000, 4, 50, {{0, 250}, {250, 500}, {500, 750}, {750, 1000}}},
        // off them: the split follows the frames, not the keyframes
        {610, 2, 60, {{0, 305}, {305, 610}}},
        {4168, 4, 60, {{0, 1042}, {1042, 2084}, {2084, 3126}, {3126, 4168}}},
        {7, 3, 1, {{0, 2}, {2, 4}, {4, 7}}},
        // fewer parts than asked, so each holds a keyframe interval
        {240, 8, 60, {{0, 60}, {60, 120}, {120, 180}, {180, 240}}},
        {100, 4, 60, {{0, 100}}},
        // a range shorter than one part
        {50, 4, 120, {{0, 50}}},
        {1, 2, 1, {{0, 1}}},
        // as many parts as frames, and no frames at all
        {3, 20, 1, {{0, 1}, {1, 2}, {2, 3}}},
        {0, 4, 60, {}},
    };
    for (const auto& c : cases) {
        const auto parts = splitFrames(c.frames, c.parts, c.minimum);
        EXPECT_EQ(parts, c.expected) << c.frames << " frames, " << c.parts << " parts";
        int64_t next = 0;
        for (const FrameRange& part : parts) {
            EXPECT_EQ(part.first, next);
            EXPECT_TRUE(part.end - part.first >= c.minimum || parts.size() == 1);
            next = part.end;
        }
        EXPECT_EQ(next, c.frames);
    }
}

TEST(FrameParts, PartsOfTheCommandLineFollowFrameRateAndOutput) {
    const struct {
        std::vector<const char*> args;
        const char* expected;
    } cases[] = {
        // 13 beats at 130 bpm are 6 s: 180 frames at 30 fps, keyframes every 60
        {{"--export", "a.mp4", "--fps", "30", "--to", "13", "--parts", "4"},
         "0:60\n60:120\n120:180\n"},
        {{"--export", "a.mkv", "--fps", "60", "--to", "13", "--parts", "2"}, "0:180\n180:360\n"},
        {{"--export", "a.mp4", "--fps", "10", "--to", "13", "--parts", "9"}, "0:20\n20:40\n40:60\n"},
        // frames of a picture sequence have no keyframes to keep
        {{"--export", "f/%03d.png", "--fps", "10", "--to", "13", "--parts", "4"},
         "0:15\n15:30\n30:45\n45:60\n"},
        {{"--export", "a.mp4", "--fps", "30", "--from", "1", "--to", "2", "--parts", "4"},
         "0:14\n"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parse(c.args);
        ASSERT_EQ(line.kind, CommandKind::Parts) << line.error;
        EXPECT_EQ(partsText(line.options), c.expected) << c.args[1];
    }
}

TEST(FrameParts, EventsThatCarryStateToLaterFrames) {
    Demo demo;
    auto effect = [&](const char* name, bool feedback) {
        return demo.effects.push_back(new Effect(name, nullptr, nullptr, nullptr, feedback));
    };
    Effect* plain = effect("plain", false);
    Effect* chain = effect("chain", false);
    Effect* trail = effect("trail", true);
    Effect* reader = effect("reader", false);
    Effect* loopA = effect("loopA", false);
    Effect* loopB = effect("loopB", false);
    Effect* self = effect("self", false);
    chain->effectInputs = {nullptr, plain};
    reader->effectInputs = {plain, trail};
    loopA->effectInputs = {loopB};
    loopB->effectInputs = {loopA};
    self->effectInputs = {self};
    const auto stateful = statefulEffects(demo);
    EXPECT_EQ(stateful, (std::unordered_set<const Effect*>{trail, loopA, loopB, self}));

    const struct {
        Effect* played;
        bool keeps;
    } cases[] = {{plain, false}, {chain, false}, {trail, true}, {reader, true},
                 {loopA, true},  {self, true},   {nullptr, false}};
    for (const auto& c : cases) {
        const Event event("e", c.played, 0.0f, 1.0f);
        EXPECT_EQ(eventKeepsState(&event, stateful), c.keeps)
            << (c.played ? c.played->name : "none");
    }
    EXPECT_FALSE(eventKeepsState(nullptr, stateful));
}

// 10 fps at 130 bpm: frame n at beat 0.21667 n, so no frame lands in
// [10, 10.1) (frames 46 and 47 are at 9.967 and 10.183).
TEST(FrameParts, ProgramsTheFramesOfARangeDraw) {
    Demo demo;
    auto program = [&](const char* name) {
        return demo.shaders.push_back(new ShaderProgram("v", "", name, ""));
    };
    auto effect = [&](const char* name, ShaderProgram* shader) {
        return demo.effects.push_back(new Effect(name, shader, nullptr, nullptr, false));
    };
    auto event = [&](Effect* effect, float start, float end) {
        demo.events.push_back(new Event("e", effect, start, end));
    };
    ShaderProgram *pa = program("a"), *pb = program("b"), *pd = program("d"), *pe = program("e"),
                  *pf = program("f"), *pg = program("g"), *ph = program("h"),
                  *pi = program("i");
    Effect* a = effect("a", pa);
    Effect* b = effect("b", pb);
    Effect* unshaded = effect("c", nullptr);
    Effect* d = effect("d", pd);
    Effect* shared = effect("shared", pb);
    a->effectInputs = {nullptr, b, unshaded, shared, a};
    unshaded->effectInputs = {d};  // not drawn: an effect without a program reads nothing
    event(effect("h", ph), 4.0f, 8.0f);
    event(a, 0.0f, 2.0f);
    event(effect("e", pe), 2.0f, 4.0f);
    event(effect("i", pi), 5.0f, 6.0f);    // under the earlier event at beats 4 to 8
    event(effect("f", pf), 10.0f, 10.1f);  // between two frames
    event(effect("g", pg), 20.0f, 30.0f);  // past the range
    event(nullptr, 12.0f, 14.0f);

    const struct {
        double from;
        int64_t frames;
        std::vector<const ShaderProgram*> expected;
    } cases[] = {
        {0.0, 70, {pa, pb, pe, ph}},    // beats 0 to 15
        {0.0, 10, {pa, pb}},            // beats 0 to 1.95
        {0.0, 11, {pa, pb, pe}},        // frame 10 at beat 2.17
        {4.5, 20, {ph}},                // inside the event at 4 to 8, into the gap after it
        {10.0, 1, {pf}},                // a frame exactly on the short event's start
        {19.99, 1000000000, {pg}},      // a billion frames, one event after the range's start
        {-5.0, 20, {}},                 // before every event
        {0.0, 0, {}},
    };
    // The effects as drawn: an event's effect, then its inputs.
    const FrameClock firstBeats{0.0, 10, 130.0, 0.0, 44100};
    EXPECT_EQ(playedEffects(demo, firstBeats, 9),
              (std::vector<const Effect*>{a, b, unshaded, shared}));
    for (const auto& c : cases) {
        const FrameClock clock{c.from, 10, 130.0, 0.0, 44100};
        EXPECT_EQ(programsOf(playedEffects(demo, clock, c.frames)), c.expected)
            << "from " << c.from << ", " << c.frames << " frames";
    }
}
