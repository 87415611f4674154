// Export cost at 1280 x 720 for the built-in production, off screen (no X
// display needed): the same frames rendered into the off-screen target
// alone, rendered and read back, and exported to an H.264/AAC .mp4 (render,
// read-back, encoding on its own thread, muxing, the encoder's final flush).
// Each iteration runs the three over the same 180 frames (six seconds at
// 30 fps), one after the other so load from other processes falls on all
// alike, at a different place of the production each time. The ratio
// export / render is the cost of encoding beside rendering, in wall time
// and, since a loaded machine makes wall time mostly a share of the CPU, in
// the process's CPU time too.
//
// Run: build/bench/bench_export
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>
#include "app/Builtin.h"
#include "app/EmbeddedAssets.h"
#include "rules/BeatClock.h"
#include "app/ClearColour.h"
#include "bench/BenchMode.h"
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "render/DocumentBuild.h"
#include "export/ExportContext.h"
#include "export/ExportStop.h"
#include "export/Exporter.h"
#include "export/FrameSink.h"
#include "rules/MusicPcm.h"
#include "export/OffscreenTarget.h"
extern "C" {
#include <libavutil/log.h>
}

namespace {
constexpr int width = 1280, height = 720, fps = 30, frames = 180;
const double startBeats[] = {40.0, 120.0, 200.0};

struct Setup {
    // As an export holds them: the stop check before the context's threads,
    // the context until the document's GL objects have gone.
    ExportStop stop;
    ExportContext context;
    OffscreenTarget target;
    bool ready = false;
    MemoryBudget memory = documentMemoryBudget();
    LoadedDocument document;
    FrameState frame;
    // The player's clock and clear colour over the built-in production.
    ExportScene scene() const {
        return {*document.demo, *document.gl, BeatRate{}, playerClearColour, ExportDate{}};
    }
};

Setup& setup() {
    static Setup s;
    if (s.ready) return s;
    av_log_set_level(AV_LOG_QUIET);
    std::string error;
    if (!s.context.open(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    if (!createOffscreenTarget(s.target, width, height)) std::exit(1);
    LoadedDocument builtin;
    builtin.demo = buildBuiltinProduction();
    builtin.gl = std::make_unique<DocumentGl>(*builtin.demo, s.memory);
    s.document = std::move(builtin);
    s.frame = prepareExport(s.scene(), s.target, s.stop);
    s.ready = true;
    return s;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double cpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double renderOnly(const OffscreenTarget& target, const FrameClock& clock, bool readBack) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < frames; ++n) {
        drawExportFrame(setup().scene(), setup().frame, frameBeat(clock, n), 0);
        if (readBack) readOffscreenTarget(target, pixels.data());
        glFinish();
    }
    return seconds(start);
}

double exportToFile(const OffscreenTarget& target, const FrameClock& clock) {
    ExportOptions options;
    options.output = "/tmp/tarvik-bench-export-" + std::to_string(getpid()) + ".mp4";
    options.width = width, options.height = height, options.fps = fps;
    MusicPcm music;
    std::string error;
    decodeMusic(embeddedMusic, size_t(embeddedMusicLength), frameSample(clock, 0),
                audioLength(clock, frames) + 50, music, error);
    const auto start = std::chrono::steady_clock::now();
    auto sink = openVideoFile(options, clock, frames, &music, error);
    if (!sink || !exportFrames({setup().scene(), setup().frame, target, clock,
                                FrameRange{0, frames}, &music, *sink, nullptr},
                               error)) {
        std::fprintf(stderr, "export failed: %s %s\n", error.c_str(),
                     sink ? sink->error.c_str() : "");
        std::exit(1);
    }
    const double taken = seconds(start);
    std::remove(options.output.c_str());
    return taken;
}

void BM_ExportVsOffscreenRender(benchmark::State& state) {
    Setup& s = setup();
    double render = 0, readBack = 0, exported = 0, renderCpu = 0, exportCpu = 0;
    int i = 0;
    for (auto _ : state) {
        const FrameClock clock = frameClockAt(startBeats[i++ % 3], fps, BeatRate{}, musicSampleRate);
        const double cpu0 = cpuSeconds();
        const double r = renderOnly(s.target, clock, false);
        const double cpu1 = cpuSeconds();
        const double rb = renderOnly(s.target, clock, true);
        const double cpu2 = cpuSeconds();
        const double e = exportToFile(s.target, clock);
        renderCpu += cpu1 - cpu0;
        exportCpu += cpuSeconds() - cpu2;
        render += r, readBack += rb, exported += e;
        state.SetIterationTime(r + rb + e);
    }
    const double n = double(state.iterations()) * frames;
    state.counters["render_ms"] = render * 1000 / n;
    state.counters["render_readback_ms"] = readBack * 1000 / n;
    state.counters["export_ms"] = exported * 1000 / n;
    state.counters["export_fps"] = n / exported;
    state.counters["ratio"] = exported / render;
    state.counters["ratio_to_readback"] = exported / readBack;
    state.counters["render_cpu_ms"] = renderCpu * 1000 / n;
    state.counters["export_cpu_ms"] = exportCpu * 1000 / n;
    state.counters["cpu_ratio"] = exportCpu / renderCpu;
}
BENCHMARK(BM_ExportVsOffscreenRender)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchIterations(3));
}  // namespace

BENCHMARK_MAIN();
