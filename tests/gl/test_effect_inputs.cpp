// Texture units and uniforms of an effect's draw: feedback output first, then
// textureInputs, then the outputs of effectInputs; every unit unbound again
// afterwards; "beat", "sound", "resolution" and the sixteen samplers reach
// the shader, every input of the engine's table is found and set, and a
// shader that uses none of them still draws.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include "tests/gl/ImageBytes.h"
#include "tests/gl/RenderTest.h"

namespace {

// Shows sampler n of the first `count` samplers in vertical band n.
std::unique_ptr<ShaderProgram> bandProgram(int count) {
    std::string source = "uniform vec2 resolution;\n";
    for (int n = 0; n < count; ++n)
        source += "uniform sampler2D tex" + (n ? std::to_string(n) : std::string()) + ";\n";
    source += "vec4 pick(int band, vec2 uv) {\n";
    for (int n = 0; n < count; ++n)
        source += "    if (band == " + std::to_string(n) + ") return textureLod(tex" +
                  (n ? std::to_string(n) : std::string()) + ", uv, 0.0);\n";
    source += "    return vec4(0.0);\n}\n"
              "void main() {\n"
              "    vec2 uv = gl_FragCoord.xy / resolution;\n"
              "    colour = vec4(pick(int(uv.x * " + std::to_string(count) + ".0), uv).rgb, 1.0);\n"
              "}\n";
    return makeProgram(fragment(source));
}

Rgba band(int n, int count) {
    const int width = testScreen.width / count;
    return opaque(readPixel(n * width + width / 2, testScreen.height / 2));
}

TEST(EffectUnits, FeedbackThenTexturesThenInputEffects) {
    const Rgba own{255, 0, 255, 255}, five{255, 0, 0, 255}, nine{0, 0, 255, 255},
        inputColour{0, 255, 0, 255}, none{0, 0, 0, 255};
    auto bands = bandProgram(4);
    ASSERT_TRUE(isLinked(*bands)) << testGl().program(*bands).compileLog;
    auto green = solidProgram(0, 1, 0);
    auto input = makeEffect(green.get());
    const GLuint textureFive = solidTexture(five), textureNine = solidTexture(nine);

    struct Case {
        bool feedback;
        std::vector<Rgba> want;
    };
    for (const Case& c : {Case{true, {own, five, nine, inputColour}},
                          Case{false, {five, nine, inputColour, none}}}) {
        SCOPED_TRACE(c.feedback ? "with feedback" : "without feedback");
        Effect effect("units", bands.get(), nullptr, input.get(), c.feedback);
        effect.textureInputs = {TextureInput::bare(textureFive), TextureInput::bare(textureNine)};
        // The own output holds a known frame before the draw.
        ASSERT_TRUE(fillOutput(effect, 1, 0, 1));
        clearTo(0.5f, 0.5f, 0.5f);

        render(effect);
        for (int n = 0; n < 4; ++n)
            EXPECT_TRUE(near(band(n, 4), c.want[n]))
                << "unit " << n << " shows " << describe(band(n, 4)) << " want "
                << describe(c.want[n]);
        for (unsigned unit = 0; unit < 4; ++unit) EXPECT_EQ(boundTexture(unit), 0u) << unit;
    }
    glDeleteTextures(1, &textureFive);
    glDeleteTextures(1, &textureNine);
}

// Every kind of texture input takes one unit in list order and binds what
// it stands for: a document image its GL texture, none nothing, the music
// nothing in a frame without music, a bare number the texture of that name.
TEST(EffectUnits, EachKindOfTextureInputTakesOneUnitAndBindsItsTexture) {
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    auto bands = bandProgram(4);
    ASSERT_TRUE(isLinked(*bands)) << testGl().program(*bands).compileLog;
    const auto image = textureFromBytes(encodeImage(1, 1, {{255, 0, 0, 255}}, true));
    const GLuint bare = solidTexture(blue);
    auto effect = makeEffect(bands.get());
    effect->textureInputs = {TextureInput::of(image.get()), TextureInput::none(),
                             TextureInput::ofMusic(), TextureInput::bare(bare)};
    clearTo(0.5f, 0.5f, 0.5f);
    render(*effect);
    const Rgba want[] = {red, black, black, blue};
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(near(band(n, 4), want[n]))
            << "unit " << n << " shows " << describe(band(n, 4)) << " want " << describe(want[n]);
    glDeleteTextures(1, &bare);
    testGl().forget(*image);
    testGl().deleteForgotten();
}

TEST(EffectUnits, EighteenInputsReachTheSixteenSamplersAndAreAllUnbound) {
    auto bands = bandProgram(16);
    ASSERT_TRUE(isLinked(*bands)) << testGl().program(*bands).compileLog;
    for (unsigned n = 0; n < 16; ++n)
        EXPECT_NE(testGl().program(*bands).location(textureInput(n)), -1) << n;

    std::vector<GLuint> textures;
    std::vector<Rgba> colours;
    auto effect = makeEffect(bands.get());
    for (int n = 0; n < 18; ++n) {
        colours.push_back(Rgba{uint8_t(12 * (n + 1)), uint8_t(250 - 10 * n), 100, 255});
        textures.push_back(solidTexture(colours.back()));
        effect->textureInputs.push_back(TextureInput::bare(textures.back()));
    }
    render(*effect);
    for (int n = 0; n < 16; ++n)
        EXPECT_TRUE(near(band(n, 16), colours[n]))
            << "tex" << n << " shows " << describe(band(n, 16)) << " want " << describe(colours[n]);

    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    for (unsigned unit = 0; unit < 18 && int(unit) < units; ++unit)
        EXPECT_EQ(boundTexture(unit), 0u) << unit;
    glDeleteTextures(GLsizei(textures.size()), textures.data());
}

// A texture just made (an image loaded in the editor) is left bound by its
// upload; an effect that gives its sampler nothing must not show it.
// A texture just made (an image loaded in the editor) is left bound by its
// upload; an effect that gives its sampler nothing must not show it.
TEST(EffectUnits, ASamplerWithoutAnInputReadsNothingNotTheLastTextureMade) {
    auto copy = copyProgram();
    auto effect = makeEffect(copy.get());
    const GLuint loaded = solidTexture(Rgba{200, 150, 100, 255});
    ASSERT_EQ(boundTexture(0), loaded) << "the upload leaves it bound";
    clearTo(0.2f, 0.2f, 0.2f);
    render(*effect);
    EXPECT_TRUE(near(opaque(readPixel(40, 40)), Rgba{0, 0, 0, 255})) << describe(readPixel(40, 40));
    glDeleteTextures(1, &loaded);
}

// A document may hold any number as a texture input: one that names no
// texture binds nothing, without a GL error (a core profile refuses to bind
// a name never made) and without making a texture of that name (which a
// compatibility profile would).
TEST(EffectUnits, ABareNumberThatNamesNoTextureBindsNothing) {
    auto copy = copyProgram();
    auto effect = makeEffect(copy.get());
    const GLuint unused = 4242;
    ASSERT_EQ(glIsTexture(unused), GL_FALSE);
    effect->textureInputs = {TextureInput::bare(unused)};
    while (glGetError() != GL_NO_ERROR) {
    }
    clearTo(0.2f, 0.2f, 0.2f);
    render(*effect);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glIsTexture(unused), GL_FALSE);
    EXPECT_TRUE(near(opaque(readPixel(40, 40)), Rgba{0, 0, 0, 255})) << describe(readPixel(40, 40));
}

