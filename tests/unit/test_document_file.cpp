// The document file without GL: the record writers on documents that need no
// GL object, the parsing step (layout, key resolution) and damaged files,
// which must be rejected whole with a reason and without a crash.
#include <gtest/gtest.h>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <new>
#include <regex>
#include <string>
#include <vector>
#include <unistd.h>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Encoding.h"
#include "document/Files.h"
#include "tests/DocumentBytes.h"

namespace {
// Marks a resolved index that points at no object. It is separate from key 0, which is how a
// missing reference is stored in the file.
constexpr size_t none = ParsedDocument::noObject;

// Gives the reason a parse failed, or an empty string when the bytes were accepted, so a test that
// expects a reason also fails on wrongly accepted input. It also checks that a failed parse leaves
// no half-read records behind.
std::string rejection(const Bytes& bytes) {
    ParsedDocument document;
    std::string reason;
    if (parseDocument(bytes.data(), bytes.size(), document, reason)) return "";
    EXPECT_TRUE(document.events.empty() && document.effects.empty() && document.shaders.empty() &&
                document.textures.empty());
    return reason;
}

// A document that uses every record kind, with references forwards and
// backwards, a reference to a key no record bears, and keys chosen freely.
ParsedDocument sampleDocument() {
    // The references are given as keys, and the index fields stay at none: the encoder writes
    // keys, and parsing works out the indices. Several tests below depend on the exact lengths
    // used here, such as the 8-byte last event name and the 1-byte last fragment source.
    ParsedDocument d;
    d.events.push_back({11, 21, 0.0f, 16.0f, "intro", none});
    d.events.push_back({12, 99, 16.0f, 32.0f, "orphan", none});
    // The explicit length of 8 keeps the zero byte inside the name; built from the bare literal,
    // the string would end after "nul".
    d.events.push_back({13, 23, 32.0f, 64.5f, std::string("nul\0byte", 8), none});
    ParsedDocument::Effect blur;
    blur.key = 21;
    blur.textureInputs = {1, 2};
    blur.effectInputKeys = {23, 99, 22};
    blur.shaderKey = 32;
    blur.name = "blur";
    ParsedDocument::Effect plain;
    plain.key = 22;
    plain.name = "plain";
    plain.feedback = true;
    ParsedDocument::Effect last;
    last.key = 23;
    // Above the signed 32-bit range, so a reader that went through int would change it.
    last.textureInputs = {4000000000u};
    last.shaderKey = 31;
    last.name = "last";
    d.effects = {blur, plain, last};
    d.shaders.push_back({31, "resources\\default.vert", "void main(){}", "a.frag", "A"});
    d.shaders.push_back({32, "v.vert", "", "b.frag", "B"});
    d.textures.push_back({"resources\\one.png", {0x89, 'P', 'N', 'G'}});
    // An empty image ends the texture section with a bare length of 0, which the cut tests use to
    // stop inside that length.
    d.textures.push_back({"empty.png", {}});
    d.music = {1, 2, 3, 4, 5};
    return d;
}

// Everything a reader sees of a parse, keys left out.
std::string describe(const ParsedDocument& d) {
    // References are printed as list positions, so two documents with different keys but the same
    // links give the same text, while a link to the wrong object shows up as a different number.
    std::string text;
    auto index = [](size_t i) { return i == none ? std::string("none") : std::to_string(i); };
    for (const auto& e : d.events)
        text += "event " + e.name + " " + std::to_string(e.start) + ".." + std::to_string(e.end) +
                " -> " + index(e.effect) + "\n";
    for (const auto& e : d.effects) {
        text += "effect " + e.name + (e.feedback ? " feedback" : "") + " shader " +
                index(e.shader) + " textures";
        for (uint32_t id : e.textureInputs) text += " " + std::to_string(id);
        text += " inputs";
        for (size_t i : e.effectInputs) text += " " + index(i);
        text += "\n";
    }
    for (const auto& s : d.shaders)
        text += "shader " + s.vertexPath + "|" + s.vertexSource + "|" + s.fragmentPath + "|" +
                s.fragmentSource + "\n";
    for (const auto& t : d.textures)
        text += "texture " + t.name + " " + std::to_string(t.image.size()) + " bytes\n";
    text += "music " + std::to_string(d.music.size()) + " bytes\n";
    return text;
}

// Where the count of a section of the sample starts (0 events, 1 effects,
// 2 shader programs, 3 textures, 4 the music length): the sections before it
// encoded, less the empty counts that follow them.
size_t sectionOffset(int section) {
    // The tests fall through on purpose: asking for section 2 clears shaders, textures and music
    // but keeps events and effects. What is encoded then ends in three empty counts, 4 * (5 - 2) =
    // 12 bytes, and taking those off leaves the offset where the shader program count begins.
    ParsedDocument d = sampleDocument();
    if (section <= 0) d.events.clear();
    if (section <= 1) d.effects.clear();
    if (section <= 2) d.shaders.clear();
    if (section <= 3) d.textures.clear();
    d.music.clear();
    return encodeDocument(d).size() - 4 * size_t(5 - section);
}

}  // namespace

