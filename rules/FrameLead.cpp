// Running average of the time from reading the clock to the buffer swap.
#include "rules/FrameLead.h"

void FrameLead::framePresented(uint32_t sampledTicks, uint32_t shownTicks) {
    float took = float(shownTicks - sampledTicks);  // modulo 2^32
    if (took > maxLeadMs) took = maxLeadMs;
    leadMs_ = seen_ ? leadMs_ + (took - leadMs_) / 8.0f : took;
    seen_ = true;
}

uint32_t FrameLead::leadMs() const { return uint32_t(leadMs_ + 0.5f); }
