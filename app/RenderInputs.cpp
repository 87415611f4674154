// The stop check of the running program.
#include "app/RenderInputs.h"
#include <SDL.h>
#include "app/State.h"

namespace {
// Pumping costs far more than one effect of a small document, so the queue is
// looked at only this often; a quit is still seen within a fraction of a second.
constexpr uint32_t pumpIntervalMs = 20;
}  // namespace

bool stopRequested() {
    if (quitRequested) return true;
    static uint32_t lastPump = 0;
    const uint32_t now = SDL_GetTicks();
    if (now - lastPump < pumpIntervalMs) return false;
    lastPump = now;
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) quitRequested = true;
    return quitRequested;
}
