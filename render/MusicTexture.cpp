// The music texture's GL side and the track's decode.
#include "render/MusicTexture.h"
#include <GL/glew.h>
#include <cstdio>
#include <string>
#include "document/ByteBuffer.h"
#include "render/MonoTrackDecode.h"

namespace {

// The bytes stay alive meanwhile: MusicTexture holds their owner and waits
// for a decode before it lets the owner go.
std::shared_ptr<const MonoTrack> decodeOrSilence(const void* bytes, size_t size) {
    auto track = std::make_shared<MonoTrack>();
    std::string reason;
    // A track that does not decode plays as silence, and so reads as silence.
    if (size > 0 && !decodeMonoTrack(bytes, size, *track, reason))
        std::printf("The music texture hears silence: %s\n", reason.c_str());
    return track;
}

}  // namespace

MusicTexture::~MusicTexture() {
    if (decoding_.valid()) decoding_.wait();
    if (name_ != 0) glDeleteTextures(1, &name_);
}

void MusicTexture::setTrack(std::shared_ptr<const ByteBuffer> owner, const void* bytes,
                            size_t size) {
    if (bytes == bytes_ && size == size_) return;
    if (decoding_.valid()) decoding_.wait();
    decoding_ = {};
    owner_ = std::move(owner);
    bytes_ = bytes;
    size_ = size;
    spectrum_.reset();
    uploadedPause_ = -1.0;
}

// The decode starts at the first frame that reads the music, so a
// production that never does costs nothing.
void MusicTexture::takeDecodedTrack() {
    if (spectrum_) return;
    if (!decoding_.valid())
        decoding_ = std::async(decode_ == Decode::Wait ? std::launch::deferred : std::launch::async,
                               decodeOrSilence, bytes_, size_);
    if (decode_ == Decode::InBackground &&
        decoding_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    spectrum_ = std::make_unique<MusicSpectrum>(decoding_.get());
    uploadedPause_ = -1.0;
}

uint32_t MusicTexture::update(double musicSeconds, double pausedSeconds) {
    takeDecodedTrack();
    const bool fresh = name_ == 0;
    if (fresh) {
        glGenTextures(1, &name_);
        glBindTexture(GL_TEXTURE_2D, name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, musicTextureWidth, musicTextureHeight, 0, GL_RED,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (!fresh && musicSeconds == uploadedSeconds_ && pausedSeconds == uploadedPause_) return name_;
    if (spectrum_) {
        spectrum_->texelsAt(musicSeconds, pausedSeconds, texels_);
    } else {
        // Nothing decoded yet: silence.
        std::fill(texels_.begin(), texels_.begin() + musicTextureWidth, uint8_t(0));
        std::fill(texels_.begin() + musicTextureWidth, texels_.end(), uint8_t(128));
    }
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, musicTextureWidth, musicTextureHeight, GL_RED,
                    GL_UNSIGNED_BYTE, texels_.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    uploadedSeconds_ = musicSeconds;
    uploadedPause_ = spectrum_ ? pausedSeconds : -1.0;
    return name_;
}
