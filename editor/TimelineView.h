// The beat view the timeline and the Sync Tracks window share, as the editor
// keeps it: the zoom and scroll (rules/BeatView.h), the snap grid, the loop
// range and the timeline lane's width the view is worked out for. The view
// and the grid are saved with the window layout (a section of Dear ImGui's
// imgui.ini), never in the document; the loop is not saved at all.
//
// Both windows show the same first and last beat: the Sync Tracks window
// lays the timeline's span over its own lane width. A wheel over either
// lane scrolls the view, Ctrl + wheel zooms around the beat under the mouse.
#pragma once
#include <imgui.h>
#include <optional>
#include <vector>
#include "rules/BeatAxis.h"
#include "rules/BeatView.h"

class Playback;

struct TimelineView {
    BeatView view;
    SnapGrid grid = SnapGrid::Beat;
    std::optional<LoopRange> loop;
    // The beat of the last frame, to tell when play passed the loop's end.
    float loopPreviousBeat = 0.0f;
    // The timeline lane's screen place in the last frame it was drawn.
    float laneLeft = 0.0f;
    float laneWidth = 0.0f;
    // A Shift drag on the ruler: the beat where it began.
    std::optional<float> loopDragFrom;
    // The mouse was over the timeline's lanes last frame: the wheel is
    // theirs, and the main window must not scroll with it too.
    bool mouseOverTimelineLanes = false;
};

// How near (in pixels) an edit must come to an anchor to land on it.
constexpr float snapRadiusPixels = 6.0f;

// The width the view is worked out for: the timeline lane's, else width.
float referenceWidth(const TimelineView& state, float width);
// The view's beats laid over [left, left + width].
BeatAxis sharedAxis(const TimelineView& state, float left, float width);
// Where an edit at beat lands on the axis: snapped to an anchor within the
// snap radius or to the grid, free while Alt is held.
float snapEdit(const TimelineView& state, const BeatAxis& axis, float beat,
               const std::vector<float>& anchors);

// Where a new event made at the current beat starts: on the grid line at or
// before it, so that it plays at once; the beat itself with the grid off or
// Alt held.
float newEventStart(const TimelineView& state, float currentBeat);

// Wheel over the lane rectangle [min, max] drawn on axis: scroll, or with
// Ctrl zoom around the mouse. True when the wheel was used.
bool laneWheel(TimelineView& state, const BeatAxis& axis, ImVec2 min, ImVec2 max,
               float currentBeat);
// Fit the whole timeline again.
void fitTimeline(TimelineView& state);
// While playing, turns the page when the current beat leaves the view
// (unless the user scrolled away).
void followPlay(TimelineView& state, float currentBeat);

// A loop from a to b in either order; none when they are the same beat.
void setLoop(TimelineView& state, float a, float b);
// While a loop is set and playing: a beat that passed its end goes back to
// its start, the music with it. Once per frame, before the editor draws.
void followLoop(TimelineView& state, Playback& playback);

// In the window being drawn, while it (or a child of it) has focus and no
// text field has the keyboard: F fits the whole timeline, L clears the loop.
void timelineViewKeys(TimelineView& state);

// Keeps the view and the grid in imgui.ini; once, before the first frame.
// state must outlive the GUI context's last settings write.
void registerTimelineViewSettings(TimelineView& state);
// Marks the settings for the next periodic save.
void timelineViewChanged();
