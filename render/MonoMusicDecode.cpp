// libmpg123 over the bytes in memory: a reader for the scan (as the
// player's mixer reads the track, so frames are counted and the start
// trimmed as it does), and feed mode for each block, handed only the bytes
// of its frames. No file is opened on a document's behalf.
#include "render/MonoMusicDecode.h"
#include <mpg123.h>
#include <sys/types.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr long mp3Rates[] = {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L};

struct Handle {
    mpg123_handle* mh = nullptr;
    ~Handle() {
        if (mh) mpg123_delete(mh);
    }
};

struct MemoryReader {
    const unsigned char* bytes;
    size_t size;
    size_t at = 0;
};

ssize_t readMemory(void* opaque, void* out, size_t wanted) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    const size_t n = std::min(wanted, reader->size - reader->at);
    std::memcpy(out, reader->bytes + reader->at, n);
    reader->at += n;
    return ssize_t(n);
}

off_t seekMemory(void* opaque, off_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    const off_t base = whence == SEEK_CUR ? off_t(reader->at)
                       : whence == SEEK_END ? off_t(reader->size)
                                            : 0;
    const off_t target = base + offset;
    if (target < 0 || target > off_t(reader->size)) return -1;
    reader->at = size_t(target);
    return target;
}

// Float output at the track's own rates and channel counts: nothing is
// converted but the averaging to mono.
bool newHandle(Handle& handle, long addFlags, long removeFlags, std::string& reason) {
    int error = MPG123_OK;
    handle.mh = mpg123_new(nullptr, &error);
    if (!handle.mh) return reason = mpg123_plain_strerror(error), false;
    mpg123_param(handle.mh, MPG123_ADD_FLAGS, MPG123_QUIET | addFlags, 0.0);
    if (removeFlags) mpg123_param(handle.mh, MPG123_REMOVE_FLAGS, removeFlags, 0.0);
    mpg123_format_none(handle.mh);
    for (long rate : mp3Rates)
        mpg123_format(handle.mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    return true;
}

bool openReader(Handle& handle, MemoryReader& reader, std::string& reason) {
    if (!newHandle(handle, 0, 0, reason)) return false;
    if (mpg123_replace_reader_handle(handle.mh, readMemory, seekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.mh, &reader) != MPG123_OK)
        return reason = mpg123_strerror(handle.mh), false;
    return true;
}

// The decoder's next frame. A format change gives no frame: its channel
// count is read and decoding goes on.
struct DecodedFrame {
    int status = MPG123_OK;
    off_t number = 0;
    const float* pcm = nullptr;
    size_t values = 0;
};

DecodedFrame decodeNextFrame(Handle& handle, int& channels) {
    for (;;) {
        DecodedFrame frame;
        unsigned char* audio = nullptr;
        size_t done = 0;
        frame.status = mpg123_decode_frame(handle.mh, &frame.number, &audio, &done);
        if (frame.status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int encoding = 0;
            mpg123_getformat(handle.mh, &rate, &channels, &encoding);
            continue;
        }
        frame.pcm = reinterpret_cast<const float*>(audio);
        frame.values = done / sizeof(float);
        return frame;
    }
}

// What the player's decoder drops at the start: the encoder's delay when it
// trusts the file's LAME tag. Read from what its first frames give.
int64_t startTrim(const unsigned char* bytes, size_t size) {
    MemoryReader reader{bytes, size};
    Handle handle;
    std::string reason;
    if (!openReader(handle, reader, reason)) return 0;
    int64_t trimmed = 0;
    int channels = 2;
    for (int frames = 0; frames < 8; ++frames) {
        const DecodedFrame decoded = decodeNextFrame(handle, channels);
        if (decoded.status != MPG123_OK) break;
        const int64_t given = int64_t(decoded.values) / std::max(channels, 1);
        trimmed += std::max<int64_t>(0, mpg123_spf(handle.mh) - given);
        if (given > 0) break;
    }
    return trimmed;
}

// Mono of one decoded frame into out (at most count samples).
void mixToMono(const float* pcm, size_t values, int channels, float* out, size_t count) {
    if (channels == 1) {
        std::copy(pcm, pcm + std::min(values, count), out);
        return;
    }
    for (size_t i = 0; i + 1 < values && i / 2 < count; i += 2)
        out[i / 2] = 0.5f * (pcm[i] + pcm[i + 1]);
}

}  // namespace

Mp3MonoMusic::Mp3MonoMusic(const void* bytes, size_t size)
    : bytes_(static_cast<const unsigned char*>(bytes)), size_(size) {}

