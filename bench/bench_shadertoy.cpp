// What ShaderToy programs cost beyond other programs, at 1280 x 720:
// - making the ShaderToy copy of a 1920 x 1080 image (read back, reordered,
//   uploaded with mipmaps), done once per image at its first use, against
//   one frame that samples the image through "tex";
// - a frame of a ShaderToy program that samples the image on iChannel0 and
//   reads every ShaderToy uniform, against the same picture drawn by a plain
//   program through "tex".
//
// Run: xvfb-run -a -s "-screen 0 1280x720x24 -noreset" build/bench/bench_shadertoy
#include <memory>
#include <string>
#include <vector>
#include "bench/BenchCommon.h"
#include "document/Effect.h"
#include "document/ShaderProgram.h"
#include "rules/ShaderText.h"
#include "render/DocumentGl.h"
#include "render/GlTexture.h"
#include "render/Render.h"
#include "render/ShaderToyImages.h"

namespace {

const char* const vertexSource =
    "#version 150\nin vec3 vp;\nvoid main() { gl_Position = vec4(vp, 1.0); }\n";

std::unique_ptr<ShaderProgram> program(const std::string& fragment) {
    return std::make_unique<ShaderProgram>("bench.vert", vertexSource, "bench.frag", fragment);
}

uint32_t fullHdImage() {
    std::vector<uint8_t> pixels(size_t(1920) * 1080 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    return createTexture(1920, 1080, pixels.data(), clampWrapMode());
}

FrameInputs frame() {
    FrameInputs inputs;
    inputs.beat = 10.0f;
    inputs.width = benchScreen.width;
    inputs.height = benchScreen.height;
    return inputs;
}

const std::string plainSource =
    "#version 150\nout vec4 c;\nuniform sampler2D tex;\nuniform vec2 resolution;\n"
    "void main() { c = texture(tex, gl_FragCoord.xy / resolution).abgr; }\n";
const std::string shaderToySource =
    std::string(shaderToyHeader) +
    "void mainImage(out vec4 O, vec2 I) {\n"
    "    O = texture(iChannel0, I / iResolution.xy) + 1e-6 * (iTime + iTimeDelta +\n"
    "        iFrameRate + float(iFrame) + iMouse.x + iDate.w + iSampleRate +\n"
    "        iChannelTime[0] + iChannelResolution[0].x);\n"
    "}\n";

void BM_CopyVsFrame(benchmark::State& state) {
    MemoryBudget memory = documentMemoryBudget();
    DocumentGl gl(memory);
    const uint32_t image = fullHdImage();
    auto plain = program(plainSource);
    Effect effect("plain", plain.get(), nullptr, nullptr, false);
    effect.textureInputs = {TextureInput::bare(image)};
    const FrameInputs inputs = frame();
    renderEffect(gl, effect, inputs, RenderTarget::window());
    compare(
        state,
        [&] {
            gl.shaderToyImages().copyOf(image);
            glFinish();
            gl.shaderToyImages().forget(image);
        },
        [&] {
            renderEffect(gl, effect, inputs, RenderTarget::window());
            glFinish();
        },
        "copy_ms", "frame_ms");
    deleteTexture(image);
}
BENCHMARK(BM_CopyVsFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

void BM_ShaderToyFrameVsPlainFrame(benchmark::State& state) {
    MemoryBudget memory = documentMemoryBudget();
    DocumentGl gl(memory);
    const uint32_t image = fullHdImage();
    auto plain = program(plainSource);
    auto shaderToy = program(shaderToySource);
    if (!gl.program(*shaderToy).linked())
        state.SkipWithError("the ShaderToy program did not link");
    Effect plainEffect("plain", plain.get(), nullptr, nullptr, false);
    Effect shaderToyEffect("shadertoy", shaderToy.get(), nullptr, nullptr, false);
    plainEffect.textureInputs = {TextureInput::bare(image)};
    shaderToyEffect.textureInputs = {TextureInput::bare(image)};
    const FrameInputs inputs = frame();
    renderEffect(gl, plainEffect, inputs, RenderTarget::window());
    // The copy exists before timing.
    renderEffect(gl, shaderToyEffect, inputs, RenderTarget::window());
    compare(
        state,
        [&] {
            renderEffect(gl, shaderToyEffect, inputs, RenderTarget::window());
            glFinish();
        },
        [&] {
            renderEffect(gl, plainEffect, inputs, RenderTarget::window());
            glFinish();
        },
        "shadertoy_ms", "plain_ms");
    deleteTexture(image);
}
BENCHMARK(BM_ShaderToyFrameVsPlainFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

}  // namespace

int main(int argc, char** argv) { return runGlBenchmarks(argc, argv, "Tarvik ShaderToy bench"); }
