// What the running program gives the renderer each time it draws: the beat,
// the sound level and the screen size of this moment, and the check that lets
// a long start-up or frame end at the next effect when the user quits.
#pragma once
#include "render/Render.h"

class Playback;

// The playback's beat, soundLevel() and screenSize now, with stopRequested
// below and the frame's ShaderToy values (app/ShaderToyFrame.h).
FrameInputs currentFrameInputs(const Playback& playback);

// True once quitRequested is set. Between frames nothing reads the window's
// events, so this also looks at them (at most every few milliseconds): a
// closed window or a SIGINT/SIGTERM, which SDL turns into a quit event, sets
// quitRequested here. The events stay queued for the frame loop.
bool stopRequested();
