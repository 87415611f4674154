// The "Sync Tracks" window driven through Dear ImGui: tracks added with the
// name field (bad and repeated names refused with the model's reason),
// renamed and removed; keys inserted at the current beat holding the track's
// value there, picked by a click on their marker, dragged along the beats
// (never onto a neighbour), given a typed value and an interpolation,
// deleted; Insert and Delete acting only while the window has focus and no
// text field has the keyboard; each change one undo step.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "app/Playback.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/SyncTracksWindow.h"
#include "tests/SessionDocument.h"
#include "tests/gl/GuiLocate.h"

namespace {

// Drives the window headlessly through simulated input and checks the model, the picks and the
// undo count after each gesture. The window's draw callback holds this fixture by pointer and
// reads editor and playback every frame, so window is declared last: it is destroyed first, while
// everything it draws from still exists.
struct SyncTracksTest : ::testing::Test {
    SessionDocument document;
    Demo* demo = document.demo;
    Editor editor{testSession()};
    Playback playback;
    std::unique_ptr<GuiWindow> window;

    SyncTracksTest() {
        // As the editor does once a frame: an edit ends when no widget is active.
        window = std::make_unique<GuiWindow>("Sync Tracks", [this] {
            drawSyncTracks(testSession(), playback, editor);
            // A drag or a typed number keeps its widget active over many frames, and its changes
            // stay in one undo step until this seals it. Without the seal, steps() could not tell
            // one gesture from the next.
            if (!ImGui::IsAnyItemActive()) editor.forDocument().edits.history.seal();
        });
    }
    // Goes straight to the model and so records no undo step: tests that start from addTrack count
    // steps from zero. The frame drawn at the end gives the new row and its markers a place to be
    // clicked.
    SyncTrack* addTrack(const std::string& name, std::initializer_list<SyncKey> keys = {}) {
        SyncTrack* track = demo->tracks.insert(demo->tracks.size(),
                                               std::make_unique<SyncTrack>(name));
        for (const SyncKey& key : keys) track->insertKey(key);
        window->frames(1);
        return track;
    }
    ImGuiWindow* rows() const { return window->child("Rows"); }
    // Looked up afresh on each call because the state belongs to the current document; a reference
    // kept across a document change would show the old picks.
    SyncTracksState& state() { return editor.forDocument().syncTracks; }
    size_t steps() { return editor.forDocument().edits.history.undoCount(); }
    // Draws a frame after the undo so that the window's fields and picks have caught up before a
    // test reads them.
    void undo() {
        undoEdit(editor, testSession(), playback);
        window->frames(1);
    }
    // The marker of key index on row: PushID(row), PushID(index), "##key".
    ImRect marker(int row, int index) {
        ImGuiWindow* lanes = rows();
        // Repeats ImGui's own ID hashing, each hash seeding the next from the child window's ID.
        // The order, row then index, has to match the order in which the window pushes them, or no
        // marker is found.
        ImGuiID seed = ImHashData(&row, sizeof row, lanes->ID);
        seed = ImHashData(&index, sizeof index, seed);
        return window->rect(lanes, ImHashStr("##key", 0, seed));
    }
    void pickRow(int row) {
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(window->click(rows(), "##name", IdPath{row, nullptr}));
    }
    bool add(const std::string& name) {
        // True means that the field and the button were found and used, not that the track was
        // added: refused names return true as well.
        return window->typeInto(ImGui::FindWindowByName("Sync Tracks"), "##new track", name) &&
               window->click(ImGui::FindWindowByName("Sync Tracks"), "Add track");
    }
    bool clickButton(const char* label) {
        return window->click(ImGui::FindWindowByName("Sync Tracks"), label);
    }
};

}  // namespace

