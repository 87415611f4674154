// Whole-file reads and writes, and stored paths becoming platform paths.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "document/Files.h"

namespace {
std::string tempDir() {
    char pattern[] = "/tmp/tarvik-files-XXXXXX";
    return mkdtemp(pattern);
}
}  // namespace

TEST(Files, StoredPathsUseBackslashes) {
    EXPECT_EQ(platformPath("resources\\default.vert"), "resources/default.vert");
    EXPECT_EQ(platformPath("resources\\sub\\a.png"), "resources/sub/a.png");
    EXPECT_EQ(platformPath("plain.frag"), "plain.frag");
}

TEST(Files, WriteThenReadKeepsEveryByte) {
    const std::string path = tempDir() + "/data.bin";
    const std::string bytes("x\0y\r\n", 5);
    ASSERT_TRUE(writeFileBytes(path, bytes.data(), 5));
    uint32_t size = 99;
    void* block = readFileBytes(path, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(static_cast<char*>(block), size), bytes);
    std::free(block);
}

TEST(Files, EmptyFileGivesABlockOfSizeZero) {
    const std::string path = tempDir() + "/empty";
    ASSERT_TRUE(writeFileBytes(path, "", 0));
    uint32_t size = 99;
    void* block = readFileBytes(path, &size);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(block);
}

TEST(Files, FailuresAreVisible) {
    const std::string dir = tempDir();
    uint32_t size = 99;
    EXPECT_EQ(readFileBytes(dir + "/missing", &size), nullptr);
    EXPECT_EQ(size, 0u);
    size = 99;
    EXPECT_EQ(readFileBytes(dir, &size), nullptr);  // a directory is not a file
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(writeFileBytes(dir + "/no/such/dir/file", "x", 1));
}

TEST(Files, ReadsThroughStoredPaths) {
    const std::string dir = tempDir();
    ASSERT_TRUE(writeFileBytes(dir + "/a.frag", "void main(){}", 13));
    std::string stored = dir + "\\a.frag";
    uint32_t size = 0;
    void* block = readFileBytes(stored, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 13u);
    std::free(block);
}
