// The arithmetic of a dragged timeline range, kept free of the GUI so it can
// be checked as a table: putting a range back inside the scale after a drag,
// and cutting dragged values to whole beats.
#pragma once

// In this order: swap the ends when the start lies after the end; shift the
// range left, keeping its length, when it ends past maxValue; shift it right,
// keeping its length, when it starts before 0. A range longer than the scale
// therefore ends as 0 to its length.
void normaliseRange(float values[2], float maxValue);

// The value truncated toward zero to a whole number (12.9 -> 12, -0.5 -> 0).
// Values too large for any integer type stay as they are.
float truncateToWholeBeat(float value);
