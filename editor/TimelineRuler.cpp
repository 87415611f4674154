// The ruler, the loop band and the view's scroll bar, drawn with Dear
// ImGui's draw lists over invisible buttons.
#include "editor/TimelineRuler.h"
#include <algorithm>
#include <cmath>
#include <string>
#include "document/RunTiming.h"

namespace {

const float minTickPixels = 5.0f;
const float labelGap = 8.0f;
const ImU32 loopBandColour = IM_COL32(255, 190, 60, 48);
const ImU32 loopEdgeColour = IM_COL32(255, 190, 60, 200);
// Nearly transparent, so the ribbon under the thumb stays readable; the edge marks its outline.
const ImU32 thumbFill = IM_COL32(255, 255, 255, 40);
const ImU32 thumbEdge = IM_COL32(255, 255, 255, 200);

ImU32 styleColour(ImGuiCol colour) {
    return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[colour]);
}

// The tolerance is a thousandth of a step, since a beat built by multiplying a fractional step may
// miss the whole number slightly. With step 4, beat 8 gives k = 2 and passes, while beat 6 gives
// 1.5 and fails.
bool onMultiple(float beat, float step) {
    const float k = beat / step;
    return std::fabs(k - std::round(k)) < 1e-3f;
}

// Bars reach the ruler's foot from its top, beats from halfway, finer ticks
// from three quarters.
float tickTop(const ImRect& rect, float beat) {
    // Bars are tested first because a bar line also lies on a whole beat and would otherwise get
    // the shorter tick.
    if (onMultiple(beat, beatsPerBar)) return rect.Min.y;
    if (onMultiple(beat, 1.0f)) return rect.Min.y + rect.GetHeight() * 0.5f;
    return rect.Min.y + rect.GetHeight() * 0.75f;
}

void drawTicks(const BeatAxis& axis, const ImRect& rect, RulerSteps steps) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 tickColour = styleColour(ImGuiCol_TextDisabled);
    const ImU32 textColour = styleColour(ImGuiCol_Text);
    // k counts steps from the first multiple inside the view: from beat 2.3 with ticks of 0.5, k
    // starts at 5, beat 2.5. Multiplying k afresh keeps rounding errors from adding up along the
    // ruler.
    for (float k = std::ceil(axis.firstBeat / steps.tickBeats);
         k * steps.tickBeats <= axis.lastBeat; k += 1.0f) {
        const float beat = k * steps.tickBeats;
        const float x = std::round(axis.x(beat));
        list->AddLine(ImVec2(x, tickTop(rect, beat)), ImVec2(x, rect.Max.y), tickColour);
    }
    for (float k = std::ceil(axis.firstBeat / steps.labelBeats);
         k * steps.labelBeats <= axis.lastBeat; k += 1.0f) {
        const float beat = k * steps.labelBeats;
        const std::string label = rulerLabel(beat);
        list->AddText(ImVec2(std::round(axis.x(beat)) + 2.0f, rect.Min.y), textColour,
                      label.c_str());
    }
}

void drawCurrentBeat(const BeatAxis& axis, const ImRect& rect, float currentBeat) {
    if (currentBeat < axis.firstBeat || currentBeat > axis.lastBeat) return;
    const float x = axis.x(currentBeat);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, rect.Min.y), ImVec2(x, rect.Max.y),
                                        styleColour(ImGuiCol_SeparatorActive), 2.0f);
}

// The press and drag on the ruler: a seek, or with Shift the loop.
std::optional<float> followRulerMouse(TimelineView& state, const BeatAxis& axis,
                                      const std::vector<float>& anchors) {
    // Clamping comes after snapping, so neither a mouse beyond the ruler nor a snap target off the
    // scale gives a beat outside it.
    const float beat = std::clamp(snapEdit(state, axis, axis.beat(ImGui::GetIO().MousePos.x),
                                           anchors),
                                  0.0f, timelineLastBeat);
    // Shift counts only at the press: letting go of it mid-drag still sets the loop, and pressing
    // it mid-drag still seeks.
    if (ImGui::IsItemActivated() && ImGui::GetIO().KeyShift) state.loopDragFrom = beat;
    if (!ImGui::IsItemActive()) {
        state.loopDragFrom.reset();
        return std::nullopt;
    }
    if (!state.loopDragFrom) return beat;
    // A Shift click without movement leaves the existing loop alone. The ends go in drag order, so
    // dragging left from 8 to 4 passes 8, then 4.
    if (beat != *state.loopDragFrom) setLoop(state, *state.loopDragFrom, beat);
    return std::nullopt;
}

}  // namespace

