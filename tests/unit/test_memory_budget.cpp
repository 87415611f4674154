// The document memory budget: reservations, sizes past the limits, settings.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "document/MemoryBudget.h"

// Usage goes 60, then 100 after the refused 41 (which would make 101) leaves it alone, then 30
// once 70 are released. Filling the limit exactly is allowed.
TEST(MemoryBudget, ReservesUntilTheLimitAndRefusesPastIt) {
    MemoryBudget budget(100);
    EXPECT_TRUE(budget.reserve(60));
    EXPECT_FALSE(budget.reserve(41));
    EXPECT_EQ(budget.used(), 60u);
    EXPECT_TRUE(budget.reserve(40));
    EXPECT_FALSE(budget.reserve(1));
    budget.release(70);
    EXPECT_TRUE(budget.reserve(70));
    // With 100 in use, adding SIZE_MAX would wrap round to 99 and seem to fit, so the check has to
    // hold without that sum.
    EXPECT_FALSE(budget.reserve(SIZE_MAX));
    // Releasing more than is held stops at zero instead of wrapping.
    budget.release(SIZE_MAX);
    EXPECT_EQ(budget.used(), 0u);
}

// Holds what it reserved in chunks and gives back whole chunks, oldest first.
struct ChunkYielder : MemoryYielder {
    // The budget must outlive the yielder, whose destructor still calls it; the test therefore
    // declares the budget first.
    MemoryBudget& budget;
    std::vector<size_t> chunks;
    int asked = 0;
    explicit ChunkYielder(MemoryBudget& b) : budget(b) { budget.addYielder(*this); }
    ~ChunkYielder() override { budget.removeYielder(*this); }
    bool hold(size_t bytes) {
        // A refused reservation records no chunk, so the chunks add up to what the budget counts
        // as yielding.
        if (!budget.reserveYielding(bytes)) return false;
        chunks.push_back(bytes);
        return true;
    }
    // Runs inside the budget's reserve and calls back into it. Whole chunks can free more than was
    // asked, and running out of chunks can free less.
    void yieldMemory(size_t bytes) override {
        ++asked;
        size_t given = 0;
        while (given < bytes && !chunks.empty()) {
            given += chunks.front();
            budget.releaseYielding(chunks.front());
            chunks.erase(chunks.begin());
        }
    }
};

TEST(MemoryBudget, YieldersGiveWayToReservationsThatWouldNotFitOtherwise) {
    MemoryBudget budget(100);
    ChunkYielder yielder(budget);
    ASSERT_TRUE(budget.reserve(20));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(yielder.hold(20));
    EXPECT_FALSE(yielder.hold(30)) << "a yielder's own reservation takes only what is left";
    // 20 free plus the 60 that could be yielded.
    EXPECT_EQ(budget.available(), 80u);

    EXPECT_TRUE(budget.reserve(20));
    EXPECT_EQ(yielder.asked, 0) << "it fitted as things were";
    EXPECT_FALSE(budget.reserve(61));
    EXPECT_EQ(yielder.asked, 0) << "past what yielding could free, nothing is given back";

    // The budget is full at 40 plain and 60 yielding. Two chunks of 20 cover the 30, leaving 70
    // plain and 20 yielding.
    EXPECT_TRUE(budget.reserve(30));
    EXPECT_EQ(yielder.asked, 1);
    EXPECT_EQ(yielder.chunks.size(), 1u) << "the two oldest chunks made room";
    EXPECT_EQ(budget.used(), 90u);
    EXPECT_EQ(budget.yielding(), 20u);

    budget.release(SIZE_MAX);
    EXPECT_EQ(budget.used(), 20u) << "a plain release never takes a yielder's bytes";
}

TEST(MemoryBudget, ImageSizesAreComputedWithoutOverflow) {
    struct Case {
        int64_t width, height;
        size_t bytes;
    };
    // Empty or negative sizes cost nothing, and a product too large for size_t becomes SIZE_MAX,
    // which no reservation can meet by accident.
    const Case cases[] = {
        {0, 10, 0},
        {-5, 10, 0},
        {1920, 1080, size_t(1920) * 1080 * 4},
        {40000, 40000, size_t(6400000000ull)},
        {23200, 23200, size_t(23200) * 23200 * 4},  // past INT32_MAX as an int product
        {INT64_MAX, INT64_MAX, SIZE_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rgbaBytes(c.width, c.height), c.bytes) << c.width << " x " << c.height;
}

TEST(MemoryBudget, SettingIsWholeMebibytesWithTwoGibibytesByDefault) {
    const size_t twoGiB = size_t(2) << 30;
    EXPECT_EQ(parseBudgetSetting(nullptr), twoGiB);
    EXPECT_EQ(parseBudgetSetting(""), twoGiB);
    EXPECT_EQ(parseBudgetSetting("abc"), twoGiB);
    EXPECT_EQ(parseBudgetSetting("12x"), twoGiB);
    EXPECT_EQ(parseBudgetSetting("-1"), twoGiB);
    EXPECT_EQ(parseBudgetSetting("64"), size_t(64) << 20);
    EXPECT_EQ(parseBudgetSetting("0"), 0u);
}
