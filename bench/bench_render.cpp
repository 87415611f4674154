// Render-engine cost at 1280 x 720 under Xvfb (llvmpipe): an effect drawn
// through renderEffect against the same program drawn by a bare loop (the
// engine's own overhead per frame), a three-effect feedback chain like the
// game of life against its three bare draws (what the two captures cost), and
// one capture against a plain memcpy of the same bytes, and each event of the
// built-in production against its programs drawn bare. Each pair runs
// alternately within one loop; the GL side ends with glFinish so the driver's
// work is inside the measured time, and times are wall-clock because llvmpipe
// renders on its own threads.
//
// Run: xvfb-run -a -s "-screen 0 1280x720x24 -noreset" build/bench/bench_render
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <unistd.h>
#include "bench/BenchCommon.h"
#include "app/Builtin.h"
#include "app/ScreenSize.h"
#include "document/Buffer.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/ShaderProgram.h"
#include "render/EffectDraw.h"
#include "render/GlTexture.h"
#include "render/Render.h"

namespace {

const char* const vertexSource =
    "#version 150\n"
    "in vec3 vp;\n"
    "void main() { gl_Position = vec4(vp, 1.0); }\n";

// A plasma of the kind the productions use: a 16-step loop of trigonometry
// per pixel, the beat and sound uniforms and one image input.
const char* const plasmaSource =
    "#version 150\n"
    "uniform float beat;\n"
    "uniform int sound;\n"
    "uniform vec2 resolution;\n"
    "uniform sampler2D tex;\n"
    "out vec4 colour;\n"
    "void main() {\n"
    "    vec2 uv = gl_FragCoord.xy / resolution;\n"
    "    float v = 0.0;\n"
    "    for (int i = 0; i < 16; ++i) {\n"
    "        float f = float(i) * 0.37 + beat * 0.1;\n"
    "        v += sin(uv.x * 10.0 * cos(f) + uv.y * 7.0 * sin(f) + f);\n"
    "    }\n"
    "    vec4 image = texture(tex, vec2(uv.x, 1.0 - uv.y));\n"
    "    colour = vec4(0.5 + 0.5 * sin(v + vec3(0.0, 2.0, 4.0)) + image.abg * 0.2\n"
    "                  + float(sound) / 32768.0, 1.0);\n"
    "}\n";

const char* const lifeSource =
    "#version 150\n"
    "uniform sampler2D tex;\n"
    "uniform vec2 resolution;\n"
    "uniform float beat;\n"
    "out vec4 colour;\n"
    "float cell(vec2 offset) {\n"
    "    return texture(tex, (gl_FragCoord.xy + offset) / resolution).r > 0.5 ? 1.0 : 0.0;\n"
    "}\n"
    "void main() {\n"
    "    if (beat < 0.5) {\n"
    "        float h = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);\n"
    "        colour = vec4(vec3(h > 0.7 ? 1.0 : 0.0), 1.0);\n"
    "        return;\n"
    "    }\n"
    "    float n = cell(vec2(-1, -1)) + cell(vec2(0, -1)) + cell(vec2(1, -1)) +\n"
    "              cell(vec2(-1, 0)) + cell(vec2(1, 0)) +\n"
    "              cell(vec2(-1, 1)) + cell(vec2(0, 1)) + cell(vec2(1, 1));\n"
    "    float self = cell(vec2(0, 0));\n"
    "    colour = vec4(vec3(n == 3.0 || (self == 1.0 && n == 2.0) ? 1.0 : 0.0), 1.0);\n"
    "}\n";

const char* const copySource =
    "#version 150\n"
    "uniform sampler2D tex;\n"
    "uniform vec2 resolution;\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(texture(tex, gl_FragCoord.xy / resolution).rgb, 1.0); }\n";

std::unique_ptr<ShaderProgram> program(const char* fragmentSource) {
    return std::make_unique<ShaderProgram>("bench.vert", vertexSource, "bench.frag",
                                           fragmentSource);
}

GLuint imageTexture() {
    std::vector<uint8_t> pixels(size_t(256) * 256 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    return createTexture(256, 256, pixels.data(), clampWrapMode());
}

// A frame of the benchmark window at the given beat.
FrameInputs frameAt(float beat) {
    FrameInputs inputs;
    inputs.beat = beat;
    inputs.width = screenSize->width;
    inputs.height = screenSize->height;
    return inputs;
}

// What a hand-written loop does for one full-window draw of a program.
void bareDraw(const ShaderProgram& p, GLuint vertexArray, const std::vector<GLuint>& inputs,
              float beat) {
    glUseProgram(benchGl().program(p).program);
    for (size_t unit = 0; unit < inputs.size(); ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, inputs[unit]);
    }
    if (benchGl().program(p).beatLocation != -1) glUniform1f(benchGl().program(p).beatLocation, beat);
    if (benchGl().program(p).soundLocation != -1) glUniform1i(benchGl().program(p).soundLocation, 0);
    if (benchGl().program(p).texLocations[0] != -1) glUniform1i(benchGl().program(p).texLocations[0], 0);
    if (benchGl().program(p).resolutionLocation != -1)
        glUniform2f(benchGl().program(p).resolutionLocation, float(screenSize->width), float(screenSize->height));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void BM_PlasmaRenderVsBareLoop(benchmark::State& state) {
    auto plasma = program(plasmaSource);
    const GLuint image = imageTexture();
    Effect effect("plasma", plasma.get(), nullptr, nullptr, false);
    effect.textureInputs.push_back(TextureInput::bare(image));
    // A second effect only provides a quad for the bare loop.
    Effect quad("quad", plasma.get(), 0, nullptr, false);
    setupQuad(benchGl().effect(quad), benchGl().program(*quad.shader));
    const std::vector<GLuint> inputs{image};
    const FrameInputs frame = frameAt(200.0f);
    compare(
        state,
        [&] {
            renderEffect(benchGl(), effect, frame);
            glFinish();
        },
        [&] {
            bareDraw(*plasma, benchGl().effect(quad).quadVertexArray, inputs, frame.beat);
            glFinish();
        },
        "render_ms", "bare_ms");
}
BENCHMARK(BM_PlasmaRenderVsBareLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// The chain through render (two captures per frame) against the same three
// programs drawn by hand with no captures between them: the difference is
// what moving two frames through CPU memory costs.
void BM_LifeChainRenderVsBareDraws(benchmark::State& state) {
    auto life = program(lifeSource), front = program(copySource), post = program(copySource);
    Effect back("gol_back", life.get(), 0, nullptr, true);
    Effect middle("gol_front", front.get(), 0, &back, false);
    Effect last("gol_post", post.get(), 0, &middle, false);
    renderEffect(benchGl(), last, frameAt(0.0f));  // seeds the board and makes the outputs
    const FrameInputs frame = frameAt(1.0f);
    compare(
        state,
        [&] {
            renderEffect(benchGl(), last, frame);
            glFinish();
        },
        [&] {
            bareDraw(*life, benchGl().effect(back).quadVertexArray, {benchGl().effect(back).outputTexture}, frame.beat);
            bareDraw(*front, benchGl().effect(middle).quadVertexArray, {benchGl().effect(back).outputTexture}, frame.beat);
            bareDraw(*post, benchGl().effect(last).quadVertexArray, {benchGl().effect(middle).outputTexture}, frame.beat);
            glFinish();
        },
        "chain_ms", "bare_ms");
}
BENCHMARK(BM_LifeChainRenderVsBareDraws)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

void BM_CaptureVsMemcpy(benchmark::State& state) {
    Effect effect("captured", nullptr, nullptr, nullptr, false);
    const FrameInputs frame = frameAt(0.0f);
    captureEffect(benchGl(), effect, frame);
    Buffer copy(frame.width, frame.height);
    compare(
        state,
        [&] {
            captureEffect(benchGl(), effect, frame);
            glFinish();
        },
        [&] {
            std::memcpy(copy.pixels, benchGl().effect(effect).readback->pixels, copy.size);
            benchmark::DoNotOptimize(copy.pixels);
            benchmark::ClobberMemory();
        },
        "capture_ms", "memcpy_ms");
}
BENCHMARK(BM_CaptureVsMemcpy)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// Each event of the built-in production at the middle of its range, drawn
// through render against the same program(s) drawn by the bare loop. The
// game-of-life event's baseline is its three programs drawn without the two
// captures between them.
Demo* builtin() {
    static const std::unique_ptr<Demo> demo = [] {
        if (chdir(TARVIK_SOURCE_DIR) != 0) std::perror("chdir");
        return buildBuiltinProduction();
    }();
    return demo.get();
}

void BM_BuiltinEvent(benchmark::State& state) {
    const Event* event = builtin()->events[size_t(state.range(0))];
    state.SetLabel(event->name);
    Effect* effect = event->effect;
    const FrameInputs frame = frameAt((event->start + event->end) / 2);
    renderEffect(benchGl(), *effect, frame);  // outputs exist before the first timed frame
    std::vector<Effect*> chain;
    for (Effect* e = effect; e; e = e->effectInputs.empty() ? nullptr : e->effectInputs.front())
        chain.insert(chain.begin(), e);
    compare(
        state,
        [&] {
            renderEffect(benchGl(), *effect, frame);
            glFinish();
        },
        [&] {
            for (Effect* e : chain) {
                std::vector<GLuint> inputs;
                if (e->feedback) inputs.push_back(benchGl().effect(*e).outputTexture);
                for (const TextureInput& texture : e->textureInputs)
                    inputs.push_back(benchGl().textureName(texture));
                for (Effect* input : e->effectInputs)
                    inputs.push_back(benchGl().effect(*input).outputTexture);
                bareDraw(*e->shader, benchGl().effect(*e).quadVertexArray, inputs, frame.beat);
            }
            glFinish();
        },
        "render_ms", "bare_ms");
}
BENCHMARK(BM_BuiltinEvent)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return runGlBenchmarks(argc, argv, "Tarvik render bench");
}
