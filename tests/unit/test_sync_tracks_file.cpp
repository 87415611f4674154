// Sync tracks in the document file: the section's bytes, the round trip
// through the writer, the parse and the built Demo, documents without
// tracks left byte for byte as they were, and damaged sections refused with
// their reason.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Encoding.h"
#include "document/Sections.h"
#include "tests/DocumentBytes.h"

namespace {

// A document with nothing in it is five 32-bit counts of zero, 5 * 4 = 20 bytes.
const Bytes emptyRecord(20, 0);

// Appends at the end, so tracks are stored in the order the tests add them. The demo owns the
// track, and insert's returned pointer serves to set its keys.
void addTrack(Demo& demo, const std::string& name, std::vector<SyncKey> keys) {
    demo.tracks.insert(demo.tracks.size(), std::make_unique<SyncTrack>(name))
        ->setKeys(std::move(keys));
}

// A document with an event and an effect, and tracks of every kind of key.
void fillDocument(Demo& demo, bool withTracks) {
    Effect* effect = demo.effects.push_back(new Effect("fx", nullptr, nullptr, nullptr, false));
    demo.events.push_back(new Event("intro", effect, 0.0f, 16.0f));
    // Stopping here gives the same event and effect without tracks, which lets tests compare the
    // two files' records byte for byte.
    if (!withTracks) return;
    addTrack(demo, "fade", {{8.0f, 0.0f, Interpolation::linear}, {16.0f, 1.0f}});
    addTrack(demo, "camera_z", {{-2.5f, -1e6f, Interpolation::smooth},
                                {0.0f, 3.25f, Interpolation::ramp},
                                {1e6f, 0.5f, Interpolation::step}});
    // A track without keys must be stored and read back like the others.
    addTrack(demo, "unread", {});
}

// Reduces the tracks to names and keys, in order, so that a Demo and a parsed document can be
// compared by value and not by pointer.
std::vector<StoredTrack> storedTracks(const Demo& demo) {
    std::vector<StoredTrack> tracks;
    for (const SyncTrack* track : demo.tracks) tracks.push_back({track->name(), track->keys()});
    return tracks;
}

// A key takes 4 + 4 + 1 = 9 bytes; the offsets and byte counts in the tests below rest on that.
void appendKey(Bytes& body, float beat, float value, uint8_t interpolation) {
    appendF32(body, beat), appendF32(body, value), appendU8(body, interpolation);
}

// A body of one track with the given keys, each (beat, value, interpolation).
Bytes oneTrack(const std::string& name, std::initializer_list<SyncKey> keys) {
    // Layout: track count, name with its length in front, key count, keys. Nothing is checked
    // here, so the same helper builds bodies the parser must refuse.
    Bytes body;
    appendU32(body, 1), appendString(body, name), appendU32(body, uint32_t(keys.size()));
    for (const SyncKey& key : keys) appendKey(body, key.beat, key.value, uint8_t(key.interpolation));
    return body;
}

Bytes section(const char* tag, uint32_t version, const Bytes& body) {
    // The tag is four bytes without a terminator. Version and body length follow, so a header
    // takes 12 bytes and the length sits at offset 8.
    Bytes out(tag, tag + 4);
    appendU32(out, version), appendBlock(out, body.data(), uint32_t(body.size()));
    return out;
}

// The empty record followed by the signature and the given sections.
Bytes fileWith(std::initializer_list<Bytes> sections) {
    Bytes file = emptyRecord;
    file.insert(file.end(), sectionsSignature.begin(), sectionsSignature.end());
    for (const Bytes& s : sections) file.insert(file.end(), s.begin(), s.end());
    return file;
}

// Gives an empty string when the file is accepted, so a test that expects a reason fails on it. On
// refusal it also checks that no events or tracks are left in the document.
std::string rejection(const Bytes& bytes) {
    ParsedDocument document;
    std::string reason;
    if (parseDocument(bytes.data(), bytes.size(), document, reason)) return "";
    EXPECT_TRUE(document.tracks.empty() && document.events.empty());
    return reason;
}

}  // namespace

TEST(SyncTracksFile, SectionBytesFollowTheRecord) {
    Demo demo;
    addTrack(demo, "fade", {{8.0f, 0.0f, Interpolation::linear}, {16.0f, 1.0f}});
    Bytes want = emptyRecord;
    // The first eight characters are the signature that opens the sections; the last four are the
    // tag of the first section.
    for (char c : std::string("TVKSECTSSYNC")) want.push_back(uint8_t(c));
    appendU32(want, 1);   // version
    // 4 for the track count, 4 + 4 for the name, 4 for the key count and 2 * 9 for the keys make
    // 34.
    appendU32(want, 34);  // body length
    appendU32(want, 1);   // tracks
    appendString(want, "fade");
    appendU32(want, 2);   // keys
    appendKey(want, 8.0f, 0.0f, 1);
    // The key was given without an interpolation, and its default is stored as 0.
    appendKey(want, 16.0f, 1.0f, 0);
    EXPECT_EQ(written(demo), want);
}

