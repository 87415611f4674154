// A general-purpose timeline widget: rows of a label and a range [start, end]
// drawn as a bar between two round handles on a scale from 0 to a maximum.
// Dragging a handle moves one end, dragging the bar moves both. It knows
// nothing of documents; the timeline panel binds it to events.
//
// Per frame: timelineBegin; only when it returned true, timelineRow once per
// row in order; then timelineEnd whatever timelineBegin returned. One
// timeline can be under construction at a time.
#pragma once
#include <imgui.h>

// Opens the timeline's child region. A negative maximum means 85% of the
// content width; visibleRows <= 0 means 5. With rowCount > 0, rows outside
// the scroll range are skipped by timelineRow at the cost of a counter.
bool timelineBegin(const char* id, float maxValue, int visibleRows, int rowCount);

// One row. values holds start then end and may be changed by a drag; with
// keepRange set, a handle drag moves the whole range. True when a drag changed
// the values this frame. Each row is its own widget whatever its label: a drag
// moves that row only.
bool timelineRow(const char* label, float* values, bool keepRange);

// Whether the label cell of the row last given to timelineRow (the whole name
// column on that line, so an empty label can be reached too) was clicked with
// the mouse button this frame; false for a row outside the scroll range. It
// goes by position, not by identity, so it tells rows with equal labels apart.
bool timelineRowLabelClicked(int button);
// With a row count given, the rows inside the scroll range: [*first, *end).
// Without one, every row (0 and INT_MAX).
void timelineVisibleRows(int* first, int* end);
// Counts rows as drawn without drawing them, for a caller that skips the
// rows outside the scroll range without touching their data.
void timelineSkipRows(int count);

// Closes the child region and draws the scale ribbon below it: the part up to
// currentValue in runningColour, the rest in the button colour, with up to
// gridLines labels (those that would overlap the next are left out).
void timelineEnd(int gridLines, float currentValue, ImU32 runningColour);

// Component-wise sum and difference.
inline ImVec2 operator+(const ImVec2& a, const ImVec2& b) { return ImVec2(a.x + b.x, a.y + b.y); }
inline ImVec2 operator-(const ImVec2& a, const ImVec2& b) { return ImVec2(a.x - b.x, a.y - b.y); }
