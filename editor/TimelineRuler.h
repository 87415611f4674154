// The bar-and-beat ruler above the timeline's lanes, the loop band across
// the lanes, and the scale ribbon under them turned into the view's scroll
// bar. The ruler ticks every bar, beat and finer step the zoom leaves room
// for, labelled bar 1 at beat 0 without labels running into each other
// (rules/BeatView.h). A click or drag on it seeks, snapped as an edit; with
// Shift it sets the loop range instead.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>
#include <optional>
#include <vector>
#include "editor/TimelineView.h"

// The ruler over rect, showing axis; the layout goes on below it. The beat
// to seek to when the mouse asks for one; anchors are the beats a seek lands
// on within the snap radius.
std::optional<float> drawRuler(TimelineView& state, const BeatAxis& axis, const ImRect& rect,
                               float currentBeat, const std::vector<float>& anchors);
// The loop range, if any, as a band from top to bottom over axis.
void drawLoopBand(const TimelineView& state, const BeatAxis& axis, ImDrawList* list, float top,
                  float bottom);
// Over the ribbon (the whole timeline): the view's part outlined; pressing
// or dragging there centres the view on the beat under the mouse.
void drawViewScrollBar(TimelineView& state, const BeatAxis& axis, const ImRect& ribbon,
                       float currentBeat);
// The spacing of the ruler's ticks and labels at the axis's zoom.
RulerSteps rulerStepsFor(const BeatAxis& axis);
