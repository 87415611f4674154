// The definition of the player's one process-wide value, the quit flag.
#include "app/State.h"

std::atomic<bool> quitRequested{false};
