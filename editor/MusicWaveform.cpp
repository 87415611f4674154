// Drawing of the music's waveform under the lanes (see MusicWaveform.h).
#include "editor/MusicWaveform.h"

void drawMusicWaveform(const Editor&, ImDrawList*, const BeatAxis&, float, float) {}
