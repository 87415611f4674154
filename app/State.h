// Process-wide state of the playback shell: the beat clock, the current
// document, the window and the frame loop's switches. One instance each,
// defined in app/State.cpp.
#pragma once
#include <atomic>
#include <cstdint>
#include <SDL.h>
#include "app/ScreenSize.h"

class Session;

extern float currentBeat;
extern const float beatsPerMinute;
extern uint32_t startTicks;
// Written by the SDL event watch, which may run on another thread.
extern std::atomic<bool> quitRequested;
extern SDL_Window* window;
extern SDL_GLContext glContext;
// The current document and its file name.
extern Session session;
extern bool showViewport;
extern bool showShaderEditor;
extern bool showEffectManager;
extern bool showTextureManager;

// Frame-loop state, shared with the editor.
extern float beatOffset;
extern bool paused;
extern bool editorVisible;
extern bool showGuiDemoWindow;
extern float clearColour[4];
