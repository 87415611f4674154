// Texture inputs by kind: an entry equals only an entry of its own kind with
// the same data, and every kind comes back from the document file as it was
// saved, the file reading the same bytes back.
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <vector>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/StoredTextureIds.h"
#include "tests/DocumentBytes.h"

namespace {

// A texture as decoding left it: decoded when it has a size.
Texture* decodedTexture(Demo& demo, const char* name) {
    Texture* made = demo.textures.push_back(new Texture(name, new ByteBuffer("PNG", 3)));
    made->width = made->height = 2;
    return made;
}

// Two entries of every kind, differing in their data where the kind has any.
// A kind added without an entry here is named by -Wswitch.
std::vector<TextureInput> samplesOf(TextureInputKind kind, Texture* first, Texture* second) {
    switch (kind) {
    case TextureInputKind::None: return {TextureInput::none()};
    case TextureInputKind::Image: return {TextureInput::of(first), TextureInput::of(second)};
    case TextureInputKind::Bare: return {TextureInput::bare(9), TextureInput::bare(0xFFFFFFFFu)};
    case TextureInputKind::Music: return {TextureInput::ofMusic()};
    }
    return {};
}

constexpr TextureInputKind everyKind[] = {TextureInputKind::None, TextureInputKind::Image,
                                          TextureInputKind::Bare, TextureInputKind::Music};

std::vector<TextureInput> everySample(Texture* first, Texture* second) {
    std::vector<TextureInput> all;
    for (TextureInputKind kind : everyKind)
        for (const TextureInput& input : samplesOf(kind, first, second)) all.push_back(input);
    return all;
}

}  // namespace

TEST(TextureInput, EachEntryEqualsOnlyItself) {
    Texture first("a", new ByteBuffer("", 0)), second("b", new ByteBuffer("", 0));
    const std::vector<TextureInput> all = everySample(&first, &second);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = 0; j < all.size(); ++j)
            EXPECT_EQ(all[i] == all[j], i == j) << i << " against " << j;
    // What "none" is spelled as elsewhere: a file's 0, an effect built without a texture.
    EXPECT_EQ(TextureInput::bare(0), TextureInput::none());
    EXPECT_EQ(TextureInput::of(nullptr), TextureInput::none());
}

// Saved, read and loaded again (the textures decoding as before), every kind
// comes back on its position, and the file saves again byte for byte.
TEST(TextureInput, EveryKindComesBackFromTheFile) {
    Demo demo;
    Texture* first = decodedTexture(demo, "a.png");
    Texture* second = decodedTexture(demo, "b.png");
    const std::vector<TextureInput> all = everySample(first, second);
    Effect* effect = demo.effects.push_back(new Effect("all", nullptr, nullptr, nullptr, false));
    effect->textureInputs.assign(all.rbegin(), all.rend());
    effect->textureInputs.insert(effect->textureInputs.end(), all.begin(), all.end());
    const Bytes file = written(demo);

    const std::unique_ptr<Demo> read = buildDocument(parsed(file));
    for (Texture* texture : read->textures) texture->width = texture->height = 2;
    loadTextureInputs(*read);
    const std::vector<TextureInput> readAll = everySample(read->textures[0], read->textures[1]);
    std::list<TextureInput> want(readAll.rbegin(), readAll.rend());
    want.insert(want.end(), readAll.begin(), readAll.end());
    EXPECT_EQ(read->effects[0]->textureInputs, want);
    EXPECT_EQ(written(*read), file);
}
