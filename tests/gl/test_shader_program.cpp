// Building and rebuilding shader programs: source files read byte for byte,
// compile and link logs (warnings count, the fragment shader's outcome is
// kept), the untitled program, rebuilds that reach every effect only through
// recompile and never replace a program that linked with one that did not,
// reloads that keep the text of files that cannot be read, and saving
// confined to shader files inside resources\ that replaces a file whole or
// not at all.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include "document/Files.h"
#include "render/EffectDraw.h"
#include "tests/gl/RenderTest.h"
#include "tests/gl/WorkingDirectory.h"

namespace {

const std::string testDir = "build/gl-test-shaders";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t countLines(const std::string& text, const std::string& prefix) {
    size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) ++count;
    return count;
}

// Errors an earlier test left pending are not this test's.
void drainGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

const std::string redFragment = fragment("void main() { colour = vec4(1.0, 0.0, 0.0, 1.0); }\n");
const std::string greenFragment = fragment("void main() { colour = vec4(0.0, 1.0, 0.0, 1.0); }\n");

TEST(ShaderSources, LoadSourceKeepsEveryByteAndReportsAMissingFile) {
    const std::string bytes("void main() {}\0\x01 tail", 20);
    writeTempShader("nul.frag", bytes);
    testing::internal::CaptureStdout();
    const std::string loaded = ShaderProgram::loadSource("build\\gl-test-shaders\\nul.frag");
    const std::string missing = ShaderProgram::loadSource("build\\gl-test-shaders\\missing.frag");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded, bytes);
    EXPECT_EQ(missing, "");
    EXPECT_EQ(out.find("Loading file build\\gl-test-shaders\\nul.frag\n"), 0u) << out;
    EXPECT_EQ(countLines(out, "Loading file"), 2u) << out;
    // Exactly one more line, naming the file that could not be read.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
    EXPECT_NE(out.rfind("missing.frag"), out.find("Loading file build\\gl-test-shaders\\missing"))
        << out;
}

TEST(ShaderCompile, WarningsAreALogAndLongLogsAreCut) {
    // Mesa's shader cache skips compiling a source it has seen succeed, and a
    // skipped compile has an empty log: the comment makes this source new.
    std::string manyWarnings = "#version 150\n// run " + std::to_string(getpid()) + " " +
                               std::to_string(SDL_GetPerformanceCounter()) + "\n";
    for (int i = 0; i < 60; ++i)
        manyWarnings += "#extension GL_TARVIK_missing_extension_" + std::to_string(i) + " : warn\n";
    manyWarnings += "out vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

    testing::internal::CaptureStdout();
    auto program = makeProgram(manyWarnings);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(isLinked(*program));
    EXPECT_NE(testGl().program(*program).compileLog, "Compilation successful.");
    EXPECT_NE(testGl().program(*program).compileLog.find("GL_TARVIK_missing_extension_0"), std::string::npos)
        << testGl().program(*program).compileLog;
    EXPECT_LE(testGl().program(*program).compileLog.size(), 1023u);
    EXPECT_GE(testGl().program(*program).compileLog.size(), 1000u);
    EXPECT_NE(out.find(testGl().program(*program).compileLog + "\n"), std::string::npos) << out;
}

TEST(ShaderCompile, LogWithFormatDirectivesIsPrintedVerbatim) {
    // A driver log quoting "%s %n" must not be used as a format.
    auto program = makeProgram(fragment("void main() { colour = vec4(1.0); } %s %n %x\n"));
    EXPECT_FALSE(testGl().program(*program).compileLog.empty());
    EXPECT_FALSE(isLinked(*program));
}

TEST(ShaderCompile, VertexErrorWithCleanFragmentShowsTheLinkLogAndDoesNotLink) {
    testing::internal::CaptureStdout();
    ShaderProgram program("bad.vert", "#version 150\nin vec3 vp;\nvoid main() { gl_Position = vp; }\n",
                          "good.frag", greenFragment);
    testGl().program(program);
    const std::string out = testing::internal::GetCapturedStdout();
    // The fragment shader compiled cleanly, so the link says why nothing draws.
    EXPECT_NE(testGl().program(program).compileLog, "Compilation successful.");
    EXPECT_FALSE(testGl().program(program).compileLog.empty());
    EXPECT_NE(out.find(testGl().program(program).compileLog + "\n"), std::string::npos) << out;
    EXPECT_FALSE(testGl().program(program).linked());
    EXPECT_EQ(testGl().program(program).program, 0u);
    EXPECT_EQ(testGl().program(program).vpLocation, -1);
    EXPECT_EQ(testGl().program(program).resolutionLocation, -1);
}

