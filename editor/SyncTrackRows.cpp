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
#include "rules/BeatAxis.h"
#include "editor/EditorUndo.h"
#include "editor/SyncTracksWindow.h"
#include "editor/TrackSteps.h"

namespace {

const float markerHalfWidth = 5.0f;
const float curveInset = 5.0f;
const float sampleStep = 2.0f;

ImU32 styleColour(ImGuiCol colour) {
    return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[colour]);
}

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

// The picked key follows the mouse on the beat axis while dragged.
void dragKey(Editor& editor, SyncTracksState& state, SyncTrack& track, size_t index,
             const Lane& lane) {
    if (!ImGui::IsMouseDragging(0)) return;
    const float beat = lane.axis.beat(ImGui::GetIO().MousePos.x - state.grabOffset);
    const SyncKey before = track.keys()[index];
    if (beat == before.beat || !track.setKeyBeat(index, beat)) return;
    state.keyBeat = beat;
    recordEdit(editor, std::make_unique<KeyChange>(track, index, before), &track);
}

void keyMarker(Editor& editor, SyncTracksState& state, SyncTrack& track, size_t index,
               const Lane& lane) {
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
    if (ImGui::IsItemActive() && picked) dragKey(editor, state, track, index, lane);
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
void drawLane(Editor& editor, SyncTracksState& state, SyncTrack& track, Lane& lane) {
    ImGui::PushClipRect(ImVec2(lane.axis.left, lane.top),
                        ImVec2(lane.axis.left + lane.axis.width, lane.top + lane.height), true);
    std::vector<size_t> shown;
    forEachShownKey(track.keys(), lane.axis, markerHalfWidth, 2 * markerHalfWidth,
                    [&](size_t i) { shown.push_back(i); });
    std::vector<CurvePoint> points;
    curvePoints(track, lane.axis, sampleStep, points);
    scaleToValues(lane, points, track, shown);
    drawCurve(lane, points);
    const bool picksKey = state.track == &track && state.key < track.keys().size();
    if (picksKey) keyMarker(editor, state, track, state.key, lane);
    for (size_t i : shown)
        if (!picksKey || i != state.key) keyMarker(editor, state, track, i, lane);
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

void drawRow(Editor& editor, SyncTracksState& state, SyncTrack& track, int row,
             const RowsLayout& layout, float currentBeat) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImGui::PushID(row);
    drawNameCell(state, track, start, ImVec2(layout.nameWidth, layout.rowHeight), currentBeat);
    Lane lane;
    lane.axis = layout.axis;
    lane.top = start.y;
    lane.height = layout.rowHeight;
    drawLane(editor, state, track, lane);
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

RowsLayout rowsLayout(float firstBeat, float lastBeat) {
    RowsLayout layout;
    const float width = ImGui::GetContentRegionAvail().x;
    layout.nameWidth = std::max(120.0f, width * 0.15f);
    layout.rowHeight = 2 * ImGui::GetTextLineHeightWithSpacing();
    layout.pitch = layout.rowHeight + ImGui::GetStyle().ItemSpacing.y;
    layout.axis.firstBeat = firstBeat;
    layout.axis.lastBeat = lastBeat;
    layout.axis.left = ImGui::GetCursorScreenPos().x + layout.nameWidth;
    layout.axis.width = std::max(1.0f, width - layout.nameWidth);
    return layout;
}

}  // namespace

void drawSyncTrackRows(Demo& demo, Editor& editor, SyncTracksState& state, float currentBeat,
                       float firstBeat, float lastBeat) {
    if (!ImGui::BeginChild("Rows", ImVec2(0, 0), true)) {
        ImGui::EndChild();
        return;
    }
    const RowsLayout layout = rowsLayout(firstBeat, lastBeat);
    ImGuiListClipper clipper;
    clipper.Begin(int(demo.tracks.size()), layout.pitch);
    while (clipper.Step())
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
            drawRow(editor, state, *demo.tracks[size_t(row)], row, layout, currentBeat);
    drawBeatLine(layout.axis, currentBeat);
    ImGui::EndChild();
}
