// Demo: the query for the effect that plays at a beat, and the removal of an
// effect that keeps references to it inside the document.
#include "document/Demo.h"
#include <algorithm>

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

bool Demo::removeEffect(Effect* effect) {
    const auto found = std::find(effects.begin(), effects.end(), effect);
    if (found == effects.end()) return false;
    removedEffects.push_back(effects.release(found));
    return true;
}
