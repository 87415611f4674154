// What sync tracks add to a frame under Xvfb (llvmpipe): the played program
// reads 100 tracks of 1,000 keys each, against the same program in a
// document without tracks (its uniforms then stay 0). Both frames go through
// drawFrame at the same beats, alternately within one loop, each ended with
// glFinish: at 1280 x 720, and at 16 x 16, where the pixels cost next to
// nothing and what the tracks cost the CPU shows.
//
// Run: xvfb-run -a -s "-screen 0 1280x720x24 -noreset" build/bench/bench_tracks
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include "bench/BenchCommon.h"
#include "document/Demo.h"
#include "render/FrameState.h"

namespace {

constexpr int trackCount = 100;
constexpr int keysPerTrack = 1000;

const char* const vertexSource =
    "#version 150\n"
    "in vec3 vp;\n"
    "void main() { gl_Position = vec4(vp, 1.0); }\n";

// Declares t0 .. t99 and sums them into the colour, so none is optimised away.
std::string readsEveryTrack() {
    std::string source = "#version 150\nuniform vec2 resolution;\nout vec4 colour;\n";
    std::string sum = "0.0";
    for (int i = 0; i < trackCount; ++i) {
        source += "uniform float t" + std::to_string(i) + ";\n";
        sum += " + t" + std::to_string(i);
    }
    return source + "void main() {\n    vec2 uv = gl_FragCoord.xy / resolution;\n" +
           "    colour = vec4(uv, fract(" + sum + "), 1.0);\n}\n";
}

// One event over the whole run playing the program; tracks when asked.
std::unique_ptr<Demo> playedDocument(bool withTracks) {
    auto demo = std::make_unique<Demo>();
    ShaderProgram* program = demo->shaders.push_back(
        new ShaderProgram("bench.vert", vertexSource, "bench.frag", readsEveryTrack()));
    Effect* effect = demo->effects.push_back(new Effect("e", program, nullptr, nullptr, false));
    demo->events.push_back(new Event("all", effect, -1.0f, 1e6f));
    if (!withTracks) return demo;
    for (int t = 0; t < trackCount; ++t) {
        auto track = std::make_unique<SyncTrack>("t" + std::to_string(t));
        std::vector<SyncKey> keys;
        for (int k = 0; k < keysPerTrack; ++k)
            keys.push_back({float(k) * 0.25f, float((k * 7 + t) % 11) / 10.0f,
                            Interpolation(k % interpolationCount)});
        track->setKeys(std::move(keys));
        demo->tracks.insert(demo->tracks.size(), std::move(track));
    }
    return demo;
}

void BM_FrameWithTracksVsWithout(benchmark::State& state) {
    auto tracked = playedDocument(true), plain = playedDocument(false);
    MemoryBudget memory = documentMemoryBudget();
    DocumentGl trackedGl(*tracked, memory), plainGl(*plain, memory);
    FrameState trackedFrame, plainFrame;
    trackedFrame.target = plainFrame.target =
        RenderTarget::window(int32_t(state.range(0)), int32_t(state.range(1)));
    float beat = 0.0f;
    compare(
        state,
        [&] {
            beat = beat >= 250.0f ? 0.0f : beat + 0.37f;
            trackedFrame.inputs.beat = beat;
            drawFrame(trackedGl, trackedFrame);
            glFinish();
        },
        [&] {
            plainFrame.inputs.beat = beat;
            drawFrame(plainGl, plainFrame);
            glFinish();
        },
        "tracks_ms", "plain_ms");
}
BENCHMARK(BM_FrameWithTracksVsWithout)
    ->Args({benchScreen.width, benchScreen.height})
    ->Args({16, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(5.0));

}  // namespace

int main(int argc, char** argv) {
    return runGlBenchmarks(argc, argv, "Tarvik sync tracks bench");
}
