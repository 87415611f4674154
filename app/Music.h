// Music playback from memory with SDL_mixer, kept in step with the beat clock.
#pragma once
#include <cstdint>

// Mix_OpenAudio(48000, AUDIO_S16LSB, 2, 4096); false when the device does not open.
bool openAudioDevice();
// Plays the current document's music, or the embedded track when it has none.
void startDocumentMusic();
// Plays an MP3 image from memory (no copy) and restarts the clock at beat -0.5.
void startMusic(const void* bytes, uint32_t size);
void seekToBeat(float beat);
void togglePause();
// Replaces the document's track with "music.mp3"; a missing file changes nothing.
void importMusic();
