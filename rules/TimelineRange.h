// The arithmetic of a dragged timeline range, kept free of the GUI so it can
// be checked as a table: putting a range back inside the scale, cutting a
// beat to a whole one, and where a drag puts a range.
//
// A drag is worked out from where it began, never frame by frame: the mouse's
// whole movement since the press, converted to values and rounded once. Per
// frame rounding would drop each frame's remainder (a slow drag would never
// move, a fast one would drift from the mouse), so the grabbed handle stays
// under the mouse however the movement is split into frames.
#pragma once

// In this order: swap the ends when the start lies after the end; shift the
// range left, keeping its length, when it ends past maxValue; shift it right,
// keeping its length, when it starts before 0. A range longer than the scale
// therefore ends as 0 to its length.
void normaliseRange(float values[2], float maxValue);

// The value truncated toward zero to a whole number (12.9 -> 12, -0.5 -> 0).
// Values too large for any integer type stay as they are.
float truncateToWholeBeat(float value);

// The nearest multiple of step (the value itself for a step of 0 or less).
float snapToStep(float value, float step);

// What a drag holds: one end, or the whole range.
enum class RangeGrip { Start, End, Whole };

// A drag as it began: what was grabbed, the range and the mouse's x at the
// press, and the step the dragged values land on.
struct RangeDrag {
    RangeGrip grip = RangeGrip::Whole;
    float from[2] = {0.0f, 0.0f};
    float mouseX = 0.0f;
    float step = 1.0f;
};

// The range with the mouse at mouseX, on a scale of pixelsPerValue from 0 to
// maxValue. The range as it began is normalised first. The whole range moves
// so that its start lands on the step nearest to where the movement takes
// it, keeping its length, and is then normalised (kept inside the scale). A
// dragged end lands on the step nearest to where the movement takes it,
// within the scale and at least one step away from the other end, which
// never moves (the ends of a range shorter than a step never cross).
void draggedRange(const RangeDrag& drag, float mouseX, float pixelsPerValue, float maxValue,
                  float out[2]);
