// The shader editor's text handling without a GUI: the ShaderToy header added
// once, and declaring its inputs as the engine sets them.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "document/EngineInputs.h"
#include "rules/ShaderText.h"

TEST(ShaderToyHeader, IsAddedOnceToATextWithoutOne) {
    const std::string header(shaderToyHeader);
    const std::string earlier =
        "#version 150\n#define mainImage(X,Y) main()\n#define iResolution resolution\n"
        "#define iTime beat\n#define fragCoord (gl_FragCoord.xy)\n#define iChannel0 tex\n"
        "#define iChannel1 tex1\n#define iChannel2 tex2\n#define iChannel3 tex3\n"
        "uniform int sound;\nuniform float beat;\nuniform sampler2D tex;\n"
        "uniform vec2 resolution;\nvec2 iMouse = vec2(0., 0.);\nout vec4 fragColor;\n\n";
    const std::string body = "void mainImage(out vec4 O, vec2 I) { O = vec4(1.); }\n";
    // The header of the last version, before it enabled ES 3.00's built-ins:
    // the button brings it up to date and keeps the rest.
    const std::string extensions =
        "#extension GL_ARB_shader_bit_encoding : enable\n"
        "#extension GL_ARB_shading_language_packing : enable\n";
    std::string previous = header;
    previous.erase(previous.find(extensions), extensions.size());
    struct Case {
        const char* what;
        std::string text;
        std::string result;
    };
    const Case cases[] = {
        {"a shader", body, header + body},
        {"empty", "", header},
        {"already has it", header + body, header + body},
        {"has an earlier one", earlier + body, earlier + body},
        {"has the previous one", previous + body, header + body},
        {"the header only further down", body + header, header + body + header},
        {"a cut header", header.substr(0, 40), header + header.substr(0, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(withShaderToyHeader(c.text.c_str()), c.result);
        EXPECT_TRUE(startsWithShaderToyHeader(c.result.c_str()));
    }
    // Its last line is empty, so a pasted shader starts on a line of its own.
    EXPECT_EQ(header.substr(header.size() - 2), "\n\n");
}

// A file saved with a byte-order mark, pasted or given the header: the mark
// never reaches the program's text, where the compiler would lose the rest.
TEST(ShaderToyHeader, ByteOrderMarksAreDroppedWhereTheyWouldStartTheSource) {
    const std::string header(shaderToyHeader);
    const std::string mark = "\xEF\xBB\xBF";
    const std::string body = "void mainImage(out vec4 O, vec2 I) { O = vec4(1.); }\n";
    EXPECT_EQ(withShaderToyHeader(mark + body), header + body);
    const struct {
        const char* what;
        std::string text;
        std::string result;
    } cases[] = {
        {"at the start", mark + body, body},
        {"after the header", header + mark + body, header + body},
        {"only a mark", mark, ""},
        {"none", body, body},
        {"inside the text, kept", body + mark, body + mark},
        {"two marks: one is dropped", mark + mark + body, mark + body},
    };
    for (const auto& c : cases) EXPECT_EQ(withoutByteOrderMark(c.text), c.result) << c.what;
}


// The header declares ShaderToy's inputs, "beat" and "sound" as the engine
// sets them: with the types of the engine's table.
TEST(ShaderToyHeader, DeclaresItsInputsWithTheTypesTheEngineSets) {
    const std::string header(shaderToyHeader);
    std::vector<EngineInput> declared = {EngineInput::beat, EngineInput::sound};
    for (unsigned row = unsigned(EngineInput::iResolution); row < engineInputCount; ++row)
        declared.push_back(EngineInput(row));
    for (EngineInput row : declared) {
        const EngineInputEntry& input = engineInput(row);
        const std::string size = input.arraySize ? "[" + std::to_string(input.arraySize) + "]" : "";
        const std::string declaration =
            "uniform " + std::string(input.type) + " " + input.name + size + ";\n";
        EXPECT_NE(header.find(declaration), std::string::npos) << declaration;
    }
}
