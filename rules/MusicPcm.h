// The production's music as the exporter uses it: a stretch of the track
// decoded to what the player's audio device mixes (48000 Hz, signed 16-bit,
// stereo interleaved), placed on the track's own timeline. Outside the
// stretch, before the track starts or after it ends, is silence, as the
// player hears it.
//
// The sound level of a frame follows the live rule (mean magnitude of 100
// samples, 50 stereo frames) taken at that frame's own time. Live, the level
// comes from the first 100 samples of the latest mixed buffer, which lies up
// to one 4096-frame buffer behind what is heard and depends on when the
// audio thread ran; the exporter takes the 100 samples that start at the
// frame's time instead, which is the same measure without that jitter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int musicSampleRate = 48000;
// Stereo frames before frame 0's time that a video's sound may start with
// (see VideoFile), decoded along with the range.
constexpr int64_t musicLeadIn = 4096;

struct MusicPcm {
    int64_t first = 0;             // stereo frame of the track where samples begin
    std::vector<int16_t> samples;  // left, right, left, right ...
};

// Sample index counts single samples from the track's start (2 per frame).
int16_t sampleAt(const MusicPcm& pcm, int64_t index);
// The live level rule over the 100 samples from stereo frame frame on.
int soundLevelAt(const MusicPcm& pcm, int64_t frame);

// Decodes an MP3 track from memory, keeping stereo frames
// [first, first + count) and nothing else. Memory follows what the track
// holds, not count: silence past the track's end is not stored, and the
// decode stops there.
// False with a one-line reason when nothing can be decoded.
bool decodeMusic(const void* bytes, size_t size, int64_t first, int64_t count, MusicPcm& pcm,
                 std::string& error);
