// Start-up's SDL, display, window and GL context.
#pragma once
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
