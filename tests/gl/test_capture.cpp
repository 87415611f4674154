// Effect outputs: an input effect's output reaches its parent in GL
// orientation, a three-effect feedback chain (the game of life) advances one
// generation per frame, and an effect reached twice in a frame (listed twice,
// or shared in a diamond) is drawn into its output once, counted.
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>
#include "tests/gl/RenderTest.h"

namespace {

TEST(Capture, InputOutputIsInGlOrientation) {
    // A pattern that differs along both axes and from pixel to pixel.
    auto patternProgram = makeProgram(fragment(
        "uniform vec2 resolution;\n"
        "void main() {\n"
        "    vec2 p = gl_FragCoord.xy;\n"
        "    colour = vec4(p.x / resolution.x, p.y / resolution.y,\n"
        "                  fract(p.x * 0.37 + p.y * 0.11), 1.0);\n"
        "}\n"));
    auto copy = copyProgram();
    auto pattern = makeEffect(patternProgram.get());
    auto parent = std::make_unique<Effect>("parent", copy.get(), nullptr, pattern.get(), false);

    render(*pattern);
    const std::vector<uint8_t> drawn = readBackBuffer();
    clearTo(0, 0, 0);
    render(*parent);
    const std::vector<uint8_t> seen = readBackBuffer();

    ASSERT_NE(testGl().effect(*pattern).outputTexture, 0u);
    const std::vector<uint8_t> output = readTexture(testGl().effect(*pattern).outputTexture);
    ASSERT_EQ(output.size(), drawn.size());
    size_t mismatches = 0, outputMismatches = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (i % 4 == 3) continue;  // the back buffer's alpha is not defined here
        if (drawn[i] != seen[i]) ++mismatches;
        if (drawn[i] != output[i]) ++outputMismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(outputMismatches, 0u);
}

using Cells = std::set<std::pair<int, int>>;

Cells lifeStep(const Cells& alive) {
    std::set<std::pair<int, int>> candidates;
    for (auto [x, y] : alive)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) candidates.insert({x + dx, y + dy});
    Cells next;
    for (auto [x, y] : candidates) {
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && alive.count({x + dx, y + dy})) ++neighbours;
        if (neighbours == 3 || (neighbours == 2 && alive.count({x, y}))) next.insert({x, y});
    }
    return next;
}

Cells cellsOnScreen() {
    const std::vector<uint8_t> pixels = readBackBuffer();
    Cells alive;
    for (int y = 0; y < testScreen.height; ++y)
        for (int x = 0; x < testScreen.width; ++x)
            if (pixels[(size_t(y) * testScreen.width + x) * 4] > 127) alive.insert({x, y});
    return alive;
}

