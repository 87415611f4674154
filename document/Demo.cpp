// Demo: the queries for the effect that plays at a beat and for where the
// production ends.
#include "document/Demo.h"
#include "document/RunTiming.h"

Effect* Demo::effectAt(float beat) const {
    const Event* event = eventAt(beat);
    return event ? event->effect : nullptr;
}

const Event* Demo::eventAt(float beat) const {
    for (const Event* event : events) {
        // Both comparisons are false for NaN, so a NaN beat matches nothing.
        if (beat >= event->start && beat < event->end) return event;
    }
    return nullptr;
}

float Demo::endBeat() const { return end.value_or(runEndBeat); }

std::optional<float> Demo::lastEventEnd() const {
    std::optional<float> last;
    for (const Event* event : events)
        if (!last || event->end > *last) last = event->end;
    return last;
}
