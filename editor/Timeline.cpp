// The timeline widget, drawn with Dear ImGui's widgets and draw lists (its
// internal window API included).
//
// timelineBegin opens a child region with two columns, names and ranges.
// Each row is a text in the name column and, in the range column, two
// invisible 12 x 12 buttons centred on the handles plus one invisible button
// over the bar between them. Pressing one of them notes the drag (what was
// grabbed, the row's values and the mouse's x); while it is held, the values
// are worked out afresh each frame from that note and the mouse's x now,
// then put where the owner's snap says (when it gives one). The range column
// shows the owner's span of the scale, so at a deep zoom a bar may run past
// either edge: the column's clip rectangle cuts it, and what lies outside
// can be neither seen nor grabbed. A
// row's handles and bar take their IDs from the row's position, never from
// its label: labels come from documents and may repeat, and a drag must move
// one row only. When the row count is given, rows outside the scroll range
// return at once and the layout cursor jumps over them in two steps, one
// above and one below, so the scroll height still covers every row.
//
// Labels may also be empty or very long. Only their first 255 bytes are shown
// (more would never fit the name column), which keeps a huge name from
// costing the frame. The scale's labels are thinned out where they would
// overlap (editor/TimelineLabels.h).
#include "editor/Timeline.h"
#include <imgui_internal.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include "editor/TimelineLabels.h"
#include "rules/TimelineRange.h"

namespace {

const float handleRadius = 6.0f;
const ImVec2 handleButtonSize(12.0f, 12.0f);
const float barInset = 12.0f;
const float barOffsetY = 0.0f;
const int circleSegments = 12;
const float lineThickness = 1.0f;
const int defaultVisibleRows = 5;
const float columnSplitTrigger = 0.48f;
const float columnSplitTarget = 0.15f;
const float defaultMaximum = 0.85f;
const size_t labelBufferSize = 256;
const float barTextPadding = 2.0f;
const ImVec4 barTextColour(1.0f, 1.0f, 1.0f, 0.9f);
const ImVec4 markedBarTextColour(0.0f, 0.0f, 0.0f, 0.9f);

ImU32 styleColour(ImGuiCol colour) {
    return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[colour]);
}

// The label as shown: at most labelBufferSize - 1 bytes.
void boundedLabel(const char* label, char (&out)[labelBufferSize]) {
    const size_t length = label ? strnlen(label, labelBufferSize - 1) : 0;
    if (length > 0) std::memcpy(out, label, length);
    out[length] = '\0';
}

struct RowGeometry {
    float maxValue;
    float first;  // the scale at the column's left edge
    float span;   // from there to its right edge
    ImGuiWindow* window;
    ImVec2 origin;
    float columnWidth;
    bool dragging;
    bool marked;
    int row;

    // The x of a value in the range column, relative to the row origin.
    float offset(float value) const { return columnWidth * (value - first) / span; }
};

// A grabbed end lands where the owner's snap puts it, unless that would
// reach or pass the other end: then it stays where it was.
void snapEnd(const TimelineState& state, int row, int end, const float* before, float* out) {
    const float snapped = state.scale.snap(row, out[end]);
    const bool keeps = end == 0 ? snapped < out[1] : snapped > out[0];
    out[end] = keeps ? snapped : before[end];
}

// A moved range lands with whichever end the snap moves least exactly where
// the snap puts it, its length kept.
void snapWhole(const TimelineState& state, int row, float maxValue, float* out) {
    float from[2] = {state.drag.from[0], state.drag.from[1]};
    normaliseRange(from, maxValue);
    const float length = from[1] - from[0];
    const float start = state.scale.snap(row, out[0]);
    const float end = state.scale.snap(row, out[1]);
    if (std::fabs(start - out[0]) <= std::fabs(end - out[1])) {
        out[0] = start;
        out[1] = start + length;
    } else {
        out[0] = end - length;
        out[1] = end;
    }
    normaliseRange(out, maxValue);
}