TEST(SyncTracksFile, RoundTripsThroughWriterParseAndBuild) {
    Demo demo;
    fillDocument(demo, true);
    const Bytes file = written(demo);
    const ParsedDocument read = parsed(file);
    // The document's size takes in the sections, not just the record before them.
    EXPECT_EQ(read.documentSize, file.size());
    EXPECT_EQ(read.tracks, storedTracks(demo));
    EXPECT_EQ(encodeDocument(read), file);

    const std::unique_ptr<Demo> built = buildDocument(read);
    EXPECT_EQ(storedTracks(*built), storedTracks(demo));
    // Beat 12 is halfway between the keys at 8 and 16, and linear from 0 to 1 gives 0.5.
    EXPECT_EQ(built->tracks[0]->valueAt(12.0f), 0.5f);
    EXPECT_EQ(written(*built), file);
}

TEST(SyncTracksFile, DocumentWithoutTracksKeepsTodaysBytesWhichPrefixTheTracksFile) {
    Demo plain;
    fillDocument(plain, false);
    // Spelled out value by value and not taken from the writer, so a change to the record's layout
    // shows up as a failure.
    Bytes today;
    appendU32(today, 1);
    appendU32(today, 1), appendU32(today, 2), appendF32(today, 0.0f), appendF32(today, 16.0f);
    appendString(today, "intro");
    appendU32(today, 1);
    appendU32(today, 2), appendU32(today, 0), appendU32(today, 0), appendU32(today, 0);
    appendString(today, "fx"), appendBool(today, false);
    appendU32(today, 0), appendU32(today, 0), appendU32(today, 0);
    EXPECT_EQ(written(plain), today);

    // A track added and taken out again leaves no trace.
    addTrack(plain, "gone", {{1.0f, 1.0f}});
    // The returned owner is dropped, which deletes the track. With the list empty again, neither
    // signature nor section is written.
    plain.tracks.release(0);
    EXPECT_EQ(written(plain), today);

    // With tracks, the record is unchanged and the section comes after it:
    // a reader of the record alone stops where it always did.
    Demo withTracks;
    fillDocument(withTracks, true);
    const Bytes file = written(withTracks);
    // Must hold before the next line, which would otherwise form an iterator past the end of the
    // file's bytes.
    ASSERT_GT(file.size(), today.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + today.size()), today);
}

TEST(SyncTracksFile, TrailingBytesWithoutTheSignatureAreStillIgnored) {
    // Three tails that do not open sections: arbitrary bytes, the signature one byte short, and a
    // section header with no signature before it. None of them counts towards documentSize.
    for (const Bytes& tail : {Bytes{0xDE, 0xAD, 0xBE, 0xEF}, Bytes{'T', 'V', 'K', 'S', 'E', 'C', 'T'},
                              Bytes{'S', 'Y', 'N', 'C', 1, 0, 0, 0, 0, 0, 0, 0}}) {
        Bytes file = emptyRecord;
        file.insert(file.end(), tail.begin(), tail.end());
        const ParsedDocument read = parsed(file);
        EXPECT_TRUE(read.tracks.empty());
        EXPECT_EQ(read.documentSize, emptyRecord.size());
    }
}

TEST(SyncTracksFile, UnknownSectionsAndLaterVersionsAreReadPast) {
    Bytes later = oneTrack("fade", {{1.0f, 2.0f}});
    later.insert(later.end(), {7, 7, 7});  // what a version 2 appends
    // Sections with an unknown tag are passed over by their length, whatever their version; the
    // SYNC section is found between two of them.
    const Bytes file = fileWith({section("MUSI", 1, Bytes(5, 9)), section("SYNC", 2, later),
                                 section("ZZZZ", 0, {})});
    const ParsedDocument read = parsed(file);
    ASSERT_EQ(read.tracks.size(), 1u);
    EXPECT_EQ(read.tracks[0].name, "fade");
    EXPECT_EQ(read.tracks[0].keys, (std::vector<SyncKey>{{1.0f, 2.0f}}));
    EXPECT_EQ(read.documentSize, file.size());

    // A section that holds zero tracks is valid, unlike a signature followed by no section.
    Bytes noTracks;
    appendU32(noTracks, 0);
    EXPECT_TRUE(parsed(fileWith({section("SYNC", 1, noTracks)})).tracks.empty());
}

