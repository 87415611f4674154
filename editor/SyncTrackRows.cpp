// Each visible row: a name cell, the picked key's marker, the other shown
// markers, then the lane behind them. Dear ImGui gives the hover to the first
// item submitted under the mouse, so markers come before the lane they sit
// on, and the picked key first of all: it is always submitted (so a drag
// keeps its widget even where it passes close to another key and that one
// is not shown) and wins over neighbours drawn onto it.
//
// Markers stand at least a marker's width apart: closer ones would hide
// under their neighbour anyway, and the lane's cost stays bounded by its
// width (on llvmpipe the markers are most of what the keys cost a frame).
// The curve is drawn from its straight pieces' ends and from smooth and ramp
// segments sampled every other pixel column (rules/BeatAxis.h), and scaled
// to the values it shows, so a row always uses its height. A dragged marker follows the mouse on the beat axis; a beat that
// would reach or pass a neighbour is refused by the track, and the key waits
// where it was until the mouse comes back.
#include "editor/SyncTrackRows.h"
#include <imgui.h>
#include <imgui_internal.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>
#include "document/Demo.h"
#include "document/Event.h"
#include "rules/BeatAxis.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/MusicWaveform.h"
#include "editor/TimelineRuler.h"
#include "editor/SyncTracksWindow.h"
#include "editor/TrackSteps.h"

namespace {

const float markerHalfWidth = 5.0f;
const float curveInset = 5.0f;
const float sampleStep = 2.0f;
const float rowsPerWheelNotch = 1.0f;

ImU32 styleColour(ImGuiCol colour) {
    return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[colour]);
}

// What every row is drawn with.
struct RowsContext {
    Demo& demo;
    Editor& editor;
    SyncTracksState& state;
    float currentBeat;
};

// Where a row sits on screen and how it maps values to heights.
struct Lane {
    BeatAxis axis;
    float top = 0;
    float height = 0;
    float low = 0;
    float high = 0;

    float y(float value) const {
        if (high <= low) return top + height / 2;
        const float t = (value - low) / (high - low);
        return top + height - curveInset - t * (height - 2 * curveInset);
    }
};

void scaleToValues(Lane& lane, const std::vector<CurvePoint>& points, const SyncTrack& track,
                   const std::vector<size_t>& shown) {
    lane.low = lane.high = points.empty() ? 0.0f : points[0].value;
    for (const CurvePoint& point : points) {
        lane.low = std::min(lane.low, point.value);
        lane.high = std::max(lane.high, point.value);
    }
    for (size_t i : shown) {
        lane.low = std::min(lane.low, track.keys()[i].value);
        lane.high = std::max(lane.high, track.keys()[i].value);
    }
}

void drawCurve(const Lane& lane, const std::vector<CurvePoint>& curve) {
    std::vector<ImVec2> points;
    points.reserve(curve.size());
    for (const CurvePoint& point : curve) points.push_back(ImVec2(point.x, lane.y(point.value)));
    ImGui::GetWindowDrawList()->AddPolyline(points.data(), int(points.size()),
                                            styleColour(ImGuiCol_PlotLines), 0, 1.0f);
}

// What a key dragged near beat lands on besides the grid: the current beat,
// the events' edges and the other tracks' keys within the snap radius (its
// own track's neighbours would refuse it).
std::vector<float> keyAnchors(const Demo& demo, const SyncTrack& track, const BeatAxis& axis,
                              float beat, float currentBeat) {
    std::vector<float> anchors{currentBeat};
    for (const Event* event : demo.events) {
        anchors.push_back(event->start);
        anchors.push_back(event->end);
    }
    const float radius = snapRadiusPixels * (axis.lastBeat - axis.firstBeat) / axis.width;
    appendNearbyKeys(demo, &track, beat, radius, anchors);
    return anchors;
}

