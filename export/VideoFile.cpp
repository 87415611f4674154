// An H.264 video file (.mp4 or .mkv) with the music re-encoded to AAC, or
// that sound alone (.m4a or .mka).
//
// Picture: libx264, yuv420p, constant quality (CRF 18, visually lossless,
// the kind of file upload services ask for), BT.709 limited range and tagged
// so. The "ultrafast" preset (the default; --preset chooses another) keeps
// encoding cheap beside a software renderer that already uses every core:
// the quality is set by the CRF, and the price is a file about twice as
// large as slower presets give.
// The read-back rows (bottom first) are flipped by the colour conversion
// itself, with a negative stride, so each frame is touched once.
// Sound: the decoded track is re-encoded rather than copied, because only
// decoded samples can be cut exactly where frame 0 starts: copied MP3
// packets start on 1152-sample boundaries. Audio sample 0 is frame 0's time;
// the encoder's own start-up delay and a short lead (see openAudio) are
// recorded in the file (an edit list in .mp4; in .mkv both streams are
// shifted by them), so sound and picture start together and end together.
// Audio is encoded as the frames come, so the file interleaves as it grows.
// Some frames of an export (--frames) start at their own keyframe and carry
// the sound of their own stretch; the sound alone is every packet the whole
// export would carry, so a join of parts without sound takes it unchanged.
// The file is written under a temporary name and renamed when complete;
// FFmpeg writes only through its "file" protocol, so no output name can
// reach a network or pipe protocol.
#include <cstdio>
#include "export/FrameSink.h"
#include "rules/MusicPcm.h"
#include "export/TempFile.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {
constexpr const char* videoQuality = "18";
constexpr int64_t audioBitRate = 192000;
constexpr int64_t maxMp4Packets = int64_t(1) << 20;  // an index of about 64 MB

std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class VideoFile : public FrameSink {
public:
    VideoFile(const ExportOptions& options, const FrameClock& clock, int64_t frames,
              const MusicPcm* music)
        : options(options),
          clock(clock),
          frames(frames),
          music(music),
          first(chosenFrames(options).first) {}
    ~VideoFile() override;
    bool open();
    bool writeFrame(const uint8_t* rgba) override;
    bool finish() override;
    void abandon() override;

private:
    bool indexFits(const AVOutputFormat* container);
    bool openVideo();
    bool openAudio();
    bool openFile();
    bool fail(const std::string& what, int code);
    std::string sizeText() const {
        return std::to_string(options.width) + "x" + std::to_string(options.height);
    }
    bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    bool encodeAudioUntil(int64_t end, bool final);
    int audioFrameSize() const { return audio->frame_size > 0 ? audio->frame_size : 1024; }
    // Stereo frames of sound from the first frame's time to after count frames.
    int64_t audioAfter(int64_t count) const {
        return audioLength(clock, first + count) - audioLength(clock, first);
    }
    void closeAll();

    ExportOptions options;
    FrameClock clock;
    int64_t frames;
    const MusicPcm* music;
    int64_t first;  // the export's index of the first frame written here
    std::string tempPath;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* converter = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    int64_t framesWritten = 0;
    int64_t audioWritten = 0;  // stereo frames from frame 0's time; negative in the lead
    int64_t audioFirst = 0;    // the track's stereo frame at frame 0
};

// A file that never finished is removed.
VideoFile::~VideoFile() {
    abandon();
}

void VideoFile::closeAll() {
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    format = nullptr;
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(converter);
    converter = nullptr;
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
}

bool VideoFile::fail(const std::string& what, int code) {
    if (error.empty()) error = what + (code < 0 ? ": " + describe(code) : "");
    return false;
}

