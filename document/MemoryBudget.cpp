// The document memory budget: plain counting, and the yielders asked to give way.
#include "document/MemoryBudget.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {
constexpr size_t defaultBudget = size_t(2) << 30;
}

bool MemoryBudget::reserve(size_t bytes) {
    // Refusing here, before a yielder is asked, spares their holdings when even all of them would
    // not make enough room.
    if (bytes > available()) return false;
    for (MemoryYielder* yielder : yielders_) {
        if (bytes <= limit_ - used_) break;
        // Asks only for the shortfall: with limit 100 and used 90, a request for 30 asks for 20.
        // used_ falls as the yielder releases, so the next pass sees what is still lacking.
        yielder->yieldMemory(bytes - (limit_ - used_));
    }
    if (bytes > limit_ - used_) return false;
    used_ += bytes;
    return true;
}

void MemoryBudget::release(size_t bytes) {
    // Capping at the firm part keeps used_ from falling below yielding_, which available() relies
    // on.
    const size_t firm = used_ - yielding_;
    used_ -= bytes > firm ? firm : bytes;
}

bool MemoryBudget::reserveYielding(size_t bytes) {
    if (bytes > limit_ - used_) return false;
    used_ += bytes;
    yielding_ += bytes;
    return true;
}

void MemoryBudget::releaseYielding(size_t bytes) {
    if (bytes > yielding_) bytes = yielding_;
    used_ -= bytes;
    yielding_ -= bytes;
}

// Only the address is kept, so a yielder must be removed before it is destroyed.
void MemoryBudget::addYielder(MemoryYielder& yielder) { yielders_.push_back(&yielder); }

void MemoryBudget::removeYielder(MemoryYielder& yielder) {
    yielders_.erase(std::remove(yielders_.begin(), yielders_.end(), &yielder), yielders_.end());
}

size_t rgbaBytes(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    // Dividing keeps the test itself from wrapping.
    if (w > SIZE_MAX / 4 / h) return SIZE_MAX;
    return size_t(w * h * 4);
}

size_t parseBudgetSetting(const char* text) {
    if (!text || !*text) return defaultBudget;
    errno = 0;
    char* end = nullptr;
    const unsigned long long mib = std::strtoull(text, &end, 10);
    // Trailing text counts as malformed, so "512MB" gives the default.
    if (errno != 0 || *end != '\0' || text[0] == '-') return defaultBudget;
    if (mib > SIZE_MAX >> 20) return SIZE_MAX;
    return size_t(mib) << 20;
}

MemoryBudget documentMemoryBudget() {
    return MemoryBudget(parseBudgetSetting(std::getenv("TARVIK_MEMORY_BUDGET_MB")));
}
