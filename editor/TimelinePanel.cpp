// The timeline panel: one row of the timeline widget per event of the current
// document, on a scale of timelineLastBeat beats with a grid line every 16. A drag writes
// both ends back cut to whole beats, so the events stay on the beat grid.
// Above the rows sits "New event"; a right click on a row's name opens the
// popup of that row's event. A drag is one undo step, however many frames
// it lasts: its frames share the event as merge key.
#include "editor/TimelinePanel.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "document/Event.h"
#include "document/RunTiming.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/EventPopup.h"
#include "editor/Timeline.h"
#include "editor/TimelineRange.h"
#include "editor/UndoSteps.h"

namespace {
const float maxBeat = timelineLastBeat;
const int visibleRows = 10;
const int gridLines = 33;
const ImU32 runningColour = IM_COL32(0, 128, 0, 200);

void drawEventRow(Editor& editor, Event* event) {
    TimelineState& timeline = editor.timeline;
    float values[2] = {event->start, event->end};
    if (timelineRow(timeline, event->name.c_str(), values, false)) {
        const float before[2] = {event->start, event->end};
        event->start = truncateToWholeBeat(values[0]);
        event->end = truncateToWholeBeat(values[1]);
        recordEdit(editor, std::make_unique<RangeChange>(*event, before[0], before[1]), event);
    }
    if (timelineRowLabelClicked(timeline, 1)) openEventPopup(editor, event);
}
}  // namespace

void drawTimelinePanel(Session& session, Editor& editor, float currentBeat) {
    TimelineState& timeline = editor.timeline;
    drawNewEventButton(session, editor, currentBeat);
    Demo* demo = session.demo();
    const int rowCount = demo ? int(demo->events.size()) : 0;
    if (timelineBegin(timeline, "Timeline", maxBeat, visibleRows, rowCount)) {
        // Events outside the scroll range are not even read: with thousands
        // of them, touching each would cost more than the visible rows.
        int first = 0, end = 0;
        timelineVisibleRows(timeline, &first, &end);
        timelineSkipRows(timeline, first);
        for (int i = first; i < end && i < rowCount; ++i) drawEventRow(editor, demo->events[i]);
    }
    timelineEnd(timeline, gridLines, currentBeat, runningColour);
    drawEventPopup(session, editor);
}
