// The timeline panel's event tools driven like a person would, through a
// Dear ImGui context with no back-end: "New event" at the current beat, the
// popup a right click on a row's name opens (name, effect, start and end,
// "Delete event"), that it acts on the row clicked even when rows share a
// name or the rows are scrolled, that a double click in the effect list never
// deletes, that a start and end that make no range are refused with the
// reason shown, that it closes when its event leaves the document, and that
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
#include "tests/gl/GlTest.h"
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
    // Line k of the event popup: 0 name, 1 effect, 2 start, 3 end.
    static ImVec2 popupLine(int k) {
        ImGuiWindow* popup = topPopup();
        if (!popup) return nowhere();
        const ImGuiStyle& style = ImGui::GetStyle();
        const float frame = ImGui::GetFrameHeight();
        return ImVec2(popup->Pos.x + style.WindowPadding.x + 20,
                      popup->Pos.y + style.WindowPadding.y + k * (frame + style.ItemSpacing.y) +
                          frame / 2);
    }
    // "Delete event", the popup's last line.
    static ImVec2 deleteButton() {
        ImGuiWindow* popup = topPopup();
        if (!popup) return nowhere();
        const ImGuiStyle& style = ImGui::GetStyle();
        return ImVec2(popup->Pos.x + style.WindowPadding.x + 20,
                      popup->Pos.y + popup->Size.y - style.WindowPadding.y -
                          ImGui::GetFrameHeight() / 2);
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
    // Frames past a double click's time, so the next click is a click of its own.
    void waitPastDoubleClick() {
        frames(int(ImGui::GetIO().MouseDoubleClickTime / ImGui::GetIO().DeltaTime) + 1);
    }
    // Waits out the double-click time after the effect list, then deletes.
    void clickDelete() {
        waitPastDoubleClick();
        gui.click(deleteButton(), panelWindow);
        frames();
    }
    // Double-click on a beat field (which turns it into a text field),
    // replace its text and press Enter.
    void typeBeat(int k, const std::string& text) {
        waitPastDoubleClick();
        gui.click(popupLine(k), panelWindow);
        gui.click(popupLine(k), panelWindow);
        gui.pressKey(ImGuiKey_A, panelWindow, true);
        gui.type(text, panelWindow);
        gui.pressKey(ImGuiKey_Enter, panelWindow);
        frames();
    }
    // The text the panel and its popup draw in one frame.
    std::string shownText() {
        std::string captured;
        ImGuiIO& io = ImGui::GetIO();
        io.ClipboardUserData = &captured;
        io.SetClipboardTextFn = [](void* user, const char* text) {
            *static_cast<std::string*>(user) += text;
        };
        // Logging ends with the first window that is not a child: the popup.
        gui.frame([this] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(1000, 400));
            ImGui::Begin("Panel");
            ImGui::LogToClipboard();
            drawTimelinePanel(testSession(), editor, currentBeat);
            ImGui::LogFinish();
            ImGui::End();
        });
        io.SetClipboardTextFn = nullptr;
        return captured;
    }
};

