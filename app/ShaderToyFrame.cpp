// The player's ShaderToy frame state. Before the first advance (the start-up
// prepare pass) the frame is 0 and lasts a 60th of a second.
#include "app/ShaderToyFrame.h"
#include <SDL.h>
#include <chrono>
#include <ctime>
#include "app/BeatClock.h"
#include "app/ScreenSize.h"
#include "document/Demo.h"
#include "render/ShaderToyInputs.h"

namespace {
struct FrameState {
    EventFrameCounter counter;
    int frame = 0;
    uint64_t lastCount = 0;
    float frameSeconds = 1.0f / 60.0f;
    ShaderToyMouse mouse;
};

FrameState& state() {
    static FrameState frameState;
    return frameState;
}

// The window's pointer in screen pixels with y growing upwards: the window
// covers the screen, whose size the effects draw at.
void followWindowMouse(ShaderToyMouse& mouse, bool guiHasMouse) {
    int x = 0, y = 0, windowWidth = 0, windowHeight = 0;
    const uint32_t buttons = SDL_GetMouseState(&x, &y);
    // The window the frame is drawn into is the one of the current context.
    if (SDL_Window* window = SDL_GL_GetCurrentWindow())
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) {
        mouse.update(false, false, 0.0f, 0.0f);
        return;
    }
    const float scaleX = float(screenSize->width) / float(windowWidth);
    const float scaleY = float(screenSize->height) / float(windowHeight);
    mouse.update((buttons & SDL_BUTTON_LMASK) != 0, !guiHasMouse, float(x) * scaleX,
                 float(windowHeight - y) * scaleY);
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

float musicSecondsAtBeat(float beat, float beatOffset) {
    return (beat + beatOffset) * 60.0f / beatsPerMinute;
}

void advanceShaderToyFrame(const Demo* demo, float beat, bool guiHasMouse) {
    FrameState& s = state();
    s.frame = s.counter.advance(demo ? demo->eventAt(beat) : nullptr, beat);
    const uint64_t now = SDL_GetPerformanceCounter();
    if (s.lastCount != 0 && now > s.lastCount)
        s.frameSeconds = float(double(now - s.lastCount) / double(SDL_GetPerformanceFrequency()));
    s.lastCount = now;
    followWindowMouse(s.mouse, guiHasMouse);
}

void addShaderToyFrame(FrameInputs& inputs, float beatOffset) {
    const FrameState& s = state();
    inputs.musicSeconds = musicSecondsAtBeat(inputs.beat, beatOffset);
    inputs.frameSeconds = s.frameSeconds;
    inputs.frame = s.frame;
    s.mouse.value(inputs.mouse);
    localDate(inputs.date);
}
