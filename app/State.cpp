// The definitions of the player's process-wide values: the quit flag and the
// screen size start-up measures.
#include "app/State.h"
#include "app/ScreenSize.h"

// Allocated before the entry point runs and never freed; start-up overwrites
// it with the desktop size before anything reads it.
ScreenSize* screenSize = new ScreenSize{1920, 1080};

std::atomic<bool> quitRequested{false};
