// The timeline panel: one row of the timeline widget per event of the current
// document, on a scale of timelineLastBeat beats with a grid line every 16. A
// drag puts both ends on whole beats, so the events stay on the beat grid.
// Above the rows sits "New event"; a right click on a row's name opens the
// popup of that row's event. A drag is one undo step, however many frames
// it lasts: its frames share the event as merge key.
//
// Where events overlap, the first in the document's order plays (the upper
// row): that event's row is marked, and the line below the scale names it,
// so an event that plays nothing visible is not a mystery.
#include "editor/TimelinePanel.h"
#include <imgui.h>
#include <algorithm>
#include <string>
#include "app/Session.h"
#include "document/Demo.h"
#include "document/Event.h"
#include "document/RunTiming.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/EventPopup.h"
#include "editor/Timeline.h"
#include "editor/UndoSteps.h"

namespace {
const float maxBeat = timelineLastBeat;
const int visibleRows = 10;
const int gridLines = 33;
const ImU32 runningColour = IM_COL32(0, 128, 0, 200);

void drawEventRow(Editor& editor, Event* event, bool plays) {
    TimelineState& timeline = editor.timeline;
    float values[2] = {event->start, event->end};
    if (timelineRow(timeline, event->name.c_str(), values, false, plays)) {
        const float before[2] = {event->start, event->end};
        event->start = values[0];
        event->end = values[1];
        recordEdit(editor, std::make_unique<RangeChange>(*event, before[0], before[1]), event);
    }
    if (timelineRowLabelClicked(timeline, 1)) openEventPopup(editor, event);
}

// One line under the scale: how to reach the event popup, the rule for
// overlaps, and which event plays at the current beat (its row, as the rows
// may share names). The name is shown verbatim, never as a format.
void drawPlayingLine(const Demo* demo, const Event* playing) {
    ImGui::TextDisabled("Right-click a name to edit. Overlaps: the upper row plays.");
    ImGui::SameLine();
    if (!playing) {
        ImGui::TextUnformatted("Now: nothing");
        return;
    }
    const auto found = std::find(demo->events.begin(), demo->events.end(), playing);
    const std::string text = "Now: row " + std::to_string(found - demo->events.begin() + 1) +
                             " \"" + playing->name + "\"";
    ImGui::PushStyleColor(ImGuiCol_Text, timelineMarkedColour());
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}
}  // namespace

void drawTimelinePanel(Session& session, Editor& editor, float currentBeat) {
    TimelineState& timeline = editor.timeline;
    drawNewEventButton(session, editor, currentBeat);
    Demo* demo = session.demo();
    const int rowCount = demo ? int(demo->events.size()) : 0;
    // The event the frame plays, found as the frame finds it.
    const Event* playing = demo ? demo->eventAt(currentBeat) : nullptr;
    if (timelineBegin(timeline, "Timeline", maxBeat, visibleRows, rowCount)) {
        // Events outside the scroll range are not even read: with thousands
        // of them, touching each would cost more than the visible rows.
        int first = 0, end = 0;
        timelineVisibleRows(timeline, &first, &end);
        timelineSkipRows(timeline, first);
        for (int i = first; i < end && i < rowCount; ++i)
            drawEventRow(editor, demo->events[i], demo->events[i] == playing);
    }
    timelineEnd(timeline, gridLines, currentBeat, runningColour);
    drawPlayingLine(demo, playing);
    drawEventPopup(session, editor);
}
