// The warm-up against no warm-up: the frames that follow it are the
// same pixels, over several frames of every event of the built-in production
// (feedback included), so it leaves no state behind: no scissor, no output
// holding what it drew.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "app/Builtin.h"
#include "document/Demo.h"
#include "document/ShaderProgram.h"
#include "render/Warmup.h"
#include "tests/gl/RenderTest.h"

namespace {
std::vector<std::vector<uint8_t>> framesOfEveryEvent(DocumentGl& gl, Demo& demo) {
    std::vector<std::vector<uint8_t>> frames;
    for (const Event* event : demo.events) {
        for (int frame = 0; frame < 3; ++frame) {
            glClear(GL_COLOR_BUFFER_BIT);
            renderCurrentEvent(gl, frameAt(event->start + 0.3f + 0.05f * float(frame), 5000),
                               RenderTarget::window());
            frames.push_back(readBackBuffer());
        }
    }
    return frames;
}
}  // namespace

TEST(Warmup, FramesAfterItEqualFramesWithout) {
    const std::unique_ptr<Demo> cold = buildBuiltinProduction();
    const std::unique_ptr<Demo> warmed = buildBuiltinProduction();
    DocumentGl coldGl(*cold, testMemory());
    DocumentGl warmGl(*warmed, testMemory());

    const FrameCounts counts = warmPrograms(warmGl, frameAt(0.0f), windowTarget());
    EXPECT_EQ(counts.rendered, warmed->effects.size());
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    const auto expected = framesOfEveryEvent(coldGl, *cold);
    const auto got = framesOfEveryEvent(warmGl, *warmed);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t n = 0; n < got.size(); ++n)
        EXPECT_TRUE(got[n] == expected[n]) << "frame " << n % 3 << " of event " << n / 3;
}

TEST(Warmup, AnEmptyOwnerDrawsNothing) {
    DocumentGl empty(testMemory());
    EXPECT_EQ(warmPrograms(empty, frameAt(0.0f), windowTarget()).rendered, 0u);
}

// A program no effect uses is built too, so a document's every compile log is
// printed as it starts, not when the shader editor first shows it.
TEST(Warmup, BuildsEveryProgramSoEveryCompileLogIsPrinted) {
    Demo demo;
    demo.shaders.push_back(std::make_unique<ShaderProgram>(
        "test.vert", passThroughVertex, "test.frag",
        fragment("void main() { colour = vec4(nameNoOneDeclared); }\n")));
    DocumentGl gl(demo, testMemory(), {}, MakeGl::AtFirstUse);
    testing::internal::CaptureStdout();
    warmPrograms(gl, frameAt(0.0f), windowTarget());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("nameNoOneDeclared"), std::string::npos) << out;
}