// Tag, version and the bytes this version does not read, of each section of
// a file as this version reads it.
std::vector<std::string> sectionsOf(const Bytes& file) {
    std::vector<std::string> out;
    // For SYNC the kept bytes are what follows the last track, so a section read in full shows as
    // its tag and version with nothing after them.
    for (const KeptSection& kept : parsed(file).kept.sections)
        out.push_back(std::string(kept.tag.begin(), kept.tag.end()) + " " +
                      std::to_string(kept.version) + " " +
                      std::string(kept.bytes.begin(), kept.bytes.end()));
    return out;
}

// Save writes back what a later version wrote: unknown sections and the tail
// of a later SYNC, byte for byte, until the edit makes them stale.
TEST(SyncTracksFile, SaveKeepsWhatALaterVersionWroteUntilItIsStale) {
    Bytes later = oneTrack("fade", {{1.0f, 2.0f}});
    const std::string tail = "v2 tail";
    later.insert(later.end(), tail.begin(), tail.end());
    // The record is empty, so the demo starts with one track, one key and no events. In the table,
    // MUSI and ZZZZ go with each edit that lasts, while tmpo stays throughout.
    const Bytes file = fileWith({section("MUSI", 1, Bytes{'r', 'e', 'f'}), section("SYNC", 2, later),
                                 section("tmpo", 3, Bytes{'s', 'a', 'f', 'e'}),
                                 section("ZZZZ", 7, {})});
    const std::string music = "MUSI 1 ref", sync = "SYNC 2 v2 tail", tempo = "tmpo 3 safe",
                      zzzz = "ZZZZ 7 ";
    const struct {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, which lets each edit
        // sit in its row.
        void (*edit)(Demo&);
        std::vector<std::string> sections;
    } cases[] = {
        {"no edit", [](Demo&) {}, {music, sync, tempo, zzzz}},
        {"an edit undone",
         [](Demo& d) {
             d.events.push_back(new Event("gone", nullptr, 0.0f, 1.0f));
             // The file has no events, so begin() is the one just added. The demo is then as it
             // was read, and nothing counts as stale.
             d.events.release(d.events.begin());
         },
         {music, sync, tempo, zzzz}},
        // The record changed: what may refer to it goes; the track is as read.
        {"an event added",
         [](Demo& d) { d.events.push_back(new Event("new", nullptr, 0.0f, 1.0f)); },
         {sync, tempo}},
        {"a key moved", [](Demo& d) { d.tracks[0]->setKeyBeat(0, 3.0f); },
         {"SYNC 1 ", tempo}},
        {"the track removed", [](Demo& d) { d.tracks.release(0); }, {"SYNC 1 ", tempo}},
        {"a track added",
         [](Demo& d) { d.tracks.insert(1, std::make_unique<SyncTrack>("more")); },
         {"SYNC 1 ", tempo}},
    };
    // Each row builds a new demo, so edits do not add up. Once the tracks differ, SYNC is written
    // as version 1 without the later tail, and removing the last track still leaves that section.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Demo> demo = buildDocument(parsed(file));
        c.edit(*demo);
        const Bytes saved = written(*demo);
        EXPECT_EQ(sectionsOf(saved), c.sections);
        // Rows that keep all four sections are those where nothing changed. sectionsOf does not
        // show the record or the tracks, so the whole file is compared as well.
        if (c.sections.size() == 4) {
            EXPECT_EQ(saved, file) << "byte for byte";
        }
    }
    // This path goes from the parse straight to the encoder, with no Demo in between.
    EXPECT_EQ(encodeDocument(parsed(file)), file) << "the parse encodes back whole";
}

