// The committed soundtrack (assets/track.mp3), read frame header by frame
// header: it must be an MPEG-1 Layer III stream at 44.1 kHz in stereo, at
// one constant bit rate (so seeking by time lands where it should), long
// enough for the whole 528-beat timeline, and it must carry the encoder's
// own header recording its start delay, which the player's decoder removes
// so that beat 0 falls 230.77 ms into the sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The unit tests run in tests/unit.
const char* const kTrackPath = "../../assets/track.mp3";

constexpr int kSampleRate = 44100;
constexpr int kSamplesPerFrame = 1152;

struct FrameHeader {
    bool valid = false;
    int bitrateKbps = 0;
    int sampleRate = 0;
    bool mono = false;
    size_t length = 0;
};

// Only what this project's encoder produces is accepted: MPEG-1, Layer III.
FrameHeader parseHeader(const uint8_t* p)
{
    static const int bitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    FrameHeader h;
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return h;
    bool mpeg1 = ((p[1] >> 3) & 3) == 3;
    bool layer3 = ((p[1] >> 1) & 3) == 1;
    h.bitrateKbps = bitrates[p[2] >> 4];
    h.sampleRate = rates[(p[2] >> 2) & 3];
    int padding = (p[2] >> 1) & 1;
    h.mono = (p[3] >> 6) == 3;
    if (!mpeg1 || !layer3 || h.bitrateKbps == 0 || h.sampleRate == 0) return h;
    h.length = static_cast<size_t>(144 * h.bitrateKbps * 1000 / h.sampleRate + padding);
    h.valid = true;
    return h;
}

struct Stream {
    std::vector<FrameHeader> frames;  // audio frames, the info frame excluded
    bool hasInfoFrame = false;
    int encoderDelay = -1;
    int encoderPadding = -1;
    size_t bytesLeftOver = 0;
};

size_t skipId3v2(const std::vector<uint8_t>& data)
{
    if (data.size() < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3') return 0;
    size_t size = (size_t(data[6] & 0x7F) << 21) | (size_t(data[7] & 0x7F) << 14) |
                  (size_t(data[8] & 0x7F) << 7) | size_t(data[9] & 0x7F);
    return 10 + size;
}

// The encoder's header frame: "Info" (or "Xing") after the side information,
// followed by the encoder's own tag with the start delay and end padding.
void readInfoFrame(const uint8_t* frame, size_t length, Stream& s)
{
    const size_t tagAt = 4 + 32;  // header + MPEG-1 stereo side information
    if (length < tagAt + 8) return;
    std::string id(reinterpret_cast<const char*>(frame + tagAt), 4);
    if (id != "Info" && id != "Xing") return;
    s.hasInfoFrame = true;
    uint32_t flags = uint32_t(frame[tagAt + 4]) << 24 | uint32_t(frame[tagAt + 5]) << 16 |
                     uint32_t(frame[tagAt + 6]) << 8 | frame[tagAt + 7];
    size_t at = tagAt + 8;
    if (flags & 1) at += 4;    // frame count
    if (flags & 2) at += 4;    // byte count
    if (flags & 4) at += 100;  // seek table
    if (flags & 8) at += 4;    // quality
    const size_t delayAt = at + 21;
    if (length < delayAt + 3) return;
    const uint8_t* d = frame + delayAt;
    s.encoderDelay = (d[0] << 4) | (d[1] >> 4);
    s.encoderPadding = ((d[1] & 0x0F) << 8) | d[2];
}

Stream readStream(const std::vector<uint8_t>& data)
{
    Stream s;
    size_t at = skipId3v2(data);
    bool first = true;
    while (at + 4 <= data.size()) {
        FrameHeader h = parseHeader(&data[at]);
        if (!h.valid || at + h.length > data.size()) break;
        if (first) readInfoFrame(&data[at], h.length, s);
        if (!(first && s.hasInfoFrame)) s.frames.push_back(h);
        first = false;
        at += h.length;
    }
    s.bytesLeftOver = data.size() - at;
    // A closing ID3v1 tag is allowed.
    if (s.bytesLeftOver == 128 && data[at] == 'T' && data[at + 1] == 'A' && data[at + 2] == 'G')
        s.bytesLeftOver = 0;
    return s;
}

class Track : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::ifstream in(kTrackPath, std::ios::binary);
        ASSERT_TRUE(in) << "cannot open " << kTrackPath;
        bytes_ = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        stream_ = readStream(bytes_);
    }
    static std::vector<uint8_t> bytes_;
    static Stream stream_;
};

std::vector<uint8_t> Track::bytes_;
Stream Track::stream_;

TEST_F(Track, IsOneUnbrokenStereoStreamAt44100HzAndOneBitRate)
{
    ASSERT_FALSE(stream_.frames.empty()) << "no MPEG-1 Layer III frame at the start of the file";
    EXPECT_EQ(stream_.bytesLeftOver, 0u) << "the frames stop before the end of the file";
    std::set<int> bitrates;
    for (const FrameHeader& f : stream_.frames) {
        ASSERT_EQ(f.sampleRate, kSampleRate);
        ASSERT_FALSE(f.mono);
        bitrates.insert(f.bitrateKbps);
    }
    ASSERT_EQ(bitrates.size(), 1u) << "variable bit rate";
    EXPECT_GE(*bitrates.begin(), 128);
    EXPECT_LE(*bitrates.begin(), 192);
}

TEST_F(Track, CoversTheWholeTimeline)
{
    long samples = long(stream_.frames.size()) * kSamplesPerFrame;
    if (stream_.encoderDelay >= 0) samples -= stream_.encoderDelay + 529 + stream_.encoderPadding;
    double seconds = double(samples) / kSampleRate;
    // Beat 528 is 243.9 s in; the track goes on to at least 250 s.
    EXPECT_GE(seconds, 250.0);
    EXPECT_LE(seconds, 300.0);
}

TEST_F(Track, RecordsItsEncoderDelaySoTheBeatGridSurvivesDecoding)
{
    ASSERT_TRUE(stream_.hasInfoFrame) << "no encoder header frame: decoders cannot remove the start delay";
    // About 26 ms of delay that the decoder must drop for beat 0 to land at
    // 230.77 ms; lame records 576 samples.
    EXPECT_GT(stream_.encoderDelay, 0);
    EXPECT_LT(stream_.encoderDelay, 2 * kSamplesPerFrame);
    EXPECT_GE(stream_.encoderPadding, 0);
}

}  // namespace
