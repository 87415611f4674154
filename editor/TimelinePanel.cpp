// The timeline panel: one row of the timeline widget per event of the current
// document, over the beats the shared beat view shows (editor/TimelineView.h),
// with the music's waveform under the rows. Above the rows, "New event" and
// the ruler; under them the scale ribbon, which is also the view's scroll
// bar; under that the snap grid, "Fit", the loop buttons and what plays.
//
// A drag lands where the snap puts it: on another event's edge, a sync
// track's key or the current beat within a few pixels, else on the grid, or free with Alt held.
// A drag is one undo step, however many frames it lasts: its frames share
// the event as merge key. Right click on a row's name opens the popup of
// that row's event; a press on a bar or handle picks the event for
// "Loop event".
//
// Where events overlap, the first in the document's order plays (the upper
// row): that event's row is marked, and the line below the scale names it,
// so an event that plays nothing visible is not a mystery.
#include "editor/TimelinePanel.h"
#include <imgui.h>
#include <algorithm>
#include <string>
#include <vector>
#include "app/Session.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/Event.h"
#include "document/RunTiming.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/EventPopup.h"
#include "editor/MusicWaveform.h"
#include "editor/SyncTrackRows.h"
#include "editor/Timeline.h"
#include "editor/TimelineRuler.h"
#include "editor/UndoSteps.h"

namespace {
const float maxBeat = timelineLastBeat;
const int visibleRows = 10;
const int gridLines = 33;
const ImU32 runningColour = IM_COL32(0, 128, 0, 200);
const float gridComboWidth = 80.0f;
const float rowsPerWheelNotch = 3.0f;

// The edges of every event but skip (all of them for none).
std::vector<float> eventEdges(const Demo* demo, const Event* skip) {
    std::vector<float> edges;
    if (!demo) return edges;
    for (const Event* event : demo->events) {
        if (event == skip) continue;
        edges.push_back(event->start);
        edges.push_back(event->end);
    }
    return edges;
}

// The widget's scale for this frame: the view's span, grid lines at the
// ruler's labels, and drags snapped on this axis.
void setScale(Editor& editor, const Demo* demo, const BeatAxis& axis, float currentBeat) {
    TimelineView& view = editor.timelineView;
    TimelineScale& scale = editor.timeline.scale;
    scale.first = axis.firstBeat;
    scale.last = axis.lastBeat;
    scale.gridStep = rulerStepsFor(axis).labelBeats;
    scale.ownsWheel = true;
    scale.snap = [&view, demo, axis, currentBeat](int row, float beat) {
        const Event* dragged =
            demo && row >= 0 && size_t(row) < demo->events.size() ? demo->events[row] : nullptr;
        std::vector<float> anchors = eventEdges(demo, dragged);
        anchors.push_back(currentBeat);
        if (demo) {
            const float radius = snapRadiusPixels * (axis.lastBeat - axis.firstBeat) / axis.width;
            appendNearbyKeys(*demo, nullptr, beat, radius, anchors);
        }
        return snapEdit(view, axis, beat, anchors);
    };
}

const char* effectName(const Event& event) {
    return event.effect ? event.effect->name.c_str() : nullptr;
}

void drawEventRow(Editor& editor, Event* event, bool plays) {
    TimelineState& timeline = editor.timeline;
    float values[2] = {event->start, event->end};
    if (timelineRow(timeline, event->name.c_str(), values, false, plays, effectName(*event))) {
        const float before[2] = {event->start, event->end};
        event->start = values[0];
        event->end = values[1];
        recordEdit(editor, std::make_unique<RangeChange>(*event, before[0], before[1]), event);
    }
    if (timeline.activatedRow == timeline.currentRow) editor.forDocument().pickedEvent = event;
    if (timelineRowLabelClicked(timeline, 1)) openEventPopup(editor, event);
}

// The wheel over the names scrolls the rows (the child leaves the wheel to
// us); over the lanes it scrolls or zooms the beats.
void rowsWheel(const TimelineState& timeline) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.MouseWheel == 0.0f || io.KeyCtrl || !ImGui::IsWindowHovered() ||
        io.MousePos.x >= timeline.lane.Min.x)
        return;
    ImGui::SetScrollY(ImGui::GetScrollY() -
                      io.MouseWheel * rowsPerWheelNotch * ImGui::GetTextLineHeightWithSpacing());
}

// Under the rows, before any of them: the waveform and the loop band.
void drawUnderRows(const Editor& editor, const BeatAxis& axis) {
    const ImRect& lane = editor.timeline.lane;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(lane.Min, lane.Max, false);
    drawMusicWaveform(editor, list, axis, lane.Min.y, lane.GetHeight());
    drawLoopBand(editor.timelineView, axis, list, lane.Min.y, lane.Max.y);
    list->PopClipRect();
}

