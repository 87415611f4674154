// A quit asked for while frames are long. Between frames nothing reads the
// window's events, so a closed window or a SIGINT/SIGTERM (which SDL turns
// into a quit event) would wait for the whole start-up or frame; the stop
// checks of the player and the export look here between effects instead.
#pragma once
#include <atomic>
#include <cstdint>
#include "render/Render.h"

// Whether SDL's queue holds a quit event, looked at no more than every few
// milliseconds (pumping costs far more than one effect of a small
// document). The events stay queued for the frame loop; once seen, a quit
// stays seen.
class QuitEvents {
public:
    bool quitQueued();

private:
    uint32_t lastPump_ = 0;
    bool seen_ = false;
};

// The player's stop check: its quit flag, which a quit event seen here or a
// hang-up sets too.
class PlayerStop final : public StopCheck {
public:
    explicit PlayerStop(std::atomic<bool>& quit) : quit_(quit) {}
    bool stopRequested() override;

private:
    std::atomic<bool>& quit_;
    QuitEvents events_;
};
