// The shared beat view driven through Dear ImGui: at a deep zoom the
// timeline picks and drags the right one of events a quarter beat long, and
// the Sync Tracks window the right one of keys a quarter beat apart; a drag
// snaps to the grid, to a nearby event edge, or (Alt held) nowhere, and stays
// one undo step; the wheel zooms around the mouse; a Shift drag on the ruler
// sets the loop, and playing past its end jumps back to its start; the view
// and the grid are kept in imgui.ini; event bars show their effect's name.
#include <gtest/gtest.h>
#include <SDL_scancode.h>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include "app/Playback.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/Event.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/SyncTracksWindow.h"
#include "editor/TimelinePanel.h"
#include "tests/SessionDocument.h"
#include "tests/gl/GuiLocate.h"

namespace {

class TimelineViewTest : public ::testing::Test {
protected:
    GuiContext gui;
    SessionDocument document;
    Demo& demo = *document.demo;
    Editor editor{testSession()};
    float currentBeat = 0.0f;
    // The panel as the editor draws it, sealing an edit where no widget is
    // active, as the editor does at the end of a frame.
    const std::function<void()> panel = [this] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1000, 400));
        ImGui::Begin("Panel");
        drawTimelinePanel(testSession(), editor, currentBeat);
        ImGui::End();
        if (!ImGui::IsAnyItemActive()) editor.forDocument().edits.history.seal();
    };

    Event* add(float start, float end) {
        demo.events.push_back(new Event("e", nullptr, start, end));
        return demo.events.back();
    }
    void zoomTo(float firstBeat, float pixelsPerBeat) {
        editor.timelineView.view = BeatView{firstBeat, pixelsPerBeat, false};
        gui.frames(3, panel);
    }
    BeatAxis axis() const {
        const ImRect& lane = editor.timeline.lane;
        return sharedAxis(editor.timelineView, lane.Min.x, lane.GetWidth());
    }
    // A point in row's line at beat.
    ImVec2 at(int row, float beat) const {
        const float rowHeight = ImGui::GetTextLineHeightWithSpacing();
        return ImVec2(axis().x(beat), editor.timeline.lane.Min.y + row * rowHeight + 6.0f);
    }
    void drag(ImVec2 from, float dx) { gui.drag(from, from + ImVec2(dx, 0), 6, panel); }
    size_t steps() { return editor.forDocument().edits.history.undoCount(); }
};

}  // namespace

// Events a quarter beat long side by side: at the whole-timeline zoom they
// share a pixel; at 200 pixels per beat the middle one's bar is grabbed and
// moved a quarter beat on the 1/16 grid, its neighbours untouched.
TEST_F(TimelineViewTest, ADeepZoomPicksAndDragsTheRightEvent) {
    Event* a = add(100.0f, 100.25f);
    Event* b = add(100.25f, 100.5f);
    Event* c = add(100.5f, 101.0f);
    editor.timelineView.grid = SnapGrid::Sixteenth;
    zoomTo(99.5f, 200.0f);
    EXPECT_NEAR(axis().x(100.25f) - axis().x(100.0f), 50.0f, 0.5f);
    drag(at(1, 100.375f), 50.0f);
    EXPECT_EQ(b->start, 100.5f);
    EXPECT_EQ(b->end, 100.75f);
    EXPECT_EQ(a->start, 100.0f);
    EXPECT_EQ(a->end, 100.25f);
    EXPECT_EQ(c->start, 100.5f);
    EXPECT_EQ(c->end, 101.0f);
    EXPECT_EQ(editor.forDocument().pickedEvent, b);

    // The start handle of the last one, dragged left by an eighth of a beat.
    drag(at(2, 100.5f), -25.0f);
    EXPECT_EQ(c->start, 100.375f);
    EXPECT_EQ(c->end, 101.0f);
}

// Dragging an event's start off the grid: on the grid it lands on a beat;
// with Alt it stays where the mouse left it; near another event's edge it
// (or a sync track's key) lands on it even off the grid. Each drag is one undo step.
TEST_F(TimelineViewTest, DragsSnapToTheGridToNearEdgesOrNowhereWithAlt) {
    Event* moved = add(8.0f, 16.0f);
    add(20.3f, 24.0f);
    demo.tracks.insert(0, std::make_unique<SyncTrack>("fade"))->insertKey(SyncKey{12.4f, 1.0f});
    zoomTo(0.0f, 40.0f);
    const struct {
        bool alt;
        float toBeat;  // where the mouse takes the start
        float want;
        const char* what;
    } cases[] = {
        {false, 9.3f, 9.0f, "the nearest beat"},
        {false, 10.6f, 11.0f, "the nearest beat, up"},
        {true, 9.3f, 9.3f, "Alt: where the mouse is"},
        {false, 12.45f, 12.4f, "a sync track's key 2 pixels away"},
    };
    size_t before = steps();
    for (const auto& c : cases) {
        ImGui::GetIO().KeyAlt = c.alt;
        drag(at(0, moved->start), (c.toBeat - moved->start) * 40.0f);
        ImGui::GetIO().KeyAlt = false;
        EXPECT_NEAR(moved->start, c.want, c.alt ? 0.03f : 0.0f) << c.what;
        EXPECT_EQ(moved->end, 16.0f) << c.what;
        EXPECT_EQ(steps(), ++before) << c.what << ": one step for the drag";
    }
    // The end dragged to within a few pixels of the other event's start.
    drag(at(0, moved->end), (20.3f - 16.0f) * 40.0f + 3.0f);
    EXPECT_EQ(moved->end, 20.3f);
}