bool VideoFile::openVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return fail("No H.264 encoder (libx264) is available", 0);
    video = avcodec_alloc_context3(codec);
    videoStream = avformat_new_stream(format, nullptr);
    picture = av_frame_alloc();
    if (!video || !videoStream || !picture)
        return fail("Cannot allocate memory for the H.264 encoder", 0);
    video->width = options.width;
    video->height = options.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = {1, options.fps};
    video->framerate = {options.fps, 1};
    video->gop_size = keyframeInterval(options.fps);
    video->color_range = AVCOL_RANGE_MPEG;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", options.preset.c_str(), 0);
    av_opt_set(video->priv_data, "crf", videoQuality, 0);
    if (int code = avcodec_open2(video, codec, nullptr); code < 0)
        return fail("The H.264 encoder does not open", code);
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;

    picture->format = video->pix_fmt;
    picture->width = video->width;
    picture->height = video->height;
    if (int code = av_frame_get_buffer(picture, 0); code < 0)
        return fail("Cannot allocate memory for a picture of " + sizeText(), code);
    converter = sws_getContext(options.width, options.height, AV_PIX_FMT_RGBA, options.width,
                               options.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND,
                               nullptr, nullptr, nullptr);
    if (!converter) return fail("The colour conversion cannot be set up", 0);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool VideoFile::openAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return fail("No AAC encoder is available", 0);
    audio = avcodec_alloc_context3(codec);
    audioStream = avformat_new_stream(format, nullptr);
    sound = av_frame_alloc();
    if (!audio || !audioStream || !sound)
        return fail("Cannot allocate memory for the AAC encoder", 0);
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = musicSampleRate;
    audio->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    audio->bit_rate = audioBitRate;
    audio->time_base = {1, musicSampleRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The default search costs about 4 ms per 30 fps frame of sound, as much
    // as the colour conversion; at 192 kbit/s the fast one sounds the same.
    av_opt_set(audio->priv_data, "aac_coder", "fast", 0);
    if (int code = avcodec_open2(audio, codec, nullptr); code < 0)
        return fail("The AAC encoder does not open", code);
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    audioStream->time_base = audio->time_base;
    audioFirst = frameSample(clock, 0) + audioLength(clock, first);
    // A decoder gives whole frames, and ffmpeg's does not trim the padding of
    // a short last one (an .mp4 edit list's end is not honoured there), so a
    // short last frame would sound as up to 21 ms of silence past the
    // picture. The sound starts early instead, by what makes its length a
    // whole number of frames: the last frame ends with the picture, and the
    // lead before frame 0 is cut off as the encoder's own delay is (an edit
    // list in .mp4, timestamps in .mkv).
    const int64_t chunk = audioFrameSize();
    audioWritten = -((chunk - audioAfter(frames) % chunk) % chunk);
    return true;
}

