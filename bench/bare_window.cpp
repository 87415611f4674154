// The floor for start-up: the least an SDL program does to show a GL frame.
// It asks for the window and context tarvik asks for (borderless, as large
// as the desktop, a 3.0 core context with the same buffers), then clears to
// one colour and swaps until it is closed or sent SIGTERM. bench/startup.py
// launches it beside tarvik and compares the times to the first frame.
//
// It links SDL and the GL library only, so the dynamic loader does no more
// work than such a program needs; glClear comes straight from libGL.
#include <GL/gl.h>
#include <SDL.h>
#include "app/GlAttributes.h"

namespace {

// Orange: unlike the empty X screen and unlike tarvik's own clear colour.
const float clear[4] = {1.0f, 0.5f, 0.0f, 1.0f};

bool quitAsked() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return true;
        if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_ESCAPE) return true;
    }
    return false;
}

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        SDL_Log("SDL_GetDesktopDisplayMode failed: %s", SDL_GetError());
        return 1;
    }
    setGlAttributes();
    SDL_Window* window = SDL_CreateWindow("Bare window", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, mode.w, mode.h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    if (!window) {
        SDL_Log("SDL_CreateWindow failed: %s", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_Log("SDL_GL_CreateContext failed: %s", SDL_GetError());
        return 1;
    }
    glViewport(0, 0, mode.w, mode.h);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    while (!quitAsked()) {
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        SDL_Delay(2);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
