// The rule for shader files the editor writes on behalf of a document: only
// .vert and .frag files inside resources\, never through a dot directory.
#include <gtest/gtest.h>
#include <string>
#include "document/WritablePath.h"

namespace {
struct PathCase {
    std::string path;
    bool writable;
};

const PathCase pathCases[] = {
    {"resources\\default.vert", true},
    {"resources\\untitled.frag", true},
    {"resources/forward.frag", true},
    {"resources\\sub\\deep.vert", true},
    {"resources\\name.with.dots.frag", true},
    {"resources\\a b.frag", true},
    // Outside resources\ .
    {"", false},
    {"default.vert", false},
    {"scripts\\build", false},
    {"scripts\\build.frag", false},
    {".git\\config", false},
    {".git\\hooks\\pre-commit.frag", false},
    {"build\\gl-test-shaders\\saved.frag", false},
    {"Resources\\x.frag", false},
    {"src\\..\\resources\\x.frag", false},
    {"..\\resources\\x.frag", false},
    {"/etc/passwd", false},
    {"/tmp/resources/x.frag", false},
    {"\\resources\\x.frag", false},
    {"C:\\resources\\x.frag", false},
    // Inside, but climbing out, through a dot directory, or hidden.
    {"resources\\..\\scripts\\run.frag", false},
    {"resources/../../x.frag", false},
    {"resources\\.\\x.frag", false},
    {"resources\\.git\\config.frag", false},
    {"resources\\.hidden.frag", false},
    {"resources\\.frag", false},
    {"resources\\sub\\..\\..\\CMakeLists.txt", false},
    // Not a plain shader file name.
    {"resources", false},
    {"resources\\", false},
    {"resources\\\\x.frag", false},
    {"resources\\x.frag\\", false},
    {"resources\\x.FRAG", false},
    {"resources\\x.frag.bak", false},
    {"resources\\x.png", false},
    {"resources\\frag", false},
    {std::string("resources\\x\0.frag", 17), false},
    {std::string("resources\\x.frag\0.sh", 20), false},
    {"resources\\x\n.frag", false},
};
}  // namespace

TEST(WritablePath, OnlyShaderFilesInsideResources) {
    for (const PathCase& c : pathCases) {
        SCOPED_TRACE(c.path);
        const char* refusal = shaderPathRefusal(c.path);
        EXPECT_EQ(refusal == nullptr, c.writable) << (refusal ? refusal : "writable");
    }
}
