// New events and membership by identity.
#include "editor/EventActions.h"
#include <algorithm>
#include "document/Demo.h"
#include "document/Event.h"
#include "editor/TimelineRange.h"

const char* const newEventName = "untitled event";
const float newEventLength = 16.0f;

// Clamping the start, rather than shifting a range that ends past the scale,
// keeps the length exact for any beat (floats far beyond the scale lose whole
// beats). max() with 0 first also turns -0 and NaN into 0.
void newEventRange(float beat, float range[2]) {
    const float latestStart = timelineLastBeat - newEventLength;
    range[0] = std::min(std::max(0.0f, truncateToWholeBeat(beat)), latestStart);
    range[1] = range[0] + newEventLength;
}

Event* addNewEvent(Demo& demo, float beat) {
    float range[2];
    newEventRange(beat, range);
    Event* event = new Event(newEventName, nullptr, range[0], range[1]);
    demo.events.push_back(event);
    return event;
}

bool containsEvent(const Demo& demo, const Event* event) {
    return event && std::find(demo.events.begin(), demo.events.end(), event) != demo.events.end();
}