// The 20 bytes are five 32-bit zeros: the counts of events, effects, shader programs and textures,
// then the music length. No further section is written for an empty document.
TEST(DocumentWriter, NewDocumentIsTwentyZeroBytesAndReadsBackEmpty) {
    Demo demo;
    const Bytes bytes = written(demo);
    EXPECT_EQ(bytes, Bytes(20, 0));

    const ParsedDocument back = parsed(bytes);
    EXPECT_TRUE(back.events.empty() && back.effects.empty() && back.shaders.empty() &&
                back.textures.empty());
    EXPECT_TRUE(back.music.empty());
    EXPECT_EQ(back.documentSize, 20u);

    // Building needs no GL for a document without shaders or textures.
    const std::unique_ptr<Demo> read = buildDocument(back);
    // Empty music is built as a buffer of size 0, not as a null pointer, so code using a document
    // that was read can ask for its size.
    ASSERT_NE(read->music, nullptr);
    EXPECT_EQ(read->music->size, 0u);
    EXPECT_TRUE(read->events.empty() && read->effects.empty() && read->shaders.empty() &&
                read->textures.empty());
}

TEST(DocumentWriter, EventRecordOfTwentyFiveBytes) {
    Demo demo;
    Effect* effect = demo.effects.push_back(new Effect("fx", nullptr, nullptr, nullptr, false));
    demo.events.push_back(new Event("intro", effect, 0.0f, 16.0f));
    const Bytes bytes = written(demo);

    // Five 4-byte fields and five letters make the 25 bytes. Numbers are little-endian: 16.0 is
    // 0x41800000 and is stored as 00 00 80 41. The event has key 1 and the effect, numbered after
    // it, key 2.
    const Bytes want = {
        0x01, 0,   0,    0,          // key
        0x02, 0,   0,    0,          // effect key
        0,    0,   0,    0,          // start 0.0
        0,    0,   0x80, 0x41,       // end 16.0
        0x05, 0,   0,    0,          // name length
        'i',  'n', 't',  'r',  'o',  // name
    };
    // Strictly greater, because the counts of the later sections follow the record; it also keeps
    // the iterator ranges below inside the buffer.
    ASSERT_GT(bytes.size(), 4 + want.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 4 + want.size()), want);
}

TEST(DocumentWriter, EffectRecordAndReferencesToObjectsNotWritten) {
    Demo demo;
    // Outside the document (as an undo step holds a removed effect): not written.
    const auto outside = std::make_unique<Effect>("removed", nullptr, nullptr, nullptr, false);
    Effect* removed = outside.get();
    // The fourth constructor argument becomes the first effect input. Here it is an effect outside
    // the document, so the record still has one input, written as key 0, and the position of the
    // input is kept.
    Effect& first = *demo.effects.push_back(new Effect("first", nullptr, nullptr, removed, true));
    first.textureInputs.push_back(TextureInput::bare(7));
    Effect& second =
        *demo.effects.push_back(new Effect("second", nullptr, nullptr, &first, false));
    second.effectInputs.push_back(&second);
    // The assignment replaces the list instead of adding to it. The repeated ID and the largest
    // 32-bit value must both be written as they are: IDs are neither merged nor checked.
    second.textureInputs = {TextureInput::bare(3), TextureInput::bare(3),
                            TextureInput::bare(0xFFFFFFFFu)};
    demo.events.push_back(new Event("a", removed, 1.0f, 2.0f));
    demo.events.push_back(new Event("b", &second, 2.0f, 3.0f));

    // Keys run 1, 2 for the events and 3, 4 for the effects.
    Bytes want;
    appendU32(want, 2);
    // Event "a" plays the removed effect, so its effect key is 0; event "b" plays "second", which
    // has key 4.
    appendU32(want, 1), appendU32(want, 0), appendF32(want, 1.0f), appendF32(want, 2.0f);
    appendString(want, "a");
    appendU32(want, 2), appendU32(want, 4), appendF32(want, 2.0f), appendF32(want, 3.0f);
    appendString(want, "b");
    appendU32(want, 2);
    // Key 3, one texture input (7), one effect input (0 for the removed effect), no shader, the
    // name, and a final flag byte of 1 for feedback.
    appendU32(want, 3), appendU32(want, 1), appendU32(want, 7), appendU32(want, 1);
    appendU32(want, 0), appendU32(want, 0), appendString(want, "first"), want.push_back(1);
    // Key 4, three texture inputs (3, 3, 0xFFFFFFFF), then two effect inputs: 3 for "first" and 4
    // for the effect itself. A self-reference is an ordinary key.
    appendU32(want, 4), appendU32(want, 3), appendU32(want, 3), appendU32(want, 3);
    appendU32(want, 0xFFFFFFFFu), appendU32(want, 2), appendU32(want, 3), appendU32(want, 4);
    appendU32(want, 0), appendString(want, "second"), want.push_back(0);
    appendU32(want, 0), appendU32(want, 0), appendU32(want, 0);
    EXPECT_EQ(written(demo), want);
}

