// A document's own end beat in the document file: no section (and the bytes
// of before) while it is unset, which reads as the run's old end, a round
// trip when set, and a damaged "ENDB" section refused with its reason.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Encoding.h"
#include "document/RunTiming.h"
#include "document/Sections.h"
#include "tests/DocumentBytes.h"

namespace {

// Follows a document's end beat from Demo into file bytes and back. The bytes are parsed into a
// ParsedDocument, which encodeDocument can write again directly or buildDocument can turn into a
// Demo; both ways must reproduce the same bytes. The end sits in an optional section behind the
// plain record, and without one endBeat() falls back to runEndBeat. What a later version stored in
// that section is kept beside the parsed values and survives the trip through a Demo until the end
// changes.
void fillDocument(Demo& demo) {
    Effect* effect = demo.effects.push_back(new Effect("pulse", nullptr, nullptr, nullptr, false));
    demo.events.push_back(new Event("intro", effect, 0.0f, 32.0f));
    demo.events.push_back(new Event("outro", effect, 40.0f, 48.5f));
}

// The plain document's record, then one ENDB section of the given body.
Bytes fileWithEndBody(const Bytes& body, uint32_t version = 1, int sections = 1) {
    // The Demo has no end set, so the section appended here is the sole ENDB one unless the caller
    // asks for more. That allows bodies that setting a valid end would not write.
    Demo demo;
    fillDocument(demo);
    return withSection(written(demo), "ENDB", body, version, sections);
}

Bytes f32Body(float value) {
    Bytes body;
    appendF32(body, value);
    return body;
}

}  // namespace

TEST(EndBeatFile, UnsetWritesTheOldBytesAndEndsAtTheRunsEnd) {
    Demo demo;
    fillDocument(demo);
    const Bytes file = written(demo);
    // search returns the end of the file when the signature is nowhere in it, so not even an empty
    // list of sections may be written.
    EXPECT_EQ(std::search(file.begin(), file.end(), sectionsSignature.begin(),
                          sectionsSignature.end()),
              file.end());
    const ParsedDocument read = parsed(file);
    EXPECT_FALSE(read.endBeat.has_value());
    const std::unique_ptr<Demo> built = buildDocument(read);
    EXPECT_FALSE(built->end.has_value());
    EXPECT_EQ(built->endBeat(), runEndBeat);
    EXPECT_EQ(written(*built), file);
}

TEST(EndBeatFile, RoundTripAppendsOneSectionAfterTheRecord) {
    Demo demo;
    fillDocument(demo);
    const Bytes plain = written(demo);
    demo.end = 8.0f;
    const Bytes file = written(demo);
    Bytes expected = plain;
    expected.insert(expected.end(), sectionsSignature.begin(), sectionsSignature.end());
    // The section's head is its tag, version 1 and a body length of 4, both numbers as four
    // little-endian bytes; the float follows as the body.
    expected.insert(expected.end(), {'E', 'N', 'D', 'B', 1, 0, 0, 0, 4, 0, 0, 0});
    appendF32(expected, 8.0f);
    EXPECT_EQ(file, expected);

    const ParsedDocument read = parsed(file);
    ASSERT_TRUE(read.endBeat.has_value());
    EXPECT_EQ(*read.endBeat, 8.0f);
    EXPECT_EQ(encodeDocument(read), file);
    const std::unique_ptr<Demo> built = buildDocument(read);
    EXPECT_EQ(built->endBeat(), 8.0f);
    EXPECT_EQ(written(*built), file);

    // Unset again (an undo of the first change): the section goes, and the
    // bytes are the plain record's again.
    built->end.reset();
    EXPECT_EQ(written(*built), plain);
}

TEST(EndBeatFile, LastEventEndIsTheLatestEnd) {
    Demo demo;
    // Without events there is no last end, which is kept apart from an end at beat 0.
    EXPECT_FALSE(demo.lastEventEnd().has_value());
    fillDocument(demo);
    // The outro's 48.5 wins over the intro's 32. The fallback of -1 turns a missing value into a
    // plain mismatch.
    EXPECT_EQ(demo.lastEventEnd().value_or(-1.0f), 48.5f);
}

TEST(EndBeatFile, DamagedSectionsAreRefusedWithTheirReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"NaN", fileWithEndBody(f32Body(nan)), "end beat: the end beat must be"},
        {"infinity", fileWithEndBody(f32Body(inf)), "end beat: the end beat must be"},
        {"zero", fileWithEndBody(f32Body(0.0f)), "end beat: the end beat must be"},
        {"negative", fileWithEndBody(f32Body(-4.0f)), "end beat: the end beat must be"},
        {"past the farthest beat", fileWithEndBody(f32Body(2e6f)),
         "end beat: the end beat must be"},
        {"an empty body", fileWithEndBody({}), "end beat: "},
        {"a short body", fileWithEndBody({0, 0, 0x80}), "end beat: "},
        {"bytes left over", fileWithEndBody([] {
             Bytes b = f32Body(8.0f);
             b.push_back(0);
             return b;
         }()),
         "end beat: 1 bytes left over after the end beat"},
        {"version 0", fileWithEndBody(f32Body(8.0f), 0), "end beat: version 0 is unknown"},
        {"two sections", fileWithEndBody(f32Body(8.0f), 1, 2),
         "end beat: a second section of them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedDocument document;
        std::string reason;
        EXPECT_FALSE(parseDocument(c.file.data(), c.file.size(), document, reason));
        // rfind from position 0 can match just at the start, so this is a prefix test and the rest
        // of the message may vary.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        // The two events precede the damaged section and are readable by themselves, yet a refused
        // file must hand over none of them.
        EXPECT_TRUE(document.events.empty());
        EXPECT_FALSE(document.endBeat.has_value());
    }
}

TEST(EndBeatFile, ALaterVersionKeepsItsTailWhileTheEndStays) {
    Bytes body = f32Body(12.0f);
    // One byte after the float is refused at version 1, but at version 2 these two extra bytes are
    // accepted and kept.
    body.insert(body.end(), {7, 7});
    const Bytes file = fileWithEndBody(body, 2);
    const ParsedDocument read = parsed(file);
    EXPECT_EQ(read.endBeat.value_or(-1.0f), 12.0f);
    EXPECT_EQ(encodeDocument(read), file);
    const std::unique_ptr<Demo> built = buildDocument(read);
    EXPECT_EQ(written(*built), file);
    // Once the end changes, the tail that described it goes.
    built->end = 16.0f;
    const ParsedDocument again = parsed(written(*built));
    EXPECT_EQ(again.endBeat.value_or(-1.0f), 16.0f);
    // The rewritten section is back at version 1, because its body is the plain float again.
    EXPECT_EQ(again.kept.sections.at(0).version, 1u);
    EXPECT_TRUE(again.kept.sections.at(0).bytes.empty());
}
