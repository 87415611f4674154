// Render-engine cost at 1280 x 720 under Xvfb (llvmpipe): an effect drawn
// through renderEffect against the same program drawn by a bare loop (the
// engine's own overhead per frame), a three-effect feedback chain like the
// game of life and a chain of three feedback effects, and each event of the
// built-in production, against the same programs drawn by hand: bare into the
// back buffer, and for chains also into hand-written targets (what any
// correct loop pays on this driver for drawing into a texture and then
// sampling it). Each pair runs alternately within one loop; the GL side ends
// with glFinish so the driver's work is inside the measured time, and times
// are wall-clock because llvmpipe renders on its own threads.
//
// Run: xvfb-run -a -s "-screen 0 1280x720x24 -noreset" build/bench/bench_render
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include "bench/BenchCommon.h"
#include "app/Builtin.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/ShaderProgram.h"
#include "render/EffectDraw.h"
#include "render/EffectTarget.h"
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
    inputs.width = benchScreen.width;
    inputs.height = benchScreen.height;
    return inputs;
}

// What a hand-written loop does for one full-window draw of a program.
void bareDraw(const ShaderProgram& p, GLuint vertexArray, const std::vector<GLuint>& inputs,
              float beat) {
    const ProgramGl& gl = benchGl().program(p);
    glUseProgram(gl.program);
    for (size_t unit = 0; unit < inputs.size(); ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, inputs[unit]);
        if (unit < textureUnitInputs) glUniform1i(gl.location(textureInput(unit)), GLint(unit));
    }
    glUniform1f(gl.location(EngineInput::beat), beat);
    glUniform1i(gl.location(EngineInput::sound), 0);
    glUniform2f(gl.location(EngineInput::resolution), float(benchScreen.width),
                float(benchScreen.height));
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
            renderEffect(benchGl(), effect, frame, RenderTarget::window());
            glFinish();
        },
        [&] {
            bareDraw(*plasma, benchGl().effect(quad).quadVertexArray, inputs, frame.beat);
            glFinish();
        },
        "render_ms", "bare_ms");
}
BENCHMARK(BM_PlasmaRenderVsBareLoop)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(3.0));

// A chain (inputs first) drawn by hand. Bare: every program straight into
// the back buffer, reading the outputs as they are. With targets: what a
// hand-written loop must do at least to draw it right, each input into its
// own texture and a played feedback effect through its texture onto the
// window, with none of the engine's bookkeeping.
void drawChainByHand(const std::vector<Effect*>& chain, float beat, bool intoTargets) {
    for (Effect* e : chain) {
        EffectGl& gl = benchGl().effect(*e);
        const bool intoTexture = intoTargets && (e != chain.back() || e->feedback);
        if (intoTexture) {
            bindOutputForDrawing(gl);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, benchScreen.width, benchScreen.height);
        }
        std::vector<GLuint> inputs;
        if (e->feedback) inputs.push_back(gl.outputTexture);
        for (const TextureInput& texture : e->textureInputs)
            inputs.push_back(benchGl().textureName(texture));
        for (Effect* input : e->effectInputs)
            inputs.push_back(benchGl().effect(*input).outputTexture);
        bareDraw(*e->shader, gl.quadVertexArray, inputs, beat);
        if (intoTexture) finishOutput(gl);
    }
    if (intoTargets && chain.back()->feedback) copyOutputTo(benchGl().effect(*chain.back()), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The chain through render against the same programs drawn by hand
// (drawChainByHand).
void compareChain(benchmark::State& state, const std::vector<Effect*>& chain, float beat,
                  bool intoTargets, const std::string& name = "") {
    state.SetLabel(name + (intoTargets ? " hand-written targets" : " bare draws"));
    const FrameInputs frame = frameAt(beat);
    renderEffect(benchGl(), *chain.back(), frame, RenderTarget::window());
    compare(
        state,
        [&] {
            renderEffect(benchGl(), *chain.back(), frame, RenderTarget::window());
            glFinish();
        },
        [&] {
            drawChainByHand(chain, frame.beat, intoTargets);
            glFinish();
        },
        "chain_ms", "hand_ms");
}

// The game of life: a feedback effect, a copy reading it, a copy played.
void BM_LifeChain(benchmark::State& state) {
    auto life = program(lifeSource), front = program(copySource), post = program(copySource);
    Effect back("gol_back", life.get(), 0, nullptr, true);
    Effect middle("gol_front", front.get(), 0, &back, false);
    Effect last("gol_post", post.get(), 0, &middle, false);
    // Seeds the board and makes the outputs.
    renderEffect(benchGl(), last, frameAt(0.0f), RenderTarget::window());
    compareChain(state, {&back, &middle, &last}, 1.0f, state.range(0) == 1);
}
BENCHMARK(BM_LifeChain)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(3.0));

// Three feedback effects, each reading its own last frame and the one before
// it in the chain, the last played directly: every draw goes into a target
// and swaps, and the played one is copied onto the window.
void BM_FeedbackChain(benchmark::State& state) {
    auto first = program(copySource), second = program(copySource), third = program(copySource);
    Effect a("a", first.get(), 0, nullptr, true);
    Effect b("b", second.get(), 0, &a, true);
    Effect c("c", third.get(), 0, &b, true);
    compareChain(state, {&a, &b, &c}, 1.0f, state.range(0) == 1);
}
BENCHMARK(BM_FeedbackChain)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(3.0));

// Each event of the built-in production at the middle of its range, drawn
// through render against the same program(s) drawn by hand: bare, and for the
// game of life (event 5) also into hand-written targets.
Demo* builtin() {
    static const std::unique_ptr<Demo> demo = [] {
        if (chdir(TARVIK_SOURCE_DIR) != 0) std::perror("chdir");
        return buildBuiltinProduction();
    }();
    return demo.get();
}

void BM_BuiltinEvent(benchmark::State& state) {
    const Event* event = builtin()->events[size_t(state.range(0))];
    std::vector<Effect*> chain;
    for (Effect* e = event->effect; e;
         e = e->effectInputs.empty() ? nullptr : e->effectInputs.front())
        chain.insert(chain.begin(), e);
    compareChain(state, chain, (event->start + event->end) / 2, state.range(1) == 1,
                 event->name);
}
BENCHMARK(BM_BuiltinEvent)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {0}})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

}  // namespace

int main(int argc, char** argv) {
    return runGlBenchmarks(argc, argv, "Tarvik render bench");
}
