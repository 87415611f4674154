// The shader editor's text handling without a GUI: the ShaderToy header's
// exact lines, and the bounded copy into the fixed-size text buffer.
#include <gtest/gtest.h>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "editor/ShaderText.h"

TEST(ShaderToyHeader, DeclaresEveryChannelItMaps) {
    std::vector<std::string> lines;
    std::istringstream text(shaderToyHeader);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    const std::vector<std::string> expected = {
        "#version 150",
        "#define mainImage(X,Y) main()",
        "#define iResolution resolution",
        "#define iTime beat",
        "#define fragCoord (gl_FragCoord.xy)",
        "#define iChannel0 tex",
        "#define iChannel1 tex1",
        "#define iChannel2 tex2",
        "#define iChannel3 tex3",
        "uniform int sound;",
        "uniform float beat;",
        "uniform sampler2D tex;",
        "uniform sampler2D tex1;",
        "uniform sampler2D tex2;",
        "uniform sampler2D tex3;",
        "uniform vec2 resolution;",
        "vec2 iMouse = vec2(0., 0.);",
        "out vec4 fragColor;",
        "",
    };
    EXPECT_EQ(lines, expected);
    // Every line ends with a line feed, the empty last one too.
    const std::string header(shaderToyHeader);
    EXPECT_EQ(header.substr(header.size() - 2), "\n\n");
}

TEST(ShaderBufferCopy, CutsToTheBufferAndStopsAtNul) {
    struct Case {
        const char* what;
        std::string text;
        size_t bufferSize;
        std::string shown;
    };
    const std::string longText(400005, 'a');
    const Case cases[] = {
        {"fits", "void main() {}", 64, "void main() {}"},
        {"empty", "", 64, ""},
        {"one byte too long", "abcd", 4, "abc"},
        {"exactly full", "abc", 4, "abc"},
        {"400,005 bytes", longText, 400000, std::string(399999, 'a')},
        {"NUL inside", std::string("abc\0def", 7), 64, "abc"},
        {"NUL first", std::string("\0abc", 4), 64, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A guard byte after the buffer shows any write past it.
        std::vector<char> buffer(c.bufferSize + 1, 'x');
        copyIntoBuffer(buffer.data(), c.bufferSize, c.text);
        EXPECT_EQ(std::string(buffer.data()), c.shown);
        EXPECT_EQ(buffer[c.bufferSize], 'x');
    }
}