// The effects are added first here, yet the events get 1 and 2: the numbering follows the kind of
// object and its place in its list, not the order of creation. Counting starts at 1 so that 0 is
// free to mean "not in the document", which is also the answer for null.
TEST(DocumentKeys, NumbersEventsThenEffectsAndIgnoresOthers) {
    Demo demo;
    Effect* e1 = demo.effects.push_back(new Effect("e1", nullptr, nullptr, nullptr, false));
    Effect* e2 = demo.effects.push_back(new Effect("e2", nullptr, nullptr, nullptr, false));
    Effect outside("outside", nullptr, nullptr, nullptr, false);
    Event* v1 = demo.events.push_back(new Event("v1", nullptr, 0, 1));
    Event* v2 = demo.events.push_back(new Event("v2", nullptr, 0, 1));
    DocumentKeys keys(demo);
    EXPECT_EQ(keys.keyOf(v1), 1u);
    EXPECT_EQ(keys.keyOf(v2), 2u);
    EXPECT_EQ(keys.keyOf(e1), 3u);
    EXPECT_EQ(keys.keyOf(e2), 4u);
    EXPECT_EQ(keys.keyOf(&outside), 0u);
    EXPECT_EQ(keys.keyOf(nullptr), 0u);
}

TEST(DocumentWriter, ShaderProgramRecordInterleavesPathsAndSources) {
    Demo demo;
    demo.shaders.push_back(
        new ShaderProgram("v path", "vertex source", "f path", "fragment source"));
    Bytes want;
    // No events, no effects, one shader program; with nothing numbered before it, the program
    // takes key 1.
    appendU32(want, 0), appendU32(want, 0), appendU32(want, 1), appendU32(want, 1);
    appendString(want, "v path"), appendString(want, "vertex source");
    appendString(want, "f path"), appendString(want, "fragment source");
    appendU32(want, 0), appendU32(want, 0);
    EXPECT_EQ(written(demo), want);
}

TEST(DocumentParser, ShaderProgramRecordStoresVertexPathSourceThenFragmentPathSource) {
    // The bytes are put together by hand instead of by the encoder, so a field order that encoder
    // and parser both had wrong could not pass unnoticed.
    Bytes file;
    appendU32(file, 0), appendU32(file, 0);
    appendU32(file, 1), appendU32(file, 5);
    appendString(file, "vertex path"), appendString(file, "vertex source");
    appendString(file, "fragment path"), appendString(file, "fragment source");
    appendU32(file, 0), appendU32(file, 0);
    const ParsedDocument d = parsed(file);
    ASSERT_EQ(d.shaders.size(), 1u);
    EXPECT_EQ(d.shaders[0].key, 5u);
    EXPECT_EQ(d.shaders[0].vertexPath, "vertex path");
    EXPECT_EQ(d.shaders[0].vertexSource, "vertex source");
    EXPECT_EQ(d.shaders[0].fragmentPath, "fragment path");
    EXPECT_EQ(d.shaders[0].fragmentSource, "fragment source");
}