// The picked key follows the mouse on the beat axis while dragged, snapped.
void dragKey(const RowsContext& rows, SyncTrack& track, size_t index, const Lane& lane) {
    Editor& editor = rows.editor;
    SyncTracksState& state = rows.state;
    if (!ImGui::IsMouseDragging(0)) return;
    const float free = lane.axis.beat(ImGui::GetIO().MousePos.x - state.grabOffset);
    const float beat = snapEdit(editor.timelineView, lane.axis, free,
                                keyAnchors(rows.demo, track, lane.axis, free, rows.currentBeat));
    const SyncKey before = track.keys()[index];
    if (beat == before.beat || !track.setKeyBeat(index, beat)) return;
    state.keyBeat = beat;
    recordEdit(editor, std::make_unique<KeyChange>(track, index, before), &track);
}

void keyMarker(const RowsContext& rows, SyncTrack& track, size_t index, const Lane& lane) {
    SyncTracksState& state = rows.state;
    const SyncKey& key = track.keys()[index];
    const float x = lane.axis.x(key.beat);
    ImGui::SetCursorScreenPos(ImVec2(x - markerHalfWidth, lane.top));
    ImGui::PushID(int(index));
    ImGui::InvisibleButton("##key", ImVec2(2 * markerHalfWidth, lane.height));
    ImGui::PopID();
    const bool picked = state.track == &track && state.key == index;
    if (ImGui::IsItemActivated()) {
        pickSyncKey(state, &track, index);
        state.grabOffset = ImGui::GetIO().MousePos.x - x;
    }
    if (ImGui::IsItemActive() && picked) dragKey(rows, track, index, lane);
    const bool hot = picked || ImGui::IsItemHovered();
    const ImVec2 centre(lane.axis.x(track.keys()[index].beat), lane.y(track.keys()[index].value));
    const float r = markerHalfWidth - 1;
    ImGui::GetWindowDrawList()->AddQuadFilled(
        ImVec2(centre.x, centre.y - r), ImVec2(centre.x + r, centre.y),
        ImVec2(centre.x, centre.y + r), ImVec2(centre.x - r, centre.y),
        styleColour(hot ? ImGuiCol_PlotHistogramHovered : ImGuiCol_PlotHistogram));
}

// Clipped to the lane: a picked key out of view draws nothing over the names
// and cannot be hovered there.
void drawLane(const RowsContext& rows, SyncTrack& track, Lane& lane) {
    SyncTracksState& state = rows.state;
    ImGui::PushClipRect(ImVec2(lane.axis.left, lane.top),
                        ImVec2(lane.axis.left + lane.axis.width, lane.top + lane.height), true);
    ImDrawList* list = ImGui::GetWindowDrawList();
    drawMusicWaveform(rows.editor, list, lane.axis, lane.top, lane.height);
    drawLoopBand(rows.editor.timelineView, lane.axis, list, lane.top, lane.top + lane.height);
    std::vector<size_t> shown;
    forEachShownKey(track.keys(), lane.axis, markerHalfWidth, 2 * markerHalfWidth,
                    [&](size_t i) { shown.push_back(i); });
    std::vector<CurvePoint> points;
    curvePoints(track, lane.axis, sampleStep, points);
    scaleToValues(lane, points, track, shown);
    drawCurve(lane, points);
    const bool picksKey = state.track == &track && state.key < track.keys().size();
    if (picksKey) keyMarker(rows, track, state.key, lane);
    for (size_t i : shown)
        if (!picksKey || i != state.key) keyMarker(rows, track, i, lane);
    ImGui::SetCursorScreenPos(ImVec2(lane.axis.left, lane.top));
    ImGui::InvisibleButton("##lane", ImVec2(lane.axis.width, lane.height));
    if (ImGui::IsItemActivated()) pickSyncKey(state, &track, SyncTrack::noKey);
    ImGui::PopClipRect();
}

void drawNameCell(SyncTracksState& state, SyncTrack& track, ImVec2 at, ImVec2 size,
                  float currentBeat) {
    ImGui::SetCursorScreenPos(at);
    ImGui::InvisibleButton("##name", size);
    if (ImGui::IsItemActivated()) pickSyncKey(state, &track, SyncTrack::noKey);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    if (state.track == &track)
        drawList->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y),
                                styleColour(ImGuiCol_Header));
    char value[32];
    std::snprintf(value, sizeof value, "%.3f", double(track.valueAt(currentBeat)));
    const float line = ImGui::GetTextLineHeight();
    drawList->AddText(ImVec2(at.x + 4, at.y + 2), styleColour(ImGuiCol_Text),
                      track.name().c_str());
    drawList->AddText(ImVec2(at.x + 4, at.y + 2 + line), styleColour(ImGuiCol_TextDisabled),
                      value);
}

