// The GL context of an export: SDL's offscreen video driver (EGL on Mesa),
// so an export needs no X display and never shows a window, whatever the
// machine it runs on. SDL_VIDEODRIVER, when set, still chooses the driver.
#pragma once
#include <string>
#include "app/Display.h"

// Owned by whoever runs the export, which makes its GL objects after open
// and deletes them before the context goes.
class ExportContext {
public:
    ExportContext() = default;
    // Deletes the context and its window, and stops SDL, once opened.
    ~ExportContext();
    ExportContext(const ExportContext&) = delete;
    ExportContext& operator=(const ExportContext&) = delete;

    // False with a one-line reason when no GL 3 context can be had; SDL
    // itself not starting is reported by start-up, which exits with status 1.
    bool open(std::string& error);

private:
    // A hidden 1x1 window only carries the context.
    Display display_;
    bool sdlStarted_ = false;
};
