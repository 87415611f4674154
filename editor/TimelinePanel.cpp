// The timeline panel: one row of the timeline widget per event of the current
// document, on a scale of 528 beats with a grid line every 16. A drag writes
// both ends back cut to whole beats, so the events stay on the beat grid.
#include "editor/TimelinePanel.h"
#include "app/State.h"
#include "document/Demo.h"
#include "document/Event.h"
#include "editor/Timeline.h"
#include "editor/TimelineRange.h"

namespace {
const float maxBeat = 528.0f;
const int visibleRows = 10;
const int gridLines = 33;
const ImU32 runningColour = IM_COL32(0, 128, 0, 200);
}  // namespace

void drawTimelinePanel() {
    const int rowCount = currentDemo ? int(currentDemo->events.size()) : 0;
    if (timelineBegin("Timeline", maxBeat, visibleRows, rowCount)) {
        for (int i = 0; i < rowCount; ++i) {
            Event* event = currentDemo->events[i];
            float values[2] = {event->start, event->end};
            if (timelineRow(event->name.c_str(), values, false)) {
                event->start = truncateToWholeBeat(values[0]);
                event->end = truncateToWholeBeat(values[1]);
            }
        }
    }
    timelineEnd(gridLines, currentBeat, runningColour);
}