TEST(ShaderProgramFiles, UntitledProgramReadsOnlyItsVertexFile) {
    const std::string vertexPath = writeTempShader("default.vert", passThroughVertex);
    testing::internal::CaptureStdout();
    ShaderProgram program(vertexPath);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countLines(out, "Loading file"), 1u) << out;
    EXPECT_EQ(out.find("Loading file " + vertexPath + "\n"), 0u) << out;
    EXPECT_EQ(program.vertexSource, passThroughVertex);
    EXPECT_EQ(program.fragmentPath, "resources\\untitled.frag");
    EXPECT_EQ(program.fragmentSource, "");
    EXPECT_FALSE(testGl().program(program).compileLog.empty());
    EXPECT_FALSE(isLinked(program));
}

TEST(ShaderProgramFiles, RebuildsReachEveryEffectOnlyThroughRecompile) {
    const std::string vertexPath = writeTempShader("rebuild.vert", passThroughVertex);
    const std::string fragmentPath = writeTempShader("rebuild.frag", redFragment);
    testing::internal::CaptureStdout();
    ShaderProgram program(vertexPath, fragmentPath);
    const std::string out = testing::internal::GetCapturedStdout();
    // The vertex file is read first.
    EXPECT_LT(out.find("rebuild.vert"), out.find("rebuild.frag")) << out;
    EXPECT_EQ(testGl().program(program).compileLog, "Compilation successful.");
    auto first = makeEffect(&program);
    auto second = makeEffect(&program);
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255};
    auto draws = [](Effect& effect) {
        render(effect);
        return opaque(readPixel(160, 90));
    };
    ASSERT_TRUE(near(draws(*first), red));

    writeTempShader("rebuild.frag", greenFragment);
    testing::internal::CaptureStdout();
    program.reloadSources();
    EXPECT_EQ(countLines(testing::internal::GetCapturedStdout(), "Loading file"), 2u);
    EXPECT_EQ(program.fragmentSource, greenFragment);
    EXPECT_TRUE(near(draws(*first), red)) << "reload alone";

    testGl().compileOnly(program);
    EXPECT_TRUE(near(draws(*first), red)) << "compile alone";
    EXPECT_TRUE(near(draws(*second), red)) << "compile alone";

    const GLuint replaced = testGl().program(program).program;
    testGl().rebuild(program);
    EXPECT_NE(testGl().program(program).program, replaced);
    EXPECT_TRUE(near(draws(*first), green)) << describe(readPixel(160, 90));
    EXPECT_TRUE(near(draws(*second), green)) << describe(readPixel(160, 90));
    // Deleted once it is no longer the current program.
    EXPECT_FALSE(glIsProgram(replaced));
}

TEST(ShaderProgramFiles, EffectGivenAnUntitledProgramDrawsOnceItIsWrittenAndRebuilt) {
    const std::string vertexPath = writeTempShader("default.vert", passThroughVertex);
    ShaderProgram program(vertexPath);
    ASSERT_EQ(testGl().program(program).vpLocation, -1);
    Effect effect("untitled effect", nullptr, nullptr, nullptr, false);
    effect.shader = &program;
    setupQuad(testGl().effect(effect), testGl().program(*effect.shader));

    program.fragmentSource = greenFragment;
    testGl().rebuild(program);
    ASSERT_TRUE(isLinked(program));
    clearTo(1, 0, 0);
    render(effect);
    EXPECT_TRUE(near(opaque(readPixel(160, 90)), Rgba{0, 255, 0, 255}))
        << describe(readPixel(160, 90));
}

