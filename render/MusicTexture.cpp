// The music texture's GL side, and the track it is computed from.
#include "render/MusicTexture.h"
#include <GL/glew.h>
#include <chrono>
#include <cstdio>
#include <string>
#include "document/ByteBuffer.h"
#include "document/MemoryBudget.h"
#include "render/MonoMusicDecode.h"

namespace {
// How long a player's frame waits for the listing to reach its moment.
constexpr std::chrono::microseconds frameWait{8000};
}  // namespace

MusicTexture::~MusicTexture() {
    spectrum_.reset();
    mono_.reset();
    budget_.release(reserved_);
    if (name_ != 0) glDeleteTextures(1, &name_);
}

void MusicTexture::setMusic(std::shared_ptr<const ByteBuffer> owner, const void* bytes,
                            size_t size) {
    if (bytes == bytes_ && size == size_) return;
    // The old track's worker stops before its bytes may go.
    spectrum_.reset();
    mono_.reset();
    budget_.release(reserved_);
    reserved_ = 0;
    silent_ = false;
    owner_ = std::move(owner);
    bytes_ = bytes;
    size_ = size;
    uploadedPause_ = -1.0;
    if (decode_ == Decode::InBackground) playNewMusic();
}

void MusicTexture::playNewMusic() {
    if (mono_ || silent_ || size_ == 0) return;
    mono_ = std::make_shared<Mp3MonoMusic>(bytes_, size_);
    spectrum_ = std::make_unique<MusicSpectrum>(mono_);
    if (decode_ == Decode::Wait)
        mono_->scan();
    else
        mono_->scanInBackground();
}

// A track that does not decode plays as silence, and so reads as silence.
void MusicTexture::dropTrack(const std::string& reason) {
    std::printf("The music texture hears silence: %s\n", reason.c_str());
    spectrum_.reset();
    mono_.reset();
    budget_.release(reserved_);
    reserved_ = 0;
    silent_ = true;
}

// What the track holds grows with its listing and its decoded blocks, both
// bounded; each growth is counted before the frame that made it goes on.
bool MusicTexture::countMemory() {
    const size_t held = mono_->bytesHeld();
    if (held > reserved_) {
        if (!budget_.reserve(held - reserved_)) {
            dropTrack("its samples do not fit in the memory budget");
            return false;
        }
        reserved_ = held;
    }
    return true;
}

bool MusicTexture::heardAt(double musicSeconds) {
    playNewMusic();
    if (!mono_) return false;
    const auto wait =
        decode_ == Decode::Wait ? std::chrono::microseconds(std::chrono::hours(1)) : frameWait;
    if (!mono_->readyAt(musicSeconds, wait)) return false;
    std::string reason;
    if (!mono_->playable(reason)) {
        dropTrack(reason);
        return false;
    }
    return countMemory();
}

uint32_t MusicTexture::update(double musicSeconds, double pausedSeconds) {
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
    const bool heard = heardAt(musicSeconds);
    if (heard) {
        spectrum_->texelsAt(musicSeconds, pausedSeconds, texels_);
        countMemory();
    } else {
        // Nothing to hear yet, or ever: silence.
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
    // Silence waiting for the listing is drawn again next frame.
    uploadedPause_ = heard || silent_ ? pausedSeconds : -1.0;
    return name_;
}
