// The primitive encodings byte for byte, and the Reader on damaged input.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "document/ByteBuffer.h"
#include "document/Encoding.h"
#include "tests/DocumentBytes.h"

// Pins the little-endian byte layout of the document's primitives and drives Reader over whole and
// damaged input. Strings and blocks share one form, a four-byte length followed by that many
// bytes. Reader moves forward call by call, and once a read has failed the later ones fail too, so
// every damaged input gets a Reader of its own. A refused number, flag or string leaves the
// caller's variable as it was.
TEST(Encoding, PrimitivesByteForByte) {
    EXPECT_EQ(writtenBy([](FILE* f) { writeU32(0x01020304u, f); }), (Bytes{4, 3, 2, 1}));
    // 16.0f has the bits 0x41800000, stored lowest byte first.
    EXPECT_EQ(writtenBy([](FILE* f) { writeF32(16.0f, f); }), (Bytes{0x00, 0x00, 0x80, 0x41}));
    EXPECT_EQ(writtenBy([](FILE* f) { writeBool(true, f); writeBool(false, f); }), (Bytes{1, 0}));
    EXPECT_EQ(writtenBy([](FILE* f) { writeString("", f); }), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(writtenBy([](FILE* f) { writeString("beat", f); }),
              (Bytes{4, 0, 0, 0, 0x62, 0x65, 0x61, 0x74}));
}

TEST(Encoding, StringsRoundTripWithEmbeddedZeroBytes) {
    // The explicit length is needed: built from the pointer alone, the string would stop at the
    // zero byte and hold just "a".
    const std::string value("a\0b\xff", 4);
    Bytes bytes = writtenBy([&](FILE* f) { writeString(value, f); writeString("", f); });
    ASSERT_EQ(bytes.size(), 4u + 4u + 4u);
    Reader in(bytes.data(), bytes.size());
    // The second string starts non-empty so that reading a zero-length one has to clear it.
    std::string first, second = "x";
    ASSERT_TRUE(in.readString(first));
    ASSERT_TRUE(in.readString(second));
    EXPECT_EQ(first, value);
    EXPECT_EQ(second, "");
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_FALSE(in.failed());
}

TEST(Encoding, ByteBufferRecordRoundTrip) {
    ByteBuffer empty(nullptr, 0);
    EXPECT_EQ(writtenBy([&](FILE* f) { empty.write(f); }), (Bytes{0, 0, 0, 0}));

    const unsigned char data[] = {9, 0, 7};
    ByteBuffer three(data, 3);
    Bytes bytes = writtenBy([&](FILE* f) { three.write(f); empty.write(f); });
    EXPECT_EQ(bytes, (Bytes{3, 0, 0, 0, 9, 0, 7, 0, 0, 0, 0}));
    Reader in(bytes.data(), bytes.size());
    const unsigned char* back = nullptr;
    const unsigned char* backEmpty = nullptr;
    // The 7 must be overwritten with 0, which shows that an empty block still reports its size.
    uint32_t backSize = 0, backEmptySize = 7;
    ASSERT_TRUE(in.readBlock(back, backSize));
    ASSERT_TRUE(in.readBlock(backEmpty, backEmptySize));
    ASSERT_EQ(backSize, 3u);
    EXPECT_EQ(Bytes(back, back + 3), Bytes(data, data + 3));
    EXPECT_EQ(backEmptySize, 0u);
}

TEST(Encoding, BoolTakesAnyNonZeroByteAsTrue) {
    const unsigned char bytes[] = {0, 1, 0x80};
    Reader in(bytes, 3);
    // Each flag starts at the opposite of what is expected, so a read that stored nothing would be
    // noticed.
    bool a = true, b = false, c = false;
    ASSERT_TRUE(in.readBool(a) && in.readBool(b) && in.readBool(c));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_TRUE(c);
}

TEST(Encoding, ShortReadsFailAndLeaveValuesUnread) {
    const unsigned char bytes[] = {1, 2, 3};
    Reader in(bytes, 3);
    uint32_t value = 77;
    EXPECT_FALSE(in.readU32(value));
    EXPECT_EQ(value, 77u);
    EXPECT_TRUE(in.failed());
    EXPECT_FALSE(in.error().empty());
    // A failed reader stays failed, even for reads that would fit.
    bool flag = false;
    EXPECT_FALSE(in.readBool(flag));
    EXPECT_FALSE(flag);
}

TEST(Encoding, LengthLargerThanWhatIsLeftIsRefused) {
    const struct {
        Bytes bytes;
    } cases[] = {
        {{5, 0, 0, 0, 'a', 'b', 'c', 'd'}},              // one byte short
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}},                 // 4 GiB claimed
        {{0, 0, 0, 0x80}},                               // 2 GiB claimed, nothing left
        {{3, 0}},                                        // the length itself is cut
    };
    for (const auto& c : cases) {
        Reader strings(c.bytes.data(), c.bytes.size());
        std::string value = "kept";
        EXPECT_FALSE(strings.readString(value));
        EXPECT_EQ(value, "kept");
        EXPECT_TRUE(strings.failed());

        Reader blocks(c.bytes.data(), c.bytes.size());
        const unsigned char* block = nullptr;
        uint32_t size = 0;
        EXPECT_FALSE(blocks.readBlock(block, size));
        EXPECT_TRUE(blocks.failed());
        EXPECT_EQ(size, 0u);
    }
}

TEST(Encoding, CountsThatCannotFitAreRefused) {
    Bytes bytes;
    appendU32(bytes, 3);
    bytes.insert(bytes.end(), 11, 0);  // three items of 4 bytes need 12
    // The count is checked against the bytes left before any item is read, so a caller does not
    // get a count it might size a list by. The label passed in must turn up in the error.
    Reader in(bytes.data(), bytes.size());
    uint32_t count = 0;
    EXPECT_FALSE(in.readCount(count, 4, "texture IDs"));
    EXPECT_NE(in.error().find("texture IDs"), std::string::npos) << in.error();

    // The same bytes pass with smaller items: three of 3 bytes need 9, and 11 follow the count.
    Reader fits(bytes.data(), bytes.size());
    EXPECT_TRUE(fits.readCount(count, 3, "flags"));
    EXPECT_EQ(count, 3u);
}
