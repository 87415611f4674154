// The player's frame state, from SDL's clocks and mouse and the local time.
#include "app/PlayerFrame.h"
#include <SDL.h>
#include <chrono>
#include <ctime>
#include "rules/BeatClock.h"
#include "app/ClearColour.h"
#include "app/Playback.h"

namespace {
// The window's pointer in frame pixels with y growing upwards: the window
// covers the frame, whatever their sizes.
void followWindowMouse(ShaderToyMouse& mouse, const RenderTarget& target, bool guiHasMouse) {
    int x = 0, y = 0, windowWidth = 0, windowHeight = 0;
    const uint32_t buttons = SDL_GetMouseState(&x, &y);
    // The window the frame is drawn into is the one of the current context.
    if (SDL_Window* window = SDL_GL_GetCurrentWindow())
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) {
        mouse.update(false, false, 0.0f, 0.0f);
        return;
    }
    const float scaleX = float(target.width) / float(windowWidth);
    const float scaleY = float(target.height) / float(windowHeight);
    mouse.update((buttons & SDL_BUTTON_LMASK) != 0, !guiHasMouse, float(x) * scaleX,
                 float(windowHeight - y) * scaleY);
}

// The Viewport's pointer in frame pixels.
void followPicturePointer(ShaderToyMouse& mouse, const RenderTarget& target,
                          const PicturePointer& pointer) {
    mouse.update(pointer.held, pointer.over, pointer.x * float(target.width),
                 pointer.y * float(target.height));
}

void localDate(float date[4]) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds))
            .count();
    std::tm local{};
    localtime_r(&seconds, &local);
    shaderToyDate(local, fraction, date);
}
}  // namespace

PlayerFrame::PlayerFrame(std::atomic<bool>& quit, MemoryBudget& memory)
    : stop_(quit), music_(MusicTexture::Decode::InBackground, memory) {
    frame_.inputs.stop = &stop_;
}

FrameState& PlayerFrame::next(const Playback& playback, int32_t width, int32_t height,
                              const PicturePointer* viewport, bool guiHasMouse) {
    FrameState& f = frame_;
    f.target = viewport ? RenderTarget::effectOutput(width, height)
                        : RenderTarget::window(width, height);
    f.clearColour = playerClearColour;
    FrameInputs& inputs = f.inputs;
    inputs.beat = playback.currentBeat;
    inputs.sound = playback.soundLevel();
    inputs.width = width;
    inputs.height = height;
    inputs.musicSeconds = musicSecondsAtBeat(inputs.beat, playback.beatRate());
    const Playback::PlayingMusic playing = playback.playingMusic();
    music_.setMusic(playing.owner, playing.bytes, playing.size);
    inputs.music = &music_;
    inputs.pausedSeconds = float(playback.secondsPaused(SDL_GetTicks()));
    const uint64_t now = SDL_GetPerformanceCounter();
    if (lastCount_ != 0 && now > lastCount_)
        inputs.frameSeconds = float(double(now - lastCount_) / double(SDL_GetPerformanceFrequency()));
    lastCount_ = now;
    localDate(inputs.date);
    // The window's mouse follows its button even under the Viewport, so a
    // hold never starts from a press it did not see.
    followWindowMouse(windowMouse_, f.target, guiHasMouse || viewport);
    if (viewport) followPicturePointer(viewportMouse_, f.target, *viewport);
    (viewport ? viewportMouse_ : windowMouse_).value(inputs.mouse);
    return f;
}