// Ctrl + wheel over the lanes keeps the beat under the mouse where it was;
// the wheel alone scrolls; F fits the whole timeline again.
TEST_F(TimelineViewTest, TheWheelZoomsAroundTheMouseAndScrolls) {
    gui.frames(3, panel);
    const ImRect lane = editor.timeline.lane;
    // Whole pixels, as Dear ImGui rounds the mouse position.
    const ImVec2 mouse(std::floor(lane.Min.x + lane.GetWidth() * 0.3f), lane.Min.y + 20);
    const float beatUnder = axis().beat(mouse.x);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    gui.frame(panel);
    io.KeyCtrl = true;
    for (int notch = 0; notch < 30; ++notch) {
        io.MouseWheel = 1.0f;
        gui.frame(panel);
    }
    io.KeyCtrl = false;
    gui.frame(panel);
    const float pixelsPerBeat = lane.GetWidth() / (axis().lastBeat - axis().firstBeat);
    EXPECT_GT(pixelsPerBeat, 200.0f);
    EXPECT_NEAR(axis().beat(mouse.x), beatUnder, 1.0f / pixelsPerBeat);

    const float first = axis().firstBeat;
    io.MouseWheel = -1.0f;
    gui.frame(panel);
    gui.frame(panel);
    EXPECT_GT(axis().firstBeat, first) << "the wheel down scrolls to later beats";

    ImGui::FocusWindow(ImGui::FindWindowByName("Panel"));
    io.KeysDown[SDL_SCANCODE_F] = true;
    gui.frame(panel);
    io.KeysDown[SDL_SCANCODE_F] = false;
    gui.frames(2, panel);
    EXPECT_EQ(axis().firstBeat, 0.0f);
    EXPECT_NEAR(axis().lastBeat, 528.0f, 1e-3f);
}

// A Shift drag on the ruler sets the loop on the grid; playing past its end
// goes back to its start by as much as it passed it, the playback seeking
// with it; a beat that comes from outside the range plays on.
TEST_F(TimelineViewTest, AShiftDragOnTheRulerSetsTheLoopAndPlayJumpsBack) {
    zoomTo(0.0f, 40.0f);
    const float rulerY = editor.timeline.lane.Min.y - ImGui::GetStyle().ItemSpacing.y -
                         ImGui::GetFrameHeight() / 2;
    ImGui::GetIO().KeyShift = true;
    gui.drag(ImVec2(axis().x(8.1f), rulerY), ImVec2(axis().x(11.9f), rulerY), 6, panel);
    ImGui::GetIO().KeyShift = false;
    ASSERT_TRUE(editor.timelineView.loop.has_value());
    EXPECT_EQ(editor.timelineView.loop->start, 8.0f);
    EXPECT_EQ(editor.timelineView.loop->end, 12.0f);
    EXPECT_EQ(currentBeat, 0.0f) << "a Shift drag does not seek";

    Playback playback;
    TimelineView& view = editor.timelineView;
    const float played[] = {11.5f, 11.9f, 12.1f};
    for (float beat : played) {
        playback.currentBeat = beat;
        followLoop(view, playback);
    }
    EXPECT_NEAR(playback.currentBeat, 8.1f, 1e-4f) << "jumped back with the overshoot";
    // A seek outside the range, as the editor records it, plays on.
    view.loopPreviousBeat = 20.0f;
    playback.currentBeat = 20.5f;
    followLoop(view, playback);
    EXPECT_EQ(playback.currentBeat, 20.5f);

    // A plain click on the ruler seeks, snapped to the beat.
    gui.click(ImVec2(axis().x(14.2f), rulerY), panel);
    EXPECT_EQ(currentBeat, 14.0f);
}

