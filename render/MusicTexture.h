// The music as a texture: 512 x 2, one red channel, row 0 (sampled at
// y = 0.25) the spectrum and row 1 (y = 0.75) the waveform, computed from
// the decoded track at the frame's music time (render/MusicSpectrum.h). One
// per player or export, updated at most once per frame and only for frames
// whose played effects read it.
//
// The track is decoded once per change of music, at the first frame that
// reads it. The export waits for the decode, so every frame sees the music;
// the player decodes on a worker thread so that a Load or an import never
// stalls the picture, and reads silence until the samples are there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include "render/MusicSpectrum.h"

struct ByteBuffer;

class MusicTexture {
public:
    enum class Decode { Wait, InBackground };

    explicit MusicTexture(Decode decode) : decode_(decode) {}
    ~MusicTexture();
    MusicTexture(const MusicTexture&) = delete;
    MusicTexture& operator=(const MusicTexture&) = delete;

    // The MP3 bytes to follow; owner keeps a document's bytes alive (none for
    // bytes that live as long as the program). The same bytes again change
    // nothing; others are decoded at the next update.
    void setTrack(std::shared_ptr<const ByteBuffer> owner, const void* bytes, size_t size);

    // The texture for this moment, uploaded once per distinct moment; its
    // GL name (made on first use).
    uint32_t update(double musicSeconds, double pausedSeconds);
    uint32_t name() const { return name_; }

private:
    void takeDecodedTrack();

    Decode decode_;
    std::shared_ptr<const ByteBuffer> owner_;
    const void* bytes_ = nullptr;
    size_t size_ = 0;
    std::future<std::shared_ptr<const MonoTrack>> decoding_;
    std::unique_ptr<MusicSpectrum> spectrum_;
    MusicTexels texels_{};
    uint32_t name_ = 0;
    double uploadedSeconds_ = 0.0;
    double uploadedPause_ = -1.0;
};