void drawRows(Editor& editor, Demo* demo, const Event* playing) {
    const int rowCount = demo ? int(demo->events.size()) : 0;
    // Events outside the scroll range are not even read: with thousands
    // of them, touching each would cost more than the visible rows.
    int first = 0, end = 0;
    timelineVisibleRows(editor.timeline, &first, &end);
    timelineSkipRows(editor.timeline, first);
    for (int i = first; i < end && i < rowCount; ++i)
        drawEventRow(editor, demo->events[i], demo->events[i] == playing);
}

// "New event" at the grid line at or before the current beat, then the ruler over the lanes
// (where they were last frame) on the same line. The beat to seek to, if any.
std::optional<float> drawTopLine(Session& session, Editor& editor, const BeatAxis& axis,
                                 float currentBeat) {
    const Demo* demo = session.demo();
    drawNewEventButton(session, editor, newEventStart(editor.timelineView, currentBeat));
    ImGui::SameLine();
    const ImRect& lane = editor.timeline.lane;
    const float top = ImGui::GetCursorScreenPos().y;
    const ImRect rect(lane.Min.x, top, lane.Max.x, top + ImGui::GetFrameHeight());
    return drawRuler(editor.timelineView, axis, rect, currentBeat, eventEdges(demo, nullptr));
}

const char* const gridNames[] = {"Off", "1/16", "1/8", "1/4", "1/2", "1 beat", "1 bar"};

void drawGridCombo(TimelineView& view) {
    int grid = int(view.grid);
    ImGui::SetNextItemWidth(gridComboWidth);
    if (ImGui::Combo("##snap grid", &grid, gridNames, IM_ARRAYSIZE(gridNames))) {
        view.grid = SnapGrid(grid);
        timelineViewChanged();
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Snap grid (hold Alt while dragging: free)");
}

// The selected event's range, while it is still in the document.
const Event* pickedEvent(Editor& editor, const Demo* demo) {
    const Event* picked = editor.forDocument().pickedEvent;
    if (!demo || std::find(demo->events.begin(), demo->events.end(), picked) == demo->events.end())
        return nullptr;
    return picked;
}

void drawViewButtons(Editor& editor, const Demo* demo) {
    TimelineView& view = editor.timelineView;
    drawGridCombo(view);
    ImGui::SameLine();
    if (ImGui::Button("Fit")) fitTimeline(view);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Show the whole timeline (F)");
    ImGui::SameLine();
    const Event* picked = pickedEvent(editor, demo);
    ImGui::BeginDisabled(!picked);
    if (ImGui::Button("Loop event") && picked) setLoop(view, picked->start, picked->end);
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!view.loop);
    if (ImGui::Button("Clear loop")) view.loop.reset();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Play on past the loop's end (L)");
    ImGui::EndDisabled();
    ImGui::SameLine();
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

void drawTimelinePanel(Session& session, Editor& editor, float& currentBeat) {
    TimelineState& timeline = editor.timeline;
    TimelineView& view = editor.timelineView;
    Demo* demo = session.demo();
    BeatAxis axis = sharedAxis(view, timeline.lane.Min.x, std::max(1.0f, timeline.lane.GetWidth()));
    const std::optional<float> seek = drawTopLine(session, editor, axis, currentBeat);
    const int rowCount = demo ? int(demo->events.size()) : 0;
    // The event the frame plays, found as the frame finds it.
    const Event* playing = demo ? demo->eventAt(currentBeat) : nullptr;
    setScale(editor, demo, axis, currentBeat);
    if (timelineBegin(timeline, "Timeline", maxBeat, visibleRows, rowCount)) {
        view.laneLeft = timeline.lane.Min.x;
        view.laneWidth = timeline.lane.GetWidth();
        axis = sharedAxis(view, timeline.lane.Min.x, timeline.lane.GetWidth());
        setScale(editor, demo, axis, currentBeat);
        rowsWheel(timeline);
        drawUnderRows(editor, axis);
        drawRows(editor, demo, playing);
    }
    timelineEnd(timeline, gridLines, currentBeat, runningColour);
    laneWheel(view, axis, timeline.lane.Min, timeline.lane.Max, currentBeat);
    view.mouseOverTimelineLanes =
        ImGui::IsMouseHoveringRect(timeline.lane.Min, timeline.lane.Max, false);
    drawViewScrollBar(view, axis, timeline.ribbon, currentBeat);
    drawViewButtons(editor, demo);
    drawPlayingLine(demo, playing);
    drawEventPopup(session, editor);
    timelineViewKeys(view);
    if (seek) currentBeat = *seek;
}
