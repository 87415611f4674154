// The two committed cards (assets/intro.png and assets/outro.png) are what
// the program embeds: 1920 x 1080 PNG files of 8-bit RGB without alpha
// (colour type 2) and without interlacing, read here from their headers.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(Cards, AreFullHdRgbPngsWithoutAlphaOrInterlacing)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The unit tests run in tests/unit.
    for (const char* path : {"../../assets/intro.png", "../../assets/outro.png"}) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "cannot open";
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GE(b.size(), 33u);
        ASSERT_TRUE(std::equal(signature, signature + 8, b.begin())) << "not a PNG file";
        // The first chunk is IHDR: width, height, depth, colour type,
        // compression, filter, interlace.
        ASSERT_EQ(std::string(b.begin() + 12, b.begin() + 16), "IHDR");
        EXPECT_EQ(bigEndian32(&b[16]), 1920u);
        EXPECT_EQ(bigEndian32(&b[20]), 1080u);
        EXPECT_EQ(b[24], 8) << "bit depth";
        EXPECT_EQ(b[25], 2) << "colour type (2 is RGB without alpha)";
        EXPECT_EQ(b[28], 0) << "interlace method";
    }
}

}  // namespace
