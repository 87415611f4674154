// SDL through start-up's own driver choice, asked for an off-screen run: the
// offscreen driver (EGL on Mesa) unless SDL_VIDEODRIVER names another, and
// SDL's silent audio driver. A
// hidden 1x1 window only carries the context; the context has the player's
// attributes. GLEW built for GLX reports "no GLX display" on an EGL context
// after it has loaded every entry point; start-up's rule accepts that code
// only on a context that is not GLX.
#include "export/ExportContext.h"
#include <GL/glew.h>
#include <SDL.h>
#include "app/Display.h"

namespace {
// The hidden window that carries the export's context.
Display exportDisplay;

std::string sdlFailure(const char* what) {
    return std::string(what) + " failed: " + SDL_GetError();
}

}  // namespace

bool openExportContext(std::string& error) {
    // The export decodes the music itself and plays nothing: no sound server
    // or device is opened on its behalf.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    DisplayRequest request = displayRequestFromEnvironment();
    request.offscreen = true;
    startSdl(request);  // reports and exits with status 1 itself
    setGlAttributes();
    Display& d = exportDisplay;
    d.window =
        SDL_CreateWindow("Tarvik Demo Engine", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!d.window) return error = sdlFailure("SDL_CreateWindow"), false;
    d.glContext = SDL_GL_CreateContext(d.window);
    if (!d.glContext) return error = sdlFailure("SDL_GL_CreateContext"), false;
    return loadGlew(&error);
}

void closeExportContext() {
    Display& d = exportDisplay;
    if (d.glContext) SDL_GL_DeleteContext(d.glContext);
    if (d.window) SDL_DestroyWindow(d.window);
    d = Display{};
    SDL_Quit();
}