Mp3MonoMusic::~Mp3MonoMusic() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

void Mp3MonoMusic::scan() {
    if (started_) return;
    started_ = true;
    scanFrames();
}

void Mp3MonoMusic::scanInBackground() {
    if (started_) return;
    started_ = true;
    worker_ = std::thread([this] { scanFrames(); });
}

void Mp3MonoMusic::scanFrames() {
    const int64_t trim = startTrim(bytes_, size_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        skip_ = trim;
    }
    MemoryReader reader{bytes_, size_};
    Handle handle;
    std::string reason;
    int status = MPG123_OK;
    if (openReader(handle, reader, reason)) {
        while (!stop_) {
            status = mpg123_framebyframe_next(handle.mh);
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT) break;
            mpg123_frameinfo info;
            mpg123_info(handle.mh, &info);
            const int64_t start = mpg123_framepos(handle.mh);
            addFrame(start, start + info.framesize, int(info.rate), mpg123_spf(handle.mh));
        }
        if (status == MPG123_ERR) reason = mpg123_strerror(handle.mh);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (frames_ == 0) failure_ = reason.empty() ? "no MP3 audio in the track" : reason;
    scanned_ = true;
    progress_.notify_all();
}

// The listing keeps the start of every chunkFrames-th frame and a part
// wherever the rate or length changes.
void Mp3MonoMusic::addFrame(int64_t start, int64_t end, int rate, int64_t samplesPerFrame) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (parts_.empty() || parts_.back().rate != rate ||
        parts_.back().samplesPerFrame != samplesPerFrame) {
        const int64_t raw = parts_.empty() ? 0 : rawOfFrame(frames_);
        double seconds = 0.0;
        if (!parts_.empty())
            seconds = parts_.back().startSeconds +
                      double(raw - parts_.back().anchorRaw) / parts_.back().rate;
        parts_.push_back({frames_, raw, rate, samplesPerFrame, parts_.empty() ? skip_ : raw,
                          seconds});
    }
    if (frames_ % chunkFrames == 0) chunkOffsets_.push_back(start);
    ++frames_;
    endOffset_ = end;
    // Readers waiting for a moment are woken now and then, not per frame.
    if (frames_ % 1024 == 0) progress_.notify_all();
}

bool Mp3MonoMusic::readyAt(double seconds, std::chrono::microseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The blocks up to the moment decode whole only once the frames after
    // them are listed too.
    const auto reached = [&] {
        if (scanned_) return true;
        if (parts_.empty() || listedSecondsLocked() <= seconds) return false;
        const int64_t raw = std::max<int64_t>(0, rawAt(seconds, 1.0));
        const Part& part = partOfRaw(raw);
        const int64_t frame = part.firstFrame + (raw - part.firstRaw) / part.samplesPerFrame;
        return frames_ > (frame / blockFrames + 1) * blockFrames + 2 * chunkFrames;
    };
    return progress_.wait_for(lock, wait, reached);
}

double Mp3MonoMusic::listedSeconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return parts_.empty() ? 0.0 : listedSecondsLocked();
}

double Mp3MonoMusic::listedSecondsLocked() const {
    const Part& last = parts_.back();
    return last.startSeconds + double(rawOfFrame(frames_) - last.anchorRaw) / last.rate;
}

bool Mp3MonoMusic::playable(std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    reason = failure_;
    return failure_.empty();
}

size_t Mp3MonoMusic::bytesHeld() {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t bytes = parts_.capacity() * sizeof(Part) + chunkOffsets_.capacity() * sizeof(int64_t);
    for (const Block& b : blocks_) bytes += b.samples.capacity() * sizeof(float);
    return bytes;
}

const Mp3MonoMusic::Part& Mp3MonoMusic::partOfFrame(int64_t frame) const {
    auto after = std::upper_bound(parts_.begin(), parts_.end(), frame,
                                  [](int64_t f, const Part& p) { return f < p.firstFrame; });
    return after == parts_.begin() ? parts_.front() : *(after - 1);
}

const Mp3MonoMusic::Part& Mp3MonoMusic::partOfRaw(int64_t raw) const {
    auto after = std::upper_bound(parts_.begin(), parts_.end(), raw,
                                  [](int64_t r, const Part& p) { return r < p.firstRaw; });
    return after == parts_.begin() ? parts_.front() : *(after - 1);
}

