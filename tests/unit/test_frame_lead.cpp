// The frame lead: it settles on the steady time from reading the clock to
// the swap, one slow frame moves it by an eighth, and it stays bounded.
#include <gtest/gtest.h>
#include "rules/FrameLead.h"

TEST(FrameLead, SettlesOnTheFrameLatencyAndResistsOneSlowFrame) {
    FrameLead lead;
    EXPECT_EQ(lead.leadMs(), 0u);
    lead.framePresented(1000, 1012);
    EXPECT_EQ(lead.leadMs(), 12u);  // the first frame is all it knows
    for (uint32_t i = 0; i < 50; ++i) lead.framePresented(2000 + 20 * i, 2000 + 20 * i + 8);
    EXPECT_EQ(lead.leadMs(), 8u);
    lead.framePresented(5000, 5040);  // one frame of 40 ms
    EXPECT_EQ(lead.leadMs(), 12u);
}

TEST(FrameLead, BoundedAgainstStalledFramesAndWrappedTicks) {
    FrameLead lead;
    for (int i = 0; i < 100; ++i) lead.framePresented(0, 10000);
    EXPECT_EQ(lead.leadMs(), uint32_t(FrameLead::maxLeadMs));
    FrameLead wrapped;
    wrapped.framePresented(0xFFFFFFF8u, 4);  // 12 ms across the wrap
    EXPECT_EQ(wrapped.leadMs(), 12u);
}
