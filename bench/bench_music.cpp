// What the music texture adds to a frame under Xvfb (llvmpipe): a program
// that reads `uniform sampler2D music;` against the same picture from a
// program that reads no music, both through drawFrame, alternately within
// one loop, each ended with glFinish. Playing, the music advances a 60th of
// a second per frame (one FFT and one upload); seeking, it jumps 10 s per
// frame (the whole smoothing history of 48 FFTs); still, it stays at one
// moment, so only the sampling differs. At 1280 x 720, and at
// 16 x 16, where the pixels cost next to nothing and the analysis shows.
// The analysis alone (no GL) is timed too, and the first frame at the
// middle of an hour of music (the committed track joined 15 times): the
// track's listing and the window around the moment, against decoding the
// whole track as the texture once did, with the bytes each holds.
//
// Run: xvfb-run -a -s "-screen 0 1280x720x24 -noreset" build/bench/bench_music
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include "bench/BenchCommon.h"
#include "document/Demo.h"
#include "render/FrameState.h"
#include "render/MonoMusicDecode.h"
#include "render/MusicTexture.h"
#include "tests/WholeMp3.h"

namespace {

const char* const vertexSource =
    "#version 150\n"
    "in vec3 vp;\n"
    "void main() { gl_Position = vec4(vp, 1.0); }\n";

// Both draw a gradient; one adds the spectrum under each column.
std::string fragmentSource(bool readsMusic) {
    return std::string("#version 150\nuniform vec2 resolution;\nout vec4 colour;\n") +
           (readsMusic ? "uniform sampler2D music;\n" : "") +
           "void main() {\n    vec2 uv = gl_FragCoord.xy / resolution;\n" +
           (readsMusic ? "    float s = texture(music, vec2(uv.x, 0.25)).r;\n"
                       : "    float s = uv.x * 0.5;\n") +
           "    colour = vec4(uv, s, 1.0);\n}\n";
}

std::unique_ptr<Demo> playedDocument(bool readsMusic) {
    auto demo = std::make_unique<Demo>();
    ShaderProgram* program = demo->shaders.push_back(
        new ShaderProgram("bench.vert", vertexSource, "bench.frag", fragmentSource(readsMusic)));
    Effect* effect = demo->effects.push_back(new Effect("e", program, nullptr, nullptr, false));
    demo->events.push_back(new Event("all", effect, -1.0f, 1e6f));
    return demo;
}

const std::vector<unsigned char>& trackBytes() {
    static const std::vector<unsigned char> bytes = [] {
        std::ifstream file(std::string(TARVIK_SOURCE_DIR) + "/assets/track.mp3", std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), {});
    }();
    return bytes;
}

void frameWithMusicVsWithout(benchmark::State& state, double step) {
    auto music = playedDocument(true), plain = playedDocument(false);
    MemoryBudget memory = documentMemoryBudget();
    DocumentGl musicGl(*music, memory), plainGl(*plain, memory);
    MusicTexture texture(MusicTexture::Decode::Wait, memory);
    texture.setMusic(nullptr, trackBytes().data(), trackBytes().size());
    FrameState musicFrame, plainFrame;
    musicFrame.target = plainFrame.target =
        RenderTarget::window(int32_t(state.range(0)), int32_t(state.range(1)));
    musicFrame.inputs.music = &texture;
    double seconds = 5.0;
    compare(
        state,
        [&] {
            seconds = seconds >= 200.0 ? 5.0 : seconds + step;
            musicFrame.inputs.musicSeconds = float(seconds);
            drawFrame(musicGl, musicFrame);
            glFinish();
        },
        [&] {
            plainFrame.inputs.musicSeconds = float(seconds);
            drawFrame(plainGl, plainFrame);
            glFinish();
        },
        "music_ms", "plain_ms");
}

void BM_PlayingFrameWithMusicVsWithout(benchmark::State& state) {
    frameWithMusicVsWithout(state, 1.0 / 60.0);
}
void BM_SeekingFrameWithMusicVsWithout(benchmark::State& state) {
    frameWithMusicVsWithout(state, 10.0);
}
// The music held at one moment (paused): the sampling alone, no FFT or
// upload after the first frame; playing minus this is what they cost.
void BM_StillFrameWithMusicVsWithout(benchmark::State& state) {
    frameWithMusicVsWithout(state, 0.0);
}
BENCHMARK(BM_PlayingFrameWithMusicVsWithout)
    ->Args({benchScreen.width, benchScreen.height})
    ->Args({16, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(3.0));
BENCHMARK(BM_StillFrameWithMusicVsWithout)
    ->Args({benchScreen.width, benchScreen.height})
    ->Args({16, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(3.0));
BENCHMARK(BM_SeekingFrameWithMusicVsWithout)
    ->Args({16, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(3.0));

// The analysis alone, playing: one new FFT and the smoothing sum per frame.
void BM_AnalysisPerFrame(benchmark::State& state) {
    auto track = std::make_shared<Mp3MonoMusic>(trackBytes().data(), trackBytes().size());
    track->scan();
    MusicSpectrum spectrum(track);
    MusicTexels texels;
    double seconds = 5.0;
    for (auto _ : state) {
        seconds = seconds >= 200.0 ? 5.0 : seconds + 1.0 / 60.0;
        spectrum.texelsAt(seconds, 0.0, texels);
        benchmark::DoNotOptimize(texels.data());
    }
}
BENCHMARK(BM_AnalysisPerFrame)->Unit(benchmark::kMicrosecond);

const std::vector<unsigned char>& hourOfMusic() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> joined;
        for (int copy = 0; copy < 15; ++copy)
            joined.insert(joined.end(), trackBytes().begin(), trackBytes().end());
        return joined;
    }();
    return bytes;
}

// One texture at 30 minutes from bytes never read before: windowed, then
// whole (the samples of an hour at 44.1 kHz).
void BM_FirstFrameOfAnHourWindowedVsWhole(benchmark::State& state) {
    const auto& bytes = hourOfMusic();
    MusicTexels texels;
    size_t windowedBytes = 0, wholeBytes = 0;
    compare(
        state,
        [&] {
            auto track = std::make_shared<Mp3MonoMusic>(bytes.data(), bytes.size());
            track->scan();
            MusicSpectrum(track).texelsAt(1800.0, 0.0, texels);
            windowedBytes = track->bytesHeld();
        },
        [&] {
            auto track = wholeMp3(bytes.data(), bytes.size());
            MusicSpectrum(track).texelsAt(1800.0, 0.0, texels);
            wholeBytes = track->samples.capacity() * sizeof(float);
        },
        "windowed_ms", "whole_ms");
    state.counters["windowed_MB"] = double(windowedBytes) / 1e6;
    state.counters["whole_MB"] = double(wholeBytes) / 1e6;
}
BENCHMARK(BM_FirstFrameOfAnHourWindowedVsWhole)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchIterations(2));

}  // namespace

int main(int argc, char** argv) {
    return runGlBenchmarks(argc, argv, "Tarvik music texture bench");
}