TEST(ShaderRebuild, FailedRebuildKeepsDrawingTheLastProgramThatLinked) {
    drainGlErrors();
    auto edited = makeProgram(redFragment);
    auto other = makeProgram(greenFragment);
    auto editedEffect = makeEffect(edited.get());
    auto otherEffect = makeEffect(other.get());
    const GLuint lastLinked = testGl().program(*edited).program;
    const int32_t lastVp = testGl().program(*edited).vpLocation;

    edited->fragmentSource = fragment("void main() { colour = vec4(0.0, 0.0, 1.0, 1.0) }\n");
    testing::internal::CaptureStdout();
    testGl().rebuild(*edited);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testGl().program(*edited).program, lastLinked);
    EXPECT_EQ(testGl().program(*edited).vpLocation, lastVp);
    EXPECT_NE(testGl().program(*edited).compileLog.find("error"), std::string::npos) << testGl().program(*edited).compileLog;
    EXPECT_NE(out.find(testGl().program(*edited).compileLog), std::string::npos) << out;
    // Another effect's program is current when the edited effect draws.
    renderEffect(testGl(), *otherEffect, frameAt(), RenderTarget::window());
    renderEffect(testGl(), *editedEffect, frameAt(), RenderTarget::window());
    EXPECT_TRUE(near(opaque(readPixel(160, 90)), Rgba{255, 0, 0, 255}))
        << describe(readPixel(160, 90));

    edited->fragmentSource = fragment("void main() { colour = vec4(0.0, 0.0, 1.0, 1.0); }\n");
    testGl().rebuild(*edited);
    EXPECT_EQ(testGl().program(*edited).compileLog, "Compilation successful.");
    EXPECT_NE(testGl().program(*edited).program, lastLinked);
    renderEffect(testGl(), *editedEffect, frameAt(), RenderTarget::window());
    EXPECT_TRUE(near(opaque(readPixel(160, 90)), Rgba{0, 0, 255, 255}))
        << describe(readPixel(160, 90));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(ShaderRebuild, ProgramThatNeverLinkedDrawsLikeAnEffectWithoutAShader) {
    drainGlErrors();
    auto green = makeProgram(greenFragment);
    auto broken = makeProgram(fragment("void main() { colour = }\n"));
    ASSERT_FALSE(testGl().program(*broken).linked());
    auto greenEffect = makeEffect(green.get());
    auto brokenEffect = makeEffect(broken.get());
    renderEffect(testGl(), *greenEffect, frameAt(), RenderTarget::window());
    glClearColor(0, 0, 1, 1);
    renderEffect(testGl(), *brokenEffect, frameAt(), RenderTarget::window());
    glClearColor(0, 0, 0, 1);
    EXPECT_TRUE(near(opaque(readPixel(160, 90)), Rgba{0, 0, 255, 255}))
        << describe(readPixel(160, 90));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(ShaderProgramFiles, ReloadKeepsTheTextOfAFileThatCannotBeRead) {
    const std::string changedVertex = std::string(passThroughVertex) + "// changed\n";
    const std::string vertexPath = writeTempShader("keep.vert", passThroughVertex);
    const std::string fragmentPath = writeTempShader("keep.frag", redFragment);
    ShaderProgram program(vertexPath, fragmentPath);
    writeTempShader("keep.vert", changedVertex);
    std::filesystem::remove(testDir + "/keep.frag");

    std::string problem;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(program.reloadSources(&problem));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(program.vertexSource, changedVertex);
    EXPECT_EQ(program.fragmentSource, redFragment);
    EXPECT_NE(problem.find(fragmentPath), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    EXPECT_EQ(countLines(out, "Loading file"), 2u) << out;

    writeTempShader("keep.frag", greenFragment);
    EXPECT_TRUE(program.reloadSources(&problem));
    EXPECT_EQ(problem, "");
    EXPECT_EQ(program.fragmentSource, greenFragment);
}

TEST(ShaderProgramFiles, SaveWritesBothSourcesOnlyAsShaderFilesInsideResources) {
    TemporaryWorkingDirectory directory;
    std::filesystem::create_directories("scripts");
    std::filesystem::create_directories(".git");
    std::ofstream("scripts/build") << "#!/bin/sh\n";
    std::ofstream(".git/config") << "[core]\n";
    const std::string outside = "/tmp/tarvik-gl-test-" + std::to_string(getpid()) + ".frag";
    struct Case {
        std::string vertexPath;
        std::string fragmentPath;
        bool written;
    };
    const std::vector<Case> cases = {
        {"resources\\saved.vert", "resources\\saved.frag", true},
        {"resources/saved.vert", "resources/saved.frag", true},
        {"scripts\\build", "resources\\saved.frag", false},
        {".git\\config", "resources\\saved.frag", false},
        {"resources\\saved.vert", "resources\\..\\scripts\\build", false},
        {"resources\\saved.vert", "..\\escape.frag", false},
        {"resources\\saved.vert", outside, false},
        {"resources\\saved.vert", "resources\\notes.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertexPath + " + " + c.fragmentPath);
        std::filesystem::remove("resources/saved.vert");
        std::filesystem::remove("resources/saved.frag");
        ShaderProgram program(c.vertexPath, passThroughVertex, c.fragmentPath, greenFragment);
        std::string problem;
        testing::internal::CaptureStdout();
        const bool saved = program.saveSources(&problem);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(saved, c.written);
        if (c.written) {
            EXPECT_EQ(readFile("resources/saved.vert"), passThroughVertex);
            EXPECT_EQ(readFile("resources/saved.frag"), greenFragment);
            EXPECT_EQ(out, "");
            EXPECT_EQ(problem, "");
        } else {
            // Nothing at all is written, and the refusal is one line.
            EXPECT_FALSE(std::filesystem::exists("resources/saved.vert"));
            EXPECT_FALSE(std::filesystem::exists("resources/saved.frag"));
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
            EXPECT_EQ(problem + "\n", out);
        }
    }
    EXPECT_EQ(readFile("scripts/build"), "#!/bin/sh\n");
    EXPECT_EQ(readFile(".git/config"), "[core]\n");
    EXPECT_FALSE(std::filesystem::exists("../escape.frag"));
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST(ShaderProgramFiles, SaveRefusesAFifoAndGoesOnPastAFileThatCannotBeWritten) {
    TemporaryWorkingDirectory directory;
    ASSERT_EQ(mkfifo("resources/pipe.frag", 0600), 0);
    // A reader keeps a wrongly allowed write from blocking the test, and sees it.
    const int reader = open("resources/pipe.frag", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ShaderProgram program("resources\\ok.vert", passThroughVertex, "resources\\pipe.frag",
                          greenFragment);
    std::string problem;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(program.saveSources(&problem));
    testing::internal::GetCapturedStdout();
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0);
    close(reader);
    EXPECT_FALSE(std::filesystem::exists("resources/ok.vert"));
    EXPECT_NE(problem.find("resources\\pipe.frag"), std::string::npos) << problem;

    program.vertexPath = "resources\\missing\\ok.vert";
    program.fragmentPath = "resources\\ok.frag";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(program.saveSources(&problem));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile("resources/ok.frag"), greenFragment);
    EXPECT_EQ(problem.find("Cannot write file resources\\missing\\ok.vert"), 0u) << problem;
    EXPECT_EQ(problem + "\n", out);
}

// A write cut short (here by a file size limit, as a full disk would) must
// leave the file that was there, not a truncated one; nor may a temporary
// file remain beside it.
TEST(ShaderProgramFiles, SaveThatFailsHalfWayLeavesTheOldFile) {
    TemporaryWorkingDirectory directory;
    std::ofstream("resources/kept.vert") << passThroughVertex;
    std::ofstream("resources/kept.frag") << greenFragment;
    const std::string longer(64 * 1024, '/');
    ShaderProgram program("resources\\kept.vert", longer, "resources\\kept.frag", longer);

    rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string problem;
    testing::internal::CaptureStdout();
    const bool saved = program.saveSources(&problem);
    const std::string out = testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile("resources/kept.vert"), passThroughVertex);
    EXPECT_EQ(readFile("resources/kept.frag"), greenFragment);
    EXPECT_EQ(countLines(out, "Cannot write file resources\\kept."), 2u) << out;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("resources")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u);
}

}  // namespace
