// The whole track decoded in one go, as the music texture did before it
// read windows: the reference its windows must equal. libmpg123 in feed
// mode, float output at the track's own rate, left and right averaged.
#pragma once
#include <mpg123.h>
#include <memory>
#include <vector>
#include "render/MusicSpectrum.h"

inline std::shared_ptr<MonoMusic> wholeMp3(const void* bytes, size_t size) {
    auto track = std::make_shared<MonoMusic>();
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open_feed(mh);
    std::vector<unsigned char> chunk(1 << 16);
    long rate = 0;
    int channels = 2, encoding = 0;
    size_t done = 0;
    int status = mpg123_decode(mh, static_cast<const unsigned char*>(bytes), size, chunk.data(),
                               chunk.size(), &done);
    for (;;) {
        if (status == MPG123_NEW_FORMAT) {
            mpg123_getformat(mh, &rate, &channels, &encoding);
            track->sampleRate = int(rate);
        }
        const float* pcm = reinterpret_cast<const float*>(chunk.data());
        const size_t values = done / sizeof(float);
        for (size_t i = 0; i + size_t(channels) <= values; i += size_t(channels))
            track->samples.push_back(channels == 1 ? pcm[i] : 0.5f * (pcm[i] + pcm[i + 1]));
        if (status == MPG123_ERR || status == MPG123_NEED_MORE) break;
        status = mpg123_decode(mh, nullptr, 0, chunk.data(), chunk.size(), &done);
    }
    mpg123_delete(mh);
    return track;
}
