// Building and rebuilding shader programs: compile and link logs (warnings
// count, the fragment shader's outcome is kept, each log printed once), a
// program without a fragment source, and rebuilds that reach every effect
// only through recompile and never replace a program that linked with one
// that did not. What the program's files hold
// is tested without GL (tests/unit/test_shader_sources.cpp).
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include "document/Files.h"
#include "render/EffectDraw.h"
#include "tests/TextLines.h"
#include "tests/gl/RenderTest.h"

namespace {

// Errors an earlier test left pending are not this test's.
void drainGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

const std::string redFragment = fragment("void main() { colour = vec4(1.0, 0.0, 0.0, 1.0); }\n");
const std::string greenFragment = fragment("void main() { colour = vec4(0.0, 1.0, 0.0, 1.0); }\n");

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

// A document from elsewhere may store a source that starts with a byte-order
// mark: the program still compiles and draws.
TEST(ShaderCompile, AStoredSourceWithAByteOrderMarkCompiles) {
    auto program = makeProgram("\xEF\xBB\xBF" + greenFragment);
    EXPECT_TRUE(isLinked(*program)) << testGl().program(*program).compileLog;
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
    EXPECT_EQ(testGl().program(program).location(EngineInput::vp), -1);
    EXPECT_EQ(testGl().program(program).location(EngineInput::resolution), -1);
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

TEST(ShaderRebuild, EffectGivenAProgramWithoutAFragmentSourceDrawsOnceItIsWrittenAndRebuilt) {
    ShaderProgram program("resources\\default.vert", passThroughVertex, "resources\\empty.frag", "");
    ASSERT_EQ(testGl().program(program).location(EngineInput::vp), -1);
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
    const int32_t lastVp = testGl().program(*edited).location(EngineInput::vp);

    edited->fragmentSource = fragment("void main() { colour = vec4(0.0, 0.0, 1.0, 1.0) }\n");
    testing::internal::CaptureStdout();
    testGl().rebuild(*edited);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testGl().program(*edited).program, lastLinked);
    EXPECT_EQ(testGl().program(*edited).location(EngineInput::vp), lastVp);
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

// Auto recompile rebuilds on every keystroke: standard output gets a log
// when it differs from the one printed last for that program, and a clean
// build in between lets the same error be printed again. The editor's log
// (compileLog) follows every rebuild.
TEST(ShaderRebuild, AProgramsLogIsPrintedOnlyWhenItDiffersFromTheLastPrinted) {
    auto typed = makeProgram(redFragment);
    auto other = makeProgram(redFragment);
    const std::string missingSemicolon = fragment("void main() { colour = vec4(1.0) }\n");
    const std::string unknownName = fragment("void main() { colour = nothing; }\n");
    const auto rebuildWith = [](ShaderProgram& program, const std::string& source) {
        program.fragmentSource = source;
        testing::internal::CaptureStdout();
        testGl().rebuild(program);
        return testing::internal::GetCapturedStdout();
    };

    const std::string first = rebuildWith(*typed, missingSemicolon);
    const std::string error = testGl().program(*typed).compileLog;
    ASSERT_NE(error.find("error"), std::string::npos) << error;
    EXPECT_NE(first.find(error), std::string::npos) << first;
    for (int keystroke = 0; keystroke < 3; ++keystroke) {
        EXPECT_EQ(rebuildWith(*typed, missingSemicolon), "") << "the same log again";
        EXPECT_EQ(testGl().program(*typed).compileLog, error);
    }
    // Another program's log is its own.
    EXPECT_EQ(rebuildWith(*other, missingSemicolon), first);

    // The compile log changed; the link log (no link with a shader that did
    // not compile) did not, and is not printed again.
    const std::string changed = rebuildWith(*typed, unknownName);
    EXPECT_NE(testGl().program(*typed).compileLog, error);
    EXPECT_NE(changed.find("`nothing' undeclared"), std::string::npos) << changed;
    EXPECT_EQ(changed.find("linking"), std::string::npos) << changed;
    EXPECT_EQ(rebuildWith(*typed, unknownName), "");

    EXPECT_EQ(rebuildWith(*typed, redFragment), "");
    EXPECT_EQ(testGl().program(*typed).compileLog, "Compilation successful.");
    EXPECT_EQ(rebuildWith(*typed, missingSemicolon), first) << "printed again after a clean build";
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

}  // namespace
