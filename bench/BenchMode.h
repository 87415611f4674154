// The short mode every benchmark also runs in, once, from scripts/test
// (TARVIK_BENCH_SHORT set): each benchmark runs for a moment, so one that no
// longer builds, starts or finishes shows up, while its figures mean nothing.
// Otherwise the times and counts a benchmark asks for.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

inline bool benchShort() {
    const char* value = std::getenv("TARVIK_BENCH_SHORT");
    return value && *value && std::strcmp(value, "0") != 0;
}

// Seconds a benchmark runs for at least: a moment in the short mode (one
// iteration, as any time shorter than one iteration gives).
inline double benchMinTime(double seconds) { return benchShort() ? 1e-3 : seconds; }

inline int64_t benchIterations(int64_t iterations) { return benchShort() ? 1 : iterations; }
