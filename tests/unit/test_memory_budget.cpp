// The document memory budget: reservations, sizes past the limits, settings.
#include <gtest/gtest.h>
#include <cstdint>
#include "document/MemoryBudget.h"

TEST(MemoryBudget, ReservesUntilTheLimitAndRefusesPastIt) {
    MemoryBudget budget(100);
    EXPECT_TRUE(budget.reserve(60));
    EXPECT_FALSE(budget.reserve(41));
    EXPECT_EQ(budget.used(), 60u);
    EXPECT_TRUE(budget.reserve(40));
    EXPECT_FALSE(budget.reserve(1));
    budget.release(70);
    EXPECT_TRUE(budget.reserve(70));
    EXPECT_FALSE(budget.reserve(SIZE_MAX));
    budget.release(SIZE_MAX);
    EXPECT_EQ(budget.used(), 0u);
}

TEST(MemoryBudget, ImageSizesAreComputedWithoutOverflow) {
    struct Case {
        int64_t width, height;
        size_t bytes;
    };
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