TEST(DocumentParser, ResolvesReferencesAnywhereAndKeepsNoneEntriesInPlace) {
    const ParsedDocument d = parsed(encodeDocument(sampleDocument()));
    // The sizes are asserted, not just expected, because the lines below index into the lists.
    ASSERT_EQ(d.events.size(), 3u);
    EXPECT_EQ(d.events[0].effect, 0u);    // key 21
    EXPECT_EQ(d.events[1].effect, none);  // key 99 names no record
    EXPECT_EQ(d.events[2].effect, 2u);    // key 23
    ASSERT_EQ(d.effects.size(), 3u);
    // Forwards (23), to a key no record bears (99), backwards-in-list (22).
    EXPECT_EQ(d.effects[0].effectInputs, (std::vector<size_t>{2, none, 1}));
    // Indices count from 0 in the list of the referenced kind: key 32 belongs to the second shader
    // program, so it becomes 1. As shaders are stored after the effects, references can be
    // resolved only once the records are read.
    EXPECT_EQ(d.effects[0].shader, 1u);    // key 32, stored after every effect
    EXPECT_EQ(d.effects[1].shader, none);  // key 0
    EXPECT_EQ(d.effects[2].shader, 0u);
    // Texture IDs are names of the writing process, kept exactly.
    EXPECT_EQ(d.effects[0].textureInputs, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(d.effects[2].textureInputs, (std::vector<uint32_t>{4000000000u}));
    EXPECT_TRUE(d.textures.size() == 2 && d.textures[1].image.empty());
    EXPECT_EQ(d.events[2].name, std::string("nul\0byte", 8));
    EXPECT_EQ(d.music, (Bytes{1, 2, 3, 4, 5}));
}

TEST(DocumentParser, ArbitraryKeysReadLikeSmallOnes) {
    ParsedDocument small = sampleDocument();
    ParsedDocument large = sampleDocument();
    // Renumber every key and reference with a mapping far from 1, 2, 3.
    auto remap = [](uint32_t key) { return key == 0 ? 0u : 0x80000000u ^ (key * 2654435761u); };
    for (auto& e : large.events) e.key = remap(e.key), e.effectKey = remap(e.effectKey);
    for (auto& e : large.effects) {
        e.key = remap(e.key), e.shaderKey = remap(e.shaderKey);
        for (uint32_t& k : e.effectInputKeys) k = remap(k);
    }
    for (auto& s : large.shaders) s.key = remap(s.key);
    EXPECT_EQ(describe(parsed(encodeDocument(large))), describe(parsed(encodeDocument(small))));
}

// Events, effects and shader programs share one key space. A reference holds when the last record
// bearing the key is of the wanted kind; otherwise it resolves to none and does not fall back to
// an earlier record of the right kind.
TEST(DocumentParser, WrongKindKeysResolveToNoneAndLaterKeysWin) {
    ParsedDocument d;
    d.events.push_back({5, 7, 0, 1, "names a shader", none});
    d.events.push_back({6, 5, 0, 1, "names an event", none});
    ParsedDocument::Effect a;
    a.key = 8;
    a.effectInputKeys = {7, 5, 8, 9};  // shader, event, itself, repeated key
    a.shaderKey = 8;                   // an effect
    a.name = "a";
    ParsedDocument::Effect b;
    b.key = 9;
    b.name = "b";
    ParsedDocument::Effect c;
    c.key = 9;  // repeats b's key: references to 9 now mean c
    c.name = "c";
    c.shaderKey = 10;
    d.effects = {a, b, c};
    d.shaders.push_back({7, "", "", "", ""});
    d.shaders.push_back({10, "", "", "", ""});
    d.shaders.push_back({8, "", "", "", ""});  // takes key 8 from effect a

    const ParsedDocument r = parsed(encodeDocument(d));
    EXPECT_EQ(r.events[0].effect, none);
    EXPECT_EQ(r.events[1].effect, none);
    // Key 7 is a shader, 5 an event, and 8 now belongs to the last shader program instead of
    // effect "a", so three inputs are none. Key 9 was taken over by "c", at index 2. The same
    // takeover makes the shader key 8 of "a" valid, as shader index 2.
    EXPECT_EQ(r.effects[0].effectInputs, (std::vector<size_t>{none, none, none, 2}));
    EXPECT_EQ(r.effects[0].shader, 2u);
    EXPECT_EQ(r.effects[2].shader, 1u);
}

TEST(DocumentParser, EncodingIsTheExactInverseAndTrailingBytesAreIgnored) {
    Bytes file = encodeDocument(sampleDocument());
    const size_t size = file.size();
    file.insert(file.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0xFF});
    const ParsedDocument d = parsed(file);
    // The parser reports where the document ended, not how many bytes it was given; the five added
    // bytes are not counted.
    EXPECT_EQ(d.documentSize, size);
    // Encoding has to work from the stored keys, not the resolved indices: key 99 resolved to
    // none, yet it must come back as 99 for the bytes to match.
    EXPECT_EQ(encodeDocument(d), Bytes(file.begin(), file.begin() + size));
}