TEST(Capture, FeedbackChainAdvancesOneGenerationPerFrame) {
    // A glider, a blinker and an R-pentomino, far enough from the edges.
    const Cells seed = {{41, 40}, {42, 41}, {40, 42}, {41, 42}, {42, 42},
                        {200, 50}, {201, 50}, {202, 50},
                        {161, 90}, {162, 90}, {160, 91}, {161, 91}, {161, 92}};
    std::string seedList;
    for (auto [x, y] : seed)
        seedList += std::string(seedList.empty() ? "" : ", ") + "ivec2(" + std::to_string(x) +
                    ", " + std::to_string(y) + ")";
    // Beat 0 seeds the board; every later frame computes the next generation
    // from the effect's own previous output.
    auto backProgram = makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "uniform vec2 resolution;\n"
        "uniform float beat;\n"
        "const ivec2 seed[" + std::to_string(seed.size()) + "] = ivec2[](" + seedList + ");\n"
        "float cell(vec2 offset) {\n"
        "    return texture(tex, (gl_FragCoord.xy + offset) / resolution).r > 0.5 ? 1.0 : 0.0;\n"
        "}\n"
        "void main() {\n"
        "    if (beat < 0.5) {\n"
        "        float alive = 0.0;\n"
        "        for (int i = 0; i < seed.length(); ++i)\n"
        "            if (ivec2(gl_FragCoord.xy) == seed[i]) alive = 1.0;\n"
        "        colour = vec4(vec3(alive), 1.0);\n"
        "        return;\n"
        "    }\n"
        "    float n = cell(vec2(-1, -1)) + cell(vec2(0, -1)) + cell(vec2(1, -1)) +\n"
        "              cell(vec2(-1, 0)) + cell(vec2(1, 0)) +\n"
        "              cell(vec2(-1, 1)) + cell(vec2(0, 1)) + cell(vec2(1, 1));\n"
        "    float self = cell(vec2(0, 0));\n"
        "    colour = vec4(vec3(n == 3.0 || (self == 1.0 && n == 2.0) ? 1.0 : 0.0), 1.0);\n"
        "}\n"));
    ASSERT_TRUE(isLinked(*backProgram)) << testGl().program(*backProgram).compileLog;
    auto frontProgram = copyProgram();
    auto postProgram = copyProgram();
    Effect back("gol_back", backProgram.get(), 0, nullptr, true);
    Effect front("gol_front", frontProgram.get(), 0, &back, false);
    Effect post("gol_post", postProgram.get(), 0, &front, false);

    Cells want = seed;
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        clearTo(0, 0, 0);
        render(post, float(frame));
        EXPECT_EQ(cellsOnScreen(), want);
        want = lifeStep(want);
    }
}

// Each draw adds 10/255 to the counter's own previous output, so what it
// shows tells how many times it was drawn.
std::unique_ptr<ShaderProgram> counterProgram() {
    return makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "void main() {\n"
        "    colour = vec4(texture(tex, vec2(0.5)).rgb + vec3(10.0 / 255.0), 1.0);\n"
        "}\n"));
}

// Shows "tex" in red and "tex1" in green.
std::unique_ptr<ShaderProgram> twoInputProgram() {
    return makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "uniform sampler2D tex1;\n"
        "void main() {\n"
        "    colour = vec4(texture(tex, vec2(0.5)).r, texture(tex1, vec2(0.5)).r, 0.0, 1.0);\n"
        "}\n"));
}

TEST(Capture, EffectListedTwiceIsDrawnOncePerFrame) {
    auto counting = counterProgram();
    auto both = twoInputProgram();
    Effect counter("counter", counting.get(), 0, nullptr, true);
    Effect parent("parent", both.get(), 0, &counter, false);
    parent.effectInputs.push_back(&counter);

    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const FrameCounts counts = render(parent);
        EXPECT_EQ(counts.rendered, 2u);
        EXPECT_EQ(counts.outputs, 1u);
        // Both units see the one output, and the counter advanced once.
        const uint8_t steps = uint8_t(10 * frame);
        EXPECT_TRUE(near(opaque(readPixel(100, 100)), Rgba{steps, steps, 0, 255}, 1))
            << describe(readPixel(100, 100));
    }
}

TEST(Capture, DiamondDrawsTheSharedInputOncePerFrame) {
    // a reads b and c; b and c both read d, a feedback counter.
    auto counting = counterProgram();
    auto copyB = copyProgram(), copyC = copyProgram();
    auto both = twoInputProgram();
    Effect d("d", counting.get(), 0, nullptr, true);
    Effect b("b", copyB.get(), 0, &d, false);
    Effect c("c", copyC.get(), 0, &d, false);
    Effect a("a", both.get(), 0, &b, false);
    a.effectInputs.push_back(&c);

    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const FrameCounts counts = render(a);
        EXPECT_EQ(counts.rendered, 4u);
        EXPECT_EQ(counts.outputs, 3u);
        const uint8_t steps = uint8_t(10 * frame);
        EXPECT_TRUE(near(opaque(readPixel(100, 100)), Rgba{steps, steps, 0, 255}, 1))
            << describe(readPixel(100, 100));
    }
}

}  // namespace
