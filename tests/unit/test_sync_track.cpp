// Sync tracks without GL: the value at a beat for every interpolation and
// place on a track, the key edits the editor makes, and the name rules.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include "document/EngineInputs.h"
#include "document/SyncTrack.h"

namespace {
// The two kinds of non-finite float: the tests below offer them as beats and values and expect
// each to be refused.
const float infinity = std::numeric_limits<float>::infinity();
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Every kind of segment, one after another, from a negative beat.
SyncTrack everyKind() {
    SyncTrack track("t");
    // A key's interpolation shapes the segment that starts at it, so the smooth key at beat 0
    // governs beats 0 to 4. Keys stand 4 beats apart, which makes quarters and halves of a segment
    // exact floats. Tests that edit this track count its keys from 0 to 4.
    track.setKeys({{-4.0f, 1.0f, Interpolation::linear},
                   {0.0f, 3.0f, Interpolation::smooth},
                   {4.0f, -1.0f, Interpolation::ramp},
                   {8.0f, 2.0f, Interpolation::step},
                   {12.0f, 5.0f, Interpolation::linear}});
    return track;
}
}  // namespace

TEST(SyncTrackValue, TableOfPlacesAndInterpolations) {
    const SyncTrack track = everyKind();
    // The place in a segment is t = (beat - key beat) / (next beat - key beat). At beat -3, t is 1
    // / 4 and the linear segment from 1 to 3 gives 1 + 2 * 0.25 = 1.5. At beat 6 the ramp has t =
    // 0.5 and weight 0.25, so -1 + 3 * 0.25 = -0.25.
    const struct {
        float beat;
        float want;
        const char* where;
    } cases[] = {
        {-100.0f, 1.0f, "long before the first key"},
        {-4.0001f, 1.0f, "just before the first key"},
        {-4.0f, 1.0f, "on the first key"},
        {-3.0f, 1.5f, "linear, a quarter in"},
        {-2.0f, 2.0f, "linear, halfway, negative beat"},
        {0.0f, 3.0f, "on a key"},
        {1.0f, 3.0f - 4.0f * 0.15625f, "smooth, a quarter in: t*t*(3-2t)"},
        {2.0f, 1.0f, "smooth, halfway"},
        {5.0f, -1.0f + 3.0f * 0.0625f, "ramp, a quarter in: t*t"},
        {6.0f, -0.25f, "ramp, halfway"},
        {8.0f, 2.0f, "on a step key"},
        {11.999f, 2.0f, "step holds up to the next key"},
        {12.0f, 5.0f, "on the last key (its linear has no next key)"},
        {1000.0f, 5.0f, "long after the last key"},
    };
    // EXPECT_FLOAT_EQ allows a few float steps, since the implementation may round in another
    // order than the expected expressions do.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(track.valueAt(c.beat), c.want) << c.where << " (beat " << c.beat << ")";
}

TEST(SyncTrackValue, NoKeyReadsZeroAndOneKeyReadsItsValueEverywhere) {
    SyncTrack track("t");
    for (float beat : {-5.0f, 0.0f, 7.5f}) EXPECT_EQ(track.valueAt(beat), 0.0f);
    // With a single key there is no segment, so its linear interpolation has nothing to blend
    // towards and the value holds on both sides.
    track.setKeys({{3.0f, 0.75f, Interpolation::linear}});
    for (float beat : {-5.0f, 3.0f, 7.5f}) EXPECT_EQ(track.valueAt(beat), 0.75f);
}

TEST(SyncTrackValue, SegmentsMeetAtTheirEndsForEveryKind) {
    for (int kind = 0; kind < interpolationCount; ++kind) {
        const Interpolation interpolation = Interpolation(kind);
        EXPECT_EQ(interpolate(interpolation, 2.0f, 6.0f, 0.0f), 2.0f) << kind;
        // A step keeps its start value even at t = 1. The jump comes from valueAt moving on to the
        // next key, as the table above shows at beats 11.999 and 12.
        const float end = interpolation == Interpolation::step ? 2.0f : 6.0f;
        EXPECT_EQ(interpolate(interpolation, 2.0f, 6.0f, 1.0f), end) << kind;
    }
}

TEST(SyncTrackKeys, InsertKeepsOrderAndRefusesTakenOrNonFiniteBeats) {
    SyncTrack track("t");
    // insertKey returns the index where the key landed: 4 goes into an empty track at 0, -2 goes
    // before it at 0, and 1 goes between them at 1. The refused inserts after that must leave
    // these three keys as they are.
    EXPECT_EQ(track.insertKey({4.0f, 1.0f}), 0u);
    EXPECT_EQ(track.insertKey({-2.0f, 2.0f}), 0u);
    EXPECT_EQ(track.insertKey({1.0f, 3.0f}), 1u);
    EXPECT_EQ(track.insertKey({1.0f, 9.0f}), SyncTrack::noKey);
    EXPECT_EQ(track.insertKey({infinity, 9.0f}), SyncTrack::noKey);
    EXPECT_EQ(track.insertKey({5.0f, notANumber}), SyncTrack::noKey);
    ASSERT_EQ(track.keys().size(), 3u);
    EXPECT_EQ(trackKeysProblem(track.keys()), nullptr);
    // keyAt wants a key on exactly that beat, while segmentAt gives the last key at or before it.
    // Beat 1.5 therefore has no key but lies in the segment of key 1, and beat -3 comes before the
    // first key at -2.
    EXPECT_EQ(track.keyAt(1.0f), 1u);
    EXPECT_EQ(track.keyAt(1.5f), SyncTrack::noKey);
    EXPECT_EQ(track.segmentAt(1.5f), 1u);
    EXPECT_EQ(track.segmentAt(-3.0f), SyncTrack::noKey);
}