void snapDragged(const TimelineState& state, int row, float maxValue, const float* before,
                 float* out) {
    if (!state.scale.snap) return;
    if (state.drag.grip == RangeGrip::Whole)
        snapWhole(state, row, maxValue, out);
    else
        snapEnd(state, row, state.drag.grip == RangeGrip::Start ? 0 : 1, before, out);
}

// The bar's colour; the handles keep the button colours of every row.
ImU32 barColour(const RowGeometry& row, bool hot) {
    if (row.marked) return timelineMarkedColour();
    return styleColour(hot ? ImGuiCol_ButtonHovered : ImGuiCol_Button);
}

// Notes the drag when the item just drawn was pressed; while it is held (and
// the mouse has moved past Dear ImGui's drag threshold), puts the values where
// the drag takes them. True when that changed them.
bool followDrag(TimelineState& state, const RowGeometry& row, RangeGrip grip, float* values) {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsItemActivated()) {
        state.drag = RangeDrag();
        state.drag.grip = grip;
        state.drag.from[0] = values[0];
        state.drag.from[1] = values[1];
        state.drag.mouseX = io.MouseClickedPos[0].x;
        state.drag.step = state.scale.snap ? 0.0f : 1.0f;
        state.activatedRow = row.row;
    }
    if (!ImGui::IsItemActive() || !row.dragging) return false;
    float dragged[2];
    draggedRange(state.drag, io.MousePos.x, row.columnWidth / row.span, row.maxValue, dragged);
    snapDragged(state, row.row, row.maxValue, values, dragged);
    const bool changed = dragged[0] != values[0] || dragged[1] != values[1];
    values[0] = dragged[0];
    values[1] = dragged[1];
    return changed;
}

struct RowFlags {
    bool changed = false;
    bool hovered = false;
};

void drawGuideLine(const RowGeometry& row, float x) {
    ImGuiWindow* window = row.window;
    const float top = ImGui::GetWindowContentRegionMin().y + window->Pos.y + window->Scroll.y;
    const float bottom = ImGui::GetWindowContentRegionMax().y + window->Pos.y + window->Scroll.y;
    window->DrawList->AddLine(ImVec2(x, top), ImVec2(x, bottom),
                              styleColour(ImGuiCol_SeparatorActive), lineThickness);
}

void handle(TimelineState& state, const RowGeometry& row, float* values, int i, bool keepRange,
            RowFlags& flags) {
    const ImVec2 centre(row.origin.x + row.offset(values[i]) + handleRadius,
                        row.origin.y + handleRadius);
    ImGui::SetCursorScreenPos(centre - ImVec2(handleRadius, handleRadius));
    ImGui::PushID(i);
    ImGui::InvisibleButton("##handle", handleButtonSize);
    const bool active = ImGui::IsItemActive();
    if (active || ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%f", values[i]);
        if (!keepRange) drawGuideLine(row, centre.x);
        flags.hovered = true;
    }
    const RangeGrip grip =
        keepRange ? RangeGrip::Whole : (i == 0 ? RangeGrip::Start : RangeGrip::End);
    if (followDrag(state, row, grip, values)) flags.changed = true;
    ImGui::PopID();
    const bool hot = ImGui::IsItemActive() || ImGui::IsItemHovered();
    row.window->DrawList->AddCircleFilled(
        centre, handleRadius, styleColour(hot ? ImGuiCol_ButtonHovered : ImGuiCol_Button),
        circleSegments);
}

// The text in the row's line, from the bar's start (or the lane's left edge
// where the bar starts out of view) to its end, cut short with an ellipsis;
// nothing where not even a few characters fit.
void barText(const TimelineState& state, ImVec2 barMin, ImVec2 barMax, const char* text,
             bool marked) {
    const float left = std::max(barMin.x, state.lane.Min.x) + barTextPadding;
    const float right = std::min(barMax.x, state.lane.Max.x) - barTextPadding;
    if (right - left < ImGui::CalcTextSize("Ab").x) return;
    const float top = barMin.y - barOffsetY;
    const ImVec2 min(left, top), max(right, top + ImGui::GetTextLineHeight());
    ImGui::PushStyleColor(ImGuiCol_Text, marked ? markedBarTextColour : barTextColour);
    ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), min, max, right, right, text, nullptr,
                              nullptr);
    ImGui::PopStyleColor();
}

