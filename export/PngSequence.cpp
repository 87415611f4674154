// A numbered PNG sequence, one lossless file per frame, numbered from 0 like
// the frame index, encoded with FFmpeg's PNG encoder as RGB (the alpha that
// GL leaves in the target is not part of the picture).
//
// The frames are written into a private directory beside their final names
// (OUT.partXXXXXX) and moved to those names only when every frame is there.
// Files already under those names (an earlier export's frames) are replaced
// only by a complete export: a failed or stopped one removes its directory
// and what it wrote, and nothing else. The names are computed from the
// frame index, so no list of files grows with the range.
#include <unistd.h>
#include <cstdio>
#include "export/FrameSink.h"
#include "export/TempFile.h"
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {
// "dir/" of a path, "" for none.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

class PngSequence : public FrameSink {
public:
    explicit PngSequence(const ExportOptions& options)
        : options(options), first(chosenFrames(options).first) {}
    ~PngSequence() override;
    bool open();
    bool writeFrame(const uint8_t* rgba) override;
    bool finish() override;
    void abandon() override;

private:
    std::string stagedName(int64_t index) const;
    std::string finalName(int64_t index) const {
        return frameFileName(options.pattern, first + index);
    }
    bool writeFile(const std::string& name, const AVPacket& png);

    ExportOptions options;
    int64_t first;  // the number of the first frame written here
    std::string staging;  // the private directory, empty when there is none
    AVCodecContext* codec = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    int64_t written = 0;
};

PngSequence::~PngSequence() {
    abandon();
    avcodec_free_context(&codec);
    av_frame_free(&picture);
    av_packet_free(&packet);
}

std::string PngSequence::stagedName(int64_t index) const {
    const std::string name = finalName(index);
    return staging + "/" + name.substr(directoryOf(name).size());
}

bool PngSequence::open() {
    // Made now, so a directory that takes no files is found before anything is rendered.
    std::string name = options.output + ".partXXXXXX";
    if (!mkdtemp(name.data())) return error = writeError(options.output), false;
    staging = name;
    const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!png) return error = "No PNG encoder is available", false;
    codec = avcodec_alloc_context3(png);
    picture = av_frame_alloc();
    packet = av_packet_alloc();
    if (!codec || !picture || !packet) return error = "Cannot allocate memory for the PNG encoder", false;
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
    const std::string path = stagedName(written);
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(png.data, 1, size_t(png.size), file) == size_t(png.size);
    ok = file && std::fclose(file) == 0 && ok;
    if (!ok) {
        error = writeError(name);
        std::remove(path.c_str());
    }
    return ok;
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
    const bool ok = writeFile(finalName(written), *packet);
    av_packet_unref(packet);
    if (ok) ++written;
    return ok;
}

// Every frame moves to its final name; a rename within one directory needs
// no room on the disk. Should one still fail, the frames already moved are
// removed again, so no partial sequence is left.
bool PngSequence::finish() {
    if (!error.empty()) return false;
    for (int64_t i = 0; i < written; ++i) {
        const std::string name = finalName(i);
        if (std::rename(stagedName(i).c_str(), name.c_str()) != 0) {
            error = writeError(name);
            for (int64_t j = 0; j < i; ++j) std::remove(finalName(j).c_str());
            return false;
        }
    }
    written = 0;
    rmdir(staging.c_str());
    staging.clear();
    return true;
}

void PngSequence::abandon() {
    if (staging.empty()) return;
    for (int64_t i = 0; i < written; ++i) std::remove(stagedName(i).c_str());
    rmdir(staging.c_str());
    staging.clear();
    written = 0;
}
}  // namespace

std::unique_ptr<FrameSink> openPngSequence(const ExportOptions& options, std::string& error) {
    auto sequence = std::make_unique<PngSequence>(options);
    if (sequence->open()) return sequence;
    error = sequence->error;
    return nullptr;
}
