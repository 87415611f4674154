// What live coding costs at 1280 x 720 under Xvfb (llvmpipe): one rebuild of
// each built-in program, as the shader editor does after an edit with "Auto
// recompile" ticked (compile both shaders, link a new program, swap it in),
// against one frame drawn with that program. The first frame after a rebuild
// is counted apart: llvmpipe generates the program's machine code at its
// first draw, so that frame carries part of the rebuild. Every rebuild gets a source no
// compile has seen (a changing comment, as typing makes), so the driver's
// shader cache cannot skip the work. The two run alternately within one
// loop; the GL side ends with glFinish, and times are wall-clock because
// llvmpipe works on its own threads.
//
// Run: xvfb-run -a -s "-screen 0 1280x720x24 -noreset" build/bench/bench_shader
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include "bench/BenchCommon.h"
#include "app/Builtin.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/ShaderProgram.h"
#include "render/Render.h"

namespace {

Demo* builtin() {
    static const std::unique_ptr<Demo> demo = [] {
        if (chdir(TARVIK_SOURCE_DIR) != 0) std::perror("chdir");
        return buildBuiltinProduction();
    }();
    return demo.get();
}

// The first built-in effect drawn with program, for its texture inputs and
// feedback; effect inputs are left out so a frame draws this program alone.
const Effect* effectOf(const ShaderProgram* program) {
    for (const Effect* effect : builtin()->effects)
        if (effect->shader == program) return effect;
    return nullptr;
}

void BM_RebuildVsFrame(benchmark::State& state) {
    ShaderProgram* program = builtin()->shaders[size_t(state.range(0))];
    state.SetLabel(program->fragmentPath);
    const Effect* original = effectOf(program);
    Effect effect("bench", program, 0, nullptr, original && original->feedback);
    if (original) effect.textureInputs = original->textureInputs;
    const std::string source = program->fragmentSource;
    FrameInputs inputs;
    inputs.beat = 100.0f;
    inputs.width = benchScreen.width;
    inputs.height = benchScreen.height;
    // The quad and any feedback output exist before timing.
    renderEffect(benchGl(), effect, inputs, RenderTarget::window());

    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    double rebuild = 0, firstFrame = 0, frame = 0;
    long edit = 0;
    for (auto _ : state) {
        program->fragmentSource = source + "\n// edit " + std::to_string(++edit) + "\n";
        const auto start = Clock::now();
        benchGl().rebuild(*program);
        glFinish();
        const auto rebuilt = Clock::now();
        renderEffect(benchGl(), effect, inputs, RenderTarget::window());
        glFinish();
        const auto first = Clock::now();
        renderEffect(benchGl(), effect, inputs, RenderTarget::window());
        glFinish();
        const auto end = Clock::now();
        rebuild += seconds(start, rebuilt);
        firstFrame += seconds(rebuilt, first);
        frame += seconds(first, end);
        state.SetIterationTime(seconds(start, end));
    }
    program->fragmentSource = source;
    benchGl().rebuild(*program);
    if (!benchGl().program(*program).linked()) state.SkipWithError("the built-in program did not link");
    const double n = double(state.iterations());
    state.counters["rebuild_ms"] = rebuild * 1000 / n;
    state.counters["first_frame_ms"] = firstFrame * 1000 / n;
    state.counters["frame_ms"] = frame * 1000 / n;
    state.counters["rebuild_per_frame"] = rebuild / frame;
    state.counters["first_frame_per_frame"] = firstFrame / frame;
}
BENCHMARK(BM_RebuildVsFrame)
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

}  // namespace

int main(int argc, char** argv) {
    return runGlBenchmarks(argc, argv, "Tarvik shader bench");
}
