// libmpg123 in feed mode: the bytes are handed over from memory, so no file
// is opened on a document's behalf, and decoding ends with what was fed.
#include "render/MonoTrackDecode.h"
#include <mpg123.h>
#include <memory>

namespace {

struct Handle {
    mpg123_handle* mh = nullptr;
    ~Handle() {
        if (mh) mpg123_delete(mh);
    }
};

// Keeps only the samples of whole stereo (or mono) frames, averaged.
void appendMono(const float* pcm, size_t count, int channels, std::vector<float>& out) {
    if (channels == 1) {
        out.insert(out.end(), pcm, pcm + count);
        return;
    }
    for (size_t i = 0; i + 1 < count; i += 2) out.push_back(0.5f * (pcm[i] + pcm[i + 1]));
}

}  // namespace

bool decodeMonoTrack(const void* bytes, size_t size, MonoTrack& out, std::string& reason) {
    out = MonoTrack{};
    int error = MPG123_OK;
    Handle handle;
    handle.mh = mpg123_new(nullptr, &error);
    if (!handle.mh) {
        reason = mpg123_plain_strerror(error);
        return false;
    }
    mpg123_param(handle.mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Float output at the track's own rate and channel count: no conversion
    // but the averaging below.
    mpg123_format_none(handle.mh);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(handle.mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(handle.mh) != MPG123_OK) {
        reason = mpg123_strerror(handle.mh);
        return false;
    }
    std::vector<unsigned char> chunk(1 << 16);
    int channels = 2;
    long rate = 0;
    int encoding = 0;
    size_t done = 0;
    int status = mpg123_decode(handle.mh, static_cast<const unsigned char*>(bytes), size,
                               chunk.data(), chunk.size(), &done);
    for (;;) {
        if (status == MPG123_NEW_FORMAT) {
            mpg123_getformat(handle.mh, &rate, &channels, &encoding);
            out.sampleRate = int(rate);
        }
        appendMono(reinterpret_cast<const float*>(chunk.data()), done / sizeof(float), channels,
                   out.samples);
        if (status == MPG123_ERR || status == MPG123_NEED_MORE) break;
        status = mpg123_decode(handle.mh, nullptr, 0, chunk.data(), chunk.size(), &done);
    }
    if (rate == 0) {
        reason = status == MPG123_ERR ? mpg123_strerror(handle.mh) : "no MP3 audio in the track";
        return false;
    }
    return true;
}
