// Entry point of the GL tests: brings up SDL, a window of the screen size, a
// GL context and GLEW once, builds the built-in production first as start-up
// does without content.dat (so its cards hold the context's first texture
// names), then runs every test against that context.
// TARVIK_GL_PROFILE=core32 asks for a strict 3.2 core context, which rejects
// what core profiles dropped (drawing without a vertex array, GL_CLAMP).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include "app/Builtin.h"
#include "document/Demo.h"
#include "tests/gl/GlTest.h"

SDL_Window* testWindow = nullptr;
Demo* builtinDemo = nullptr;
DocumentGl* builtinGl = nullptr;

namespace {
// The budget first: the GL side gives its memory back to it as it goes.
struct PerTest {
    MemoryBudget memory{testMemoryLimit};
    DocumentGl gl{memory};
};
std::unique_ptr<PerTest> perTest;

class FreshGlPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { perTest = std::make_unique<PerTest>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { perTest.reset(); }
};

PerTest& current() {
    if (!perTest) perTest = std::make_unique<PerTest>();
    return *perTest;
}
}  // namespace

DocumentGl& testGl() { return current().gl; }
MemoryBudget& testMemory() { return current().memory; }
std::string testProfile = "default";

Rgba readPixel(int x, int y) {
    Rgba p{};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

std::vector<uint8_t> readBackBuffer() {
    std::vector<uint8_t> pixels(size_t(testScreen.width) * testScreen.height * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, testScreen.width, testScreen.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
}

std::vector<uint8_t> texels(uint32_t texture, int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

bool near(Rgba got, Rgba want, int tolerance) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

std::string describe(Rgba p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", p.r, p.g, p.b, p.a);
    return text;
}

std::string writeTempShader(const std::string& name, const std::string& source) {
    const std::string dir = "build/gl-test-shaders";
    mkdir("build", 0755);
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/" + name, std::ios::binary) << source;
    return "build\\gl-test-shaders\\" + name;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* profile = std::getenv("TARVIK_GL_PROFILE")) testProfile = profile;

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, testProfile == "core32" ? 2 : 0);
    if (testProfile == "core32")
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    testWindow = SDL_CreateWindow("Tarvik GL tests", SDL_WINDOWPOS_UNDEFINED,
                                  SDL_WINDOWPOS_UNDEFINED, testScreen.width,
                                  testScreen.height, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    if (!testWindow) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext glContext = SDL_GL_CreateContext(testWindow);
    if (!glContext) {
        std::fprintf(stderr, "SDL_GL_CreateContext failed: %s\n", SDL_GetError());
        return 1;
    }
    glewExperimental = GL_TRUE;
    glewInit();
    while (glGetError() != GL_NO_ERROR) {
    }
    std::printf("GL context (%s): %s\n", testProfile.c_str(), glGetString(GL_VERSION));
    glViewport(0, 0, testScreen.width, testScreen.height);
    glClearColor(0, 0, 0, 1);
    // Its cards are the first textures of the context, as at start-up.
    MemoryBudget builtinMemory(testMemoryLimit);
    const std::unique_ptr<Demo> builtin = buildBuiltinProduction();
    builtinDemo = builtin.get();
    auto builtinSide = std::make_unique<DocumentGl>(*builtin, builtinMemory);
    builtinGl = builtinSide.get();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlPerTest);
    const int status = RUN_ALL_TESTS();
    builtinSide.reset();
    return status;
}