struct RowsLayout {
    float nameWidth;
    float rowHeight;
    float pitch;
    BeatAxis axis;
};

void drawRow(const RowsContext& rows, SyncTrack& track, int row, const RowsLayout& layout) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImGui::PushID(row);
    drawNameCell(rows.state, track, start, ImVec2(layout.nameWidth, layout.rowHeight),
                 rows.currentBeat);
    Lane lane;
    lane.axis = layout.axis;
    lane.top = start.y;
    lane.height = layout.rowHeight;
    drawLane(rows, track, lane);
    ImGui::PopID();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(start.x, start.y + layout.rowHeight),
                                        ImVec2(lane.axis.left + lane.axis.width,
                                               start.y + layout.rowHeight),
                                        styleColour(ImGuiCol_Border));
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(layout.nameWidth + lane.axis.width, layout.rowHeight));
}

void drawBeatLine(const BeatAxis& axis, float beat) {
    const float x = axis.x(beat);
    if (x < axis.left || x > axis.left + axis.width) return;
    const ImVec2 min = ImGui::GetWindowPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, min.y), ImVec2(x, min.y + ImGui::GetWindowHeight()),
                                        styleColour(ImGuiCol_SeparatorActive), 1.0f);
}

RowsLayout rowsLayout(const TimelineView& view) {
    RowsLayout layout;
    const float width = ImGui::GetContentRegionAvail().x;
    layout.nameWidth = std::max(120.0f, width * 0.15f);
    layout.rowHeight = 2 * ImGui::GetTextLineHeightWithSpacing();
    layout.pitch = layout.rowHeight + ImGui::GetStyle().ItemSpacing.y;
    layout.axis = sharedAxis(view, ImGui::GetCursorScreenPos().x + layout.nameWidth,
                             std::max(1.0f, width - layout.nameWidth));
    return layout;
}

// The wheel over the names scrolls the rows (the child leaves the wheel to
// us); over the lanes it scrolls or zooms the beats.
void rowsWheel(TimelineView& view, const BeatAxis& axis, float pitch, float currentBeat) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 laneMin(axis.left, window->Pos.y);
    const ImVec2 laneMax(axis.left + axis.width, window->Pos.y + window->Size.y);
    if (laneWheel(view, axis, laneMin, laneMax, currentBeat)) return;
    if (io.MouseWheel != 0.0f && !io.KeyCtrl && ImGui::IsWindowHovered() &&
        io.MousePos.x < axis.left)
        ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseWheel * rowsPerWheelNotch * pitch);
}

}  // namespace

void appendNearbyKeys(const Demo& demo, const SyncTrack* skip, float beat, float radius,
                      std::vector<float>& out) {
    for (size_t t = 0; t < demo.tracks.size(); ++t) {
        const SyncTrack& track = *demo.tracks[t];
        if (&track == skip) continue;
        const std::vector<SyncKey>& keys = track.keys();
        for (size_t i = firstKeyFrom(keys, beat - radius);
             i < keys.size() && keys[i].beat <= beat + radius; ++i)
            out.push_back(keys[i].beat);
    }
}

void drawSyncTrackRows(Demo& demo, Editor& editor, SyncTracksState& state, float currentBeat) {
    if (!ImGui::BeginChild("Rows", ImVec2(0, 0), true, ImGuiWindowFlags_NoScrollWithMouse)) {
        ImGui::EndChild();
        return;
    }
    const RowsLayout layout = rowsLayout(editor.timelineView);
    rowsWheel(editor.timelineView, layout.axis, layout.pitch, currentBeat);
    const RowsContext rows{demo, editor, state, currentBeat};
    ImGuiListClipper clipper;
    clipper.Begin(int(demo.tracks.size()), layout.pitch);
    while (clipper.Step())
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
            drawRow(rows, *demo.tracks[size_t(row)], row, layout);
    drawBeatLine(layout.axis, currentBeat);
    ImGui::EndChild();
}