// Dear ImGui 1.86 refuses an invisible button of zero size and turns a
// negative one into a button reaching to the column's edge; a bar shorter
// than the two handles is therefore given no button at all (it cannot be
// grabbed, as a zero-width one could not be).
void bar(TimelineState& state, const RowGeometry& row, float* values, RowFlags& flags,
         const char* text) {
    const ImVec2 barMin(row.origin.x + row.offset(values[0]) + barInset,
                        row.origin.y + barOffsetY);
    const ImVec2 barSize((values[1] - values[0]) * row.columnWidth / row.span - barInset,
                         ImGui::GetTextLineHeight());
    const ImVec2 barMax = barMin + barSize;
    ImGui::PushID(-1);
    bool active = false, hot = false;
    if (barSize.x > 0.0f) {
        ImGui::SetCursorScreenPos(barMin);
        ImGui::InvisibleButton("##bar", barMax - barMin);
        active = ImGui::IsItemActive();
        hot = active || ImGui::IsItemHovered();
        if (followDrag(state, row, RangeGrip::Whole, values)) flags.changed = true;
    }
    if (hot) flags.hovered = true;
    ImGui::PopID();
    ImGui::SetCursorScreenPos(row.origin + ImVec2(0.0f, ImGui::GetTextLineHeightWithSpacing()));
    row.window->DrawList->AddRectFilled(barMin, barMax, barColour(row, hot), 0.0f,
                                        ImDrawFlags_RoundCornersAll);
    if (text) barText(state, barMin, barMax, text, row.marked);
}

// The label cell runs from the row's start to the column separator, one text
// line high; hovering counts only where the name column shows it.
void noteLabelHover(TimelineState& state, ImVec2 labelMin) {
    const ImVec2 labelMax(ImGui::GetWindowPos().x + ImGui::GetColumnOffset(1),
                          labelMin.y + ImGui::GetTextLineHeight());
    state.labelHovered =
        ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(labelMin, labelMax);
}

}  // namespace

// The green of the scale's played part, lighter: the row that plays.
ImU32 timelineMarkedColour() { return IM_COL32(90, 210, 120, 255); }

bool timelineBegin(TimelineState& state, const char* id, float maxValue, int visibleRows,
                   int rowCount) {
    const RangeDrag drag = state.drag;
    TimelineScale scale = std::move(state.scale);
    state = TimelineState();
    state.drag = drag;
    state.scale = std::move(scale);
    if (visibleRows <= 0) visibleRows = defaultVisibleRows;
    const float rowHeight = ImGui::GetTextLineHeightWithSpacing();
    const bool result =
        ImGui::BeginChild(id, ImVec2(0.0f, visibleRows * rowHeight), false,
                          state.scale.ownsWheel ? ImGuiWindowFlags_NoScrollWithMouse : 0);
    ImGui::PushStyleColor(ImGuiCol_Separator, ImGui::GetStyle().Colors[ImGuiCol_Border]);
    // The jump over the hidden rows comes before the columns open: columns
    // start every column of their first line at the height where they were
    // opened, so a jump made inside them would leave the first visible row's
    // handles and bar above the view.
    if (rowCount > 0) {
        state.rowCount = rowCount;
        ImGui::CalcListClipping(rowCount, rowHeight, &state.firstVisibleRow, &state.endVisibleRow);
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + state.firstVisibleRow * rowHeight);
    }
    ImGui::Columns(2, id, true);
    const float width = ImGui::GetWindowContentRegionWidth();
    if (ImGui::GetColumnOffset(1) >= width * columnSplitTrigger)
        ImGui::SetColumnOffset(1, width * columnSplitTarget);
    state.maxValue = maxValue >= 0.0f ? maxValue : width * defaultMaximum;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float laneLeft = ImGui::GetWindowContentRegionMin().x + window->Pos.x +
                           ImGui::GetColumnOffset(1);
    const float laneWidth = ImGui::GetColumnWidth(1) - ImGui::GetStyle().ScrollbarSize;
    state.lane = ImRect(laneLeft, window->Pos.y, laneLeft + laneWidth,
                        window->Pos.y + window->Size.y);
    return result;
}

