// The player's frame state: what each frame of the running program is drawn
// with, set once per frame from the playback, the window and the mouse after
// the editor has run (so a seek shows in the frame it was made in), and drawn
// once by drawFrame (render/FrameState.h) onto the window or, while the
// editor's Viewport shows, into the played effect's output it shows. Its
// frames end at the next effect once the player's quit flag is set.
#pragma once
#include <atomic>
#include <cstdint>
#include "app/QuitEvents.h"
#include "render/FrameState.h"
#include "render/MusicTexture.h"
#include "rules/ShaderToyInputs.h"

class MemoryBudget;
class Playback;

// The pointer over a picture the GUI shows (the editor's Viewport): whether
// it is over the picture, whether a hold that started on the picture goes
// on, and where it is, as fractions of the picture's width and height from
// its bottom-left corner.
struct PicturePointer {
    bool over = false;
    bool held = false;
    float x = 0.0f;
    float y = 0.0f;
};

class PlayerFrame {
public:
    // quit: the player's quit flag, which the frames' stop check reads and
    // sets when it sees a quit event between effects. memory: the budget
    // of the documents played (the session's), which the music's samples
    // count against.
    PlayerFrame(std::atomic<bool>& quit, MemoryBudget& memory);
    // Its frame points at its own stop check.
    PlayerFrame(const PlayerFrame&) = delete;
    PlayerFrame& operator=(const PlayerFrame&) = delete;

    // The frame about to be drawn: the playback's beat and music time, the
    // sound level, the window (width x height) as target or, given the
    // pointer over the Viewport's picture, the played effect's output; the
    // player's clear colour, the time since the last call, the local date,
    // the mouse (the left button over the window unless the GUI has the
    // mouse, or the Viewport's pointer), and the music texture of the track
    // the playback plays. Before the first call the frame lasts a 60th of a
    // second.
    FrameState& next(const Playback& playback, int32_t width, int32_t height,
                     const PicturePointer* viewport, bool guiHasMouse);

    // The frame set by the last call to next.
    FrameState& current() { return frame_; }

private:
    PlayerStop stop_;
    FrameState frame_;
    // Follows the track the playback plays; decoded in the background.
    MusicTexture music_;
    uint64_t lastCount_ = 0;
    // Each keeps its own hold: a hold on the window is not one on the Viewport.
    ShaderToyMouse windowMouse_;
    ShaderToyMouse viewportMouse_;
};
