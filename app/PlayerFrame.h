// The player's frame state: what each frame of the running program is drawn
// with, set once per frame from the playback, the window and the mouse, and
// drawn by drawFrame (render/FrameState.h) onto the window or, while the
// editor's Viewport shows, by the Viewport into the played effect's output.
// Its frames end at the next effect once the player's quit flag is set.
#pragma once
#include <atomic>
#include <cstdint>
#include "app/QuitEvents.h"
#include "render/FrameState.h"
#include "render/MusicTexture.h"
#include "rules/ShaderToyInputs.h"

class Playback;

class PlayerFrame {
public:
    // quit: the player's quit flag, which the frames' stop check reads and
    // sets when it sees a quit event between effects.
    explicit PlayerFrame(std::atomic<bool>& quit);
    // Its frame points at its own stop check.
    PlayerFrame(const PlayerFrame&) = delete;
    PlayerFrame& operator=(const PlayerFrame&) = delete;

    // The frame about to be drawn: the playback's beat and music time, the
    // sound level, the window (width x height) or the Viewport as target,
    // the player's clear colour, the time since the last call, the local
    // date, the left button over the window unless the GUI has the mouse,
    // and the music texture of the track the playback plays.
    // Before the first call the frame lasts a 60th of a second.
    FrameState& next(const Playback& playback, int32_t width, int32_t height, bool intoViewport,
                     bool guiHasMouse);

    // The frame set by the last call to next.
    FrameState& current() { return frame_; }

private:
    PlayerStop stop_;
    FrameState frame_;
    // Follows the track the playback plays; decoded in the background.
    MusicTexture music_{MusicTexture::Decode::InBackground};
    uint64_t lastCount_ = 0;
    ShaderToyMouse mouse_;
};