bool timelineRow(TimelineState& state, const char* label, float* values, bool keepRange,
                 bool marked, const char* barText) {
    state.currentRow += 1;
    state.labelHovered = false;
    if (state.rowCount > 0 &&
        (state.currentRow < state.firstVisibleRow || state.currentRow >= state.endVisibleRow))
        return false;

    char shown[labelBufferSize];
    boundedLabel(label, shown);
    const ImVec2 labelMin = ImGui::GetCursorScreenPos();
    if (marked) ImGui::PushStyleColor(ImGuiCol_Text, timelineMarkedColour());
    ImGui::TextUnformatted(shown);
    if (marked) ImGui::PopStyleColor();
    noteLabelHover(state, labelMin);
    ImGui::NextColumn();

    RowGeometry row;
    row.maxValue = state.maxValue;
    row.first = state.scale.first;
    row.span = (state.scale.last >= 0.0f ? state.scale.last : state.maxValue) - row.first;
    row.row = state.currentRow;
    row.window = ImGui::GetCurrentWindow();
    row.columnWidth = ImGui::GetColumnWidth(1) - ImGui::GetStyle().ScrollbarSize;
    row.origin = ImVec2(ImGui::GetWindowContentRegionMin().x + row.window->Pos.x +
                            ImGui::GetColumnOffset(1) - handleRadius,
                        row.window->DC.CursorPos.y);
    row.dragging = ImGui::IsMouseDragging(0, -1.0f);
    row.marked = marked;

    RowFlags flags;
    ImGui::PushID(state.currentRow);
    handle(state, row, values, 0, keepRange, flags);
    handle(state, row, values, 1, keepRange, flags);
    bar(state, row, values, flags, barText);
    ImGui::PopID();
    if (flags.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    ImGui::NextColumn();
    return flags.changed;
}

bool timelineRowLabelClicked(const TimelineState& state, int button) {
    return state.labelHovered && ImGui::IsMouseClicked(button);
}

void timelineVisibleRows(const TimelineState& state, int* first, int* end) {
    *first = state.rowCount > 0 ? state.firstVisibleRow : 0;
    *end = state.rowCount > 0 ? state.endVisibleRow : INT_MAX;
}

void timelineSkipRows(TimelineState& state, int count) { state.currentRow += count; }

namespace {

// Lines every gridStep of the shown span (or gridLines evenly over the
// scale) and the current value's line, as far as the span shows them.
void drawGridAndMarker(const TimelineState& state, int gridLines, float currentValue,
                       float columnOffset, float columnWidth) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float bottom = ImGui::GetWindowHeight() + window->Pos.y;
    const ImVec2 top = ImGui::GetWindowContentRegionMin() + window->Pos;
    const float first = state.scale.first;
    const float last = state.scale.last >= 0.0f ? state.scale.last : state.maxValue;
    const auto x = [&](float value) {
        return top.x + columnOffset + (value - first) / (last - first) * columnWidth;
    };
    const float step =
        state.scale.gridStep > 0.0f ? state.scale.gridStep : state.maxValue / float(gridLines);
    if (!(step > 0.0f) || !(last > first)) return;
    const ImU32 gridColour = styleColour(ImGuiCol_Border);
    for (float k = std::floor(first / step) + 1.0f; k * step <= last; k += 1.0f)
        window->DrawList->AddLine(ImVec2(x(k * step), top.y), ImVec2(x(k * step), bottom),
                                  gridColour, lineThickness);
    if (currentValue > first && currentValue < last)
        window->DrawList->AddLine(ImVec2(x(currentValue), top.y), ImVec2(x(currentValue), bottom),
                                  styleColour(ImGuiCol_SeparatorActive), lineThickness);
}

void formatRibbonLabel(float maxValue, int i, int gridLines, char (&text)[32]) {
    ImFormatString(text, sizeof text, "%.2f", float(i) * maxValue / float(gridLines));
}

// Every stride-th label, the stride chosen so that the widest one still ends
// an item spacing before the next shown one.
void drawRibbonLabels(float maxValue, int gridLines, ImVec2 start, float columnWidth) {
    char text[32];
    float widest = 0.0f;
    for (int i = 0; i < gridLines; ++i) {
        formatRibbonLabel(maxValue, i, gridLines, text);
        widest = std::max(widest, ImGui::CalcTextSize(text).x);
    }
    const float interval = columnWidth / float(gridLines);
    const int stride =
        beatLabelStride(interval, widest, ImGui::GetStyle().ItemSpacing.x, gridLines);
    const ImU32 textColour = styleColour(ImGuiCol_Text);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (int i = 0; i < gridLines; i += stride) {
        formatRibbonLabel(maxValue, i, gridLines, text);
        drawList->AddText(ImVec2(start.x + i * interval, start.y), textColour, text);
    }
}

void drawRibbon(const TimelineState& state, int gridLines, float currentValue,
                ImU32 runningColour, float columnOffset, float columnWidth, float rowHeight) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float rounding = ImGui::GetStyle().ScrollbarRounding;
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 start(cursor.x + columnOffset, cursor.y);
    const ImVec2 end(start.x + columnWidth, start.y + rowHeight);
    const ImU32 unplayed = styleColour(ImGuiCol_Button);
    if (currentValue <= 0.0f) {
        drawList->AddRectFilled(start, end, unplayed, rounding, ImDrawFlags_RoundCornersAll);
    } else if (currentValue > state.maxValue) {
        drawList->AddRectFilled(start, end, runningColour, rounding, ImDrawFlags_RoundCornersAll);
    } else {
        const float split = start.x + currentValue / state.maxValue * columnWidth;
        drawList->AddRectFilled(start, ImVec2(split, end.y), runningColour, rounding,
                                ImDrawFlags_RoundCornersLeft);
        drawList->AddRectFilled(ImVec2(split, start.y), end, unplayed, rounding,
                                ImDrawFlags_RoundCornersRight);
        drawList->AddLine(ImVec2(split, start.y), ImVec2(split, end.y),
                          styleColour(ImGuiCol_SeparatorActive), lineThickness);
    }
    drawRibbonLabels(state.maxValue, gridLines, start, columnWidth);
}

}  // namespace

void timelineEnd(TimelineState& state, int gridLines, float currentValue,
                 ImU32 runningColour) {
    const float rowHeight = ImGui::GetTextLineHeightWithSpacing();
    if (state.rowCount > 0)
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() +
                             (state.rowCount - state.endVisibleRow) * rowHeight);
    ImGui::NextColumn();
    const float columnOffset = ImGui::GetColumnOffset(1);
    const float columnWidth = ImGui::GetColumnWidth(1) - ImGui::GetStyle().ScrollbarSize;
    drawGridAndMarker(state, gridLines, currentValue, columnOffset, columnWidth);
    ImGui::Columns(1, nullptr, true);
    ImGui::PopStyleColor(1);
    ImGui::EndChild();
    const ImVec2 ribbonAt = ImGui::GetCursorScreenPos() + ImVec2(columnOffset, 0.0f);
    state.ribbon = ImRect(ribbonAt, ribbonAt + ImVec2(columnWidth, rowHeight));
    drawRibbon(state, gridLines, currentValue, runningColour, columnOffset, columnWidth,
               rowHeight);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + rowHeight);
}