bool VideoFile::openFile() {
    AVDictionary* ioOptions = nullptr;
    av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
    const int code =
        avio_open2(&format->pb, ("file:" + tempPath).c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
    av_dict_free(&ioOptions);
    if (code < 0) return fail("Cannot write " + options.output, code);
    AVDictionary* muxOptions = nullptr;
    // The index goes first in an .mp4, so the video plays while it downloads.
    if (std::string(format->oformat->name) == "mp4")
        av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    const int header = avformat_write_header(format, &muxOptions);
    av_dict_free(&muxOptions);
    if (header < 0) return fail("Cannot write " + options.output, header);
    return true;
}

// An .mp4 muxer keeps an index entry (about 60 bytes) for every packet of
// picture and sound until the file ends, since the format stores them all in
// one box; past a fixed count the export is refused before it starts, so its
// memory never follows the range. A .mkv indexes only key frames.
bool VideoFile::indexFits(const AVOutputFormat* container) {
    if (std::string(container->name) != "mp4") return true;
    // AAC frames of 1024 samples, and the encoder's delay and the lead.
    const int64_t soundPackets = music ? audioAfter(frames) / 1024 + 2 : 0;
    const int64_t packets = frames + soundPackets;
    if (packets <= maxMp4Packets) return true;
    error = "a .mp4 of this range needs an index of " + std::to_string(packets) +
            " frames of picture and sound in memory, more than the " +
            std::to_string(maxMp4Packets) + " taken; export it as .mkv, or in shorter parts";
    return false;
}

bool VideoFile::open() {
    const AVOutputFormat* container = av_guess_format(nullptr, options.output.c_str(), nullptr);
    if (!container) return fail("Cannot set up the file " + options.output, 0);
    if (!indexFits(container) || !createTempBeside(options.output, tempPath, error)) return false;
    packet = av_packet_alloc();
    if (!packet ||
        avformat_alloc_output_context2(&format, container, nullptr, ("file:" + tempPath).c_str()) <
            0)
        return fail("Cannot set up the file " + options.output, 0);
    av_opt_set(format, "protocol_whitelist", "file", 0);
    const bool soundOnly = options.kind == OutputKind::SoundFile;
    return (soundOnly || openVideo()) && (!music || openAudio()) && openFile();
}

// Sends a frame (null flushes) and writes every packet the encoder has ready.
bool VideoFile::send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    if (int code = avcodec_send_frame(codec, frame); code < 0)
        return fail(codec == video ? "The H.264 encoder failed" : "The AAC encoder failed", code);
    for (;;) {
        const int code = avcodec_receive_packet(codec, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return fail("An encoder failed", code);
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (int written = av_interleaved_write_frame(format, packet); written < 0)
            return fail("Cannot write " + options.output, written);
    }
}

// The encoder takes frame_size samples a frame and pads a short one with
// silence, so only whole frames are sent while frames keep coming; the rest
// waits for the next call. Only the very last frame (final) may be short.
bool VideoFile::encodeAudioUntil(int64_t end, bool final) {
    const int chunk = audioFrameSize();
    while (end - audioWritten >= chunk || (final && audioWritten < end)) {
        const int64_t left = end - audioWritten;
        av_frame_unref(sound);
        sound->format = audio->sample_fmt;
        sound->sample_rate = audio->sample_rate;
        sound->nb_samples = int(left < chunk ? left : chunk);
        av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
        if (int code = av_frame_get_buffer(sound, 0); code < 0)
            return fail("Cannot allocate memory for a frame of sound", code);
        float* leftChannel = reinterpret_cast<float*>(sound->data[0]);
        float* rightChannel = reinterpret_cast<float*>(sound->data[1]);
        for (int i = 0; i < sound->nb_samples; ++i) {
            const int64_t at = 2 * (audioFirst + audioWritten + i);
            leftChannel[i] = float(sampleAt(*music, at)) / 32768.0f;
            rightChannel[i] = float(sampleAt(*music, at + 1)) / 32768.0f;
        }
        sound->pts = audioWritten;  // in samples: the encoder's time base is 1/sample rate
        audioWritten += sound->nb_samples;
        if (!send(audio, audioStream, sound)) return false;
    }
    return true;
}

bool VideoFile::writeFrame(const uint8_t* rgba) {
    if (!error.empty()) return false;
    if (int code = av_frame_make_writable(picture); code < 0)
        return fail("Cannot allocate memory for a picture of " + sizeText(), code);
    const int stride = options.width * 4;
    const uint8_t* top[1] = {rgba + size_t(options.height - 1) * size_t(stride)};
    const int flipped[1] = {-stride};
    sws_scale(converter, top, flipped, 0, options.height, picture->data, picture->linesize);
    picture->pts = framesWritten++;
    if (!send(video, videoStream, picture)) return false;
    return !audio || encodeAudioUntil(audioAfter(framesWritten), false);
}

bool VideoFile::finish() {
    if (!error.empty()) return false;
    if (audio && !(encodeAudioUntil(audioAfter(frames), true) && send(audio, audioStream, nullptr)))
        return false;
    if (video && !send(video, videoStream, nullptr)) return false;
    if (int code = av_write_trailer(format); code < 0)
        return fail("Cannot write " + options.output, code);
    const int closed = avio_closep(&format->pb);  // the last buffered bytes go out here
    if (closed < 0) return fail("Cannot write " + options.output, closed);
    if (!commitTemp(tempPath, options.output, true, error)) return false;
    tempPath.clear();
    return true;
}

void VideoFile::abandon() {
    closeAll();
    if (!tempPath.empty()) std::remove(tempPath.c_str());
    tempPath.clear();
}
}  // namespace

std::unique_ptr<FrameSink> openVideoFile(const ExportOptions& options, const FrameClock& clock,
                                         int64_t frames, const MusicPcm* music,
                                         std::string& error) {
    auto file = std::make_unique<VideoFile>(options, clock, frames, music);
    if (file->open()) return file;
    error = file->error;
    file->abandon();
    return nullptr;
}