int64_t Mp3MonoMusic::rawOfFrame(int64_t frame) const {
    const Part& part = partOfFrame(frame);
    return part.firstRaw + (frame - part.firstFrame) * part.samplesPerFrame;
}

// The moment's sample: within its part, at the part's own rate. The first
// part's formula is the plain floor(t * rate), so a track of one format is
// timed exactly as a whole decode at its rate would be.
int64_t Mp3MonoMusic::indexAt(double numerator, double denominator) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (parts_.empty()) return int64_t(std::floor(numerator * 44100.0 / denominator));
    return rawAt(numerator, denominator) - skip_;
}

int64_t Mp3MonoMusic::rawAt(double numerator, double denominator) const {
    const double seconds = numerator / denominator;
    auto after = std::upper_bound(parts_.begin() + 1, parts_.end(), seconds,
                                  [](double s, const Part& p) { return s < p.startSeconds; });
    const Part& part = *(after - 1);
    const double within = numerator * part.rate / denominator - part.startSeconds * part.rate;
    return part.anchorRaw + int64_t(std::floor(within));
}

void Mp3MonoMusic::read(int64_t first, int count, float* out) {
    std::fill(out, out + count, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    if (parts_.empty()) return;
    int64_t raw = std::max(first, int64_t(0)) + skip_;
    const int64_t end = first + skip_ + count;
    const int64_t rawEnd = rawOfFrame(frames_);
    while (raw < std::min(end, rawEnd)) {
        const Part& part = partOfRaw(raw);
        const int64_t frame = part.firstFrame + (raw - part.firstRaw) / part.samplesPerFrame;
        const Block& b = block(frame / blockFrames);
        const int64_t from = raw - b.firstRaw;
        const int64_t n = std::min<int64_t>(end - raw, int64_t(b.samples.size()) - from);
        if (n <= 0) break;
        std::copy_n(b.samples.begin() + from, n, out + (raw - (first + skip_)));
        raw += n;
    }
}

const Mp3MonoMusic::Block& Mp3MonoMusic::block(int64_t index) {
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
        if (it->index != index) continue;
        if (!it->whole) {
            blocks_.erase(it);  // decoded before its frames were all listed
            break;
        }
        blocks_.splice(blocks_.begin(), blocks_, it);
        return blocks_.front();
    }
    if (blocks_.size() >= blocksKept) blocks_.pop_back();
    blocks_.push_front(Block{index, rawOfFrame(index * blockFrames), {}, false});
    decodeBlock(blocks_.front());
    return blocks_.front();
}

// Feeds the block's frames, from a chunk before it, to a fresh decoder and
// keeps each frame's mono samples at the frame's place; a frame that does
// not decode stays silent.
void Mp3MonoMusic::decodeBlock(Block& b) {
    const int64_t firstFrame = b.index * blockFrames;
    const int64_t lastFrame = std::min(firstFrame + blockFrames, frames_);
    b.samples.assign(size_t(rawOfFrame(lastFrame) - b.firstRaw), 0.0f);
    const int64_t feedChunk = std::max<int64_t>(0, firstFrame / chunkFrames - 1);
    const int64_t feedFrame = feedChunk * chunkFrames;
    // One chunk past the block, so the decoder sees each frame's successor.
    const int64_t endChunk = lastFrame / chunkFrames + 2;
    const int64_t from = chunkOffsets_[size_t(feedChunk)];
    const int64_t to = endChunk < int64_t(chunkOffsets_.size()) ? chunkOffsets_[size_t(endChunk)]
                                                                : endOffset_;
    b.whole = scanned_ || endChunk < int64_t(chunkOffsets_.size());
    Handle handle;
    std::string reason;
    if (!newHandle(handle, MPG123_IGNORE_INFOFRAME, MPG123_GAPLESS, reason) ||
        mpg123_open_feed(handle.mh) != MPG123_OK ||
        mpg123_feed(handle.mh, bytes_ + from, size_t(to - from)) != MPG123_OK)
        return;
    int channels = 2;
    for (;;) {
        const DecodedFrame decoded = decodeNextFrame(handle, channels);
        if (decoded.status != MPG123_OK) break;
        const int64_t frame = feedFrame + int64_t(decoded.number);
        if (frame >= lastFrame) break;
        if (frame < firstFrame || !decoded.pcm) continue;
        const int64_t at = rawOfFrame(frame) - b.firstRaw;
        const int64_t room = rawOfFrame(frame + 1) - b.firstRaw - at;
        mixToMono(decoded.pcm, decoded.values, channels, b.samples.data() + at, size_t(room));
    }
}
