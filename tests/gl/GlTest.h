// Shared helpers of the GL tests: one window and context for the whole binary
// (made in main.cpp), and pixel read-back of the back buffer.
#pragma once
#include <GL/glew.h>
#include <SDL.h>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/MemoryBudget.h"
#include "render/DocumentGl.h"

struct Demo;

// A size in pixels.
struct ScreenSize {
    int32_t width;
    int32_t height;
};
// The test window's size: a small one keeps read-backs cheap, and the tests'
// frames are drawn at it.
constexpr ScreenSize testScreen{320, 180};

extern SDL_Window* testWindow;
// The built-in production, built before any test runs, and its GL side.
extern Demo* builtinDemo;
extern DocumentGl* builtinGl;
// The GL side of what the running test draws: made fresh for every test and
// destroyed after it, so no test sees GL objects keyed by another's objects.
DocumentGl& testGl();
// The memory budget of the running test (2 GiB, as the program's default),
// made fresh with testGl(), which reserves from it; the GL sides a test makes
// of its own documents reserve from it too unless the test makes a budget of
// its own. A test never sees what another left counted.
MemoryBudget& testMemory();
// The limit of testMemory().
constexpr size_t testMemoryLimit = size_t(2) << 30;
// "default" (what the program itself requests) or "core32".
extern std::string testProfile;

struct Rgba {
    uint8_t r, g, b, a;
};

// One pixel of the back buffer, GL orientation (y grows upwards).
Rgba readPixel(int x, int y);
// The whole back buffer at the screen size, bottom row first.
std::vector<uint8_t> readBackBuffer();
// A texture's level 0 as RGBA bytes, bottom row first.
std::vector<uint8_t> texels(uint32_t texture, int width, int height);
// Pixel channels within tolerance of the expected ones.
bool near(Rgba got, Rgba want, int tolerance = 2);
std::string describe(Rgba p);
// Writes a fragment shader to a temporary file under the build tree and
// returns its stored path form; the vertex shader is resources\default.vert.
std::string writeTempShader(const std::string& name, const std::string& source);
