// The exporter's files, without GL: the music decoded onto its timeline,
// video files read back with FFmpeg, PNG sequences read back pixel by pixel,
// the hand-over to the encoding thread, and failures that leave nothing
// under the final name.
#include <gtest/gtest.h>
#include <SDL_image.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include "app/EmbeddedAssets.h"
#include "export/EncoderThread.h"
#include "export/FrameSink.h"
#include "rules/MusicPcm.h"
#include "tests/JoinedMp3.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {
// The encoders' chatter would bury the test output.
const int quietLibraries = (av_log_set_level(AV_LOG_QUIET), 0);

// A directory of its own for one test. The destructor removes it with all it holds, also when a
// failed ASSERT leaves the test early. It is not meant to be copied: the copy's destructor would
// remove the directory under the original.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/tarvik-export-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    // Lists what a test left behind. Every name starting with a dot is skipped, "." and ".." among
    // them, so a hidden file would not show up here. The names are sorted because readdir promises
    // no order and the tests compare whole lists.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') out.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A 48 kHz stereo 16-bit WAV: music the player does not take.
std::vector<uint8_t> rampWav(int frames) {
    std::vector<uint8_t> wav;
    // WAV numbers are little endian whatever the machine: 48000 is 0xBB80 and goes out as 80 BB 00
    // 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) { wav.push_back(uint8_t(v)), wav.push_back(uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    // The RIFF size counts all that follows it: 4 bytes of "WAVE", 24 of the fmt chunk, 8 of the
    // data chunk's header, then 4 bytes a frame. 48000 frames give 36 + 192000 = 192036.
    tag("RIFF"), u32(36 + uint32_t(frames) * 4), tag("WAVE");
    tag("fmt "), u32(16), u16(1), u16(2), u32(48000), u32(48000 * 4), u16(4), u16(16);
    tag("data"), u32(uint32_t(frames) * 4);
    // The left channel climbs from 0 to 29999 and starts over; the right is its negative, stored
    // as two's complement.
    for (int i = 0; i < frames; ++i) u16(uint16_t(i % 30000)), u16(uint16_t(-(i % 30000)));
    return wav;
}

// Options as the command line would give them for this output name, with size and rate replaced
// afterwards. What is not replaced stays as parsed, such as the kind that AFullDiskLeavesNoFile
// reads to pick its sink.
ExportOptions options(const std::string& out, int width, int height, int fps) {
    const char* args[] = {"tarvik", "--export", out.c_str()};
    ExportOptions o = parseCommandLine(3, args).options;
    o.width = width, o.height = height, o.fps = fps;
    return o;
}

// GL order: rows bottom first. Pixel (x, y from the bottom) of frame n.
std::vector<uint8_t> glFrame(int width, int height, int n) {
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            // Red tells the frame, green the column and blue the row. The bytes wrap: red from
            // frame 7 on (280 becomes 24), green and blue from 32 on. Alpha is neither 0 nor 255,
            // so a sink that multiplied colours by it would give other pixels.
            p[0] = uint8_t(n * 40), p[1] = uint8_t(x * 8), p[2] = uint8_t(y * 8), p[3] = 77;
        }
    return rgba;
}

// What readBack found in a video file. The defaults are also the answer for a file that does not
// open, so a test's frame count fails instead of the process.
struct StreamFacts {
    int videoFrames = 0, width = 0, height = 0, audioStreams = 0;
    AVRational frameRate{0, 1};
    double audioSeconds = 0.0;   // from the first picture to the end of the sound
    std::vector<int> centreRed;  // red at the centre of each decoded frame, BT.709 limited
};

