// SDL through start-up's own driver choice, asked for an off-screen run: the
// offscreen driver (EGL on Mesa) unless SDL_VIDEODRIVER names another, and
// SDL's silent audio driver. The context has the player's attributes. GLEW
// built for GLX reports "no GLX display" on an EGL context after it has
// loaded every entry point; start-up's rule accepts that code only on a
// context that is not GLX.
#include "export/ExportContext.h"
#include <GL/glew.h>
#include <SDL.h>

namespace {
std::string sdlFailure(const char* what) {
    return std::string(what) + " failed: " + SDL_GetError();
}
}  // namespace

bool ExportContext::open(std::string& error) {
    // The export decodes the music itself and plays nothing: no sound server
    // or device is opened on its behalf.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    DisplayRequest request = displayRequestFromEnvironment();
    request.offscreen = true;
    startSdl(request);  // reports and exits with status 1 itself
    sdlStarted_ = true;
    setGlAttributes();
    display_.window =
        SDL_CreateWindow("Tarvik Demo Engine", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!display_.window) return error = sdlFailure("SDL_CreateWindow"), false;
    display_.glContext = SDL_GL_CreateContext(display_.window);
    if (!display_.glContext) return error = sdlFailure("SDL_GL_CreateContext"), false;
    return loadGlew(&error);
}

ExportContext::~ExportContext() {
    if (display_.glContext) SDL_GL_DeleteContext(display_.glContext);
    if (display_.window) SDL_DestroyWindow(display_.window);
    if (sdlStarted_) SDL_Quit();
}
