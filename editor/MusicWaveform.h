// The document's music drawn under a lane of the timeline or of the Sync
// Tracks window: per pixel column the lowest and highest sample the column
// covers (rules/WaveformSummary.h), placed on the beat axis by the same music
// time to beat mapping as the player's clock, so a click at beat b is a spike
// on b's line.
//
// The summary of a track is built once, on a worker thread with its own
// decode of the track (the decoder the music texture uses), when the editor
// first shows that track; a new track (Import, Load, undo) starts a new build
// and stops the old one. Until it is ready the lanes show no waveform, and no
// frame ever waits for it.
#pragma once
#include <imgui.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "document/ByteBuffer.h"
#include "rules/BeatClock.h"
#include "rules/BeatAxis.h"
#include "rules/WaveformSummary.h"

class Editor;

class MusicWaveform {
public:
    MusicWaveform() = default;
    ~MusicWaveform();
    MusicWaveform(const MusicWaveform&) = delete;
    MusicWaveform& operator=(const MusicWaveform&) = delete;

    // The track heard and the clock's rate, once per editor frame; a
    // different track starts building its summary.
    void follow(std::shared_ptr<const ByteBuffer> owner, const void* bytes, size_t size,
                const BeatRate& rate);
    // The summary once built (none before, or for a track that does not decode).
    std::shared_ptr<const WaveformSummary> summary() const;
    // Blocks until the current build ends (tests and benchmarks).
    void waitForSummary();
    const BeatRate& rate() const { return rate_; }

    // The columns of an axis, computed once per axis and frame: every lane of
    // a window shares them.
    const std::vector<WaveformRange>& columns(const BeatAxis& axis) const;

private:
    void stopBuild();

    // Held so that the bytes followed cannot be freed and their address
    // reused by another track unnoticed.
    std::shared_ptr<const ByteBuffer> owner_;
    const void* bytes_ = nullptr;
    BeatRate rate_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::shared_ptr<const WaveformSummary> ready_;

    // The last axis's columns (a cache, hence mutable).
    mutable std::shared_ptr<const WaveformSummary> columnsOf_;
    mutable BeatAxis columnsAxis_;
    mutable BeatRate columnsRate_;
    mutable std::vector<WaveformRange> columns_;
};

// Draws the waveform across the axis's span between top and top + height;
// nothing while the music's summary is still being built or there is none.
void drawMusicWaveform(const Editor& editor, ImDrawList* list, const BeatAxis& axis, float top,
                       float height);
