// The editor's beat view: the wheel, the loop's jump and the imgui.ini
// section that keeps the zoom, the scroll and the grid between runs.
#include "editor/TimelineView.h"
#include <imgui_internal.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <SDL_scancode.h>
#include "app/Playback.h"
#include "document/RunTiming.h"
#include "editor/Editor.h"

namespace {

// One notch of the wheel: a fifth more pixels per beat, or a tenth of the
// lane's width along.
const float zoomPerNotch = 1.2f;
const float scrollPerNotch = 0.1f;
// Names the section in imgui.ini; under another name, settings already saved would no longer be
// found.
const char* const settingsType = "TarvikBeatView";

bool laneHovered(ImVec2 min, ImVec2 max) {
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
           ImGui::IsMouseHoveringRect(min, max, false);
}

// The section's own name is ignored: whatever it is, ImGui gets the one registered state and hands
// it to readLine as entry.
void* openEntry(ImGuiContext*, ImGuiSettingsHandler* handler, const char*) {
    return handler->UserData;
}

// sscanf gives 1 only when the key matches and a number follows, so other lines fall through
// unused. Non-finite numbers are refused first because clamp would let a NaN through; a grid
// number outside the enum leaves the grid as it was.
void readLine(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    TimelineView& state = *static_cast<TimelineView*>(entry);
    float value = 0.0f;
    int grid = 0;
    if (std::sscanf(line, "FirstBeat=%f", &value) == 1 && std::isfinite(value))
        state.view.firstBeat = std::clamp(value, 0.0f, timelineLastBeat);
    else if (std::sscanf(line, "PixelsPerBeat=%f", &value) == 1 && std::isfinite(value))
        state.view.pixelsPerBeat = std::clamp(value, 0.0f, maxPixelsPerBeat);
    else if (std::sscanf(line, "Grid=%d", &grid) == 1 && grid >= int(SnapGrid::Off) &&
             grid <= int(SnapGrid::Bar))
        state.grid = SnapGrid(grid);
}

// The keys must stay the same as those readLine parses.
void writeAll(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    const TimelineView& state = *static_cast<const TimelineView*>(handler->UserData);
    out->appendf("[%s][Timeline]\n", settingsType);
    out->appendf("FirstBeat=%.4f\n", double(state.view.firstBeat));
    out->appendf("PixelsPerBeat=%.4f\n", double(state.view.pixelsPerBeat));
    out->appendf("Grid=%d\n\n", int(state.grid));
}

}  // namespace

float referenceWidth(const TimelineView& state, float width) {
    return state.laneWidth > 0.0f ? state.laneWidth : width;
}

BeatAxis sharedAxis(const TimelineView& state, float left, float width) {
    // The beat span comes from the reference width, and only then are left and width replaced. If
    // an 800 pixel timeline lane shows 16 beats, a 400 pixel lane shows the same 16 at half the
    // scale.
    BeatAxis axis = beatAxis(state.view, 0.0f, referenceWidth(state, width), timelineLastBeat);
    axis.left = left;
    axis.width = width;
    return axis;
}

float snapEdit(const TimelineView& state, const BeatAxis& axis, float beat,
               const std::vector<float>& anchors) {
    // Taken from the axis, not the view's zoom, so the radius is 6 screen pixels in either window:
    // 16 beats over 800 pixels give 0.02 beats per pixel, a radius of 0.12 beats.
    const float beatsPerPixel = (axis.lastBeat - axis.firstBeat) / axis.width;
    return snapBeat(beat, state.grid, anchors, snapRadiusPixels * beatsPerPixel,
                    ImGui::GetIO().KeyAlt);
}

float newEventStart(const TimelineView& state, float currentBeat) {
    const float step = gridStep(state.grid);
    if (step <= 0.0f || ImGui::GetIO().KeyAlt) return currentBeat;
    // With a step of 0.5, beat 3.7 gives floor(7.4) * 0.5 = 3.5. The return above also keeps a
    // zero step out of the division.
    return std::floor(currentBeat / step) * step;
}

bool laneWheel(TimelineView& state, const BeatAxis& axis, ImVec2 min, ImVec2 max,
               float currentBeat) {
    const ImGuiIO& io = ImGui::GetIO();
    const float wheel = io.MouseWheel + io.MouseWheelH;
    if (wheel == 0.0f || !laneHovered(min, max)) return false;
    const float width = referenceWidth(state, axis.width);
    if (io.KeyCtrl) {
        // The view works in reference pixels, so the mouse is rescaled: 100 pixels into a 400
        // pixel lane is x = 200 when the reference is 800.
        const float x = (io.MousePos.x - axis.left) / axis.width * width;
        // The power makes notches multiply: two give 1.44, and one back gives 1 / 1.2.
        zoomAround(state.view, x, std::pow(zoomPerNotch, wheel), width, timelineLastBeat);
    } else {
        scrollBy(state.view, -wheel * scrollPerNotch * width, width, timelineLastBeat,
                 currentBeat);
    }
    timelineViewChanged();
    return true;
}

void fitTimeline(TimelineView& state) {
    fitWhole(state.view);
    timelineViewChanged();
}

void followPlay(TimelineView& state, float currentBeat) {
    if (state.laneWidth <= 0.0f) return;
    const float before = state.view.firstBeat;
    keepInView(state.view, currentBeat, state.laneWidth, timelineLastBeat);
    // Marks the settings only when the page turned; otherwise every call during play would ask for
    // another save.
    if (state.view.firstBeat != before) timelineViewChanged();
}

void setLoop(TimelineView& state, float a, float b) {
    if (a == b) {
        state.loop.reset();
        return;
    }
    // Ordered here, so a drag backwards from 12 to 4 still gives a loop from 4 to 12.
    state.loop = LoopRange{std::min(a, b), std::max(a, b)};
}

void followLoop(TimelineView& state, Playback& playback) {
    const float previous = state.loopPreviousBeat;
    // Stored before the early returns, so the beat stays fresh while paused or without a loop and
    // a loop set later isn't compared with an old one.
    state.loopPreviousBeat = playback.currentBeat;
    if (!state.loop || playback.paused) return;
    const LoopStep step = loopStep(*state.loop, previous, playback.currentBeat);
    if (!step.jumped) return;
    playback.currentBeat = step.beat;
    playback.seekToBeat(step.beat);
    // The next frame must compare from where the jump landed, not from the beat past the loop's
    // end.
    state.loopPreviousBeat = step.beat;
}

void timelineViewKeys(TimelineView& state) {
    if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) || textFieldHasKeyboard())
        return;
    // False turns key repeat off, so holding the key acts once. Scancodes name key positions, not
    // the letters of the user's layout.
    if (ImGui::IsKeyPressed(SDL_SCANCODE_F, false)) fitTimeline(state);
    if (ImGui::IsKeyPressed(SDL_SCANCODE_L, false)) state.loop.reset();
}

void registerTimelineViewSettings(TimelineView& state) {
    ImGuiSettingsHandler handler;
    handler.TypeName = settingsType;
    // ImGui finds a section's handler by this hash, so it must be made from the same string as
    // TypeName.
    handler.TypeHash = ImHashStr(settingsType);
    handler.ReadOpenFn = openEntry;
    handler.ReadLineFn = readLine;
    handler.WriteAllFn = writeAll;
    handler.UserData = &state;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

void timelineViewChanged() {
    // May be called with no GUI context, where ImGui's function would dereference null.
    if (ImGui::GetCurrentContext()) ImGui::MarkIniSettingsDirty();
}
