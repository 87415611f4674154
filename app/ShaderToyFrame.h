// The player's frame-level values for ShaderToy programs: music time, the
// frame's duration, the frame counter of the playing event, the mouse over
// the full window and the date. Advanced once per frame by the frame loop
// and read by every draw of that frame through currentFrameInputs().
#pragma once
#include "render/Render.h"

struct Demo;

// The music's position in seconds at beat, for a clock whose music starts
// beatOffset beats before beat 0: the inverse of the beat clock.
float musicSecondsAtBeat(float beat, float beatOffset);

// Once per frame, before anything is drawn: counts the frame for the event at
// beat, measures the time since the last call, and follows the left button
// over the window unless the GUI has the mouse.
void advanceShaderToyFrame(const Demo* demo, float beat, bool guiHasMouse);

// Fills the ShaderToy fields of inputs (all but sampleRate, whose default is
// the mixer's) from the frame state, for inputs.beat on a clock with that
// beatOffset.
void addShaderToyFrame(FrameInputs& inputs, float beatOffset);
