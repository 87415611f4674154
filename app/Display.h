// Start-up's SDL, display, window and GL context.
#pragma once
#include <SDL.h>
#include <string>
#include "rules/DisplayChoice.h"
#include "app/GlAttributes.h"

// The player's window and its GL context, made once at start-up.
struct Display {
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    // The window's size in pixels: the size the player's frames are drawn at.
    int32_t width = 0;
    int32_t height = 0;
};

// SDL_VIDEODRIVER and DISPLAY as this process was given them. A run that
// draws without a window sets `offscreen` on the result before startSdl.
DisplayRequest displayRequestFromEnvironment();

// Initialises SDL's audio, events and video on the display the request
// names, retrying one that is momentarily refused. Logs the reason and exits
// with status 1 when SDL does not start or the display cannot be opened.
void startSdl(const DisplayRequest& request);

// Creates the borderless desktop-sized window, its GL context and GLEW's
// entry points. Logs what failed and exits with status 1
// on failure.
Display openWindowAndContext();

// Loads GLEW's entry points into the current context and drops the error its
// probing may leave. False with the reason when GLEW fails in a way that
// matters (its "no GLX display" code is accepted on a context that is not GLX).
bool loadGlew(std::string* error);
