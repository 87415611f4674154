// Start-up's SDL, display, window and GL context.
//
// Video comes up apart from audio and events so that a display refused for a
// moment can be tried again without restarting the rest, and so that the
// driver SDL settles on can be checked before a window is made on it. The
// rules for which driver to take live in rules/DisplayChoice.cpp.
#include "app/Display.h"
#include <GL/glew.h>
#include <SDL.h>
#include <cstdlib>

static_assert(glewResultOk == GLEW_OK, "GLEW's success code");
static_assert(glewResultNoGlxDisplay == GLEW_ERROR_NO_GLX_DISPLAY, "GLEW's no-GLX code");

namespace {
[[noreturn]] void failStartup(const char* what) {
    SDL_Log("%s failed: %s", what, SDL_GetError());
    std::exit(1);
}

[[noreturn]] void failSdlInit() {
    SDL_Log("Failed to initialize SDL: %s", SDL_GetError());
    std::exit(1);
}

bool initVideo(const DriverChoice& choice) {
    const Uint32 start = SDL_GetTicks();
    while (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const int delay = choice.usesXDisplay ? displayRetryDelay(SDL_GetTicks() - start) : -1;
        if (delay < 0) return false;
        SDL_Delay(static_cast<Uint32>(delay));
    }
    return true;
}

bool currentContextIsGlx() {
    return contextIsGlx(SDL_GetCurrentVideoDriver(),
                        SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE));
}

void initGlew() {
    std::string error;
    if (!loadGlew(&error)) {
        SDL_Log("%s", error.c_str());
        std::exit(1);
    }
}
}  // namespace

DisplayRequest displayRequestFromEnvironment() {
    DisplayRequest request;
    request.userDriver = std::getenv("SDL_VIDEODRIVER");
    request.display = std::getenv("DISPLAY");
    return request;
}

void startSdl(const DisplayRequest& request) {
    const DriverChoice choice = chooseVideoDriver(request);
    // Overrides only an empty SDL_VIDEODRIVER: a named one is the user's.
    if (choice.source != DriverSource::User && !choice.driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) failSdlInit();
    if (!initVideo(choice)) {
        if (!choice.usesXDisplay) failSdlInit();
        SDL_Log("cannot open the display %s: %s", request.display, SDL_GetError());
        std::exit(1);
    }
    const char* current = SDL_GetCurrentVideoDriver();
    if (!driverAcceptable(choice, current)) {
        SDL_Log("cannot open the display: SDL found none and settled on its %s driver, "
                "which shows no window", current ? current : "unnamed");
        std::exit(1);
    }
}

Display openWindowAndContext() {
    Display display;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) failStartup("SDL_GetDesktopDisplayMode");
    display.width = mode.w;
    display.height = mode.h;
    display.window = SDL_CreateWindow("Tarvik Demo Engine", SDL_WINDOWPOS_UNDEFINED,
                                      SDL_WINDOWPOS_UNDEFINED, mode.w, mode.h,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    if (!display.window) failStartup("SDL_CreateWindow");
    SDL_ShowCursor(0);
    display.glContext = SDL_GL_CreateContext(display.window);
    if (!display.glContext) failStartup("SDL_GL_CreateContext");
    initGlew();
    return display;
}

bool loadGlew(std::string* error) {
    glewExperimental = GL_TRUE;  // core contexts need it for every entry point
    const GLenum result = glewInit();
    if (!glewResultAcceptable(result, currentContextIsGlx())) {
        *error = std::string("glewInit failed: ") +
                 reinterpret_cast<const char*>(glewGetErrorString(result)) + " (code " +
                 std::to_string(result) + ")";
        return false;
    }
    // GLEW's probing may leave an error behind; it is not the program's.
    glGetError();
    return true;
}
