// Document file throughput without GL: writing a large document with the
// encoder Save uses into a temporary file, and the reader's parsing step
// over the same bytes, against a plain memcpy of them. The document is the
// kind a long production makes: many events and effects, large images and a
// music track; its images are opaque bytes here, so no decoding is timed.
// Then Save and Load of a production with 100 sync tracks of 1,000 keys
// each, against the same production without tracks.
//
// Run: build/bench/bench_document
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include "bench/BenchCommon.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "render/DocumentBuild.h"

namespace {

std::vector<unsigned char> junk(size_t size, unsigned seed) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<unsigned char>(seed >> 16);
    }
    return bytes;
}

// 2000 events, 500 effects with inputs, 16 images of 2 MiB, 8 MiB of music.
Demo* largeDocument() {
    Demo* demo = new Demo();
    for (int i = 0; i < 500; ++i) {
        Effect* input = i > 0 ? demo->effects[i - 1] : nullptr;
        Effect* effect = demo->effects.push_back(
            new Effect("effect " + std::to_string(i), nullptr, nullptr, input, i % 3 == 0));
        effect->textureInputs.push_back(TextureInput::bare(uint32_t(i % 7)));
    }
    for (int i = 0; i < 2000; ++i)
        demo->events.push_back(new Event("event " + std::to_string(i), demo->effects[i % 500],
                                         float(i), float(i + 1)));
    for (unsigned i = 0; i < 16; ++i) {
        std::vector<unsigned char> image = junk(2u << 20, i);
        demo->textures.push_back(new Texture("resources\\image" + std::to_string(i) + ".png",
                                             new ByteBuffer(image.data(), uint32_t(image.size()))));
    }
    std::vector<unsigned char> music = junk(8u << 20, 99);
    demo->music = std::make_shared<ByteBuffer>(music.data(), uint32_t(music.size()));
    return demo;
}


Demo* document() {
    static Demo* demo = largeDocument();
    return demo;
}

// The document as the file holds it.
std::vector<unsigned char> written(Demo* demo) {
    FILE* stream = std::tmpfile();
    encodeDocument(*demo, stream);
    std::vector<unsigned char> bytes(size_t(std::ftell(stream)));
    std::rewind(stream);
    if (std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) bytes.clear();
    std::fclose(stream);
    return bytes;
}

// Writing into a temporary file (the page cache, as a save usually lands).
void BM_Write(benchmark::State& state) {
    Demo* demo = document();
    long bytes = 0;
    for (auto _ : state) {
        FILE* stream = std::tmpfile();
        encodeDocument(*demo, stream);
        bytes = std::ftell(stream);
        std::fclose(stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Parse(benchmark::State& state) {
    const std::vector<unsigned char> file = written(document());
    for (auto _ : state) {
        ParsedDocument parsed;
        std::string reason;
        if (!parseDocument(file.data(), file.size(), parsed, reason)) state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(parsed.events.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

// The whole read as start-up and the editor do it: the stream's bytes, the
// parse, and the document built (no shaders here, and images that do not
// decode, so no GL is needed).
void BM_ReadDocument(benchmark::State& state) {
    const std::vector<unsigned char> file = written(document());
    FILE* stream = std::tmpfile();
    std::fwrite(file.data(), 1, file.size(), stream);
    MemoryBudget memory = documentMemoryBudget();
    for (auto _ : state) {
        std::rewind(stream);
        LoadedDocument demo = readDocument(stream, "bench.demo", memory);
        if (!demo) state.SkipWithError("the document did not read");
        benchmark::DoNotOptimize(demo.demo.get());
        state.PauseTiming();
        demo = LoadedDocument{};
        state.ResumeTiming();
    }
    std::fclose(stream);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_MemcpyBaseline(benchmark::State& state) {
    const std::vector<unsigned char> file = written(document());
    std::vector<unsigned char> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

// A production of ordinary size: 40 events, 20 effects and programs with
// sources of 2 KiB, two images of 1 MiB and 4 MiB of music.
std::unique_ptr<Demo> production(bool withTracks) {
    auto demo = std::make_unique<Demo>();
    const std::string source(2048, 'x');
    for (int i = 0; i < 20; ++i) {
        ShaderProgram* program = demo->shaders.push_back(
            new ShaderProgram("resources\\default.vert", source, "resources\\e.frag", source));
        demo->effects.push_back(
            new Effect("effect " + std::to_string(i), program, nullptr, nullptr, false));
    }
    for (int i = 0; i < 40; ++i)
        demo->events.push_back(new Event("event", demo->effects[i % 20], float(8 * i),
                                         float(8 * i + 8)));
    for (unsigned i = 0; i < 2; ++i) {
        std::vector<unsigned char> image = junk(1u << 20, i);
        demo->textures.push_back(new Texture("resources\\card.png",
                                             new ByteBuffer(image.data(), uint32_t(image.size()))));
    }
    std::vector<unsigned char> music = junk(4u << 20, 7);
    demo->music = std::make_shared<ByteBuffer>(music.data(), uint32_t(music.size()));
    for (int t = 0; withTracks && t < 100; ++t) {
        auto track = std::make_unique<SyncTrack>("track" + std::to_string(t));
        std::vector<SyncKey> keys;
        for (int k = 0; k < 1000; ++k)
            keys.push_back({float(k) * 0.25f, float(k % 17), Interpolation(k % 4)});
        track->setKeys(std::move(keys));
        demo->tracks.insert(demo->tracks.size(), std::move(track));
    }
    return demo;
}

std::string benchPath(const char* name) {
    return "/tmp/tarvik-bench-" + std::to_string(getpid()) + "-" + name;
}

// Save as the editor does it (temporary file, sync, rename).
void BM_SaveWithTracksVsWithout(benchmark::State& state) {
    auto tracked = production(true), plain = production(false);
    const std::string trackedPath = benchPath("tracks.dat"), plainPath = benchPath("plain.dat");
    compare(
        state, [&] { writeDocument(*tracked, trackedPath.c_str()); },
        [&] { writeDocument(*plain, plainPath.c_str()); }, "tracks_ms", "plain_ms");
    std::remove(trackedPath.c_str());
    std::remove(plainPath.c_str());
}

// Load without its GL side (the same for both): the file read, parsed and
// built into a Demo.
void BM_LoadWithTracksVsWithout(benchmark::State& state) {
    const std::string trackedPath = benchPath("tracks.dat"), plainPath = benchPath("plain.dat");
    writeDocument(*production(true), trackedPath.c_str());
    writeDocument(*production(false), plainPath.c_str());
    const MemoryBudget memory = documentMemoryBudget();
    const auto load = [&memory](const std::string& path) {
        ParsedDocument parsed;
        if (readParsedDocumentFile(path.c_str(), memory, parsed))
            benchmark::DoNotOptimize(buildDocument(parsed).get());
    };
    compare(
        state, [&] { load(trackedPath); }, [&] { load(plainPath); }, "tracks_ms", "plain_ms");
    std::remove(trackedPath.c_str());
    std::remove(plainPath.c_str());
}

}  // namespace

BENCHMARK(BM_SaveWithTracksVsWithout)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LoadWithTracksVsWithout)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
