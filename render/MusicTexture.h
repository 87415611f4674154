// The music as a texture: 512 x 2, one red channel, row 0 (sampled at
// y = 0.25) the spectrum and row 1 (y = 0.75) the waveform, computed from
// the decoded track at the frame's music time (render/MusicSpectrum.h). One
// per player or export, updated at most once per frame and only for frames
// whose played effects read it.
//
// Only the samples around the frame's moment are decoded (about a second,
// render/MonoMusicDecode.h), and what the track's listing and the kept
// samples hold counts against the document memory budget. The export lists
// the track's frames at its first frame that reads the music; the player
// lists them on a worker thread from the moment the track is set, and a
// frame waits up to a few milliseconds for the listing to reach its moment,
// so the first frame that reads the music shows it as the export does (the
// listing runs at about an hour of music in a tenth of a second). Only a
// frame whose moment the listing has not reached reads silence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include "render/MusicSpectrum.h"

struct ByteBuffer;
class MemoryBudget;
class Mp3MonoMusic;

class MusicTexture {
public:
    enum class Decode { Wait, InBackground };

    // What the track holds is reserved from budget, which outlives this.
    MusicTexture(Decode decode, MemoryBudget& budget) : decode_(decode), budget_(budget) {}
    ~MusicTexture();
    MusicTexture(const MusicTexture&) = delete;
    MusicTexture& operator=(const MusicTexture&) = delete;

    // The MP3 bytes to follow; owner keeps a document's bytes alive (none for
    // bytes that live as long as the program). The same bytes again change
    // nothing; others are decoded at the next update.
    void setMusic(std::shared_ptr<const ByteBuffer> owner, const void* bytes, size_t size);

    // The texture for this moment, uploaded once per distinct moment; its
    // GL name (made on first use).
    uint32_t update(double musicSeconds, double pausedSeconds);
    uint32_t name() const { return name_; }

private:
    bool heardAt(double musicSeconds);
    void playNewMusic();
    void dropTrack(const std::string& reason);
    bool countMemory();

    Decode decode_;
    MemoryBudget& budget_;
    std::shared_ptr<const ByteBuffer> owner_;
    const void* bytes_ = nullptr;
    size_t size_ = 0;
    std::shared_ptr<Mp3MonoMusic> mono_;
    std::unique_ptr<MusicSpectrum> spectrum_;
    size_t reserved_ = 0;  // of the document memory budget, for mono_
    bool silent_ = false;  // the track does not decode or does not fit
    MusicTexels texels_{};
    uint32_t name_ = 0;
    double uploadedSeconds_ = 0.0;
    double uploadedPause_ = -1.0;
};