TEST_F(SyncTracksTest, AddsATrackAndRefusesBadOrTakenNamesSayingWhy) {
    ASSERT_TRUE(add("fade"));
    ASSERT_EQ(demo->tracks.size(), 1u);
    EXPECT_EQ(demo->tracks[0]->name(), "fade");
    EXPECT_EQ(state().track, demo->tracks[0]) << "the new track is picked";
    EXPECT_EQ(steps(), 1u);

    // One byte over the limit of 63.
    const std::string longName(64, 'x');
    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"fade", "another track has that name"},
        {"2d", "cannot start with a digit"},
        {"beat", ""},
        {"uniform", ""},
        {"my fade", ""},
        {longName.c_str(), "at most 63 bytes"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        ASSERT_TRUE(add(name));
        EXPECT_EQ(demo->tracks.size(), 1u);
        const std::string text = window->text();
        EXPECT_NE(text.find("Cannot add \"" + name + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    EXPECT_EQ(steps(), 1u) << "a refusal records nothing";

    undo();
    EXPECT_TRUE(demo->tracks.empty());
    EXPECT_EQ(state().track, nullptr) << "the pick of a track undone goes with it";
}

TEST_F(SyncTracksTest, RenamesAndRemovesThePickedTrack) {
    addTrack("fade");
    addTrack("zoom");
    pickRow(0);
    ImGuiWindow* body = ImGui::FindWindowByName("Sync Tracks");
    ASSERT_TRUE(window->typeInto(body, "##rename", "zoom"));
    ASSERT_TRUE(clickButton("Rename"));
    EXPECT_EQ(demo->tracks[0]->name(), "fade") << "zoom is taken";
    EXPECT_NE(window->text().find("another track has that name"), std::string::npos);
    ASSERT_TRUE(window->typeInto(body, "##rename", "dim"));
    ASSERT_TRUE(clickButton("Rename"));
    EXPECT_EQ(demo->tracks[0]->name(), "dim");

    SyncTrack* dim = demo->tracks[0];
    ASSERT_TRUE(clickButton("Remove track"));
    ASSERT_EQ(demo->tracks.size(), 1u);
    EXPECT_EQ(demo->tracks[0]->name(), "zoom");
    // The rename to "dim" and the removal; the refused rename to "zoom" left no step.
    EXPECT_EQ(steps(), 2u);
    undo();
    // Compares addresses: undo puts back the very same track object, so pointers to it stay valid.
    EXPECT_EQ(demo->tracks[0], dim) << "back in its place";
    pickRow(0);
    undo();
    EXPECT_EQ(dim->name(), "fade");
    EXPECT_STREQ(state().rename, "fade") << "the field follows the undone name";
}

TEST_F(SyncTracksTest, InsertKeyAtTheCurrentBeatHoldsTheTracksValueThere) {
    SyncTrack* fade = addTrack("fade", {{0.0f, 0.0f, Interpolation::linear}, {16.0f, 1.0f}});
    pickRow(0);
    playback.currentBeat = 8.0f;
    ASSERT_TRUE(clickButton("Insert key"));
    ASSERT_EQ(fade->keys().size(), 3u);
    // Beat 8 is halfway from 0 to 16, so the linear segment from 0 to 1 gives 0.5 there.
    EXPECT_EQ(fade->keys()[1], (SyncKey{8.0f, 0.5f, Interpolation::linear}))
        << "the value and the segment's interpolation, so the curve keeps its shape";
    EXPECT_EQ(state().key, 1u) << "the new key is picked";

    ASSERT_TRUE(clickButton("Insert key"));
    EXPECT_EQ(fade->keys().size(), 3u) << "one key per beat";
    EXPECT_NE(window->text().find("A key already sits at this beat"), std::string::npos);
    EXPECT_EQ(steps(), 1u);
    undo();
    EXPECT_EQ(fade->keys().size(), 2u);
    // Index 1 would now mean the key at beat 16, which nobody picked, so the pick has to be
    // cleared.
    EXPECT_EQ(state().key, SyncTrack::noKey);
}

TEST_F(SyncTracksTest, AClickPicksAKeyAndADragMovesItButNeverOntoANeighbour) {
    SyncTrack* fade = addTrack("fade", {{100.0f, 0.0f}, {200.0f, 1.0f}, {300.0f, 0.5f}});
    const ImRect first = marker(0, 0), second = marker(0, 1);
    ASSERT_GT(first.GetWidth(), 0.0f);
    window->clickAt(second.GetCenter());
    EXPECT_EQ(state().track, fade);
    EXPECT_EQ(state().key, 1u);

    // Beats per pixel, from the two markers' places.
    const float perPixel = 100.0f / (second.GetCenter().x - first.GetCenter().x);
    // If the markers were 50 pixels apart, a pixel would be 2 beats and this drag would end near
    // beat 240. One pixel of error is allowed for rounding.
    window->dragAt(second.GetCenter(), second.GetCenter() + ImVec2(20, 0));
    EXPECT_NEAR(fade->keys()[1].beat, 200.0f + 20 * perPixel, perPixel);
    EXPECT_EQ(fade->keys()[1].value, 1.0f);
    EXPECT_EQ(steps(), 1u) << "one step for the whole drag";

    // Dragged past the third key: refused at every frame past it.
    const ImRect moved = marker(0, 1);
    // The marker is measured again because the first drag moved it.
    window->dragAt(moved.GetCenter(), ImVec2(marker(0, 2).GetCenter().x + 15, moved.GetCenter().y));
    ASSERT_EQ(fade->keys().size(), 3u);
    EXPECT_LT(fade->keys()[1].beat, 300.0f);
    EXPECT_EQ(fade->keys()[2].beat, 300.0f);
    // The second drag still counts as a step, since the key moved until it came up against its
    // neighbour.
    EXPECT_EQ(steps(), 2u);
    undo();
    undo();
    EXPECT_EQ(fade->keys()[1].beat, 200.0f);
}

TEST_F(SyncTracksTest, ValueAndBeatTypedAndInterpolationChosenEachOneStep) {
    SyncTrack* fade = addTrack("fade", {{8.0f, 0.0f}, {16.0f, 1.0f}});
    window->clickAt(marker(0, 0).GetCenter());
    ImGuiWindow* body = ImGui::FindWindowByName("Sync Tracks");
    ASSERT_TRUE(window->typeIntoNumber(body, "##value", "0.25"));
    EXPECT_EQ(fade->keys()[0].value, 0.25f);
    EXPECT_EQ(steps(), 1u) << "the typing is one step";
    ASSERT_TRUE(window->typeIntoNumber(body, "##beat", "16"));
    EXPECT_EQ(fade->keys()[0].beat, 8.0f) << "the next key's beat is refused";
    EXPECT_NE(window->text().find("cannot reach or pass"), std::string::npos);
    EXPECT_EQ(steps(), 1u);

    ASSERT_TRUE(window->click(body, "##interpolation"));
    // ImGui names a combo's popup by its depth in the popup stack, so 00 is one opened with no
    // other popup beneath it. The entry is found under the pushed ID 1.
    ASSERT_TRUE(window->click(GuiWindow::popup("##Combo_00"), "linear", IdPath{1, nullptr}));
    EXPECT_EQ(fade->keys()[0].interpolation, Interpolation::linear);
    // Beat 12 is halfway between the keys at 8 and 16: 0.25 + 0.75 * 0.5 = 0.625.
    EXPECT_FLOAT_EQ(fade->valueAt(12.0f), 0.625f);
    EXPECT_EQ(steps(), 2u);
    undo();
    EXPECT_EQ(fade->keys()[0].interpolation, Interpolation::step);
    undo();
    EXPECT_EQ(fade->keys()[0].value, 0.0f);
}

TEST_F(SyncTracksTest, InsertAndDeleteKeysActOnlyWithFocusAndNoTextField) {
    SyncTrack* fade = addTrack("fade", {{4.0f, 1.0f}});
    pickRow(0);
    playback.currentBeat = 8.0f;
    window->pressKey(ImGuiKey_Insert);
    ASSERT_EQ(fade->keys().size(), 2u);
    // Beat 8 lies past the last key, whose value of 1 holds from there on.
    EXPECT_EQ(fade->keys()[1], (SyncKey{8.0f, 1.0f, Interpolation::step}));
    // Needs no click first, because inserting a key also picks it.
    window->pressKey(ImGuiKey_Delete);
    EXPECT_EQ(fade->keys().size(), 1u) << "Delete takes out the picked key";
    window->pressKey(ImGuiKey_Delete);
    EXPECT_EQ(fade->keys().size(), 1u) << "no key picked: nothing";

    // A text field with the keyboard keeps both keys.
    ASSERT_TRUE(window->click(ImGui::FindWindowByName("Sync Tracks"), "##new track"));
    window->pressKey(ImGuiKey_Insert);
    EXPECT_EQ(fade->keys().size(), 1u);

    // Nor do they act while another window has focus.
    window->clickAt(marker(0, 0).GetCenter());
    ASSERT_EQ(state().key, 0u);
    // The key stays picked, so only the missing focus can stop Delete here.
    ImGui::FocusWindow(nullptr);
    window->pressKey(ImGuiKey_Delete);
    window->pressKey(ImGuiKey_Insert);
    EXPECT_EQ(fade->keys().size(), 1u);
    // One Insert and one Delete; the ignored presses recorded nothing.
    EXPECT_EQ(steps(), 2u);
}

TEST_F(SyncTracksTest, AReplacedDocumentDropsThePicks) {
    addTrack("fade", {{4.0f, 1.0f}});
    window->clickAt(marker(0, 0).GetCenter());
    ASSERT_NE(state().track, nullptr);
    // Constructing another SessionDocument makes it the session's current one, so state() now
    // answers for it.
    SessionDocument other;
    EXPECT_EQ(state().track, nullptr);
    // Draws the new document to show that the window no longer needs the old track.
    window->frames(2);
}
