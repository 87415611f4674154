// Decodes the production's track from memory with libavformat and
// libavcodec, and converts it with libswresample to the player's device
// format, following the stream wherever its rate or channel count changes.
// Like the player, it reads the bytes as MP3 and nothing else, so a
// track that plays as silence there has no sound here either. The bytes come
// from a document, so they are read only through a memory reader that never
// leaves the block: no file or network protocol is opened on their behalf.
#include <memory>
#include "rules/MusicPcm.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {
struct MemoryReader {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
};

int readMemory(void* opaque, uint8_t* out, int wanted) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    const size_t left = reader->size - reader->at;
    const size_t n = left < size_t(wanted) ? left : size_t(wanted);
    if (n == 0) return AVERROR_EOF;
    std::copy(reader->bytes + reader->at, reader->bytes + reader->at + n, out);
    reader->at += n;
    return int(n);
}

int64_t seekMemory(void* opaque, int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    if (whence & AVSEEK_SIZE) return int64_t(reader->size);
    int64_t base = 0;
    if ((whence & 3) == SEEK_CUR) base = int64_t(reader->at);
    if ((whence & 3) == SEEK_END) base = int64_t(reader->size);
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(reader->size)) return AVERROR(EINVAL);
    reader->at = size_t(target);
    return target;
}

// Everything one decode holds, released in the right order whatever failed.
struct Decoder {
    MemoryReader reader;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;  // for the input format below
    int inRate = 0;
    int inFormat = -1;
    AVChannelLayout inLayout{};
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    int64_t decoded = 0;  // stereo frames converted so far

    ~Decoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        av_channel_layout_uninit(&inLayout);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

bool openInput(Decoder& d, std::string& error) {
    constexpr int ioSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioSize));
    d.io = avio_alloc_context(buffer, ioSize, 0, &d.reader, readMemory, nullptr, seekMemory);
    d.format = avformat_alloc_context();
    if (!buffer || !d.io || !d.format) return error = "out of memory", false;
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&d.format, nullptr, av_find_input_format("mp3"), nullptr) < 0 ||
        avformat_find_stream_info(d.format, nullptr) < 0)
        return error = "the music is in no format that can be read", false;
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (d.stream < 0 || !decoder)
        return error = "the music holds no audio that can be decoded", false;
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec ||
        avcodec_parameters_to_context(d.codec, d.format->streams[d.stream]->codecpar) < 0 ||
        avcodec_open2(d.codec, decoder, nullptr) < 0)
        return error = "the music's decoder does not open", false;
    return true;
}

// The resampler takes one input format; the stream may change its rate or
// channel count at any frame (two MP3s joined end to end), so it is made
// for the format of the frame at hand, as the player's mixer remakes its
// conversion when the decoder reports a new format.
bool sameFormat(const Decoder& d, const AVFrame* in) {
    return d.resampler && in->sample_rate == d.inRate && in->format == d.inFormat &&
           av_channel_layout_compare(&in->ch_layout, &d.inLayout) == 0;
}

bool openResampler(Decoder& d, const AVFrame* in) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout layout;
    if (av_channel_layout_copy(&layout, &in->ch_layout) < 0 || layout.nb_channels < 1 ||
        in->sample_rate <= 0)
        return false;
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, layout.nb_channels);
    swr_free(&d.resampler);
    const int result =
        swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, musicSampleRate, &layout,
                            AVSampleFormat(in->format), in->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (result < 0 || swr_init(d.resampler) < 0) return false;
    av_channel_layout_uninit(&d.inLayout);
    d.inRate = in->sample_rate;
    d.inFormat = in->format;
    return av_channel_layout_copy(&d.inLayout, &in->ch_layout) >= 0;
}

// Runs one decoded frame (or, with none, what the resampler still holds)
// through the resampler and keeps the part that falls inside the wanted
// stretch.
bool resample(Decoder& d, const AVFrame* in, int64_t first, int64_t count, MusicPcm& pcm) {
    if (!d.resampler) return true;
    const int inSamples = in ? in->nb_samples : 0;
    const int room = swr_get_out_samples(d.resampler, inSamples);
    if (room <= 0) return true;
    std::vector<int16_t> out(size_t(room) * 2);
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int made =
        swr_convert(d.resampler, outPlanes, room,
                    in ? const_cast<const uint8_t**>(in->extended_data) : nullptr, inSamples);
    if (made < 0) return false;
    for (int i = 0; i < made; ++i, ++d.decoded) {
        if (d.decoded < first || d.decoded >= first + count) continue;
        pcm.samples.push_back(out[2 * size_t(i)]);
        pcm.samples.push_back(out[2 * size_t(i) + 1]);
    }
    return true;
}

// A frame in a new format first drains what the old resampler holds, so
// the end of the earlier part is heard in full and at its own pitch.
bool convert(Decoder& d, const AVFrame* in, int64_t first, int64_t count, MusicPcm& pcm) {
    if (!sameFormat(d, in) &&
        (!resample(d, nullptr, first, count, pcm) || !openResampler(d, in)))
        return false;
    return resample(d, in, first, count, pcm);
}

bool drainDecoder(Decoder& d, int64_t first, int64_t count, MusicPcm& pcm) {
    while (avcodec_receive_frame(d.codec, d.frame) == 0) {
        const bool ok = convert(d, d.frame, first, count, pcm);
        av_frame_unref(d.frame);
        if (!ok) return false;
    }
    return true;
}
}  // namespace

bool decodeMusic(const void* bytes, size_t size, int64_t first, int64_t count, MusicPcm& pcm,
                 std::string& error) {
    pcm.first = first < 0 ? 0 : first;
    pcm.samples.clear();
    const int64_t end = first + count;
    if (end <= pcm.first) return true;  // the stretch lies wholly before the track
    auto d = std::make_unique<Decoder>();
    d->reader = {static_cast<const uint8_t*>(bytes), size};
    if (!d->packet || !d->frame) return error = "out of memory", false;
    // Nothing is reserved up front: the stretch asked for may run hours past
    // the track's end, and the length a file states is not to be trusted, so
    // the samples grow with what actually decodes.
    if (!openInput(*d, error)) return false;
    // A damaged packet is skipped, as a player would; the decode goes on.
    while (d->decoded < end && av_read_frame(d->format, d->packet) >= 0) {
        if (d->packet->stream_index == d->stream) avcodec_send_packet(d->codec, d->packet);
        av_packet_unref(d->packet);
        if (!drainDecoder(*d, pcm.first, end - pcm.first, pcm))
            return error = "the music cannot be converted", false;
    }
    avcodec_send_packet(d->codec, nullptr);
    if (!drainDecoder(*d, pcm.first, end - pcm.first, pcm) ||
        !resample(*d, nullptr, pcm.first, end - pcm.first, pcm))
        return error = "the music cannot be converted", false;
    if (d->decoded == 0) return error = "the music holds no sound that can be decoded", false;
    return true;
}
