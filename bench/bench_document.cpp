// Document file throughput without GL: writing a large document with
// Demo::write into a temporary file, and the reader's parsing step
// over the same bytes, against a plain memcpy of them. The document is the
// kind a long production makes: many events and effects, large images and a
// music track; its images are opaque bytes here, so no decoding is timed.
//
// Run: build/bench/bench_document
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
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
    demo->write(stream);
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
        demo->write(stream);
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
    for (auto _ : state) {
        std::rewind(stream);
        LoadedDocument demo = readDocument(stream, "bench.demo");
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

}  // namespace

BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
