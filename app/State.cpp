// The one definition of every process-wide value of the playback shell.
#include "app/State.h"
#include "app/Session.h"

// Allocated before the entry point runs and never freed; start-up overwrites
// it with the desktop size before anything reads it.
ScreenSize* screenSize = new ScreenSize{1920, 1080};

float currentBeat = 0.0f;
const float beatsPerMinute = 130.0f;
uint32_t startTicks = 0;
std::atomic<bool> quitRequested{false};
SDL_Window* window = nullptr;
SDL_GLContext glContext = nullptr;
Session session;
bool showViewport = false;
bool showShaderEditor = false;
bool showEffectManager = false;
bool showTextureManager = false;

float beatOffset = 0.5f;
bool paused = false;
bool editorVisible = false;
bool showGuiDemoWindow = false;
float clearColour[4] = {0.45f, 0.55f, 0.60f, 1.00f};
