// The numbers a file stores for texture inputs: an input naming one of the
// document's own textures is stored as the name that texture gets in a
// process started from the file (the k-th that decodes is k), and read back
// as the name it got in this process; every other number passes unchanged.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "document/StoredTextureIds.h"

TEST(StoredTextureIds, WrittenAndReadAsATable) {
    // A running program: its cards and font came first, the document's
    // textures got 5, 0 (did not decode) and 9.
    const StoredTextureIds writing(std::vector<uint32_t>{5, 0, 9});
    const struct {
        uint32_t id, stored;
    } written[] = {{5, 1}, {9, 2}, {0, 0}, {1, 1}, {2, 2}, {7, 7}, {4000000000u, 4000000000u}};
    for (const auto& c : written) EXPECT_EQ(writing.stored(c.id), c.stored) << c.id;

    // Read at start-up the same textures are names 1 and 2: nothing moves.
    const StoredTextureIds startUp(std::vector<uint32_t>{1, 0, 2});
    for (uint32_t n : {0u, 1u, 2u, 3u, 7u}) EXPECT_EQ(startUp.loaded(n), n) << n;

    // Loaded into a running program they got 12 and 13.
    const StoredTextureIds loadedLater(std::vector<uint32_t>{12, 0, 13});
    const struct {
        uint32_t stored, loaded;
    } read[] = {{1, 12}, {2, 13}, {0, 0}, {3, 3}, {7, 7}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const auto& c : read) EXPECT_EQ(loadedLater.loaded(c.stored), c.loaded) << c.stored;
}

TEST(StoredTextureIds, DocumentWithoutDecodedTexturesChangesNothing) {
    const StoredTextureIds none(std::vector<uint32_t>{0, 0});
    for (uint32_t n : {0u, 1u, 2u, 99u}) {
        EXPECT_EQ(none.stored(n), n);
        EXPECT_EQ(none.loaded(n), n);
    }
}
