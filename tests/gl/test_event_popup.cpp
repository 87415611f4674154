// The timeline panel's event tools driven like a person would, through a
// Dear ImGui context with no back-end: "New event" at the current beat, the
// popup a right click on a row's name opens (effect, name, "Delete event"),
// that it acts on the row clicked even when rows share a name or the rows
// are scrolled, that it closes when its event leaves the document, and that
// a new event survives the document file.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "tests/SessionDocument.h"
#include "app/Playback.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "render/DocumentBuild.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/TimelinePanel.h"
#include "tests/gl/GuiTest.h"

namespace {

// The beat the panel is drawn at, as the playback would hand it over.
float currentBeat = 0.0f;

class EventTools : public ::testing::Test {
protected:
    GuiContext gui;
    SessionDocument document;
    Demo& demo = *document.demo;
    Editor editor{testSession()};
    const std::function<void()> panelWindow = [this] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1000, 400));
        ImGui::Begin("Panel");
        drawTimelinePanel(testSession(), editor, currentBeat);
        ImGui::End();
    };

    EventTools() {
        currentBeat = 0.0f;
        gui.frames(2, panelWindow);
    }

    Event* addEvent(const std::string& name, float start, float end, Effect* effect = nullptr) {
        demo.events.push_back(new Event(name, effect, start, end));
        return demo.events.back();
    }
    Effect* addEffect(const std::string& name) {
        demo.effects.push_back(new Effect(name, nullptr, nullptr, nullptr, false));
        return demo.effects.back();
    }

    void frames(int count = 2) { gui.frames(count, panelWindow); }

    static ImGuiWindow* timelineChild() {
        for (ImGuiWindow* window : GImGui->Windows)
            if (std::strncmp(window->Name, "Panel/Timeline", 14) == 0) return window;
        return nullptr;
    }
    // The middle of row i's name cell as the child shows it now.
    static ImVec2 rowName(int i) {
        ImGuiWindow* child = timelineChild();
        const float rowHeight = ImGui::GetTextLineHeightWithSpacing();
        return ImVec2(child->Pos.x + 10, child->Pos.y + i * rowHeight - child->Scroll.y + 6);
    }
    // "New event" is the one line between the window's top and the child.
    static ImVec2 newEventButton() {
        ImGuiWindow* child = timelineChild();
        return ImVec2(child->Pos.x + 20, child->Pos.y - ImGui::GetStyle().ItemSpacing.y -
                                             ImGui::GetFrameHeight() / 2);
    }
    static ImGuiWindow* topPopup() {
        return GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack.back().Window;
    }
    // Where a click lands on nothing when no popup is open.
    static ImVec2 nowhere() { return ImVec2(-100, -100); }
    // Line k of the event popup: 0 name, 1 effect, 2 "Delete event".
    static ImVec2 popupLine(int k) {
        ImGuiWindow* popup = topPopup();
        if (!popup) return nowhere();
        const ImGuiStyle& style = ImGui::GetStyle();
        const float frame = ImGui::GetFrameHeight();
        return ImVec2(popup->Pos.x + style.WindowPadding.x + 20,
                      popup->Pos.y + style.WindowPadding.y + k * (frame + style.ItemSpacing.y) +
                          frame / 2);
    }
    // Entry j of the open effect list: 0 "<none>", then the document's effects.
    static ImVec2 listEntry(int j) {
        ImGuiWindow* list = topPopup();
        if (!list) return nowhere();
        const float line = ImGui::GetFontSize();
        return ImVec2(list->Pos.x + 20, list->Pos.y + ImGui::GetStyle().WindowPadding.y +
                                            j * (line + ImGui::GetStyle().ItemSpacing.y) +
                                            line / 2);
    }

    void rightClickRow(int i) {
        gui.click(rowName(i), panelWindow, 1);
        frames();  // a new popup is sized in its first frame, placed in the next
        ASSERT_NE(topPopup(), nullptr) << "no popup after a right click on row " << i;
    }
    // A click outside an open popup closes it and reaches nothing else.
    void dismissPopup() {
        gui.click(ImVec2(1100, 600), panelWindow);
        frames();
    }
    void clickPopupLine(int k) {
        gui.click(popupLine(k), panelWindow);
        frames();
    }
    void chooseEffect(int j) {
        clickPopupLine(1);
        gui.click(listEntry(j), panelWindow);
        frames();
    }
};

