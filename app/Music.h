// Music playback from memory with SDL_mixer, kept in step with the beat clock.
// Music is always an MP3 file image and is handed to the mixer as MP3 only.
#pragma once
#include <cstdint>
#include <memory>

struct ByteBuffer;

// The largest music image the mixer can take: its memory streams are sized
// by an int.
constexpr uint32_t maxMusicBytes = 0x7FFFFFFFu;

// Why the mixer cannot be given a music image of this many bytes, or nullptr
// when it can.
const char* musicSizeRefusal(uint64_t size);

// Mix_OpenAudio(48000, AUDIO_S16LSB, 2, 4096); false when the device does not open.
bool openAudioDevice();
// The beat to show for a frame that starts drawing at nowTicks, anchored to
// the mixed audio and read for the moment the frame will be on screen: it
// holds still after a start, seek or resume until the mixer has mixed the
// first buffer from there. Keeps startTicks in step.
float clockBeat(uint32_t nowTicks);
// The frame whose clock was read last was swapped at nowTicks.
void framePresented(uint32_t nowTicks);
// Plays the current document's music, or the embedded track when it has none.
void startDocumentMusic();
// Plays an MP3 image from memory (no copy) and restarts the clock at beat
// -0.5; while paused the track waits at its start. The bytes must outlive the
// playback (the embedded track does).
// Bytes that are refused or do not decode as MP3 stop whatever played before
// and print one line: the clock restarts over silence, so picture and sound
// never run apart.
void startMusic(const void* bytes, uint32_t size);
// The same for a document's track, whose bytes the playback keeps alive.
void startMusic(std::shared_ptr<ByteBuffer> bytes);
void seekToBeat(float beat);
void togglePause();
// Replaces the document's track with "music.mp3"; a file that cannot be read,
// or is larger than the mixer takes, changes nothing.
void importMusic();