TEST(SyncTrackKeys, MovesStayBetweenNeighboursAndValuesStayFinite) {
    SyncTrack track = everyKind();
    // Key 1 may move strictly between its neighbours at -4 and 4. Indices thus stay valid through
    // a move, because a key cannot trade places with another.
    EXPECT_TRUE(track.setKeyBeat(1, -3.5f));
    EXPECT_FALSE(track.setKeyBeat(1, -4.0f));  // onto the previous key
    EXPECT_FALSE(track.setKeyBeat(1, 4.0f));   // onto the next key
    EXPECT_FALSE(track.setKeyBeat(1, 6.0f));   // past it
    EXPECT_FALSE(track.setKeyBeat(4, notANumber));
    // The last key has a neighbour on one side only, at beat 8, so any finite beat above that is
    // allowed.
    EXPECT_TRUE(track.setKeyBeat(4, 100.0f));
    EXPECT_FALSE(track.setKeyValue(0, infinity));
    EXPECT_TRUE(track.setKeyValue(0, -7.0f));
    EXPECT_EQ(track.keys()[1].beat, -3.5f);
    EXPECT_EQ(track.keys()[0].value, -7.0f);
    EXPECT_EQ(trackKeysProblem(track.keys()), nullptr);
    // removeKey hands back the removed key. The key moved to beat -3.5 is then the first, and its
    // value 3 is what earlier beats read.
    EXPECT_EQ(track.removeKey(0).value, -7.0f);
    EXPECT_EQ(track.valueAt(-100.0f), 3.0f);
}

TEST(SyncTrackKeys, ProblemsOfStoredKeys) {
    using K = std::vector<SyncKey>;
    // A null result means the keys are acceptable, and no keys at all is acceptable too.
    EXPECT_EQ(trackKeysProblem(K{}), nullptr);
    EXPECT_STREQ(trackKeysProblem(K{{1.0f, 0.0f}, {1.0f, 1.0f}}),
                 "keys are not in strictly rising beats");
    EXPECT_STREQ(trackKeysProblem(K{{2.0f, 0.0f}, {1.0f, 1.0f}}),
                 "keys are not in strictly rising beats");
    // A lone key has no neighbour to be out of order with, so the finiteness check must catch it
    // by itself.
    EXPECT_STREQ(trackKeysProblem(K{{notANumber, 0.0f}}), "a key's beat or value is not a finite number");
    EXPECT_STREQ(trackKeysProblem(K{{0.0f, -infinity}}), "a key's beat or value is not a finite number");
    EXPECT_STREQ(trackKeysProblem(K{{0.0f, 0.0f, Interpolation(4)}}), "unknown interpolation");
}

// Whatever the engine sets, or a ShaderToy header declares, no track may take.
TEST(SyncTrackNames, EveryEngineInputIsRefused) {
    // The loops walk the engine's own tables, so an input added there is covered without an edit
    // here.
    for (const EngineInputEntry& input : engineInputs)
        EXPECT_STREQ(trackNameProblem(input.name), "the engine already sets a uniform of that name")
            << input.name;
    for (const char* name : shaderToyHeaderNames)
        EXPECT_STREQ(trackNameProblem(name), "the engine already sets a uniform of that name")
            << name;
}

TEST(SyncTrackNames, TableOfGoodAndRefusedNames) {
    // 63 bytes is the longest accepted name; one more letter is refused further down.
    const std::string longest(63, 'a');
    // Names are matched whole and by case: Beat passes while beat is taken, and tex16 and tex01
    // pass while tex3 and tex15 are taken.
    const struct {
        std::string name;
        const char* problem;
    } cases[] = {
        {"fade", nullptr},
        {"_x", nullptr},
        {"camera_z2", nullptr},
        {"Beat", nullptr},
        {"tex16", nullptr},
        {"tex01", nullptr},
        {longest, nullptr},
        {"", "a track needs a name"},
        {longest + "a", "a track name has at most 63 bytes"},
        {"2fade", "a track name cannot start with a digit"},
        {"fa-de", "a track name holds only letters, digits and _"},
        {"fade ", "a track name holds only letters, digits and _"},
        {"gl_Fade", "GLSL reserves names that start with gl_ or hold __"},
        {"my__fade", "GLSL reserves names that start with gl_ or hold __"},
        {"float", "that name is a GLSL keyword"},
        {"uniform", "that name is a GLSL keyword"},
        {"smooth", "that name is a GLSL keyword"},
        {"beat", "the engine already sets a uniform of that name"},
        {"sound", "the engine already sets a uniform of that name"},
        {"resolution", "the engine already sets a uniform of that name"},
        {"tex", "the engine already sets a uniform of that name"},
        {"tex3", "the engine already sets a uniform of that name"},
        {"tex15", "the engine already sets a uniform of that name"},
        {"iTime", "the engine already sets a uniform of that name"},
        {"iChannel0", "the engine already sets a uniform of that name"},
        {"music", "the engine already sets a uniform of that name"},
        {"vp", "the engine already sets a uniform of that name"},
    };
    for (const auto& c : cases) {
        const char* problem = trackNameProblem(c.name);
        // A null reason becomes an empty string, because a std::string cannot be built from null.
        // This also compares the text and not the pointers.
        EXPECT_EQ(problem ? std::string(problem) : "", c.problem ? std::string(c.problem) : "")
            << '"' << c.name << '"';
    }
}

