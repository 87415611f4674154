// Image sizes read from headers before decoding, format by format, and the
// check that refuses sizes past the largest texture or the memory budget.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "document/ImageHeader.h"
#include "document/MemoryBudget.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies by the string's length, so a zero byte survives only if the caller built the string with
// an explicit length. A bare literal is cut at its first zero.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The left side is taken by value and grown, so a chain of pluses appends in reading order and
// leaves the operands as they were.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lowest byte first, keeping the low count bytes: le(300, 2) gives 2C 01. The count must not
// exceed 4, as shifting a 32-bit value by 32 is undefined.
Bytes le(uint32_t value, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

// Highest byte first: be(300, 4) gives 00 00 01 2C.
Bytes be(uint32_t value, int count) {
    Bytes out;
    for (int i = count - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

Bytes zeros(size_t count) { return Bytes(count, 0); }

// The chunk length 13 covers two 4-byte sizes and five bytes of settings. The last four zeros
// stand where the checksum goes, so these tests pass only while the reader does not verify it.
// Cutting at 20 bytes ends right after the width, with the height gone.
Bytes png(uint32_t width, uint32_t height, const char* firstChunk = "IHDR") {
    return text("\x89PNG\r\n\x1a\n") + be(13, 4) + text(firstChunk) + be(width, 4) +
           be(height, 4) + Bytes{8, 6, 0, 0, 0} + zeros(4);
}

// SOI, an APP0 segment, a few stray bytes, then the frame header.
Bytes jpeg(uint8_t frameMarker, uint16_t width, uint16_t height) {
    // The segment length 16 counts its own two bytes, the 4 of JFIF and 10 zeros, so skipping by
    // it lands on the stray 12 34. The doubled FF is a fill byte ahead of the marker. Height is
    // stored before width.
    return Bytes{0xFF, 0xD8, 0xFF, 0xE0} + be(16, 2) + text("JFIF") + zeros(10) +
           Bytes{0x12, 0x34, 0xFF, 0xFF, frameMarker} + be(17, 2) + Bytes{8} + be(height, 2) +
           be(width, 2) + zeros(12);
}

Bytes gif(uint16_t screenWidth, uint16_t screenHeight, uint16_t frameWidth,
          uint16_t frameHeight) {
    // The flag byte 0x80 announces this table, and a reader has to step over it and the control
    // block to reach the frame at 0x2C. The declared size is the larger of screen and frame on
    // each axis: a 10 x 10 screen with a 40000 x 5 frame gives 40000 x 10.
    const Bytes colourTable = zeros(6);  // two colours
    const Bytes graphicControl = Bytes{0x21, 0xF9, 4, 0, 0, 0, 0, 0};
    return text("GIF89a") + le(screenWidth, 2) + le(screenHeight, 2) + Bytes{0x80, 0, 0} +
           colourTable + graphicControl + Bytes{0x2C} + le(0, 4) + le(frameWidth, 2) +
           le(frameHeight, 2) + Bytes{0, 2, 2, 0x44, 0x01, 0, 0x3B};
}

Bytes bmp(uint32_t infoSize, int32_t width, int32_t height) {
    // The 12-byte header stores 16-bit sizes, the others 32-bit ones. A negative height keeps its
    // two's complement bits, so -200 is written as 38 FF FF FF and must be read back as signed
    // before its sign is dropped.
    const Bytes size = infoSize == 12 ? le(uint32_t(width), 2) + le(uint32_t(height), 2)
                                      : le(uint32_t(width), 4) + le(uint32_t(height), 4);
    return text("BM") + zeros(12) + le(infoSize, 4) + size + zeros(24);
}

Bytes riff(const std::string& chunk, const Bytes& data) {
    // The outer size counts what follows it: 4 bytes of WEBP, 4 of chunk name, 4 of chunk length,
    // then the data.
    return text("RIFF") + le(uint32_t(12 + data.size()), 4) + text("WEBP") + text(chunk) +
           le(uint32_t(data.size()), 4) + data;
}

Bytes tiffEntry(bool big, uint16_t tag, uint16_t type, uint32_t value) {
    auto n = [big](uint32_t v, int count) { return big ? be(v, count) : le(v, count); };
    // A 16-bit value (type 3) sits in the first two bytes of the four-byte field in either byte
    // order. Big-endian 9 is therefore 00 09 00 00, which read as 32 bits would be far too large.
    const Bytes field = type == 3 ? n(value, 2) + zeros(2) : n(value, 4);
    return n(tag, 2) + n(type, 2) + n(1, 4) + field;
}

Bytes tiff(bool big, const std::vector<Bytes>& entries) {
    auto n = [big](uint32_t v, int count) { return big ? be(v, count) : le(v, count); };
    // Both marks contain a zero byte, hence the explicit length 4. The directory offset 8 points
    // straight behind this 8-byte header.
    Bytes out = text(big ? std::string("MM\0*", 4) : std::string("II*\0", 4)) + n(8, 4) +
                n(uint32_t(entries.size()), 2);
    for (const Bytes& entry : entries) out = out + entry;
    // Four zeros in place of an offset say that no further directory follows.
    return out + zeros(4);
}

// Format and sizes are the expected results when read is true; a refused case is checked for an
// Unknown format alone.
struct Case {
    const char* name;
    Bytes bytes;
    bool read;
    ImageFormat format;
    int64_t width, height;
};

Case refused(const char* name, const Bytes& bytes) {
    return {name, bytes, false, ImageFormat::Unknown, 0, 0};
}

// The length must not exceed the size of the bytes, or the end iterator would lie past them.
Bytes cut(const Bytes& bytes, size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + length);
}

}  // namespace

TEST(ImageHeader, DeclaredSizesAreReadWithoutDecoding) {
    // Sizes here take 14 bits, with a scale in the two above. 640 | 1 << 14 is 17024, so the
    // reader must mask the scale off to get 640.
    const Bytes vp8 = Bytes{0x50, 0x01, 0x00, 0x9D, 0x01, 0x2A} + le(640 | 1 << 14, 2) + le(480, 2);
    // The other two WebP kinds store sizes less one: 39999 and 29 mean 40000 x 30, and 99 | 49 <<
    // 14 packs 100 x 50 into 14-bit fields.
    const Case cases[] = {
        {"png", png(40000, 40000), true, ImageFormat::Png, 40000, 40000},
        refused("png cut short", cut(png(2, 2), 20)),
        refused("png chunk before IHDR", png(2, 2, "tEXt")),
        {"jpeg baseline", jpeg(0xC0, 200, 300), true, ImageFormat::Jpeg, 200, 300},
        {"jpeg progressive", jpeg(0xC2, 65535, 65535), true, ImageFormat::Jpeg, 65535, 65535},
        refused("jpeg tables are no frame", jpeg(0xC4, 1, 1)),
        refused("jpeg scan before frame", jpeg(0xDA, 1, 1)),
        {"gif frame inside screen", gif(40, 30, 10, 10), true, ImageFormat::Gif, 40, 30},
        {"gif frame past screen", gif(10, 10, 40000, 5), true, ImageFormat::Gif, 40000, 10},
        refused("gif without frame", text("GIF87a") + le(4, 2) + le(4, 2) + Bytes{0, 0, 0, 0x3B}),
        {"bmp core header", bmp(12, 300, 200), true, ImageFormat::Bmp, 300, 200},
        {"bmp top-down", bmp(40, 300, -200), true, ImageFormat::Bmp, 300, 200},
        {"bmp v5 header", bmp(124, 40000, 40000), true, ImageFormat::Bmp, 40000, 40000},
        refused("bmp unknown header", bmp(20, 3, 3)),
        {"pnm with comment", text("P6\n# made by hand\n40000 40000\n255\n"), true,
         ImageFormat::Pnm, 40000, 40000},
        {"pnm bitmap", text("P1 3\t2\n"), true, ImageFormat::Pnm, 3, 2},
        refused("pnm without height", text("P3 12")),
        refused("pnm number overflows", text("P6 99999999999 1 255\n")),
        refused("pnm unknown kind", text("P7 1 1 ")),
        {"webp extended", riff("VP8X", zeros(4) + le(39999, 3) + le(29, 3)), true,
         ImageFormat::Webp, 40000, 30},
        {"webp lossless", riff("VP8L", Bytes{0x2F} + le(99 | 49 << 14, 4)), true,
         ImageFormat::Webp, 100, 50},
        {"webp lossy", riff("VP8 ", vp8), true, ImageFormat::Webp, 640, 480},
        refused("webp lossy bad start code", riff("VP8 ", Bytes{0, 0, 0, 1, 2, 3} + zeros(4))),
        {"tiff little-endian",
         tiff(false, {tiffEntry(false, 256, 3, 40000), tiffEntry(false, 257, 4, 40000)}), true,
         ImageFormat::Tiff, 40000, 40000},
        {"tiff big-endian",
         tiff(true, {tiffEntry(true, 254, 4, 0), tiffEntry(true, 256, 4, 7),
                     tiffEntry(true, 257, 3, 9)}),
         true, ImageFormat::Tiff, 7, 9},
        refused("tiff without length", tiff(false, {tiffEntry(false, 256, 3, 4)})),
        refused("tiff directory past the end", text(std::string("II*\0", 4)) + le(4000, 4)),
        {"qoi", text("qoif") + be(40000, 4) + be(40000, 4) + Bytes{4, 0}, true, ImageFormat::Qoi,
         40000, 40000},
        refused("not an image", text("hello, world: no image here")),
        refused("empty", Bytes()),
    };
    for (const Case& c : cases) {
        ImageHeader header;
        header.width = 123;
        // For the empty case data() may be null, so the reader has to cope with a null pointer of
        // length 0.
        EXPECT_EQ(readImageHeader(c.bytes.data(), c.bytes.size(), &header), c.read) << c.name;
        if (!c.read) {
            EXPECT_EQ(header.format, ImageFormat::Unknown) << c.name;
            continue;
        }
        EXPECT_EQ(header.format, c.format) << c.name;
        EXPECT_EQ(header.width, c.width) << c.name;
        EXPECT_EQ(header.height, c.height) << c.name;
    }
}

TEST(ImageHeader, EveryPrefixOfAHeaderIsReadSafely) {
    // Cut short anywhere, a header is refused or read from bytes that exist
    // (AddressSanitizer checks the second half).
    const Bytes whole[] = {png(3, 3), jpeg(0xC0, 3, 3), gif(3, 3, 3, 3), bmp(40, 3, 3),
                           text("P5 3 3 255\n"), riff("VP8X", zeros(4) + le(2, 3) + le(2, 3)),
                           tiff(true, {tiffEntry(true, 256, 3, 3), tiffEntry(true, 257, 3, 3)})};
    for (const Bytes& bytes : whole) {
        ImageHeader header;
        ASSERT_TRUE(readImageHeader(bytes.data(), bytes.size(), &header));
        for (size_t length = 0; length < bytes.size(); ++length) {
            // Each prefix gets a buffer of its own, so reading past it leaves the allocation and
            // is noticed. Passing a shorter length over the full buffer would hide that.
            const Bytes prefix(bytes.begin(), bytes.begin() + length);
            // Both outcomes are allowed, but a size that is read must be the full one. The sizes
            // are single digits, so cutting the text header cannot leave a shorter number that
            // looks valid.
            if (readImageHeader(prefix.data(), prefix.size(), &header)) {
                EXPECT_EQ(header.width, 3) << length;
                EXPECT_EQ(header.height, 3) << length;
            }
        }
    }
}

TEST(ImageSize, SizesPastTheLargestTextureOrTheBudgetAreRefused) {
    const size_t twoGiB = size_t(2) << 30;
    const size_t fullHd = rgbaBytes(1920, 1080);
    struct SizeCase {
        int64_t width, height, maxTexture;
        size_t left;
        bool refused;
    };
    // Each side is held to the texture limit by itself, so 16385 x 1 is refused despite its few
    // pixels. SIZE_MAX takes the budget out of play, leaving that limit as the cause. Zero and
    // negative sides are refused too.
    const SizeCase cases[] = {
        {1920, 1080, 16384, twoGiB, false},
        {1920, 1080, 16384, fullHd, false},  // exactly what is left
        {1920, 1080, 16384, fullHd - 1, true},
        {16384, 16384, 16384, twoGiB, false},
        {16385, 1, 16384, twoGiB, true},
        {1, 16385, 16384, twoGiB, true},
        {40000, 40000, 16384, SIZE_MAX, true},
        {0, 10, 16384, twoGiB, true},
        {10, -1, 16384, twoGiB, true},
    };
    // An empty text means the size is accepted; otherwise the text is the reason.
    for (const SizeCase& c : cases)
        EXPECT_EQ(!imageSizeRefusal(c.width, c.height, c.maxTexture, c.left).empty(), c.refused)
            << c.width << " x " << c.height << " with " << c.left << " bytes left";

    // This size breaks both limits, and the message names the texture, so that check comes first.
    EXPECT_EQ(imageSizeRefusal(40000, 40000, 16384, twoGiB),
              "it declares 40000 x 40000 pixels, more than the largest texture "
              "(16384 x 16384 pixels)");
    // The sides just meet the texture limit, so the budget decides: 16384 x 16384 pixels at 4
    // bytes are 1024 MiB, against 2 GiB / 4 = 512 MiB left.
    EXPECT_EQ(imageSizeRefusal(16384, 16384, 16384, twoGiB / 4),
              "it declares 16384 x 16384 pixels (1024 MiB), more than the 512 MiB left of the "
              "document memory budget");
}
