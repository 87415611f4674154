// Start-up diagnostics against a real context: pending GL errors are printed
// one line each, in lower-case hexadecimal, until none is left.
#include <gtest/gtest.h>
#include "app/Diagnostics.h"
#include "tests/gl/GlTest.h"

TEST(Diagnostics, PendingGlErrorsArePrintedAndFlushed) {
    while (glGetError() != GL_NO_ERROR) {
    }
    glEnable(0xFFFF);  // GL_INVALID_ENUM, 0x500
    testing::internal::CaptureStdout();
    checkGlErrors("flushing");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR! flushing: 500\n");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    testing::internal::CaptureStdout();
    checkGlErrors("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