TEST_F(EventTools, NewEventAtTheCurrentBeat) {
    // Started on the snap grid's line at or before the current beat (so it
    // plays at once), moved back to end at the scale's end.
    const struct {
        float beat;
        SnapGrid grid;
        float start, end;
    } cases[] = {{100.7f, SnapGrid::Beat, 100.0f, 116.0f},
                 {100.7f, SnapGrid::Quarter, 100.5f, 116.5f},
                 {101.7f, SnapGrid::Bar, 100.0f, 116.0f},
                 {520.0f, SnapGrid::Beat, 512.0f, 528.0f}};
    Event* first = addEvent("first", 0.0f, 8.0f);
    for (const auto& c : cases) {
        currentBeat = c.beat;
        editor.timelineView.grid = c.grid;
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

// The effect list opens over the popup's lower lines. The second click of a
// double click on any of its entries lands after the list closed, wherever
// that is: it must never delete the event.
TEST_F(EventTools, ADoubleClickInTheEffectListNeverDeletes) {
    for (int i = 0; i < 8; ++i) addEffect("effect " + std::to_string(i));
    Event* event = addEvent("kept", 0.0f, 16.0f);
    for (int j = 0; j <= 8; ++j) {
        rightClickRow(0);
        clickPopupLine(1);
        const ImVec2 entry = listEntry(j);
        gui.click(entry, panelWindow);
        gui.click(entry, panelWindow);
        frames();
        ASSERT_EQ(demo.events.pointers(), std::vector<Event*>{event}) << "entry " << j;
        dismissPopup();
    }
}

// Start and end typed or dragged: each field's edit is one undo step however
// many frames it takes, and a range that is none (end at or before the start,
// a beat off the scale) is refused, the event unchanged and the reason shown.
TEST_F(EventTools, StartAndEndAreTypedOrDraggedAndNonsenseIsRefused) {
    Playback playback;
    UndoHistory& history = editor.forDocument().edits.history;
    Event* event = addEvent("placed", 4.0f, 20.0f);
    // Sealed as the editor seals: at the end of a frame where nothing is active.
    const std::function<void()> sealing = [&] {
        panelWindow();
        if (!ImGui::IsAnyItemActive()) history.seal();
    };
    rightClickRow(0);
    typeBeat(2, "0");
    typeBeat(3, "32");
    EXPECT_EQ(event->start, 0.0f);
    EXPECT_EQ(event->end, 32.0f);
    // Dragged right by 40 pixels, a frame at a time, at a quarter beat each.
    waitPastDoubleClick();
    gui.drag(popupLine(3), ImVec2(popupLine(3).x + 40, popupLine(3).y), 8, sealing);
    gui.frames(2, sealing);
    EXPECT_GT(event->end, 32.0f);
    EXPECT_LE(event->end, 42.0f);
    EXPECT_EQ(history.undoCount(), 3u);

    const struct {
        int field;
        const char* text;
        const char* reason;
    } refused[] = {
        {3, "0", "must come after the start"},
        {2, "50", "must come after the start"},
        {2, "-1", "between beat 0 and beat 528"},
        {3, "600", "between beat 0 and beat 528"},
    };
    const float dragged = event->end;
    for (const auto& r : refused) {
        typeBeat(r.field, r.text);
        EXPECT_EQ(event->start, 0.0f) << r.text;
        EXPECT_EQ(event->end, dragged) << r.text;
        EXPECT_NE(shownText().find(r.reason), std::string::npos) << r.text;
        ASSERT_NE(topPopup(), nullptr);
    }
    EXPECT_EQ(history.undoCount(), 3u);
    typeBeat(3, "48");
    EXPECT_EQ(event->end, 48.0f);
    EXPECT_EQ(shownText().find("Not changed"), std::string::npos) << "the reason stayed";

    EXPECT_EQ(history.undoCount(), 4u);
    const float undone[][2] = {{0, dragged}, {0, 32}, {0, 20}, {4, 20}};
    for (const auto& range : undone) {
        undoEdit(editor, testSession(), playback);
        frames();
        EXPECT_EQ(event->start, range[0]);
        EXPECT_EQ(event->end, range[1]);
    }
}

TEST_F(EventTools, DeleteRemovesTheClickedEventAmongEqualNames) {
    for (int victim = 0; victim < 2; ++victim) {
        Event* twins[] = {addEvent("twin", 0.0f, 16.0f), addEvent("twin", 32.0f, 48.0f)};
        Event* other = addEvent("other", 64.0f, 80.0f);
        rightClickRow(victim);
        clickDelete();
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
        clickDelete();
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
    const LoadedDocument loaded = readDocument(file, path.c_str(), testMemory(), &reason);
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
    clickDelete();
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
