// Building and rebuilding shader programs: source files read byte for byte,
// compile logs (warnings count, the fragment shader's outcome is kept), the
// untitled program, rebuilds that reach every effect only through recompile,
// and saving confined to relative paths inside the working directory.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include "document/Files.h"
#include "render/EffectDraw.h"
#include "tests/gl/RenderTest.h"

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
    EXPECT_NE(program->compileLog, "Compilation successful.");
    EXPECT_NE(program->compileLog.find("GL_TARVIK_missing_extension_0"), std::string::npos)
        << program->compileLog;
    EXPECT_LE(program->compileLog.size(), 1023u);
    EXPECT_GE(program->compileLog.size(), 1000u);
    EXPECT_NE(out.find(program->compileLog + "\n"), std::string::npos) << out;
}

TEST(ShaderCompile, LogWithFormatDirectivesIsPrintedVerbatim) {
    // A driver log quoting "%s %n" must not be used as a format.
    auto program = makeProgram(fragment("void main() { colour = vec4(1.0); } %s %n %x\n"));
    EXPECT_FALSE(program->compileLog.empty());
    EXPECT_FALSE(isLinked(*program));
}

TEST(ShaderCompile, VertexErrorWithCleanFragmentReportsSuccessAndDoesNotLink) {
    testing::internal::CaptureStdout();
    ShaderProgram program("bad.vert", "#version 150\nin vec3 vp;\nvoid main() { gl_Position = vp; }\n",
                          "good.frag", greenFragment);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(program.compileLog, "Compilation successful.");
    EXPECT_FALSE(out.empty());
    EXPECT_FALSE(isLinked(program));
    EXPECT_EQ(program.vpLocation, -1);
    EXPECT_EQ(program.resolutionLocation, -1);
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
    EXPECT_FALSE(program.compileLog.empty());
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
    EXPECT_EQ(program.compileLog, "Compilation successful.");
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

    program.compile();
    EXPECT_TRUE(near(draws(*first), red)) << "compile alone";
    EXPECT_TRUE(near(draws(*second), red)) << "compile alone";

    const GLuint programId = program.programId;
    program.recompile();
    EXPECT_EQ(program.programId, programId);
    EXPECT_TRUE(near(draws(*first), green)) << describe(readPixel(160, 90));
    EXPECT_TRUE(near(draws(*second), green)) << describe(readPixel(160, 90));
}

TEST(ShaderProgramFiles, EffectGivenAnUntitledProgramDrawsOnceItIsWrittenAndRebuilt) {
    const std::string vertexPath = writeTempShader("default.vert", passThroughVertex);
    ShaderProgram program(vertexPath);
    ASSERT_EQ(program.vpLocation, -1);
    Effect effect("untitled effect", nullptr, 0, nullptr, false);
    effect.shader = &program;
    setupQuad(effect);

    program.fragmentSource = greenFragment;
    program.recompile();
    ASSERT_TRUE(isLinked(program));
    clearTo(1, 0, 0);
    render(effect);
    EXPECT_TRUE(near(opaque(readPixel(160, 90)), Rgba{0, 255, 0, 255}))
        << describe(readPixel(160, 90));
}

TEST(ShaderProgramFiles, SaveSourcesWritesOnlyRelativePathsInsideTheWorkingDirectory) {
    const std::string outside = "/tmp/tarvik-gl-test-" + std::to_string(getpid());
    struct Case {
        std::string path;
        bool written;
    };
    const std::vector<Case> cases = {
        {"build\\gl-test-shaders\\saved.frag", true},
        {"build/gl-test-shaders/saved2.frag", true},
        {"..\\tarvik-gl-test-escape.frag", false},
        {"../tarvik-gl-test-escape.frag", false},
        {"build\\..\\..\\tarvik-gl-test-escape.frag", false},
        {"build\\gl-test-shaders\\..", false},
        {outside + ".frag", false},
        {"\\tmp\\tarvik-gl-test-escape.frag", false},
    };
    std::filesystem::create_directories(testDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ShaderProgram program("build\\gl-test-shaders\\saved.vert", passThroughVertex, c.path,
                              greenFragment);
        std::filesystem::remove(platformPath(program.vertexPath));
        testing::internal::CaptureStdout();
        const bool saved = program.saveSources();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(saved, c.written);
        EXPECT_EQ(readFile(testDir + "/saved.vert"), passThroughVertex);
        if (c.written) {
            EXPECT_EQ(readFile(platformPath(c.path)), greenFragment);
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(outside + ".frag"));
    EXPECT_FALSE(std::filesystem::exists("../tarvik-gl-test-escape.frag"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/tarvik-gl-test-escape.frag"));
}

}  // namespace
