// Where exported frames go: an H.264 video file with the music, or a
// numbered PNG sequence. Frames arrive as GL reads them back (RGBA, rows
// bottom first, width * 4 bytes each) in index order, on the encoding
// thread. Nothing appears under the final name(s) before finish succeeds.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "rules/ExportOptions.h"
#include "rules/FrameTiming.h"

struct MusicPcm;

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // False with a one-line reason in error; the sink then takes no more.
    virtual bool writeFrame(const uint8_t* rgba) = 0;
    // Completes the output and moves it to its final name.
    virtual bool finish() = 0;
    // Removes everything this sink has written.
    virtual void abandon() = 0;
    std::string error;
};

// music is null for a video without sound. The clock gives the frame rate
// and where the audio starts; frames is the number of frames to come, so
// the audio ends with the last one. Null with a one-line reason in error
// when the output cannot be created.
std::unique_ptr<FrameSink> openVideoFile(const ExportOptions& options, const FrameClock& clock,
                                         int64_t frames, const MusicPcm* music, std::string& error);
std::unique_ptr<FrameSink> openPngSequence(const ExportOptions& options, std::string& error);
