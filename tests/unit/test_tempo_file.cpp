// The music's tempo in the document file: no section (and the bytes of
// before) while unset, which reads as 130 BPM from the built-in start, a
// round trip when set (beside an end beat), and a damaged "TMPO" section
// refused with its reason.
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Encoding.h"
#include "document/Sections.h"
#include "document/TempoSection.h"
#include "tests/DocumentBytes.h"

namespace {

// The smallest content the tests need: one effect and one event that plays it from beat 0 to 32.
// Tempo and end beat stay unset, so a test that wants them sets them itself.
void fillDocument(Demo& demo) {
    Effect* effect = demo.effects.push_back(new Effect("pulse", nullptr, nullptr, nullptr, false));
    demo.events.push_back(new Event("intro", effect, 0.0f, 32.0f));
}

// Tempo first, then the time of beat 0, as two 32-bit floats. Nothing is checked here, so NaN and
// out-of-range values reach the parser unchanged.
Bytes tempoBody(float bpm, float beatZero) {
    Bytes body;
    appendF32(body, bpm);
    appendF32(body, beatZero);
    return body;
}

// The demo is written with its tempo unset, so the "TMPO" sections in the result are just the ones
// added here. The defaults make a well-formed file; a case changes one argument to damage it.
Bytes fileWithTempoBody(const Bytes& body, uint32_t version = 1, int sections = 1) {
    Demo demo;
    fillDocument(demo);
    return withSection(written(demo), "TMPO", body, version, sections);
}

}  // namespace

TEST(TempoFile, UnsetWritesTheOldBytesAndPlaysAt130FromTheBuiltInStart) {
    Demo demo;
    fillDocument(demo);
    const Bytes file = written(demo);
    // Search returns the end iterator when the signature occurs nowhere, so this rules out
    // sections of every kind, not just the tempo's.
    EXPECT_EQ(std::search(file.begin(), file.end(), sectionsSignature.begin(),
                          sectionsSignature.end()),
              file.end());
    const std::unique_ptr<Demo> built = buildDocument(parsed(file));
    EXPECT_FALSE(built->tempo.has_value());
    EXPECT_EQ(built->musicTempo().beatsPerMinute, 130.0f);
    // Half a beat at 130 BPM: the music's start the clock has always used.
    EXPECT_FLOAT_EQ(built->musicTempo().beatZeroSeconds, 60.0f / 260.0f);
}

TEST(TempoFile, RoundTripsBesideAnEndBeatAndGoesWhenUnset) {
    Demo demo;
    fillDocument(demo);
    // Taken before the tempo and end beat are set, as the baseline for the last comparison.
    const Bytes plain = written(demo);
    demo.tempo = Tempo{140.0f, 0.125f};
    demo.end = 64.0f;
    const Bytes file = written(demo);
    const ParsedDocument read = parsed(file);
    ASSERT_TRUE(read.tempo.has_value());
    EXPECT_EQ(*read.tempo, (Tempo{140.0f, 0.125f}));
    // A missing end beat reads as -1 and fails the comparison, without an empty optional being
    // dereferenced.
    EXPECT_EQ(read.endBeat.value_or(-1.0f), 64.0f);
    EXPECT_EQ(encodeDocument(read), file);
    const std::unique_ptr<Demo> built = buildDocument(read);
    EXPECT_EQ(written(*built), file);
    built->tempo.reset();
    built->end.reset();
    EXPECT_EQ(written(*built), plain);
}

TEST(TempoFile, DamagedSectionsAreRefusedWithTheirReason) {
    // NaN compares false with both limits, so a check that only asks "below or above?" would let
    // it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const char* const range = "tempo: beats per minute must be from 20 to 999";
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"NaN tempo", fileWithTempoBody(tempoBody(nan, 0)), range},
        {"infinite start", fileWithTempoBody(tempoBody(120, inf)), range},
        {"too slow", fileWithTempoBody(tempoBody(19.5f, 0)), range},
        {"too fast", fileWithTempoBody(tempoBody(1000, 0)), range},
        {"beat 0 past an hour", fileWithTempoBody(tempoBody(120, -3601)), range},
        {"a short body", fileWithTempoBody(Bytes(6, 0)), "tempo: "},
        {"bytes left over", fileWithTempoBody([] {
             // Eight bytes of tempo plus one extra give the "1 bytes" in the expected reason.
             Bytes b = tempoBody(120, 0);
             b.push_back(0);
             return b;
         }()),
         "tempo: 1 bytes left over after the tempo"},
        {"version 0", fileWithTempoBody(tempoBody(120, 0), 0), "tempo: version 0 is unknown"},
        {"two sections", fileWithTempoBody(tempoBody(120, 0), 1, 2),
         "tempo: a second section of them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedDocument document;
        std::string reason;
        EXPECT_FALSE(parseDocument(c.file.data(), c.file.size(), document, reason));
        // Searching backwards from position 0 can match only there, so each expected reason is a
        // required prefix.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        EXPECT_FALSE(document.tempo.has_value());
    }
    // The limits themselves are tempos.
    EXPECT_TRUE(parsed(fileWithTempoBody(tempoBody(20, 3600))).tempo.has_value());
    EXPECT_TRUE(parsed(fileWithTempoBody(tempoBody(999, -3600))).tempo.has_value());
}
