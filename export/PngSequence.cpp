// A numbered PNG sequence, one lossless file per frame, numbered from 0 like
// the frame index, encoded with FFmpeg's PNG encoder as RGB (the alpha that
// GL leaves in the target is not part of the picture). Each file is written
// under a temporary name and renamed when complete; a failed export removes
// the frames it had written, so it leaves no partial sequence either.
#include <cstdio>
#include <vector>
#include "export/FrameSink.h"
#include "export/TempFile.h"
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {
class PngSequence : public FrameSink {
public:
    explicit PngSequence(const ExportOptions& options) : options(options) {}
    ~PngSequence() override;
    bool open();
    bool writeFrame(const uint8_t* rgba) override;
    bool finish() override { return error.empty(); }
    void abandon() override;

private:
    bool writeFile(const std::string& name, const AVPacket& png);

    ExportOptions options;
    AVCodecContext* codec = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    int64_t written = 0;
};

PngSequence::~PngSequence() {
    avcodec_free_context(&codec);
    av_frame_free(&picture);
    av_packet_free(&packet);
}

bool PngSequence::open() {
    // Finds out now, before anything is rendered, whether the directory takes files.
    std::string probe;
    if (!createTempBeside(frameFileName(options.pattern, 0), probe, error)) return false;
    std::remove(probe.c_str());
    const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!png) return error = "No PNG encoder is available", false;
    codec = avcodec_alloc_context3(png);
    picture = av_frame_alloc();
    packet = av_packet_alloc();
    if (!codec || !picture || !packet) return error = "Out of memory", false;
    codec->width = options.width;
    codec->height = options.height;
    codec->pix_fmt = AV_PIX_FMT_RGB24;
    codec->time_base = {1, options.fps};
    codec->thread_count = 1;  // one packet out for every frame in
    picture->format = codec->pix_fmt;
    picture->width = options.width;
    picture->height = options.height;
    if (avcodec_open2(codec, png, nullptr) < 0 || av_frame_get_buffer(picture, 0) < 0)
        return error = "The PNG encoder does not open", false;
    return true;
}

bool PngSequence::writeFile(const std::string& name, const AVPacket& png) {
    std::string temp;
    if (!createTempBeside(name, temp, error)) return false;
    FILE* file = std::fopen(temp.c_str(), "wb");
    bool ok = file && std::fwrite(png.data, 1, size_t(png.size), file) == size_t(png.size);
    ok = file && std::fclose(file) == 0 && ok;
    if (!ok) {
        error = writeError(name);
        std::remove(temp.c_str());
        return false;
    }
    return commitTemp(temp, name, false, error);
}

bool PngSequence::writeFrame(const uint8_t* rgba) {
    if (!error.empty() || av_frame_make_writable(picture) < 0) return false;
    // Rows top first, alpha dropped.
    const size_t stride = size_t(options.width) * 4;
    for (int y = 0; y < options.height; ++y) {
        const uint8_t* from = rgba + size_t(options.height - 1 - y) * stride;
        uint8_t* to = picture->data[0] + size_t(y) * size_t(picture->linesize[0]);
        for (int x = 0; x < options.width; ++x, from += 4, to += 3)
            to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
    picture->pts = written;
    if (avcodec_send_frame(codec, picture) < 0 || avcodec_receive_packet(codec, packet) < 0)
        return error = "The PNG encoder failed", false;
    const bool ok = writeFile(frameFileName(options.pattern, written), *packet);
    av_packet_unref(packet);
    if (ok) ++written;
    return ok;
}

void PngSequence::abandon() {
    for (int64_t i = 0; i < written; ++i) std::remove(frameFileName(options.pattern, i).c_str());
    written = 0;
}
}  // namespace

std::unique_ptr<FrameSink> openPngSequence(const ExportOptions& options, std::string& error) {
    auto sequence = std::make_unique<PngSequence>(options);
    if (sequence->open()) return sequence;
    error = sequence->error;
    return nullptr;
}