TEST(EffectUniforms, BeatSoundAndResolutionReachTheShader) {
    auto program = makeProgram(fragment(
        "uniform float beat;\n"
        "uniform int sound;\n"
        "uniform vec2 resolution;\n"
        "uniform float wantBeat;\n"
        "uniform int wantSound;\n"
        "uniform vec2 wantResolution;\n"
        "void main() {\n"
        "    colour = vec4(beat == wantBeat ? 1.0 : 0.0, sound == wantSound ? 1.0 : 0.0,\n"
        "                  resolution == wantResolution ? 1.0 : 0.0, 1.0);\n"
        "}\n"));
    ASSERT_TRUE(isLinked(*program)) << testGl().program(*program).compileLog;
    EXPECT_NE(testGl().program(*program).location(EngineInput::beat), -1);
    EXPECT_NE(testGl().program(*program).location(EngineInput::sound), -1);
    EXPECT_NE(testGl().program(*program).location(EngineInput::resolution), -1);
    auto effect = makeEffect(program.get());

    const ScreenSize window = testScreen;
    struct Case {
        float beat;
        int sound;
        ScreenSize screen;
    };
    // The last row changes only the target size, which resolution must follow.
    for (const Case& c : {Case{100.25f, 42, window}, Case{3.0f, 0, window},
                          Case{416.5f, 1234, ScreenSize{640, 360}}}) {
        SCOPED_TRACE(testing::Message() << "beat " << c.beat << " sound " << c.sound);
        FrameInputs inputs = frameAt(c.beat, c.sound);
        inputs.width = c.screen.width;
        inputs.height = c.screen.height;
        glUseProgram(testGl().program(*program).program);
        glUniform1f(glGetUniformLocation(testGl().program(*program).program, "wantBeat"), c.beat);
        glUniform1i(glGetUniformLocation(testGl().program(*program).program, "wantSound"), c.sound);
        glUniform2f(glGetUniformLocation(testGl().program(*program).program, "wantResolution"),
                    float(c.screen.width), float(c.screen.height));
        renderEffect(testGl(), *effect, inputs, RenderTarget::window());
        const Rgba matching = opaque(readPixel(10, 10));

        // And a value that differs is seen as different.
        glUseProgram(testGl().program(*program).program);
        glUniform1f(glGetUniformLocation(testGl().program(*program).program, "wantBeat"), c.beat + 1.0f);
        renderEffect(testGl(), *effect, inputs, RenderTarget::window());
        EXPECT_TRUE(near(matching, Rgba{255, 255, 255, 255})) << describe(matching);
        EXPECT_TRUE(near(opaque(readPixel(10, 10)), Rgba{0, 255, 255, 255}))
            << describe(readPixel(10, 10));
    }
}

