// Start-up's SDL, display, window and GL context.
#pragma once
#include <string>
#include "app/DisplayChoice.h"

// SDL_VIDEODRIVER and DISPLAY as this process was given them. A run that
// draws without a window sets `offscreen` on the result before startSdl.
DisplayRequest displayRequestFromEnvironment();

// Initialises SDL's audio, events and video on the display the request
// names, retrying one that is momentarily refused. Logs the reason and exits
// with status 1 when SDL does not start or the display cannot be opened.
void startSdl(const DisplayRequest& request);

// Creates the borderless desktop-sized window, its GL context and GLEW's
// entry points; sets `window`, `glContext` and `screenSize`. Logs what failed
// and exits with status 1 on failure.
void openWindowAndContext();

// The context attributes every context of the program asks for (a 3.0 core
// request), set before the window is made.
void setGlAttributes();

// Loads GLEW's entry points into the current context and drops the error its
// probing may leave. False with the reason when GLEW fails in a way that
// matters (its "no GLX display" code is accepted on a context that is not GLX).
bool loadGlew(std::string* error);
