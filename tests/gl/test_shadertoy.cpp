// ShaderToy image shaders with the editor's header: the styles they are
// written in compile and read ShaderToy's inputs with ShaderToy's types;
// images reach iChannelN upright in rgba while "tex" in other programs keeps
// the stored layout; effect outputs and feedback reach channels as they are;
// sources saved with earlier headers still run on "beat".
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "document/MemoryBudget.h"
#include "rules/ShaderText.h"
#include "tests/gl/ImageBytes.h"
#include "tests/gl/RenderTest.h"

namespace {

// Puts the editor's current header in front of a bare mainImage, so the source must carry no
// #version of its own. Linking is not checked here: callers assert isLinked first and show the
// compile log.
std::unique_ptr<ShaderProgram> shaderToyProgram(const std::string& source) {
    return makeProgram(shaderToyHeader + source);
}

// Every ShaderToy input at a value that shows in a colour channel.
FrameInputs shaderToyFrame() {
    // Beat 5 and 2 seconds of music differ on purpose: beat / 10 and iTime / 4 both come to 0.5,
    // but only if beats and seconds are not mixed up.
    FrameInputs inputs = frameAt(5.0f);
    inputs.musicSeconds = 2.0f;
    // A quarter second a frame makes iFrameRate 4, so iFrameRate / 8 draws 128, while iTimeDelta
    // itself draws 64.
    inputs.frameSeconds = 0.25f;
    inputs.frame = 3;
    // In iMouse order x, y, z, w. The negative w reaches the shader with its sign: -w / 100 is
    // 0.2, drawn as 51, where a lost sign would clamp to 0.
    const float mouse[4] = {40.0f, 50.0f, 30.0f, -20.0f};
    // Year, month, day, seconds of the day: month 11 over 11 draws 255, and 43200 of 86400 seconds
    // is noon, drawn as 128.
    const float date[4] = {2026.0f, 11.0f, 16.0f, 43200.0f};
    std::copy(mouse, mouse + 4, inputs.mouse);
    std::copy(date, date + 4, inputs.date);
    return inputs;
}

// Draws to the window and reads one pixel back. Coordinates are window pixels with y counted from
// the bottom, as in gl_FragCoord, so in the 320 x 180 window (80, 45) is the centre of the lower
// left quarter.
Rgba drawnAt(Effect& effect, const FrameInputs& inputs, int x, int y) {
    renderEffect(testGl(), effect, inputs, RenderTarget::window());
    return opaque(readPixel(x, y));
}

// A 2 x 2 image, rows top first: green, red / blue, yellow.
TestTexture quadrantImage() {
    const std::vector<Pixel> pixels = {
        {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    return textureFromBytes(encodeImage(2, 2, pixels, true));
}

// One shader style: the source without its header, the images for iChannel0 upwards, and the
// colour it must draw. The label goes into the failure trace.
struct StyleCase {
    const char* what;
    std::string source;
    std::vector<TextureInput> channels;
    Rgba want;  // at window pixel (80, 45)
};

TEST(ShaderToyShader, EachStyleCompilesWithTheHeaderAndReadsItsInputs) {
    // One colour throughout, so the textureLod case expects 200, 100, 50 whatever mip level or
    // position it reads.
    auto solid = textureFromBytes(encodeImage(4, 4, std::vector<Pixel>(16, {200, 100, 50, 255}),
                                              true));
    // Neither square nor the size of the image on channel 0, so swapped axes or a neighbouring
    // channel's size would show: 3 / 4 draws 191 and 2 / 4 draws 128.
    auto wide = textureFromBytes(encodeImage(3, 2, std::vector<Pixel>(6, {9, 9, 9, 255}), true));
    ASSERT_NE(testGl().texture(*solid).id, 0u);
    ASSERT_NE(testGl().texture(*wide).id, 0u);
    // Wants are the shader's 0 to 1 results times 255. At pixel (80, 45) fragCoord is (80.5,
    // 45.5), so the first case gives about 0.25 in both axes, or 64. In the iChannelResolution
    // case blue is 255 only if z is 1 for the bound channel and 0 for the empty one.
    const std::vector<StyleCase> cases = {
        {"renamed parameters",
         "void mainImage(out vec4 O, in vec2 I) { O = vec4(I / iResolution.xy, 0.0, 1.0); }\n",
         {},
         {64, 64, 0, 255}},
        {"no 'in', iResolution.z",
         "void mainImage(out vec4 c, vec2 p) {\n"
         "    c = vec4(iResolution.z, p.x > 160.0 ? 1.0 : 0.0, 0.0, 1.0);\n"
         "}\n",
         {},
         {255, 0, 0, 255}},
        {"iMouse.zw, iMouse.z > 0.",
         "void mainImage(out vec4 f, in vec2 u) {\n"
         "    f = iMouse.z > 0. ? vec4(iMouse.z / 100., -iMouse.w / 100., iMouse.x / 100., 1.)\n"
         "                      : vec4(1.);\n"
         "}\n",
         {},
         {77, 51, 102, 255}},
        {"iChannelResolution[1] (nothing on 2)",
         "void mainImage(out vec4 f, in vec2 u) {\n"
         "    vec3 r = iChannelResolution[1];\n"
         "    f = vec4(r.x / 4., r.y / 4., r.z - iChannelResolution[2].z, 1.);\n"
         "}\n",
         {TextureInput::of(solid.get()), TextureInput::of(wide.get())},
         {191, 128, 255, 255}},
        {"textureLod on a channel",
         "void mainImage(out vec4 f, in vec2 u) { f = textureLod(iChannel0, vec2(.5), 2.); }\n",
         {TextureInput::of(solid.get())},
         {200, 100, 50, 255}},
        {"iTime and iChannelTime in seconds, beat kept",
         "void mainImage(out vec4 f, in vec2 u) {\n"
         "    f = vec4(iTime / 4., beat / 10., iChannelTime[3] / 4., 1.);\n"
         "}\n",
         {},
         {128, 128, 128, 255}},
        {"iTimeDelta, iFrameRate, iFrame",
         "void mainImage(out vec4 f, in vec2 u) {\n"
         "    f = vec4(iTimeDelta, iFrameRate / 8., float(iFrame) / 10., 1.);\n"
         "}\n",
         {},
         {64, 128, 77, 255}},
        {"GLSL ES 3.00 bit casts and packing",
         "void mainImage(out vec4 f, in vec2 u) {\n"
         "    float half1 = unpackHalf2x16(packHalf2x16(vec2(0.5, 0.25))).x;\n"
         "    f = vec4(intBitsToFloat(floatBitsToInt(0.75)), half1,\n"
         "             uintBitsToFloat(0x3e800000u), 1.);\n"
         "}\n",
         {},
         {191, 128, 64, 255}},
        {"iDate, iSampleRate",
         "void mainImage(out vec4 f, in vec2 u) {\n"
         "    f = vec4(iDate.y / 11., iDate.w / 86400., iSampleRate / 96000., 1.);\n"
         "}\n",
         {},
         {255, 128, 128, 255}},
    };
    const FrameInputs inputs = shaderToyFrame();
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto program = shaderToyProgram(c.source);
        // ASSERT leaves the whole test, so a style that does not link also stops the cases after
        // it; a wrong colour below only records a failure and goes on.
        ASSERT_TRUE(isLinked(*program)) << testGl().program(*program).compileLog;
        auto effect = makeEffect(program.get());
        // textureInputs is a list and the case holds a vector, hence the copy through iterators.
        effect->textureInputs.assign(c.channels.begin(), c.channels.end());
        const Rgba got = drawnAt(*effect, inputs, 80, 45);
        // The tolerance takes up rounding in the 8-bit target: iMouse.z / 100 is 0.3, or 76.5,
        // which may be stored as 76 or 77.
        EXPECT_TRUE(near(got, c.want, 3)) << describe(got) << " want " << describe(c.want);
    }
}

// The effect has no inputs besides its own previous picture, so whatever channel 0 returns is what
// the step before drew.
TEST(ShaderToyShader, FrameZeroSetsUpAFeedbackEffectThatReadsItselfOnChannelZero) {
    auto program = shaderToyProgram(
        "void mainImage(out vec4 f, in vec2 u) {\n"
        "    if (iFrame == 0) { f = vec4(1., 0., 0., 1.); return; }\n"
        "    f = texture(iChannel0, u / iResolution.xy) + vec4(0., .25, 0., 0.);\n"
        "}\n");
    ASSERT_TRUE(isLinked(*program)) << testGl().program(*program).compileLog;
    auto effect = makeEffect(program.get(), true);
    FrameInputs inputs = frameAt();
    // Going back to frame 0 after two accumulating frames shows that the shader sees the restart:
    // green drops from 128 to 0, then climbs again from there.
    const int frames[] = {0, 1, 2, 0, 1};
    const Rgba wants[] = {{255, 0, 0, 255}, {255, 64, 0, 255}, {255, 128, 0, 255},
                          {255, 0, 0, 255}, {255, 64, 0, 255}};
    // The steps depend on each other and must run in this order, once each: a further draw of
    // frame 1 or 2 would add another 0.25 of green, about 64.
    for (int i = 0; i < 5; ++i) {
        inputs.frame = frames[i];
        const Rgba got = drawnAt(*effect, inputs, 300, 170);
        EXPECT_TRUE(near(got, wants[i], 3)) << "step " << i << ": " << describe(got);
    }
}

TEST(ShaderToyShader, ImagesReadUprightInRgbaOnChannelsAndAsStoredOnTex) {
    auto image = quadrantImage();
    ASSERT_NE(testGl().texture(*image).id, 0u);
    const Rgba green{0, 255, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255},
        yellow{255, 255, 0, 255};
    struct Spot {
        int x, y;
        Rgba want;
    };

    // Without the header: the stored layout (v.abgr, top row at t = 0).
    auto plain = copyProgram();
    auto plainEffect = makeEffect(plain.get());
    plainEffect->textureInputs = {TextureInput::of(image.get())};
    // Taken once the stored texture exists, so its 16 bytes (2 x 2 pixels of 4 bytes) are
    // included; the last check of this test subtracts them.
    const size_t before = testMemory().used();
    // Both spots fall on texel centres (80 / 320 and 45 / 180 are 0.25), so filtering does not
    // blend neighbours. The lower one reads the top row: green 0, 255, 0, 255 reversed starts 255,
    // 0, 255. The upper one reads blue, which reversed starts 255, 255, 0.
    for (const Spot& s : {Spot{80, 45, {255, 0, 255, 255}}, Spot{80, 135, {255, 255, 0, 255}}}) {
        const Rgba got = drawnAt(*plainEffect, frameAt(), s.x, s.y);
        EXPECT_TRUE(near(got, s.want)) << s.x << "," << s.y << ": " << describe(got);
    }
    EXPECT_EQ(testMemory().used(), before) << "no copy for a program without the header";

    // With it: the image as ShaderToy shows it, its top-left corner at the
    // top left, through filtered texture() and exact texelFetch alike.
    auto shaderToy = shaderToyProgram(
        "void mainImage(out vec4 f, in vec2 u) {\n"
        "    f = u.x < 1. ? texelFetch(iChannel0, textureSize(iChannel0, 0) - ivec2(2, 1), 0)\n"
        "                 : texture(iChannel0, u / iResolution.xy);\n"
        "}\n");
    ASSERT_TRUE(isLinked(*shaderToy)) << testGl().program(*shaderToy).compileLog;
    auto shaderToyEffect = makeEffect(shaderToy.get());
    // The same image as the plain effect's, so the stored texture and the upright copy have to
    // exist side by side.
    shaderToyEffect->textureInputs = {TextureInput::of(image.get())};
    // The first four spots go through texture(). At x = 0 fragCoord.x is 0.5, which takes the
    // texelFetch branch: size (2, 2) minus (2, 1) is texel (0, 1), the upper left, green. Near the
    // bottom edge texture() would have given blue instead.
    for (const Spot& s : {Spot{80, 135, green}, Spot{240, 135, red}, Spot{80, 45, blue},
                          Spot{240, 45, yellow}, Spot{0, 10, green}}) {
        const Rgba got = drawnAt(*shaderToyEffect, frameAt(), s.x, s.y);
        EXPECT_TRUE(near(got, s.want, 3)) << s.x << "," << s.y << ": " << describe(got);
    }
    EXPECT_GT(testMemory().used(), before) << "the copy is counted";

    // The program without the header still reads the stored texture.
    EXPECT_TRUE(near(drawnAt(*plainEffect, frameAt(), 80, 45), Rgba{255, 0, 255, 255}));
    // forget needs the image, so it comes before the reset; deleteForgotten must also have run
    // before the budget is compared.
    testGl().forget(*image);
    testGl().deleteForgotten();
    image.reset();
    EXPECT_EQ(testMemory().used(), before - 16) << "the copy goes with its image";
}

TEST(ShaderToyShader, EffectOutputsReachChannelsAsDrawnAndUnsampledImagesAreNotCopied) {
    // Red marks the left half and green the lower half, so a flip or a reversed channel order on
    // the way to the reader would change the colours checked below.
    auto quadrants = makeProgram(fragment(
        "void main() {\n"
        "    colour = vec4(gl_FragCoord.x < 160.0 ? 1.0 : 0.0, gl_FragCoord.y < 90.0 ? 1.0 : 0.0,\n"
        "                  0.0, 1.0);\n"
        "}\n"));
    auto input = makeEffect(quadrants.get());
    auto image = quadrantImage();
    auto reader = shaderToyProgram(
        "void mainImage(out vec4 f, in vec2 u) { f = texture(iChannel1, u / iResolution.xy); }\n");
    ASSERT_TRUE(isLinked(*reader)) << testGl().program(*reader).compileLog;
    auto effect = makeEffect(reader.get());
    // The image takes channel 0 and the effect input follows on channel 1, the one the reader
    // samples.
    effect->textureInputs = {TextureInput::of(image.get())};
    effect->effectInputs.push_back(input.get());
    const size_t before = testMemory().used();
    EXPECT_TRUE(near(drawnAt(*effect, frameAt(), 80, 45), Rgba{255, 255, 0, 255}));
    EXPECT_TRUE(near(drawnAt(*effect, frameAt(), 240, 135), Rgba{0, 0, 0, 255}));
    // The input's output (one texture) is made at its first draw; the image
    // on iChannel0, which the program does not sample, gets no copy.
    EXPECT_EQ(testMemory().used(), before + rgbaBytes(320, 180));
}

TEST(ShaderToyShader, EarlierHeadersStillRunWithTimeInBeats) {
    // These headers turn mainImage(X,Y) into main() and drop the parameters, so the body works on
    // the header's own fragColor output and fragCoord macro.
    const std::string earlierHeaders[] = {
        // As the editor inserted it first.
        "#version 150\n#define mainImage(X,Y) main()\n#define iResolution resolution\n"
        "#define iTime beat\n#define fragCoord (gl_FragCoord.xy)\n#define iChannel0 tex\n"
        "#define iChannel1 tex1\n#define iChannel2 tex2\n#define iChannel3 tex3\n"
        "uniform int sound;\nuniform float beat;\nuniform sampler2D tex;\n"
        "uniform vec2 resolution;\nvec2 iMouse = vec2(0., 0.);\nout vec4 fragColor;\n\n",
        // With every mapped channel declared.
        "#version 150\n#define mainImage(X,Y) main()\n#define iResolution resolution\n"
        "#define iTime beat\n#define fragCoord (gl_FragCoord.xy)\n#define iChannel0 tex\n"
        "#define iChannel1 tex1\n#define iChannel2 tex2\n#define iChannel3 tex3\n"
        "uniform int sound;\nuniform float beat;\nuniform sampler2D tex;\n"
        "uniform sampler2D tex1;\nuniform sampler2D tex2;\nuniform sampler2D tex3;\n"
        "uniform vec2 resolution;\nvec2 iMouse = vec2(0., 0.);\nout vec4 fragColor;\n\n",
    };
    // The parameter names have to be fragColor and fragCoord: with these headers no other names
    // would be declared. Blue shows iMouse.x, which the headers fix at 0 although the frame's
    // mouse is at 40.
    const std::string body =
        "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
        "    fragColor = vec4(iTime / 10.0, fragCoord.x < iResolution.x * 0.5 ? 1.0 : 0.0,\n"
        "                     iMouse.x, 1.0);\n"
        "}\n";
    for (const std::string& header : earlierHeaders) {
        // makeProgram, not shaderToyProgram: the source already begins with its header and
        // #version.
        auto program = makeProgram(header + body);
        ASSERT_TRUE(isLinked(*program)) << testGl().program(*program).compileLog;
        // A source that already has an earlier header comes back unchanged, without the current
        // one added on top.
        EXPECT_EQ(withShaderToyHeader((header + body).c_str()), header + body);
        auto effect = makeEffect(program.get());
        FrameInputs inputs = shaderToyFrame();
        // Music time stays at 2 seconds while the beat moves. Beat 2 alone could not tell the two
        // apart, as both would draw 51; beat 5 must draw 128.
        for (float beat : {2.0f, 5.0f}) {
            inputs.beat = beat;
            // iTime / 10 scaled to 255 is beat * 25.5, and adding 0.5 before the cast rounds it: 5
            // gives 128. Green is 255 because x = 80.5 lies left of the middle, 160.
            const Rgba want{uint8_t(beat * 25.5f + 0.5f), 255, 0, 255};
            const Rgba got = drawnAt(*effect, inputs, 80, 45);
            EXPECT_TRUE(near(got, want)) << "beat " << beat << ": " << describe(got);
        }
    }
}

}  // namespace