// Reads the packets in file order, decodes the video ones and takes the sound's length from packet
// times alone, without decoding it. The file must hold a video stream, whose index is used
// directly.
StreamFacts readBack(const std::string& path) {
    StreamFacts facts;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return facts;
    avformat_find_stream_info(format, nullptr);
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* vs = format->streams[video];
    facts.width = vs->codecpar->width, facts.height = vs->codecpar->height;
    facts.frameRate = vs->avg_frame_rate;
    const AVCodec* codec = avcodec_find_decoder(vs->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, vs->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    // The huge start lets the first picture's time win the min. Without an audio stream audioEnd
    // stays 0, so audioSeconds means something only when audioStreams is not 0.
    double firstPicture = 1e9, audioEnd = 0.0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            // Plane 0 is brightness at full size, plane 2 the red difference at half size both
            // ways (4:2:0), so the centre lies at half of the frame's width and height in one and
            // a quarter in the other. Rows are linesize bytes apart, which may exceed the width.
            const int y =
                frame->data[0][(frame->height / 2) * frame->linesize[0] + frame->width / 2];
            const int v =
                frame->data[2][(frame->height / 4) * frame->linesize[2] + frame->width / 4];
            // Black, y 16 and v 128, gives 0; white, y 235 and v 128, gives 254.9, which the added
            // 0.5 rounds to 255. Nothing is clamped, so coding loss can push a value slightly
            // outside 0 to 255.
            facts.centreRed.push_back(int(1.164 * (y - 16) + 1.793 * (v - 128) + 0.5));
            ++facts.videoFrames;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        const double tb = av_q2d(format->streams[packet->stream_index]->time_base);
        if (packet->stream_index == video) {
            firstPicture = std::min(firstPicture, double(packet->pts) * tb);
            // One packet may release no picture or several, since the decoder can hold pictures
            // back to put them in order. Emptying it after each packet keeps it ready to accept
            // the next.
            avcodec_send_packet(decoder, packet), drain();
        } else {
            // Whatever is not the video stream counts as sound; the files made here have no third
            // kind.
            audioEnd = std::max(audioEnd, double(packet->pts + packet->duration) * tb);
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input is over, and it hands out the pictures it
    // still holds. Without this the last frames could be missing from the count.
    avcodec_send_packet(decoder, nullptr), drain();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++facts.audioStreams;
    // Measured from the first picture, so an offset shared by both streams' timestamps drops out.
    facts.audioSeconds = audioEnd - firstPicture;
    av_frame_free(&frame), av_packet_free(&packet), avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return facts;
}

// A sink that encodes nothing: it keeps the first byte of each frame, enough to check order and
// number, and can be told to fail at a given frame.
class CountingSink : public FrameSink {
public:
    // Index of the frame to refuse, counted from 0; -1 matches no count, so nothing fails.
    int failAt = -1;
    std::vector<uint8_t> firstBytes;
    bool finished = false;
    bool writeFrame(const uint8_t* rgba) override {
        // The comma sets the message and then yields false. A refused frame is not recorded, so
        // the count stays at failAt and later frames would be refused too.
        if (int(firstBytes.size()) == failAt) return error = "full", false;
        firstBytes.push_back(rgba[0]);
        return true;
    }
    bool finish() override { return finished = true; }
    void abandon() override {}
};
}  // namespace

namespace {
// Decodes count frames from frame first on. A smaller bytes cuts the MP3 short, which gives a
// track of a few seconds. A failure is recorded with EXPECT because ASSERT cannot be used in a
// function that returns a value.
MusicPcm decodeEmbedded(int64_t first, int64_t count, size_t bytes = size_t(embeddedMusicLength)) {
    MusicPcm pcm;
    std::string error;
    EXPECT_TRUE(decodeMusic(embeddedMusic, bytes, first, count, pcm, error)) << error;
    return pcm;
}

// The samples are stereo pairs, so a track frame f starts at 2 * (f - pcm.first): in a stretch
// from 50000, frame 50100 is at sample 200. The frames asked for must lie inside the stretch.
std::vector<int16_t> slice(const MusicPcm& pcm, int64_t firstFrame, int64_t frames) {
    const auto begin = pcm.samples.begin() + 2 * (firstFrame - pcm.first);
    return std::vector<int16_t>(begin, begin + 2 * frames);
}
}  // namespace

TEST(ExportMusic, DecodesExactlyTheAskedStretch) {
    const MusicPcm whole = decodeEmbedded(0, 96000);
    ASSERT_EQ(whole.samples.size(), 192000u);
    // Starting in the middle must give the very samples a decode from 0 gives there, not merely
    // similar ones.
    const MusicPcm part = decodeEmbedded(50000, 500);
    EXPECT_EQ(part.first, 50000);
    EXPECT_EQ(part.samples, slice(whole, 50000, 500));
    // A stretch starting before the track keeps what the track has, from 0.
    const MusicPcm early = decodeEmbedded(-100, 300);
    EXPECT_EQ(early.first, 0);
    // Frames -100 to 199 were asked for; the 100 before the track are dropped and 200 remain.
    EXPECT_EQ(early.samples, slice(whole, 0, 200));
    EXPECT_EQ(sampleAt(early, -2), 0);
}

TEST(ExportMusic, AStretchPastTheEndStopsWithTheTrack) {
    const size_t cut = 64 * 1024;  // the first few seconds, still an MP3 stream
    // Asks for a minute of a track that lasts a few seconds, so the sample count is the track's
    // real length, which the next lines bound between 1 and 10 seconds.
    const MusicPcm all = decodeEmbedded(0, 48000 * 60, cut);
    const int64_t length = int64_t(all.samples.size() / 2);
    ASSERT_GT(length, 48000);
    ASSERT_LT(length, 48000 * 10);
    // Of the 100 frames asked for, only the last 10 exist.
    const MusicPcm tail = decodeEmbedded(length - 10, 100, cut);
    EXPECT_EQ(tail.samples, slice(all, length - 10, 10));
    EXPECT_EQ(sampleAt(tail, 2 * length), 0);
    // Hours past the end cost nothing: memory is what the track holds.
    const MusicPcm hours = decodeEmbedded(0, int64_t(48000) * 3600 * 1000, cut);
    EXPECT_EQ(hours.samples, all.samples);
    // Twice the size leaves room for a vector that grows by doubling, but not for a buffer sized
    // by the request.
    EXPECT_LT(hours.samples.capacity(), all.samples.size() * 2);
}

TEST(ExportMusic, TheLevelOfTheEmbeddedTrack) {
    const MusicPcm pcm = decodeEmbedded(48000 * 60, 48000);
    EXPECT_GT(soundLevelAt(pcm, 48000 * 60), 0);
}

// Two MP3s joined end to end: the second part plays at its own rate and
// channel count, as the player plays it, at its own pitch and for its own
// length, whatever the first part's format was.
TEST(ExportMusic, FollowsAFormatChangeInsideTheTrack) {
    const Mp3Part first{44100, 2, 440.0, 2.0};
    // The second part changes rate and channels together, then channels alone, then rate alone, so
    // a failure points at which change was missed.
    for (const Mp3Part& second : {Mp3Part{8000, 1, 1000.0, 2.0}, Mp3Part{44100, 1, 1000.0, 2.0},
                                  Mp3Part{22050, 2, 1000.0, 2.0}}) {
        SCOPED_TRACE(std::to_string(second.rate) + " Hz, " + std::to_string(second.channels));
        const std::vector<unsigned char> bytes = joinedMp3({first, second});
        ASSERT_FALSE(bytes.empty());
        MusicPcm pcm;
        std::string error;
        ASSERT_TRUE(decodeMusic(bytes.data(), bytes.size(), 0, 48000 * 60, pcm, error)) << error;
        const double seconds = double(pcm.samples.size() / 2) / musicSampleRate;
        // Each part brings the encoder's delay and padding, and the second
        // its info frame: up to 0.3 s at 8000 Hz.
        EXPECT_GT(seconds, 3.95);
        EXPECT_LT(seconds, 4.3);
        // Both output channels are checked, as a mono part has to sound in each of them.
        for (size_t channel : {0, 1}) {
            // A second of each part, clear of the join.
            const auto hertz = [&](double from) {
                // The windows are 0.5 to 1.5 s and 2.5 to 3.5 s; the second part starts at 2 s, or
                // up to 0.3 s later with the padding. A rate change that was missed would show as
                // pitch: 8000 Hz sound played at 44100 Hz turns 1000 Hz into about 5500.
                return sineHertz(pcm.samples, size_t(from * musicSampleRate), musicSampleRate, 2,
                                 channel, musicSampleRate);
            };
            EXPECT_NEAR(hertz(0.5), 440.0, 5.0);
            EXPECT_NEAR(hertz(2.5), 1000.0, 5.0);
        }
    }
}

// The player hands music to its mixer as MP3 only, so a WAV plays as silence
// there and has no sound here either.
TEST(ExportMusic, WhatIsNoMp3IsRefused) {
    const std::string junk(5000, 'x');
    const std::vector<uint8_t> wav = rampWav(48000);
    MusicPcm pcm;
    std::string error;
    EXPECT_FALSE(decodeMusic(junk.data(), junk.size(), 0, 48000, pcm, error));
    EXPECT_FALSE(error.empty());
    // An empty input is refused too, rather than decoded to an empty stretch.
    EXPECT_FALSE(decodeMusic(junk.data(), 0, 0, 48000, pcm, error));
    EXPECT_FALSE(decodeMusic(wav.data(), wav.size(), 0, 48000, pcm, error));
}

TEST(ExportVideo, FramesAndMusicReadBack) {
    for (const char* name : {"out.mp4", "out.mkv"}) {
        TempDir dir;
        const std::string path = dir.path + "/" + name;
        const ExportOptions o = options(path, 64, 32, 30);
        const FrameClock clock{0.0, 30, 130.0, 0.5, musicSampleRate};
        // One second of music from the first frame's sample on, more than the 6 / 30 = 0.2 s the
        // pictures last, so the sink has to cut the sound itself.
        const MusicPcm pcm = decodeEmbedded(frameSample(clock, 0), 48000);
        std::string error;
        auto sink = openVideoFile(o, clock, 6, &pcm, error);
        ASSERT_TRUE(sink) << error;
        for (int n = 0; n < 6; ++n)
            ASSERT_TRUE(sink->writeFrame(glFrame(64, 32, n).data())) << sink->error;
        // Until finish the final name must not exist, so a broken export cannot be taken for a
        // whole one. Afterwards it must be the only name left.
        const std::vector<std::string> before = dir.names();
        EXPECT_EQ(std::count(before.begin(), before.end(), name), 0) << "a final name too early";
        ASSERT_TRUE(sink->finish()) << sink->error;
        EXPECT_EQ(dir.names(), std::vector<std::string>{name});

        const StreamFacts facts = readBack(path);
        EXPECT_EQ(facts.videoFrames, 6) << name;
        EXPECT_EQ(facts.width, 64);
        EXPECT_EQ(facts.height, 32);
        EXPECT_EQ(av_q2d(facts.frameRate), 30.0) << name;
        EXPECT_EQ(facts.audioStreams, 1);
        // The sound ends with the last picture (.mkv counts in milliseconds).
        EXPECT_NEAR(facts.audioSeconds, 0.2, 0.001) << name;
        ASSERT_EQ(facts.centreRed.size(), 6u);
        // Coding is lossy, hence the tolerance of 4. Neighbouring frames are 40 apart, so a
        // repeated, lost or swapped frame still fails.
        for (int n = 0; n < 6; ++n)
            EXPECT_NEAR(facts.centreRed[size_t(n)], n * 40, 4) << name << " frame " << n;
    }
}

// Null music must leave the audio stream out altogether, not add a silent one.
TEST(ExportVideo, NoMusicGivesNoAudioStream) {
    TempDir dir;
    const std::string path = dir.path + "/silent.mp4";
    std::string error;
    auto sink = openVideoFile(options(path, 16, 16, 10), {0.0, 10, 130.0, 0.5, musicSampleRate}, 2,
                              nullptr, error);
    ASSERT_TRUE(sink) << error;
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(sink->writeFrame(glFrame(16, 16, n).data()));
    ASSERT_TRUE(sink->finish()) << sink->error;
    const StreamFacts facts = readBack(path);
    EXPECT_EQ(facts.videoFrames, 2);
    EXPECT_EQ(facts.audioStreams, 0);
}

TEST(ExportPng, ExactPixelsTopRowFirst) {
    TempDir dir;
    const ExportOptions o = options(dir.path + "/f%03d.png", 5, 3, 30);
    std::string error;
    auto sink = openPngSequence(o, error);
    ASSERT_TRUE(sink) << error;
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(sink->writeFrame(glFrame(5, 3, n).data()));
    ASSERT_TRUE(sink->finish());
    // The number in the pattern counts from 0 and is padded as the pattern says.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"f000.png", "f001.png"}));
    SDL_Surface* loaded = IMG_Load((dir.path + "/f001.png").c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    // Converted to three bytes a pixel in the order R, G, B, so the checks below do not depend on
    // the format the loader chose. Alpha is dropped and not compared.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->w, 5);
    EXPECT_EQ(image->h, 3);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 5; ++x) {
            // Rows are found by pitch: 5 pixels take 15 bytes, but a surface's rows may be padded.
            const uint8_t* p = static_cast<uint8_t*>(image->pixels) + row * image->pitch + x * 3;
            const int glY = 2 - row;  // the file's top row is GL's last
            EXPECT_EQ(p[0], 40);
            EXPECT_EQ(p[1], x * 8);
            EXPECT_EQ(p[2], glY * 8);
        }
    SDL_FreeSurface(image);
    SDL_FreeSurface(loaded);
}

// With the parent directory missing, both kinds of sink must fail when opened, before a frame is
// rendered.
TEST(ExportFailure, AnOutputThatCannotBeCreatedLeavesNothing) {
    TempDir dir;
    std::string error;
    const FrameClock clock{0.0, 10, 130.0, 0.5, musicSampleRate};
    EXPECT_FALSE(
        openVideoFile(options(dir.path + "/missing/a.mp4", 16, 16, 10), clock, 1, nullptr, error));
    EXPECT_NE(error.find("a.mp4"), std::string::npos) << error;
    // Emptied so that the next check sees the PNG sink's message and not the one left by the
    // video.
    error.clear();
    EXPECT_FALSE(openPngSequence(options(dir.path + "/missing/%d.png", 16, 16, 10), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

TEST(ExportFailure, AnOutputNamingADirectoryFailsAtTheEndAndKeepsIt) {
    TempDir dir;
    const std::string path = dir.path + "/taken.mkv";
    // A directory already holds the final name. Opening and writing still work, since that name is
    // first needed in finish, which then has to fail and clear up without abandon being called.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    std::string error;
    auto sink = openVideoFile(options(path, 16, 16, 10), {0.0, 10, 130.0, 0.5, musicSampleRate}, 1,
                              nullptr, error);
    ASSERT_TRUE(sink) << error;
    ASSERT_TRUE(sink->writeFrame(glFrame(16, 16, 0).data()));
    EXPECT_FALSE(sink->finish());
    EXPECT_NE(sink->error.find("taken.mkv"), std::string::npos) << sink->error;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"taken.mkv"});  // the directory, untouched
}

// A file size limit makes writes fail the way a full disk does.
TEST(ExportFailure, AFullDiskLeavesNoFile) {
    for (const char* name : {"full.mp4", "full%d.png"}) {
        TempDir dir;
        const std::string path = dir.path + "/" + name;
        const ExportOptions o = options(path, 256, 256, 30);
        const FrameClock clock{0.0, 30, 130.0, 0.5, musicSampleRate};
        const MusicPcm pcm = decodeEmbedded(0, 48000 * 3);
        std::string error;
        auto sink = o.kind == OutputKind::PngSequence ? openPngSequence(o, error)
                                                      : openVideoFile(o, clock, 60, &pcm, error);
        ASSERT_TRUE(sink) << error;

        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // Only the soft limit is lowered, to 20000 bytes a file; the hard one stays, so the saved
        // value can be put back.
        small.rlim_cur = 20000;
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // leaves the write to fail with an error the sink can report.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        bool ok = true;
        for (int n = 0; n < 60 && ok; ++n) {
            std::vector<uint8_t> noise(256 * 256 * 4);
            // Xorshift noise hardly compresses, so the output soon passes the limit. The state
            // must not be 0, where xorshift would stay; adding the frame number keeps it nonzero
            // and makes every frame different.
            uint32_t state = 2463534242u + uint32_t(n);
            for (uint8_t& byte : noise) {
                state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                byte = uint8_t(state);
            }
            ok = sink->writeFrame(noise.data());
        }
        // A video may buffer its data and fail only here. After a failed write finish is not
        // called.
        ok = ok && sink->finish();
        // The limit and the signal's handling belong to the whole process, so both are restored
        // before any check can print or leave the test.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        EXPECT_FALSE(ok) << name;
        EXPECT_NE(sink->error.find("Cannot write"), std::string::npos) << sink->error;
        sink->abandon();
        EXPECT_EQ(dir.names(), std::vector<std::string>{}) << name;
    }
}

// Each block goes from acquire to the render, which fills it, and back through submit to the
// thread that calls the sink. The sinks are declared before their threads and so outlive them.
TEST(ExportThread, FramesArriveInOrderAndAFailureStopsTheRender) {
    CountingSink sink;
    {
        EncoderThread thread(sink, 4, 2);
        for (int n = 0; n < 20; ++n) {
            uint8_t* block = thread.acquire();
            ASSERT_TRUE(block);
            block[0] = uint8_t(n);
            thread.submit(block);
        }
        // True only once the sink has taken the frames and finished, so the checks below can read
        // it.
        EXPECT_TRUE(thread.finish());
    }
    EXPECT_TRUE(sink.finished);
    ASSERT_EQ(sink.firstBytes.size(), 20u);
    for (int n = 0; n < 20; ++n) EXPECT_EQ(sink.firstBytes[size_t(n)], n);

    CountingSink failing;
    failing.failAt = 3;
    EncoderThread thread(failing, 4, 2);
    int submitted = 0;
    // Once the sink has refused a frame acquire returns null, which is how the render learns to
    // stop. The frame it is on by then may be later than the refused one, so the number submitted
    // is not checked.
    while (uint8_t* block = thread.acquire()) {
        // Turns an endless loop into a failed test, should the null never come.
        ASSERT_LT(submitted, 1000) << "the render never heard of the failure";
        block[0] = uint8_t(submitted++);
        thread.submit(block);
    }
    EXPECT_FALSE(thread.finish());
    EXPECT_FALSE(failing.finished);
    // Frames 0, 1 and 2 were taken and frame 3 was refused. No later frame was recorded, and the
    // sink's finish was not called.
    EXPECT_EQ(failing.firstBytes.size(), 3u);
}
