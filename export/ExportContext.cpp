// SDL video and events only (the exporter decodes the music itself, so no
// audio device is opened), a hidden 1x1 window that only carries the
// context, the same context attributes as the player, and GLEW. GLEW built
// for GLX reports "no GLX display" on an EGL context after it has loaded
// every entry point; that code is accepted when the context is not GLX.
#include "export/ExportContext.h"
#include <GL/glew.h>
#include <SDL.h>
#include <cstdlib>
#include <strings.h>
#include "app/State.h"

namespace {
void setGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

bool contextIsGlx() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && strcasecmp(driver, "x11") == 0 &&
           !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
}

std::string sdlFailure(const char* what) { return std::string(what) + " failed: " + SDL_GetError(); }
}  // namespace

bool openExportContext(std::string& error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!asked || !*asked) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return error = sdlFailure("SDL_Init"), false;
    setGlAttributes();
    window = SDL_CreateWindow("Tarvik Demo Engine", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return error = sdlFailure("SDL_CreateWindow"), false;
    glContext = SDL_GL_CreateContext(window);
    if (!glContext) return error = sdlFailure("SDL_GL_CreateContext"), false;
    glewExperimental = GL_TRUE;  // core contexts need it for every entry point
    const GLenum result = glewInit();
    if (result != GLEW_OK && !(result == GLEW_ERROR_NO_GLX_DISPLAY && !contextIsGlx()))
        return error = std::string("glewInit failed: ") +
                       reinterpret_cast<const char*>(glewGetErrorString(result)),
               false;
    glGetError();  // GLEW's probing may leave an error behind
    return true;
}

void closeExportContext() {
    if (glContext) SDL_GL_DeleteContext(glContext);
    if (window) SDL_DestroyWindow(window);
    glContext = nullptr;
    window = nullptr;
    SDL_Quit();
}
