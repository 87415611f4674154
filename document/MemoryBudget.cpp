// The document memory budget: plain counting, no allocation of its own.
#include "document/MemoryBudget.h"
#include <cerrno>
#include <cstdlib>

namespace {
constexpr size_t defaultBudget = size_t(2) << 30;
}

bool MemoryBudget::reserve(size_t bytes) {
    if (bytes > limit_ - used_) return false;
    used_ += bytes;
    return true;
}

void MemoryBudget::release(size_t bytes) { used_ = bytes > used_ ? 0 : used_ - bytes; }

size_t rgbaBytes(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    if (w > SIZE_MAX / 4 / h) return SIZE_MAX;
    return size_t(w * h * 4);
}

size_t parseBudgetSetting(const char* text) {
    if (!text || !*text) return defaultBudget;
    errno = 0;
    char* end = nullptr;
    const unsigned long long mib = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] == '-') return defaultBudget;
    if (mib > SIZE_MAX >> 20) return SIZE_MAX;
    return size_t(mib) << 20;
}

MemoryBudget& documentMemory() {
    static MemoryBudget budget(parseBudgetSetting(std::getenv("TARVIK_MEMORY_BUDGET_MB")));
    return budget;
}
