// The frame-level ShaderToy values worked out without GL: the frame counter
// of the playing event, the mouse hold over a picture, and the date.
#include <gtest/gtest.h>
#include <vector>
#include "document/Event.h"
#include "rules/ShaderToyInputs.h"

TEST(EventFrameCounter, StartsAtZeroForEachEventAndAfterASeekBack) {
    Event first("first", nullptr, 0.0f, 4.0f), second("second", nullptr, 4.0f, 8.0f);
    struct Step {
        const Event* event;
        float beat;
        int frame;
    };
    const std::vector<Step> steps = {
        {&first, 0.0f, 0},   {&first, 0.1f, 1},   {&first, 0.1f, 2},  // paused: still counts
        {&second, 4.0f, 0},  {&second, 4.2f, 1},  {&second, 4.1f, 0},  // seek back
        {nullptr, 9.0f, 0},  {nullptr, 9.1f, 1},  {&second, 5.0f, 0},  // none, then back
        {&first, 0.0f, 0},
    };
    EventFrameCounter counter;
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(counter.advance(steps[i].event, steps[i].beat), steps[i].frame) << "step " << i;
}

TEST(ShaderToyMouse, HoldsFromAPressOnThePictureUntilRelease) {
    struct Step {
        bool down, over;
        float x, y;
        std::vector<float> mouse;
    };
    const std::vector<Step> steps = {
        {false, true, 5, 5, {0, 0, 0, 0}},
        {true, false, 5, 5, {0, 0, 0, 0}},     // pressed beside the picture
        {true, true, 6, 6, {0, 0, 0, 0}},      // dragged onto it: still no hold
        {false, true, 10, 20, {0, 0, 0, 0}},
        {true, true, 10, 20, {10, 20, 10, 20}},  // the press frame: w positive
        {true, true, 15, 25, {15, 25, 10, -20}},
        {true, false, -3, 40, {-3, 40, 10, -20}},  // dragged off: still held
        {false, false, -3, 40, {0, 0, 0, 0}},
    };
    ShaderToyMouse mouse;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        mouse.update(s.down, s.over, s.x, s.y);
        float value[4];
        mouse.value(value);
        EXPECT_EQ(std::vector<float>(value, value + 4), s.mouse) << "step " << i;
    }
}

TEST(ShaderToyDate, YearMonthFromZeroDayAndSecondsOfTheDay) {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 16;
    local.tm_hour = 7;
    local.tm_min = 52;
    local.tm_sec = 47;
    float date[4];
    shaderToyDate(local, 0.5, date);
    EXPECT_EQ(date[0], 2026.0f);
    EXPECT_EQ(date[1], 11.0f);
    EXPECT_EQ(date[2], 16.0f);
    EXPECT_FLOAT_EQ(date[3], 7 * 3600 + 52 * 60 + 47.5f);
}

// An export's date reads no clock: the same seconds give the same date, on
// any machine and at any time, and nothing before midnight.
TEST(ShaderToyDate, TheFixedDateIsTheFirstOf2000AtTheGivenSecond) {
    const struct {
        float seconds;
        float want;
    } cases[] = {{0.0f, 0.0f}, {138.75f, 138.75f}, {-0.23f, 0.0f}};
    for (const auto& c : cases) {
        float date[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        fixedShaderToyDate(ExportDate{}, c.seconds, date);
        EXPECT_EQ(date[0], 2000.0f);
        EXPECT_EQ(date[1], 0.0f);
        EXPECT_EQ(date[2], 1.0f);
        EXPECT_EQ(date[3], c.want) << c.seconds;
    }
}

// --date moves the start; the music's seconds carry over midnight into the
// next day, month and year (29 February in a leap year only).
TEST(ShaderToyDate, AGivenStartCarriesOverDaysMonthsAndYears) {
    const struct {
        ExportDate start;
        float seconds;
        float want[4];
    } cases[] = {
        {{2026, 12, 17, 3600.0}, 60.0f, {2026, 11, 17, 3660}},
        {{2026, 12, 31, 86000.0}, 500.0f, {2027, 0, 1, 100}},
        {{2024, 2, 28, 86399.0}, 2.0f, {2024, 1, 29, 1}},
        {{2023, 2, 28, 86399.0}, 2.0f, {2023, 2, 1, 1}},
        {{2026, 4, 30, 0.0}, -3.0f, {2026, 3, 30, 0}},
    };
    for (const auto& c : cases) {
        float date[4];
        fixedShaderToyDate(c.start, c.seconds, date);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(date[i], c.want[i]) << c.start.year << " " << i;
    }
}
