// Which video driver start-up asks SDL for, and whether what it got will do.
//
// Left to itself, SDL tries its drivers in turn and settles on an off-screen
// one when the X server refuses a connection for a moment (as Xvfb does while
// it resets), so the program would play to no window at all. Start-up
// therefore names the X11 driver itself when DISPLAY is set, retries that
// display for about a second, and takes a driver that shows no window only
// when one was asked for. No SDL or GL here, so the rules are tested alone.
#pragma once
#include <string>

enum class DriverSource {
    User,     // SDL_VIDEODRIVER names it
    RunMode,  // the run draws without a window (an off-screen export)
    Display,  // DISPLAY is set: the X server it names
    Sdl,      // nothing set: SDL's own order
};

// What start-up is given to choose from.
struct DisplayRequest {
    const char* userDriver = nullptr;  // SDL_VIDEODRIVER, null or empty when unset
    const char* display = nullptr;     // DISPLAY, null or empty when unset
    bool offscreen = false;            // set by a run that wants no window
};

struct DriverChoice {
    DriverSource source;
    std::string driver;  // the name handed to SDL; empty keeps SDL's order
    bool usesXDisplay;   // opens DISPLAY, which may refuse while it resets
};

DriverChoice chooseVideoDriver(const DisplayRequest& request);

// Whether the driver SDL settled on (SDL_GetCurrentVideoDriver) may be used.
bool driverAcceptable(const DriverChoice& choice, const char* current);

// Whether a GL context made by this video driver is a GLX context: X11 makes
// one unless told to use EGL.
bool contextIsGlx(const char* current, bool x11ForcedToEgl);

// glewInit's codes that matter here. GLEW built for GLX reports "no GLX
// display" on any other context once it has loaded every entry point.
constexpr unsigned glewResultOk = 0;
constexpr unsigned glewResultNoGlxDisplay = 4;

// Whether start-up may go on after glewInit returned this code.
bool glewResultAcceptable(unsigned result, bool contextIsGlx);

// Milliseconds to wait before trying a refused display again, given how long
// the attempts have gone on; -1 once about a second has passed.
int displayRetryDelay(unsigned elapsedMs);
