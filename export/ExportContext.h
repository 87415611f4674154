// The GL context of an export: SDL's offscreen video driver (EGL on Mesa),
// so an export needs no X display and never shows a window, whatever the
// machine it runs on. SDL_VIDEODRIVER, when set, still chooses the driver.
#pragma once
#include <string>

// False with a one-line reason when no GL 3 context can be had; SDL itself
// not starting is reported by start-up, which exits with status 1.
bool openExportContext(std::string& error);
void closeExportContext();
