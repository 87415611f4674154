// The document's music drawn under a lane of the timeline or of the Sync
// Tracks window: per pixel column the lowest and highest sample the column
// covers, placed on the beat axis by the same music time to beat mapping as
// the player's clock, so a click at beat b is a spike on b's line.
#pragma once
#include <imgui.h>
#include "rules/BeatAxis.h"

class Editor;

// Draws the waveform across the axis's span between top and top + height;
// nothing while the music's summary is still being built or there is none.
void drawMusicWaveform(const Editor& editor, ImDrawList* list, const BeatAxis& axis, float top,
                       float height);
