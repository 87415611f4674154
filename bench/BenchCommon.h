// What the GL benchmarks share: a 1280x720 window with a 3.0 core context
// (what the program asks for), the side-by-side timing of two ways of doing
// the same work, and a main that opens the context before running.
#pragma once
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include "app/Builtin.h"
#include "app/Display.h"
#include "app/Session.h"
#include "bench/BenchMode.h"
#include "render/DocumentGl.h"

// The benchmark window's size, at which every frame is drawn.
struct BenchScreen {
    int32_t width;
    int32_t height;
};
constexpr BenchScreen benchScreen{1280, 720};

// The benchmark's window and context, as start-up makes the player's.
inline Display& benchDisplay() {
    static Display display;
    return display;
}

// The benchmark binary's session, as the player's entry point owns one.
inline Session& benchSession() {
    static Session session;
    return session;
}

// The GL side of what a benchmark draws outside any document.
inline DocumentGl& benchGl() {
    static DocumentGl gl(benchSession().memory());
    return gl;
}

// The built-in production with its GL side, as the session holds it.
inline LoadedDocument builtinDocument() {
    LoadedDocument loaded;
    loaded.demo = buildBuiltinProduction();
    loaded.gl = std::make_unique<DocumentGl>(*loaded.demo, benchSession().memory());
    return loaded;
}

inline bool openBenchContext(const char* title) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Display& d = benchDisplay();
    d.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                benchScreen.width, benchScreen.height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    if (!d.window || !(d.glContext = SDL_GL_CreateContext(d.window))) {
        std::fprintf(stderr, "no window or GL context: %s\n", SDL_GetError());
        return false;
    }
    glewExperimental = GL_TRUE;
    glewInit();
    while (glGetError() != GL_NO_ERROR) {
    }
    glViewport(0, 0, benchScreen.width, benchScreen.height);
    glClearColor(0, 0, 0, 1);
    std::printf("%s, %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
    return true;
}

// Runs the measured way and the baseline alternately in every iteration, so
// load from other processes falls on both alike, and reports each one's mean
// wall time per iteration in milliseconds and their ratio.
template <typename Measured, typename Baseline>
void compare(benchmark::State& state, Measured measured, Baseline baseline,
             const char* measuredName, const char* baselineName) {
    using Clock = std::chrono::steady_clock;
    double measuredSeconds = 0, baselineSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        measured();
        const auto middle = Clock::now();
        baseline();
        const auto end = Clock::now();
        const double first = std::chrono::duration<double>(middle - start).count();
        const double second = std::chrono::duration<double>(end - middle).count();
        measuredSeconds += first;
        baselineSeconds += second;
        state.SetIterationTime(first + second);
    }
    const double n = double(state.iterations());
    state.counters[measuredName] = measuredSeconds * 1000 / n;
    state.counters[baselineName] = baselineSeconds * 1000 / n;
    state.counters["ratio"] = measuredSeconds / baselineSeconds;
}

inline int runGlBenchmarks(int argc, char** argv, const char* title) {
    benchmark::Initialize(&argc, argv);
    if (!openBenchContext(title)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