// The axis must span more than zero beats. 800 pixels over 32 beats give 25 pixels per beat; the
// sample text, measured in the current font, sets the room a label needs.
RulerSteps rulerStepsFor(const BeatAxis& axis) {
    const float pixelsPerBeat = axis.width / (axis.lastBeat - axis.firstBeat);
    const float widest = ImGui::CalcTextSize("888.4.4").x + labelGap;
    return rulerSteps(pixelsPerBeat, minTickPixels, widest);
}

std::optional<float> drawRuler(TimelineView& state, const BeatAxis& axis, const ImRect& rect,
                               float currentBeat, const std::vector<float>& anchors) {
    // ImGui does not accept an invisible button of zero size, and the lane is empty until the rows
    // have been laid out once. NewLine ends the line the caller left open with SameLine.
    if (rect.GetWidth() < 1.0f || rect.GetHeight() < 1.0f) {
        ImGui::NewLine();
        return std::nullopt;
    }
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::InvisibleButton("##ruler", rect.GetSize());
    // Must directly follow the button, as it asks ImGui about the last item. Running before the
    // drawing lets the band show a loop changed in this frame.
    const std::optional<float> seek = followRulerMouse(state, axis, anchors);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Click or drag: seek (Alt: off the grid). Shift + drag: loop range");
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(rect.Min, rect.Max, true);
    list->AddRectFilled(rect.Min, rect.Max, styleColour(ImGuiCol_FrameBg));
    drawLoopBand(state, axis, list, rect.Min.y, rect.Max.y);
    drawTicks(axis, rect, rulerStepsFor(axis));
    drawCurrentBeat(axis, rect, currentBeat);
    list->PopClipRect();
    return seek;
}

void drawLoopBand(const TimelineView& state, const BeatAxis& axis, ImDrawList* list, float top,
                  float bottom) {
    if (!state.loop) return;
    const float left = std::max(axis.x(state.loop->start), axis.left);
    const float right = std::min(axis.x(state.loop->end), axis.left + axis.width);
    // A loop wholly outside the lane ends up reversed by the clamping: in a lane from 100 to 900,
    // one at 950 to 1000 gives left 950, right 900.
    if (right < left) return;
    list->AddRectFilled(ImVec2(left, top), ImVec2(right, bottom), loopBandColour);
    // The edges use unclamped positions, so the caller's clip rectangle has to hide those outside
    // the lane.
    list->AddLine(ImVec2(axis.x(state.loop->start), top), ImVec2(axis.x(state.loop->start), bottom),
                  loopEdgeColour);
    list->AddLine(ImVec2(axis.x(state.loop->end), top), ImVec2(axis.x(state.loop->end), bottom),
                  loopEdgeColour);
}

void drawViewScrollBar(TimelineView& state, const BeatAxis& axis, const ImRect& ribbon,
                       float currentBeat) {
    if (ribbon.GetWidth() < 1.0f) return;
    // Maps the full scale onto the ribbon, whereas axis covers just the visible part.
    const BeatAxis whole{0.0f, timelineLastBeat, ribbon.Min.x, ribbon.GetWidth()};
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ribbon.Min);
    ImGui::InvisibleButton("##view", ribbon.GetSize());
    if (ImGui::IsItemActive()) {
        const float centre = whole.beat(ImGui::GetIO().MousePos.x);
        const float width = referenceWidth(state, axis.width);
        const float pixelsPerBeat = resolvedPixelsPerBeat(state.view, width, timelineLastBeat);
        // Centres the view on the mouse: with beats 8 to 16 shown and the mouse at 20, the shift
        // is 8 beats, or 200 pixels at 25 per beat.
        const float shift = centre - (axis.firstBeat + axis.lastBeat) / 2.0f;
        if (shift != 0.0f) {
            scrollBy(state.view, shift * pixelsPerBeat, width, timelineLastBeat, currentBeat);
            timelineViewChanged();
        }
    }
    // The button was placed over the ribbon already drawn, so the cursor goes back for the widgets
    // that follow.
    ImGui::SetCursorScreenPos(cursor);
    const ImVec2 min(whole.x(axis.firstBeat), ribbon.Min.y);
    // At least two pixels wide, so the thumb can be seen however far the view is zoomed in.
    const ImVec2 max(std::max(whole.x(axis.lastBeat), min.x + 2.0f), ribbon.Max.y);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(min, max, thumbFill);
    list->AddRect(min, max, thumbEdge);
}
