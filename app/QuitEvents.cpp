// Looking for a quit in SDL's queue without taking events from it.
#include "app/QuitEvents.h"
#include <SDL.h>
#include "app/ProcessSignals.h"

namespace {
// A quit is still seen within a fraction of a second.
constexpr uint32_t pumpIntervalMs = 20;
}  // namespace

bool QuitEvents::quitQueued() {
    if (seen_) return true;
    const uint32_t now = SDL_GetTicks();
    if (now - lastPump_ < pumpIntervalMs) return false;
    lastPump_ = now;
    SDL_PumpEvents();
    seen_ = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    return seen_;
}

bool PlayerStop::stopRequested() {
    if (quit_) return true;
    if (hangUpReceived() || events_.quitQueued()) quit_ = true;
    return quit_;
}
