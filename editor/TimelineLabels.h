// Which beat labels the timeline's scale ribbon shows. The labels sit at
// evenly spaced grid lines; where the window is too narrow for all of them,
// every second (third, ...) one is shown, so those shown never overlap and
// stay evenly spaced. Kept free of the GUI so it is checked at a few widths.
#pragma once

// The smallest step k >= 1 such that labels k grid intervals apart leave at
// least gap pixels after the widest label. With no room at all (an interval
// of zero or less) only the first label is shown: the result is gridLines.
int beatLabelStride(float interval, float widestLabel, float gap, int gridLines);