namespace {
bool isSampler(const EngineInputEntry& input) { return std::string(input.type) == "sampler2D"; }
bool isInt(const EngineInputEntry& input) {
    return isSampler(input) || std::string(input.type) == "int";
}

// A fragment shader that declares every uniform of the table with the
// table's type and reads each one, so none is optimised away.
std::string everyEngineUniform() {
    std::string declarations, sum = "0.0";
    for (const EngineInputEntry& input : engineInputs) {
        if (input.attribute) continue;
        const std::string name = input.name;
        const std::string size = input.arraySize ? "[" + std::to_string(input.arraySize) + "]" : "";
        declarations += "uniform " + std::string(input.type) + " " + name + size + ";\n";
        for (unsigned i = 0; i < std::max(input.arraySize, 1u); ++i) {
            const std::string element = name + (input.arraySize ? "[" + std::to_string(i) + "]" : "");
            sum += isSampler(input) ? " + texture(" + element + ", vec2(0.5)).r"
                                    : " + float(" + element + (input.type[0] == 'v' ? ".x)" : ")");
        }
    }
    return fragment(declarations + "void main() { colour = vec4(" + sum + "); }\n");
}

// The first component of a uniform's value.
float uniformValue(GLuint program, const EngineInputEntry& input, GLint location) {
    if (isInt(input)) {
        GLint value[4] = {};
        glGetUniformiv(program, location, value);
        return float(value[0]);
    }
    GLfloat value[4] = {};
    glGetUniformfv(program, location, value);
    return value[0];
}
}  // namespace

