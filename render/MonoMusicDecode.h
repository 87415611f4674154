// The document's MP3 track as the music texture reads it: mono samples (left
// and right averaged) decoded a window at a time, never the whole track. The
// player and the export both read it from here, so a frame at the same
// moment reads the same samples in both.
//
// A scan first lists the frames (libmpg123 parses their headers without
// decoding: about 0.1 s for an hour of music), keeping where every 16th
// frame starts and where the rate or the frame length changes, so a track
// whose format changes inside it (two MP3s joined end to end) is timed part
// by part, each at its own rate, as the player plays it. A window is
// decoded in blocks of 32 frames; each block is fed from 16 frames before
// it, which fills the bit reservoir and the filters so its samples equal
// those of a decode from the start. A few blocks are kept.
//
// Music time 0 is where the player's decoder starts: after the encoder's
// delay when it trims one (a lone LAME-tagged file), at the first frame
// otherwise.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "render/MusicSpectrum.h"

class Mp3MonoMusic : public MonoSamples {
public:
    // The bytes must outlive the track (the music texture holds their owner).
    Mp3MonoMusic(const void* bytes, size_t size);
    ~Mp3MonoMusic() override;
    Mp3MonoMusic(const Mp3MonoMusic&) = delete;
    Mp3MonoMusic& operator=(const Mp3MonoMusic&) = delete;

    // Lists the frames on the calling thread, or on a worker that the
    // destructor stops; either once.
    void scan();
    void scanInBackground();

    // True when the frames up to the moment are listed (or the scan ended),
    // waiting up to `wait` for the scan to get there.
    bool readyAt(double seconds, std::chrono::microseconds wait);
    // False with a one-line reason when the scan ended with nothing to play.
    bool playable(std::string& reason);
    // What the listing and the kept blocks hold, in bytes.
    size_t bytesHeld();
    // The music time the listing reaches: the track's length once scanned.
    double listedSeconds();

    int64_t indexAt(double numerator, double denominator) override;
    void read(int64_t first, int count, float* out) override;

    static constexpr int64_t blockFrames = 32;
    static constexpr int64_t chunkFrames = 16;  // where the listing keeps a frame's place
    static constexpr size_t blocksKept = 4;

private:
    // A run of frames of one rate and length, and the music time it starts.
    struct Part {
        int64_t firstFrame;
        int64_t firstRaw;  // samples from the first frame to this part's start
        int rate;
        int64_t samplesPerFrame;
        int64_t anchorRaw;  // the sample at startSeconds
        double startSeconds;
    };
    struct Block {
        int64_t index;
        int64_t firstRaw;
        std::vector<float> samples;
        bool whole;  // false while the scan had not listed what follows it
    };

    void scanFrames();
    void addFrame(int64_t start, int64_t end, int rate, int64_t samplesPerFrame);
    const Part& partOfFrame(int64_t frame) const;
    const Part& partOfRaw(int64_t raw) const;
    int64_t rawOfFrame(int64_t frame) const;
    double listedSecondsLocked() const;
    int64_t rawAt(double numerator, double denominator) const;
    const Block& block(int64_t index);
    void decodeBlock(Block& block);

    const unsigned char* bytes_;
    size_t size_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool started_ = false;

    // What the scan has listed so far; the scan appends, readers look up.
    std::mutex mutex_;
    std::condition_variable progress_;
    std::vector<Part> parts_;
    std::vector<int64_t> chunkOffsets_;  // byte where frame c * chunkFrames starts
    int64_t frames_ = 0;
    int64_t endOffset_ = 0;  // past the last frame listed
    int64_t skip_ = 0;       // samples the player's decoder trims at the start
    bool scanned_ = false;
    std::string failure_;

    std::list<Block> blocks_;  // most recently used first
};
