// The music's waveform under the lanes (see MusicWaveform.h).
#include "editor/MusicWaveform.h"
#include <cmath>
#include "editor/Editor.h"
#include "render/MonoMusicDecode.h"

namespace {

// A dim blue-grey that events and keys stay readable over.
const ImU32 waveformColour = IM_COL32(110, 140, 180, 110);

// Runs on the worker thread with a decoder of its own, so it shares only the bytes and the stop
// flag with the frames. A track that cannot be played gives null, which the lanes treat like a
// summary not built yet.
std::shared_ptr<const WaveformSummary> summariseTrack(const void* bytes, size_t size,
                                                      const std::atomic<bool>& stop) {
    Mp3MonoMusic track(bytes, size);
    track.scan();
    std::string reason;
    if (!track.playable(reason)) return nullptr;
    const MusicSamples samples{
        [&](int64_t numerator, int64_t denominator) {
            return track.indexAt(double(numerator), double(denominator));
        },
        [&](int64_t first, int count, float* out) { track.read(first, count, out); }};
    return buildWaveform(samples, track.listedSeconds(), stop);
}

bool sameAxis(const BeatAxis& a, const BeatAxis& b) {
    return a.firstBeat == b.firstBeat && a.lastBeat == b.lastBeat && a.left == b.left &&
           a.width == b.width;
}

}  // namespace

MusicWaveform::~MusicWaveform() { stopBuild(); }

// The flag goes back to false only after the join, so a stopped worker cannot mistake itself for a
// current one and the next build starts unstopped.
void MusicWaveform::stopBuild() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    stop_ = false;
}

void MusicWaveform::follow(std::shared_ptr<const ByteBuffer> owner, const void* bytes, size_t size,
                           const BeatRate& rate) {
    // Taken before the early return: a new rate with the same track needs new columns, not a new
    // summary.
    rate_ = rate;
    if (bytes == bytes_) return;
    // The old worker must end before owner_ lets go of the bytes it reads.
    stopBuild();
    owner_ = owner;
    bytes_ = bytes;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The old worker may have published just before it was stopped.
        ready_.reset();
    }
    if (!bytes || size == 0) return;
    worker_ = std::thread([this, bytes, size] {
        // Built outside the lock, so summary() waits at most for the pointer to be handed over.
        auto summary = summariseTrack(bytes, size, stop_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stop_) ready_ = std::move(summary);
    });
}

std::shared_ptr<const WaveformSummary> MusicWaveform::summary() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
}

void MusicWaveform::waitForSummary() {
    if (worker_.joinable()) worker_.join();
}

// The result is overwritten by the next call with another axis, rate or summary, so use it before
// asking again.
const std::vector<WaveformRange>& MusicWaveform::columns(const BeatAxis& axis) const {
    const auto current = summary();
    if (current != columnsOf_ || !sameAxis(axis, columnsAxis_) || rate_ != columnsRate_) {
        columnsOf_ = current;
        columnsAxis_ = axis;
        columnsRate_ = rate_;
        columns_.clear();
        if (current) waveformColumns(*current, rate_, axis, columns_);
    }
    return columns_;
}

void drawMusicWaveform(const Editor& editor, ImDrawList* list, const BeatAxis& axis, float top,
                       float height) {
    const std::vector<WaveformRange>& columns = editor.waveform.columns(axis);
    // Screen y grows downwards, so the highest sample gives the top edge. With top 100 and height
    // 40, a column from -0.25 to 0.5 runs from y 110 to 125; silence runs from 120 to 121.
    const float middle = top + height * 0.5f, half = height * 0.5f;
    for (size_t n = 0; n < columns.size(); ++n) {
        const WaveformRange& column = columns[n];
        if (!column.any) continue;
        const float x = axis.left + float(n);
        // At least a pixel high, so silence shows as a line where music is.
        const float y0 = std::floor(middle - column.high * half);
        const float y1 = std::max(y0 + 1.0f, std::ceil(middle - column.low * half));
        list->AddRectFilled(ImVec2(x, y0), ImVec2(x + 1.0f, y1), waveformColour);
    }
}
