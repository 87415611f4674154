// New events, the rule for an event's range, and membership by identity.
#include "rules/EventActions.h"
#include <algorithm>
#include <cstdio>
#include "document/Demo.h"
#include "document/Event.h"
#include "rules/TimelineRange.h"

const char* const newEventName = "untitled event";
const float newEventLength = 16.0f;

// Clamping the start, rather than shifting a range that ends past the scale,
// keeps the length exact for any beat (floats far beyond the scale lose whole
// beats). max() with 0 first also turns -0 and NaN into 0.
void newEventRange(float beat, float range[2], bool wholeBeat) {
    const float latestStart = timelineLastBeat - newEventLength;
    range[0] = std::min(std::max(0.0f, wholeBeat ? truncateToWholeBeat(beat) : beat), latestStart);
    range[1] = range[0] + newEventLength;
}

Event* addNewEvent(Demo& demo, float beat, bool wholeBeat) {
    float range[2];
    newEventRange(beat, range, wholeBeat);
    Event* event = new Event(newEventName, nullptr, range[0], range[1]);
    demo.events.push_back(event);
    return event;
}

namespace {
std::string beatText(float beat) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", beat);
    return text;
}
}  // namespace

// Written so that NaN fails every test that lets a value through.
std::string eventRangeProblem(float start, float end) {
    const std::string last = beatText(timelineLastBeat);
    if (!(start >= 0.0f && start <= timelineLastBeat))
        return "the start must lie between beat 0 and beat " + last;
    if (!(end >= 0.0f && end <= timelineLastBeat))
        return "the end must lie between beat 0 and beat " + last;
    if (!(end > start))
        return "the end (beat " + beatText(end) + ") must come after the start (beat " +
               beatText(start) + ")";
    return std::string();
}

bool containsEvent(const Demo& demo, const Event* event) {
    return event && std::find(demo.events.begin(), demo.events.end(), event) != demo.events.end();
}

