// The progress line's text: frames, speed and time left.
#include <gtest/gtest.h>
#include "rules/Progress.h"

TEST(ExportProgress, Text) {
    const struct {
        int64_t done, total;
        double seconds;
        const char* text;
    } cases[] = {
        {0, 60, 0.0, "frame 0/60  -- fps  -- left"},
        {30, 60, 0.0, "frame 30/60  -- fps  -- left"},
        {30, 60, 2.0, "frame 30/60  15.0 fps  0:02 left"},
        {120, 8336, 3.5, "frame 120/8336  34.3 fps  4:00 left"},
        {1, 100000, 1.0, "frame 1/100000  1.0 fps  27:46:39 left"},
        {60, 60, 4.0, "frame 60/60  15.0 fps  0:00 left"},
    };
    for (const auto& c : cases) EXPECT_EQ(progressText(c.done, c.total, c.seconds), c.text);
}