namespace {

struct SyncTracksZoom : ::testing::Test {
    SessionDocument document;
    Demo* demo = document.demo;
    Editor editor{testSession()};
    Playback playback;
    std::unique_ptr<GuiWindow> window = std::make_unique<GuiWindow>("Sync Tracks", [this] {
        drawSyncTracks(testSession(), playback, editor);
        if (!ImGui::IsAnyItemActive()) editor.forDocument().edits.history.seal();
    });
    ImRect marker(int row, int index) {
        ImGuiWindow* lanes = window->child("Rows");
        ImGuiID seed = ImHashData(&row, sizeof row, lanes->ID);
        seed = ImHashData(&index, sizeof index, seed);
        return window->rect(lanes, ImHashStr("##key", 0, seed));
    }
};

}  // namespace

// Keys a quarter beat apart: at 200 pixels per beat each has its own marker,
// a click picks the middle one and a drag moves it an eighth of a beat on
// the 1/16 grid, one undo step.
TEST_F(SyncTracksZoom, ADeepZoomPicksAndDragsTheRightKey) {
    SyncTrack* track = demo->tracks.insert(0, std::make_unique<SyncTrack>("fade"));
    for (float beat : {50.0f, 50.25f, 50.5f}) track->insertKey(SyncKey{beat, beat - 50.0f});
    editor.timelineView.view = BeatView{49.5f, 200.0f, false};
    editor.timelineView.grid = SnapGrid::Sixteenth;
    window->frames(2);
    const ImRect first = marker(0, 0), middle = marker(0, 1);
    ASSERT_GT(middle.GetWidth(), 0.0f);
    EXPECT_NEAR(middle.GetCenter().x - first.GetCenter().x, 50.0f, 1.0f);
    window->clickAt(middle.GetCenter());
    EXPECT_EQ(editor.forDocument().syncTracks.key, 1u);
    window->dragAt(middle.GetCenter(), middle.GetCenter() + ImVec2(27.0f, 0.0f));
    EXPECT_EQ(track->keys()[1].beat, 50.375f);
    EXPECT_EQ(track->keys()[0].beat, 50.0f);
    EXPECT_EQ(track->keys()[2].beat, 50.5f);
    EXPECT_EQ(editor.forDocument().edits.history.undoCount(), 1u);
}

// The view and the grid go into imgui.ini's text and come back from it;
// a damaged or out-of-range line leaves the setting as it was.
TEST(TimelineViewSettings, KeptInTheWindowLayoutText) {
    GuiContext gui;
    TimelineView saved;
    registerTimelineViewSettings(saved);
    saved.view = BeatView{96.5f, 40.0f, true};
    saved.grid = SnapGrid::Quarter;
    saved.loop = LoopRange{8.0f, 12.0f};
    const std::string text = ImGui::SaveIniSettingsToMemory();
    EXPECT_NE(text.find("[TarvikBeatView][Timeline]"), std::string::npos) << text;

    TimelineView read;
    ImGuiSettingsHandler* handler = ImGui::FindSettingsHandler("TarvikBeatView");
    ASSERT_NE(handler, nullptr);
    handler->UserData = &read;
    ImGui::LoadIniSettingsFromMemory(text.c_str());
    EXPECT_EQ(read.view.firstBeat, 96.5f);
    EXPECT_EQ(read.view.pixelsPerBeat, 40.0f);
    EXPECT_EQ(read.grid, SnapGrid::Quarter);
    EXPECT_FALSE(read.loop) << "the loop is not kept";

    ImGui::LoadIniSettingsFromMemory(
        "[TarvikBeatView][Timeline]\nFirstBeat=nan\nPixelsPerBeat=1e9\nGrid=42\n");
    EXPECT_EQ(read.view.firstBeat, 96.5f);
    EXPECT_EQ(read.view.pixelsPerBeat, maxPixelsPerBeat);
    EXPECT_EQ(read.grid, SnapGrid::Quarter);
}

// The effect's name is drawn inside its event's bar where a few characters
// fit: more vertices in the row's line with it than without, and none more
// on a bar too short for it.
TEST_F(TimelineViewTest, EventBarsShowTheirEffectsNameWhereItFits) {
    demo.effects.push_back(new Effect("flash", nullptr, nullptr, nullptr, false));
    Event* event = add(10.0f, 200.0f);
    const auto rowVertices = [&] {
        gui.frames(2, panel);
        const ImRect lane = editor.timeline.lane;
        const float rowHeight = ImGui::GetTextLineHeightWithSpacing();
        int count = 0;
        for (const ImDrawVert& vertex : guiWindow("Panel", "Timeline")->DrawList->VtxBuffer)
            count += vertex.pos.x > lane.Min.x && vertex.pos.y >= lane.Min.y &&
                     vertex.pos.y < lane.Min.y + rowHeight;
        return count;
    };
    const int bare = rowVertices();
    event->effect = demo.effects.back();
    EXPECT_GE(rowVertices(), bare + 5 * 4) << "five glyphs of \"flash\"";

    event->end = 11.0f;  // a pixel or two wide at the whole-timeline zoom
    const int named = rowVertices();
    event->effect = nullptr;
    EXPECT_EQ(rowVertices(), named);
}