TEST(SyncTracksList, DuplicatesAreRefusedButATrackKeepsItsOwnName) {
    SyncTracks tracks;
    // The list takes ownership, and the returned raw pointer identifies the track in later calls.
    SyncTrack* fade = tracks.insert(0, std::make_unique<SyncTrack>("fade"));
    SyncTrack* zoom = tracks.insert(1, std::make_unique<SyncTrack>("zoom"));
    EXPECT_STREQ(tracks.nameProblem("fade"), "another track has that name");
    // The second argument is the track being renamed, which is left out of the search for
    // duplicates. The other name rules still apply to it, as the beat case shows.
    EXPECT_STREQ(tracks.nameProblem("fade", zoom), "another track has that name");
    EXPECT_EQ(tracks.nameProblem("fade", fade), nullptr);
    EXPECT_STREQ(tracks.nameProblem("beat", fade), "the engine already sets a uniform of that name");
    EXPECT_EQ(tracks.nameProblem("glow"), nullptr);
    EXPECT_EQ(tracks.find("zoom"), zoom);
    EXPECT_EQ(tracks.indexOf(zoom), 1u);
}

TEST(SyncTracksList, NamesVersionMovesWithNamesOnlyNotWithKeys) {
    SyncTracks tracks;
    uint64_t version = tracks.namesVersion();
    // Each call also takes the current version as the new baseline, so it answers for the edits
    // since the previous call. It asks for a difference and not for a step of one.
    const auto moved = [&] {
        const bool changed = tracks.namesVersion() != version;
        version = tracks.namesVersion();
        return changed;
    };
    SyncTrack* fade = tracks.insert(0, std::make_unique<SyncTrack>("fade"));
    EXPECT_TRUE(moved());
    fade->insertKey({1.0f, 2.0f});
    fade->setKeyValue(0, 3.0f);
    EXPECT_FALSE(moved());
    tracks.rename(*fade, "glow");
    EXPECT_TRUE(moved());
    // release moves ownership out to the caller, so the track and its new name outlive their place
    // in the list.
    std::unique_ptr<SyncTrack> out = tracks.release(0);
    EXPECT_TRUE(moved());
    EXPECT_EQ(out->name(), "glow");
    EXPECT_TRUE(tracks.empty());
}

// Keys near the ends of float's range are finite keys the rules allow: every
// value between two of them is finite and lies between them.
TEST(SyncTrackValue, KeysAtTheEndsOfFloatsRangeGiveFiniteValuesBetweenThem) {
    // Just under the largest float, about 3.4028e38. The difference big - (-big) would be 6.8e38,
    // which overflows to infinity, so a blend computed from that difference in float would fail
    // here.
    const float big = 3.4e38f;
    for (int kind = 0; kind < interpolationCount; ++kind) {
        const Interpolation interpolation = Interpolation(kind);
        SyncTrack values("v");
        values.setKeys({{0.0f, -big, interpolation}, {8.0f, big, interpolation}});
        EXPECT_EQ(values.valueAt(0.0f), -big) << "on the first key, kind " << kind;
        const float middle = values.valueAt(4.0f);
        EXPECT_TRUE(std::isfinite(middle)) << kind;
        EXPECT_LE(std::fabs(middle), big) << kind;
        // Halfway, linear and smooth both weigh 0.5 and cancel to about 0. A step still holds
        // -big, and a ramp weighs 0.25, giving about -1.7e38. The tolerance of 1e31 is tiny beside
        // big.
        if (interpolation != Interpolation::step && interpolation != Interpolation::ramp) {
            EXPECT_NEAR(middle, 0.0f, 1e31f) << "halfway, kind " << kind;
        }

        SyncTrack beats("b");
        // Here the distance between the beats, 6e38, is what exceeds float's range. Beat 0 is
        // still the middle, so t must come out as 0.5.
        beats.setKeys({{-3e38f, 0.0f, interpolation}, {3e38f, 1.0f, interpolation}});
        const float want = interpolation == Interpolation::step ? 0.0f
                         : interpolation == Interpolation::ramp ? 0.25f : 0.5f;
        EXPECT_FLOAT_EQ(beats.valueAt(0.0f), want) << "beats far apart, kind " << kind;
    }
}