TEST(SyncTracksFile, DamagedSectionsAreRefusedWithTheirReason) {
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Bytes good = oneTrack("fade", {{1.0f, 0.0f}, {2.0f, 1.0f}});
    Bytes twoFades = good;
    twoFades[0] = 2;
    // The second track is copied without the 4-byte track count in front, which was raised to 2
    // above.
    twoFades.insert(twoFades.end(), good.begin() + 4, good.end());
    Bytes extra = good;
    // In version 1 a byte after the last track is an error; in a later version it would be kept as
    // a tail.
    extra.push_back(0);
    Bytes badInterpolation = good;
    // Skips the track count, the name with its length, the key count and the first key's beat and
    // value, landing on that key's interpolation at offset 24.
    badInterpolation[4 + 8 + 4 + 8] = 4;
    Bytes manyTracks = good;
    // Little-endian 0x03E8. After the count 34 - 4 = 30 bytes remain, and even a track with no
    // name and no keys needs 8, so the count is refused before any track is read.
    manyTracks[0] = 0xE8, manyTracks[1] = 0x03;  // 1000
    Bytes manyKeys = good;
    // Three keys need 27 bytes, but the two that are there leave 18.
    manyKeys[4 + 8] = 3;
    Bytes longName;
    // The name claims 200 bytes while the 4 bytes of the key count are what is left.
    appendU32(longName, 1), appendU32(longName, 200), appendU32(longName, 0);
    Bytes header = section("SYNC", 1, good);
    // Cuts the 12-byte header inside its version field.
    header.resize(7);
    Bytes pastEnd = section("SYNC", 1, good);
    // Raises the low byte of the body length from 34 to 255, past the 34 bytes that follow.
    pastEnd[8] = 0xFF;

    const struct {
        Bytes file;
        const char* reason;
    } cases[] = {
        {fileWith({section("SYNC", 0, good)}), "sync tracks: version 0 is unknown"},
        {fileWith({section("SYNC", 1, oneTrack("2fade", {}))}),
         "sync track 1 of 1: a track name cannot start with a digit"},
        {fileWith({section("SYNC", 1, oneTrack(std::string(64, 'a'), {}))}),
         "sync track 1 of 1: a track name has at most 63 bytes"},
        {fileWith({section("SYNC", 1, oneTrack("beat", {}))}),
         "sync track 1 of 1: the engine already sets a uniform of that name"},
        {fileWith({section("SYNC", 1, twoFades)}),
         "sync track 2 of 2: another track has the name fade"},
        {fileWith({section("SYNC", 1, oneTrack("f", {{1.0f, notANumber}}))}),
         "sync track 1 of 1: a key's beat or value is not a finite number"},
        {fileWith({section("SYNC", 1, oneTrack("f", {{-infinity, 1.0f}}))}),
         "sync track 1 of 1: a key's beat or value is not a finite number"},
        {fileWith({section("SYNC", 1, oneTrack("f", {{1.0f, 0.0f}, {1.0f, 2.0f}}))}),
         "sync track 1 of 1: keys are not in strictly rising beats"},
        {fileWith({section("SYNC", 1, oneTrack("f", {{2.0f, 0.0f}, {1.0f, 2.0f}}))}),
         "sync track 1 of 1: keys are not in strictly rising beats"},
        {fileWith({section("SYNC", 1, badInterpolation)}),
         "sync track 1 of 1: unknown interpolation 4"},
        {fileWith({section("SYNC", 1, extra)}),
         "sync tracks: 1 bytes left over after the last track"},
        {fileWith({section("SYNC", 1, manyTracks)}),
         "sync tracks: a count of 1000 tracks cannot fit in the 30 bytes left"},
        {fileWith({section("SYNC", 1, manyKeys)}),
         "sync track 1 of 1: a count of 3 keys cannot fit in the 18 bytes left"},
        {fileWith({section("SYNC", 1, longName)}),
         "sync track 1 of 1: a length of 200 bytes runs past the end (4 bytes left)"},
        {fileWith({section("SYNC", 1, good), section("SYNC", 1, good)}),
         "sync tracks: a second section of them"},
        {fileWith({}), "sections: the signature is followed by no section"},
        {fileWith({header}), "sections: file ends inside a section header"},
        {fileWith({pastEnd}), "sections: a length of 255 bytes runs past the end (34 bytes left)"},
    };
    // The texts are compared in full, so the counts and positions in them are checked too; tracks
    // are numbered from 1.
    for (const auto& c : cases) EXPECT_EQ(rejection(c.file), c.reason);
}

TEST(SyncTracksFile, FileCutShortAfterTheSignatureIsRefusedAnywhere) {
    Demo demo;
    fillDocument(demo, true);
    addTrack(demo, "last", {{0.0f, 1.0f}});
    const Bytes file = written(demo);
    Demo plain;
    fillDocument(plain, false);
    // The record is the same with or without tracks, so the plain file's size tells where the
    // signature starts.
    const size_t signatureEnd = written(plain).size() + sectionsSignature.size();
    // The first cut leaves the bare signature, and the last removes a single byte. Cuts inside the
    // signature are not tried, since a partial signature is read as an ignored tail.
    for (size_t cut = signatureEnd; cut < file.size(); ++cut)
        EXPECT_FALSE(rejection(Bytes(file.begin(), file.begin() + cut)).empty()) << cut;
}

TEST(SyncTracksFile, DamagedSectionFileIsReportedOnOneLine) {
    const Bytes bytes = fileWith({section("SYNC", 1, oneTrack("gl_x", {}))});
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // The reader starts at the current position, which is the end after writing.
    std::rewind(file);
    // Capture has to start before the read that prints the message, and fetching the text below
    // ends it.
    testing::internal::CaptureStdout();
    ParsedDocument document;
    // The name is passed separately from the open file, and serves to name the document in the
    // message.
    EXPECT_FALSE(readParsedDocument(file, "tracks.dat", document));
    std::fclose(file);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot read tracks.dat: sync track 1 of 1: GLSL reserves names that start with "
              "gl_ or hold __\n");
}