TEST_F(EventTools, NewEventAtTheCurrentBeat) {
    const struct {
        float beat, start, end;
    } cases[] = {{100.7f, 100.0f, 116.0f}, {520.0f, 512.0f, 528.0f}};
    Event* first = addEvent("first", 0.0f, 8.0f);
    for (const auto& c : cases) {
        currentBeat = c.beat;
        const size_t before = demo.events.size();
        gui.click(newEventButton(), panelWindow);
        ASSERT_EQ(demo.events.size(), before + 1) << "beat " << c.beat;
        const Event* added = demo.events.back();
        EXPECT_EQ(added->name, "untitled event");
        EXPECT_EQ(added->effect, nullptr);
        EXPECT_EQ(added->start, c.start) << "beat " << c.beat;
        EXPECT_EQ(added->end, c.end) << "beat " << c.beat;
    }
    EXPECT_EQ(demo.events.front(), first);
    frames();
    EXPECT_EQ(topPopup(), nullptr) << "New event opened a popup";
}

TEST_F(EventTools, AssigningAnEffectMakesItPlay) {
    addEffect("first");
    Effect* second = addEffect("second ## not an ID");
    Event* event = addEvent("untitled event", 0.0f, 16.0f);
    rightClickRow(0);

    chooseEffect(2);
    EXPECT_EQ(event->effect, second);
    EXPECT_EQ(demo.effectAt(8.0f), second);
    ASSERT_NE(topPopup(), nullptr) << "choosing an effect closed the event popup";

    chooseEffect(0);
    EXPECT_EQ(event->effect, nullptr);
    EXPECT_EQ(demo.effectAt(8.0f), nullptr);
}

TEST_F(EventTools, DeleteRemovesTheClickedEventAmongEqualNames) {
    for (int victim = 0; victim < 2; ++victim) {
        Event* twins[] = {addEvent("twin", 0.0f, 16.0f), addEvent("twin", 32.0f, 48.0f)};
        Event* other = addEvent("other", 64.0f, 80.0f);
        rightClickRow(victim);
        clickPopupLine(2);
        const std::vector<Event*> left = {twins[1 - victim], other};
        EXPECT_EQ(demo.events.pointers(), left) << "victim " << victim;
        EXPECT_EQ(topPopup(), nullptr) << "the popup stayed open after Delete";
        demo.events.clear();
    }
}

// Scrolled five and a half rows down, rows 5 to 15 are drawn (the top half of
// 15 shows) and the others are skipped by the widget; a drawn row, the last
// one included, must still open its own event, not a skipped row after it.
TEST_F(EventTools, TheRightClickFindsTheRowUnderItInAScrolledTimeline) {
    for (int i = 0; i < 30; ++i) addEvent("row", float(i), float(i) + 1.0f);
    const float rowHeight = ImGui::GetTextLineHeightWithSpacing();
    for (int row : {6, 15}) {
        frames();
        ImGui::SetScrollY(timelineChild(), 5.5f * rowHeight);
        frames();
        ASSERT_NEAR(timelineChild()->Scroll.y, 5.5f * rowHeight, 1.0f);  // scrolls whole pixels
        Event* clicked = demo.events[row];
        rightClickRow(row);
        clickPopupLine(2);
        EXPECT_EQ(std::count(demo.events.begin(), demo.events.end(), clicked), 0)
            << "row " << row << " was not the one deleted";
        demo.events.insert(demo.events.begin() + row, new Event("row", nullptr, 0.0f, 1.0f));
    }
    EXPECT_EQ(demo.events.size(), 30u);
}

