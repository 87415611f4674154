// The run-time memory one document may take beyond its file: decoded images
// (their GL textures) and effect outputs (their textures). A
// small file can claim gigabytes through image headers or long effect chains,
// so every such allocation is reserved here first and refused past the limit.
// The limit is 2 GiB unless TARVIK_MEMORY_BUDGET_MB sets another (in MiB).
#pragma once
#include <cstddef>
#include <cstdint>

class MemoryBudget {
public:
    explicit MemoryBudget(size_t limitBytes) : limit_(limitBytes) {}

    // True and counted when bytes fit in what is left; false and nothing
    // counted otherwise.
    bool reserve(size_t bytes);
    // Gives back what an earlier reserve took (never below zero).
    void release(size_t bytes);

    size_t used() const { return used_; }
    size_t limit() const { return limit_; }

private:
    size_t limit_;
    size_t used_ = 0;
};

// Bytes of one RGBA8 image of width x height, computed in size_t; 0 for a
// negative size and SIZE_MAX when the product does not fit.
size_t rgbaBytes(int64_t width, int64_t height);

// Parses a TARVIK_MEMORY_BUDGET_MB value: a whole number of MiB. Returns the
// default (2 GiB) for null, empty or malformed text.
size_t parseBudgetSetting(const char* text);

// The process-wide budget, read from the environment on first use.
MemoryBudget& documentMemory();
