// The mouse over the Viewport window's picture, as ShaderToy programs read it.
#pragma once
#include <imgui.h>

struct FrameInputs;
class ShaderToyMouse;

// Places an invisible button over the picture about to be drawn at corner
// with size (so a drag on it does not move the window) and sets
// inputs.mouse from it: a hold that starts on the picture, in the picture's
// pixels (inputs' width and height) with y growing upwards. The cursor is
// left after the button. mouse keeps the hold from frame to frame.
void followViewportMouse(ShaderToyMouse& mouse, ImVec2 corner, ImVec2 size,
                         FrameInputs& inputs);