TEST_F(EventTools, TheNameFieldRenamesThatEventOnlyAndKeepsLongNamesWhole) {
    Event* unnamed = addEvent("", 0.0f, 16.0f);
    Event* twins[] = {addEvent("twin", 16.0f, 32.0f), addEvent("twin", 32.0f, 48.0f)};
    Event* longName = addEvent(std::string(300, 'a'), 48.0f, 64.0f);

    rightClickRow(0);  // an empty name still has its cell to click
    clickPopupLine(0);
    gui.type("intro", panelWindow);
    EXPECT_EQ(unnamed->name, "intro");

    dismissPopup();
    rightClickRow(2);
    clickPopupLine(0);
    gui.pressKey(ImGuiKey_A, panelWindow, true);
    gui.type("twin!", panelWindow);
    EXPECT_EQ(twins[0]->name, "twin");
    EXPECT_EQ(twins[1]->name, "twin!");

    // A name past the 254 characters of a fixed field is edited whole.
    dismissPopup();
    rightClickRow(3);
    clickPopupLine(0);
    gui.pressKey(ImGuiKey_A, panelWindow, true);
    gui.pressKey(ImGuiKey_RightArrow, panelWindow);  // to the end of the selection
    gui.type("!", panelWindow);
    EXPECT_EQ(longName->name, std::string(300, 'a') + "!");
    gui.pressKey(ImGuiKey_A, panelWindow, true);
    gui.type(std::string(300, 'b'), panelWindow);
    EXPECT_EQ(longName->name, std::string(300, 'b'));
}

TEST_F(EventTools, ThePopupClosesWhenItsEventLeavesTheDocument) {
    addEvent("mine", 0.0f, 16.0f);
    rightClickRow(0);
    {
        SessionDocument loaded;  // what Load would make current
        Event* theirs = loaded.demo->events.push_back(new Event("theirs", nullptr, 0.0f, 16.0f));
        frames();
        EXPECT_EQ(topPopup(), nullptr);
        EXPECT_EQ(loaded.demo->events.pointers(), std::vector<Event*>{theirs});
    }
}

TEST_F(EventTools, ANewEventSurvivesTheDocumentFile) {
    Effect* effect = addEffect("flash");
    currentBeat = 100.7f;
    gui.click(newEventButton(), panelWindow);
    rightClickRow(0);
    chooseEffect(1);
    ASSERT_EQ(demo.events.size(), 1u);
    ASSERT_EQ(demo.events[0]->effect, effect);

    const std::string path = ::testing::TempDir() + "event-round-trip.demo";
    ASSERT_TRUE(writeDocument(demo, path.c_str()));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string reason;
    const LoadedDocument loaded = readDocument(file, path.c_str(), &reason);
    std::fclose(file);
    ASSERT_TRUE(loaded) << reason;
    const Demo* read = loaded.demo.get();
    ASSERT_EQ(read->events.size(), 1u);
    ASSERT_EQ(read->effects.size(), 1u);
    const Event* event = read->events[0];
    EXPECT_EQ(event->name, "untitled event");
    EXPECT_EQ(event->start, 100.0f);
    EXPECT_EQ(event->end, 116.0f);
    EXPECT_EQ(event->effect, read->effects[0]);
    EXPECT_EQ(read->effectAt(110.0f)->name, "flash");
    std::remove(path.c_str());
}

}  // namespace

// Each change the popup makes is one undo step (a name typed over several
// frames included), and an undone Delete brings back the same event in its
// place. The editor seals an edit at the end of a frame where no widget is
// active; this panel runs without the editor, so the test seals for it.
TEST_F(EventTools, EachChangeIsOneUndoStepAndDeleteComesBackAsTheSameEvent) {
    Playback playback;  // no track changes here; the undo needs one to hand
    UndoHistory& history = editor.forDocument().edits.history;
    Effect* effect = addEffect("plasma");
    Event* event = addEvent("a", 0.0f, 16.0f);
    Event* other = addEvent("b", 16.0f, 32.0f);
    rightClickRow(0);
    clickPopupLine(0);
    gui.type("x", panelWindow);
    gui.type("y", panelWindow);
    const std::string typed = event->name;
    ASSERT_EQ(typed.size(), 3u);
    dismissPopup();
    history.seal();

    rightClickRow(0);
    chooseEffect(1);
    ASSERT_EQ(event->effect, effect);
    if (!topPopup()) rightClickRow(0);
    clickPopupLine(2);
    ASSERT_EQ(demo.events.pointers(), std::vector<Event*>{other});
    EXPECT_EQ(history.undoCount(), 3u);

    undoEdit(editor, testSession(), playback);
    EXPECT_EQ(demo.events.pointers(), (std::vector<Event*>{event, other}));
    undoEdit(editor, testSession(), playback);
    EXPECT_EQ(event->effect, nullptr);
    EXPECT_EQ(event->name, typed);
    undoEdit(editor, testSession(), playback);
    EXPECT_EQ(event->name, "a");
    redoEdit(editor, testSession(), playback);
    EXPECT_EQ(event->name, typed);
}
