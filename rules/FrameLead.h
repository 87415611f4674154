// How long a frame takes from reading the clock to being on screen, so the
// clock can be read for the moment the frame will be seen rather than the
// moment it starts drawing. The figure is a running average of recent frames
// (each weighs an eighth), so one slow frame moves it little; it is bounded,
// so a frame held up by a window drag or a breakpoint does not throw the
// picture far ahead.
#pragma once
#include <cstdint>

class FrameLead {
public:
    // The frame read the clock at sampledTicks and was swapped at shownTicks.
    void framePresented(uint32_t sampledTicks, uint32_t shownTicks);
    // Milliseconds to add to the tick count when reading the clock.
    uint32_t leadMs() const;

    static constexpr float maxLeadMs = 50.0f;

private:
    float leadMs_ = 0.0f;
    bool seen_ = false;
};