TEST(DocumentParser, FileCutShortAnywhereIsRejectedWithWhereItStopped) {
    const Bytes file = encodeDocument(sampleDocument());
    // A reason names the section, then either its count or the record as "2 of 3", then what went
    // wrong. An accepted file gives an empty reason, which does not match either.
    const std::regex where(
        "^((event|effect|shader program|texture) (count|[0-9]+ of [0-9]+)"
        "|music): .+");
    // Stops one short of the full size, since the complete file is valid.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        const std::string reason = rejection(Bytes(file.begin(), file.begin() + cut));
        EXPECT_TRUE(std::regex_match(reason, where)) << "cut at " << cut << ": " << reason;
    }
    const size_t music = sectionOffset(4);
    // The offsets are measured back from the start of the next section. The last event ends with a
    // 4-byte length and 8 name bytes, so 8 back stands just after the length and 10 back leaves
    // half of it. One byte before the shader section cuts off the last effect's feedback flag.
    const struct {
        size_t cut;
        const char* reason;
    } cases[] = {
        {0, "event count: file ends inside a 32-bit value"},
        {4, "event count: a count of 3 events cannot fit in the 0 bytes left"},
        // Inside the last event's name length, then at the start of the name.
        {sectionOffset(1) - 8 - 2, "event 3 of 3: file ends inside a 32-bit value"},
        {sectionOffset(1) - 8,
         "event 3 of 3: a length of 8 bytes runs past the end (0 bytes left)"},
        {sectionOffset(1) + 2, "effect count: file ends inside a 32-bit value"},
        {sectionOffset(2) - 1, "effect 3 of 3: file ends inside a flag"},
        {sectionOffset(3) - 1,
         "shader program 2 of 2: a length of 1 bytes runs past the end (0 bytes left)"},
        {sectionOffset(4) - 2, "texture 2 of 2: file ends inside a 32-bit value"},
        {music + 2, "music: file ends inside a 32-bit value"},
        {music + 4, "music: a length of 5 bytes runs past the end (0 bytes left)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rejection(Bytes(file.begin(), file.begin() + c.cut)), c.reason) << c.cut;
}

TEST(DocumentParser, HugeCountsAndLengthsAreRejectedBeforeAnyAllocation) {
    const Bytes file = encodeDocument(sampleDocument());
    const size_t firstEffect = sectionOffset(1) + 4;
    const size_t firstTexture = sectionOffset(3) + 4;
    // Each case overwrites one u32 of the sample with a value far past the end.
    const struct {
        size_t offset;
        const char* reasonStart;
    } cases[] = {
        {0, "event count: a count of 4294967295 events cannot fit"},
        {20, "event 1 of 3: a length of 4294967295 bytes runs past the end"},
        {sectionOffset(1), "effect count: a count of 4294967295 effects cannot fit"},
        {firstEffect + 4, "effect 1 of 3: a count of 4294967295 texture inputs cannot fit"},
        {firstEffect + 4 + 4 + 8, "effect 1 of 3: a count of 4294967295 effect inputs"},
        {sectionOffset(2), "shader program count: a count of 4294967295 shader programs"},
        {sectionOffset(2) + 8, "shader program 1 of 2: a length of 4294967295 bytes"},
        {sectionOffset(3), "texture count: a count of 4294967295 textures cannot fit"},
        {firstTexture + 4 + 17, "texture 1 of 2: a length of 4294967295 bytes runs past"},
        {sectionOffset(4), "music: a length of 4294967295 bytes runs past the end"},
    };
    for (const auto& c : cases) {
        Bytes damaged = file;
        ASSERT_LE(c.offset + 4, damaged.size());
        // Four 0xFF bytes read as 4294967295. A parser that reserved room for that many records
        // before comparing with the bytes left would ask for gigabytes.
        for (int i = 0; i < 4; ++i) damaged[c.offset + i] = 0xFF;
        const std::string reason = rejection(damaged);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the number of bytes left at the end of the message is not compared.
        EXPECT_EQ(reason.rfind(c.reasonStart, 0), 0u) << c.offset << ": " << reason;
    }
}

TEST(DocumentReader, DamagedStreamPrintsOneLineAndGivesNoDocument) {
    FILE* file = std::tmpfile();
    // One event with key 9, effect key 2, start 0.0 and end 16.0, whose name claims 5 bytes while
    // a single one follows.
    const Bytes bytes = {1, 0, 0, 0, 9, 0,    0,    0, 2, 0, 0, 0,  0,
                         0, 0, 0, 0, 0, 0x80, 0x41, 5, 0, 0, 0, 'i'};
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Writing left the position at the end; without going back, the reader would find no bytes.
    std::rewind(file);
    std::string reason;
    testing::internal::CaptureStdout();
    ParsedDocument document;
    // Filled beforehand to show that a failed read empties the document it was given instead of
    // leaving old contents in it.
    document.music = {1, 2, 3};
    EXPECT_FALSE(readParsedDocument(file, "broken.dat", document, &reason));
    const std::string output = testing::internal::GetCapturedStdout();
    std::fclose(file);
    EXPECT_TRUE(document.events.empty() && document.music.empty());
    EXPECT_EQ(reason, "event 1 of 1: a length of 5 bytes runs past the end (1 bytes left)");
    EXPECT_EQ(output, "Cannot read broken.dat: " + reason + "\n");
}

TEST(DocumentWriter, UnwritableFileIsReportedOnOneLine) {
    Demo demo;
    std::string reason;
    testing::internal::CaptureStdout();
    // The directory does not exist, so the file cannot be opened. The reason's wording is left
    // open; what counts is that the caller and the printed line get the same one.
    EXPECT_FALSE(writeDocument(demo, "no-such-directory/out.demo", &reason));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(output, "Cannot write no-such-directory/out.demo: " + reason + "\n");
}

// Save and the encoder are one: a document with every section this version
// writes and unknown sections of both kinds (one kept only while the record
// hashes as it was read), read and saved unchanged, comes back byte for byte,
// as its parse encodes.
TEST(DocumentWriter, SaveWritesTheEncodersBytesForEverySection) {
    Demo demo;
    ShaderProgram* shader =
        demo.shaders.push_back(new ShaderProgram("v.vert", "vertex", "f.frag", "fragment"));
    Texture* image = demo.textures.push_back(new Texture("one.png", new ByteBuffer("PNG", 3)));
    Effect* effect = demo.effects.push_back(new Effect("fx", shader, image, nullptr, true));
    effect->textureInputs.push_back(TextureInput::ofMusic());
    effect->effectInputs.push_back(effect);
    demo.events.push_back(new Event("intro", effect, 0.0f, 16.0f));
    demo.music = std::make_shared<ByteBuffer>("ID3", 3);
    demo.tracks.insert(0, std::make_unique<SyncTrack>("fade"))->setKeys({{1.0f, 0.5f}});
    demo.end = 24.0f;
    Bytes file = written(demo);
    // An unknown section that refers to the record, then one safe to copy.
    for (const char* tag : {"ZZZZ", "tmpo"}) {
        // The tag goes in as four plain letters, without a terminating zero or a length in front.
        file.insert(file.end(), tag, tag + 4);
        appendU32(file, 3), appendString(file, tag);
    }

    const std::unique_ptr<Demo> read = buildDocument(parsed(file));
    // Two of the five are the sections just appended; the other three come from what was written
    // for the demo itself.
    ASSERT_EQ(read->kept.sections.size(), 5u);
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // letters.
    char directory[] = "/tmp/tarvik-save-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string path = std::string(directory) + "/saved.demo";
    ASSERT_TRUE(writeDocument(*read, path.c_str()));
    FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    // This is the long way round: parsed, built into a Demo, then saved. The check after it
    // encodes the parse directly, so the two writers are held to the same bytes.
    EXPECT_EQ(readStream(stream), file);
    std::fclose(stream);
    EXPECT_EQ(encodeDocument(parsed(file)), file) << "the parse's encoding";
    // The file goes first, as rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(directory);
}
