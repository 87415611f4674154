// Demo: the query for the effect that plays at a beat.
#include "document/Demo.h"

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