// The table is what the build looks up and the draw sets: a program that
// declares every input of the table finds each one, and one draw gives each
// the value meant for it (a row out of step with the draw, or a type the
// draw does not set it as, shows here).
TEST(EffectUniforms, EveryInputOfTheTableIsFoundAndSetByTheDraw) {
    auto program = makeProgram(everyEngineUniform());
    ASSERT_TRUE(isLinked(*program)) << testGl().program(*program).compileLog;
    const ProgramGl& gl = testGl().program(*program);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // Different from every value the draw gives, and a unit a sampler may name.
    const float untouched = float(units - 1);
    glUseProgram(gl.program);
    for (size_t row = 0; row < engineInputCount; ++row) {
        const EngineInputEntry& input = engineInputs[row];
        ASSERT_NE(gl.locations[row], -1) << input.name;
        const GLfloat floats[4] = {untouched, untouched, untouched, untouched};
        if (input.attribute) continue;
        if (isInt(input)) glUniform1i(gl.locations[row], GLint(untouched));
        else if (input.type[0] != 'v') glUniform1fv(gl.locations[row], 1, floats);
        else if (input.type[3] == '2') glUniform2fv(gl.locations[row], 1, floats);
        else if (input.type[3] == '3') glUniform3fv(gl.locations[row], 1, floats);
        else glUniform4fv(gl.locations[row], 1, floats);
    }

    FrameInputs inputs = frameAt(2.5f, 7);
    inputs.musicSeconds = 3.25f;
    inputs.frameSeconds = 0.125f;
    inputs.frame = 5;
    inputs.mouse[0] = 11.0f;
    inputs.date[0] = 2026.0f;
    inputs.sampleRate = 44100.0f;
    std::map<EngineInput, float> want = {
        {EngineInput::beat, 2.5f},
        {EngineInput::sound, 7.0f},
        {EngineInput::resolution, float(testScreen.width)},
        {EngineInput::music, float(gl.musicUnit)},
        {EngineInput::iResolution, float(testScreen.width)},
        {EngineInput::iTime, 3.25f},
        {EngineInput::iTimeDelta, 0.125f},
        {EngineInput::iFrameRate, 8.0f},
        {EngineInput::iFrame, 5.0f},
        {EngineInput::iChannelTime, 3.25f},
        {EngineInput::iChannelResolution, 0.0f},  // nothing bound on unit 0
        {EngineInput::iMouse, 11.0f},
        {EngineInput::iDate, 2026.0f},
        {EngineInput::iSampleRate, 44100.0f},
    };
    for (unsigned n = 0; n < textureUnitInputs; ++n) want[textureInput(n)] = float(n);
    for (unsigned n = 0; n < shaderToyChannels; ++n) want[channelInput(n)] = float(n);
    ASSERT_NE(gl.musicUnit, -1) << "the driver has a unit past the sixteen";

    while (glGetError() != GL_NO_ERROR) {
    }
    const auto effect = makeEffect(program.get());
    renderEffect(testGl(), *effect, inputs, RenderTarget::window());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (size_t row = 0; row < engineInputCount; ++row) {
        const EngineInputEntry& input = engineInputs[row];
        if (input.attribute) continue;
        const auto expected = want.find(EngineInput(row));
        ASSERT_NE(expected, want.end()) << input.name << " has no value to expect here";
        EXPECT_EQ(uniformValue(gl.program, input, gl.locations[row]), expected->second)
            << input.name;
    }
}

TEST(EffectUniforms, ShaderUsingNoneOfThemLinksAndDraws) {
    auto program = makeProgram(fragment("void main() { colour = vec4(0.2, 0.4, 0.6, 1.0); }\n"));
    ASSERT_TRUE(isLinked(*program)) << testGl().program(*program).compileLog;
    EXPECT_EQ(testGl().program(*program).location(EngineInput::beat), -1);
    EXPECT_EQ(testGl().program(*program).location(EngineInput::sound), -1);
    EXPECT_EQ(testGl().program(*program).location(EngineInput::resolution), -1);
    for (unsigned n = 0; n < 16; ++n)
        EXPECT_EQ(testGl().program(*program).location(textureInput(n)), -1) << n;
    EXPECT_NE(testGl().program(*program).location(EngineInput::vp), -1);

    clearTo(1, 1, 1);
    render(*makeEffect(program.get()));
    EXPECT_TRUE(near(opaque(readPixel(160, 90)), Rgba{51, 102, 153, 255}))
        << describe(readPixel(160, 90));
    EXPECT_TRUE(near(opaque(readPixel(0, 0)), Rgba{51, 102, 153, 255}));
    EXPECT_TRUE(near(opaque(readPixel(319, 179)), Rgba{51, 102, 153, 255}));
}

TEST(EffectUniforms, OnlyTheSamplersAShaderUsesHaveLocations) {
    auto program = makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "uniform sampler2D tex3;\n"
        "void main() { colour = texture(tex, vec2(0.5)) + texture(tex3, vec2(0.5)); }\n"));
    ASSERT_TRUE(isLinked(*program)) << testGl().program(*program).compileLog;
    for (unsigned n = 0; n < 16; ++n)
        EXPECT_EQ(testGl().program(*program).location(textureInput(n)) != -1, n == 0 || n == 3)
            << n;
}

}  // namespace
