// A general-purpose timeline widget: rows of a label and a range [start, end]
// drawn as a bar between two round handles on a scale from 0 to a maximum,
// of which the range column shows a span (TimelineScale). Dragging a handle
// moves one end, dragging the bar moves both. It knows
// nothing of documents; the timeline panel binds it to events.
//
// Per frame: timelineBegin; only when it returned true, timelineRow once per
// row in order; then timelineEnd whatever timelineBegin returned. Each call
// is given the same state, which its owner keeps.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>
#include <functional>
#include "rules/TimelineRange.h"

// What the range column shows and where a drag lands, set by the owner and
// kept across frames. Unset, the column shows the whole scale with gridLines
// evenly spaced lines, and a drag lands on whole numbers.
struct TimelineScale {
    float first = 0.0f;     // at the column's left edge
    float last = -1.0f;     // at its right edge; negative: the maximum
    float gridStep = 0.0f;  // between grid lines, from 0; 0: gridLines over the scale
    // Where a dragged end of row's range lands, given where the mouse takes it.
    std::function<float(int row, float value)> snap;
    // The wheel is the owner's: the rows do not scroll with it.
    bool ownsWheel = false;
};

// The timeline under construction, from timelineBegin to timelineEnd, and the
// drag under way, which lasts across frames.
struct TimelineState {
    RangeDrag drag;
    TimelineScale scale;
    ImRect lane;    // the range column's visible rectangle, on screen
    ImRect ribbon;  // the scale ribbon's, once timelineEnd drew it
    int activatedRow = -1;  // whose handle or bar was pressed this frame
    float maxValue = 0.0f;
    int rowCount = 0;
    int firstVisibleRow = 0;
    int endVisibleRow = 0;
    int currentRow = -1;
    bool labelHovered = false;  // of the row last given to timelineRow
};

// Opens the timeline's child region. A negative maximum means 85% of the
// content width; visibleRows <= 0 means 5. With rowCount > 0, rows outside
// the scroll range are skipped by timelineRow at the cost of a counter.
bool timelineBegin(TimelineState& state, const char* id, float maxValue, int visibleRows,
                   int rowCount);

// One row. values holds start then end and may be changed by a drag; with
// keepRange set, a handle drag moves the whole range. A drag puts the values
// on whole numbers of the scale, worked out from where it began
// (rules/TimelineRange.h). True when a drag changed the values this frame.
// Each row is its own widget whatever its label: a drag moves that row only.
// A marked row has its name and bar (not its handles) in the marked colour.
// barText, where given, is drawn inside the bar as far as it fits.
bool timelineRow(TimelineState& state, const char* label, float* values, bool keepRange,
                 bool marked = false, const char* barText = nullptr);

// The colour of a marked row.
ImU32 timelineMarkedColour();

// Whether the label cell of the row last given to timelineRow (the whole name
// column on that line, so an empty label can be reached too) was clicked with
// the mouse button this frame; false for a row outside the scroll range. It
// goes by position, not by identity, so it tells rows with equal labels apart.
bool timelineRowLabelClicked(const TimelineState& state, int button);
// With a row count given, the rows inside the scroll range: [*first, *end).
// Without one, every row (0 and INT_MAX).
void timelineVisibleRows(const TimelineState& state, int* first, int* end);
// Counts rows as drawn without drawing them, for a caller that skips the
// rows outside the scroll range without touching their data.
void timelineSkipRows(TimelineState& state, int count);

// Closes the child region and draws the scale ribbon below it: the part up to
// currentValue in runningColour, the rest in the button colour, with up to
// gridLines labels (those that would overlap the next are left out).
void timelineEnd(TimelineState& state, int gridLines, float currentValue,
                 ImU32 runningColour);

// Component-wise sum and difference.
inline ImVec2 operator+(const ImVec2& a, const ImVec2& b) { return ImVec2(a.x + b.x, a.y + b.y); }
inline ImVec2 operator-(const ImVec2& a, const ImVec2& b) { return ImVec2(a.x - b.x, a.y - b.y); }
