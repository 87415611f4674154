// The live sound level: the audio thread records the magnitudes of the first
// 100 samples of every mixed buffer in a ring; the main thread averages it.
// Entries are relaxed atomics, so each is written and read whole without a
// lock; a reader may see two buffers mixed, which is harmless.
#pragma once
#include <cstdint>

// SDL_mixer's effect callback form; never reads past length bytes.
void onPostMix(int channel, void* stream, int length, void* userdata);
void pushSoundSample(int magnitude);
int soundLevel();
