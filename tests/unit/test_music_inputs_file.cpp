// Music texture inputs in the document file: stored as none in the record,
// so a reader without sections sees no texture there, and named by a "MUSC"
// section that this reader takes back and checks strictly.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Encoding.h"
#include "document/Sections.h"
#include "tests/DocumentBytes.h"

namespace {

// One effect whose inputs are: an image number, the music, none, the music;
// a second effect without inputs; and a track, so both sections are written.
void fillDocument(Demo& demo) {
    Effect* effect = demo.effects.push_back(new Effect("bars", nullptr, nullptr, nullptr, false));
    effect->textureInputs = {TextureInput::bare(5), TextureInput::ofMusic(), TextureInput::bare(0),
                             TextureInput::ofMusic()};
    demo.effects.push_back(new Effect("plain", nullptr, nullptr, nullptr, false));
    demo.events.push_back(new Event("intro", effect, 0.0f, 16.0f));
    demo.tracks.insert(0, std::make_unique<SyncTrack>("fade"))->setKeys({{8.0f, 1.0f}});
}

std::vector<bool> musicFlags(const Effect& effect) {
    std::vector<bool> flags;
    for (const TextureInput& input : effect.textureInputs) flags.push_back(input.kind == TextureInputKind::Music);
    return flags;
}

// Two effects with texture numbers {0, 7} and {0}, then the given MUSC body.
Bytes fileWithMusicBody(const Bytes& body, uint32_t version = 1, int sections = 1) {
    Demo demo;
    demo.effects.push_back(new Effect("a", nullptr, nullptr, nullptr, false))->textureInputs = {
        TextureInput::bare(0), TextureInput::bare(7)};
    demo.effects.push_back(new Effect("b", nullptr, nullptr, nullptr, false))->textureInputs = {
        TextureInput::bare(0)};
    return withSection(written(demo), "MUSC", body, version, sections);
}

Bytes entries(std::initializer_list<std::pair<uint32_t, uint32_t>> list, uint32_t count) {
    Bytes body;
    appendU32(body, count);
    for (const auto& [effect, input] : list) appendU32(body, effect), appendU32(body, input);
    return body;
}

}  // namespace

TEST(MusicInputsFile, RoundTripAndAReaderWithoutSectionsSeesNone) {
    Demo demo;
    fillDocument(demo);
    const Bytes file = written(demo);
    const ParsedDocument read = parsed(file);
    EXPECT_EQ(read.musicInputs, (std::vector<MusicInputEntry>{{0, 1}, {0, 3}}));
    EXPECT_EQ(read.effects[0].textureInputs, (std::vector<uint32_t>{5, 0, 0, 0}));
    EXPECT_EQ(read.tracks.size(), 1u);
    EXPECT_EQ(encodeDocument(read), file);

    const std::unique_ptr<Demo> built = buildDocument(read);
    EXPECT_EQ(musicFlags(*built->effects[0]), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(std::next(built->effects[0]->textureInputs.begin(), 0)->name, 5u);
    EXPECT_EQ(written(*built), file);

    // The record alone is what a reader of the record alone takes: the
    // music inputs read as texture 0, "none".
    const auto signature = std::search(file.begin(), file.end(), sectionsSignature.begin(),
                                       sectionsSignature.end());
    const Bytes recordOnly(file.begin(), signature);
    ParsedDocument plain;
    std::string reason;
    ASSERT_TRUE(parseDocument(recordOnly.data(), recordOnly.size(), plain, reason)) << reason;
    EXPECT_TRUE(plain.musicInputs.empty());
    const std::unique_ptr<Demo> old = buildDocument(plain);
    EXPECT_EQ(musicFlags(*old->effects[0]), (std::vector<bool>(4, false)));
    EXPECT_EQ(std::next(old->effects[0]->textureInputs.begin(), 1)->name, 0u);
}

TEST(MusicInputsFile, DamagedSectionsAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"an effect past the records", fileWithMusicBody(entries({{2, 0}}, 1)),
         "music inputs: effect 2 is not in the file"},
        {"an input past the effect's", fileWithMusicBody(entries({{1, 1}}, 1)),
         "music inputs: effect 1 has no texture input 1"},
        {"an input that stores a texture", fileWithMusicBody(entries({{0, 1}}, 1)),
         "music inputs: effect 0 stores a texture on input 1"},
        {"the same input twice", fileWithMusicBody(entries({{0, 0}, {0, 0}}, 2)),
         "music inputs: entries are not in strictly rising order"},
        {"falling order", fileWithMusicBody(entries({{1, 0}, {0, 0}}, 2)),
         "music inputs: entries are not in strictly rising order"},
        {"a count past the body", fileWithMusicBody(entries({{0, 0}}, 1000)),
         "music inputs: "},
        {"bytes left over", fileWithMusicBody([] {
             Bytes b = entries({{0, 0}}, 1);
             b.push_back(9);
             return b;
         }()),
         "music inputs: 1 bytes left over after the last entry"},
        {"version 0", fileWithMusicBody(entries({{0, 0}}, 1), 0), "music inputs: version 0 is unknown"},
        {"two sections", fileWithMusicBody(entries({{0, 0}}, 1), 1, 2),
         "music inputs: a second section of them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedDocument document;
        std::string reason;
        EXPECT_FALSE(parseDocument(c.file.data(), c.file.size(), document, reason));
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        EXPECT_TRUE(document.effects.empty());
    }
    // A later version may append to the body: the entries are still read.
    Bytes later = entries({{0, 0}, {1, 0}}, 2);
    later.push_back(1);
    const ParsedDocument read = parsed(fileWithMusicBody(later, 2));
    EXPECT_EQ(read.musicInputs, (std::vector<MusicInputEntry>{{0, 0}, {1, 0}}));
}
