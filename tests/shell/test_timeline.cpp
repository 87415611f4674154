// The timeline: its range arithmetic as a table, and the widget and panel
// driven in a Dear ImGui context with no back-end (no GL): drags that keep
// the handle under the mouse along any path of frames, ends that do not push
// each other, clipping of rows outside the scroll range, rows that share a
// label, the row that plays marked, names no GUI should choke on, and the
// spacing of the scale's labels.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "tests/SessionDocument.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/EventPopup.h"
#include "editor/Timeline.h"
#include "editor/TimelineRuler.h"
#include "editor/TimelineLabels.h"
#include "editor/TimelinePanel.h"
#include "rules/TimelineRange.h"
#include "tests/gl/GuiTest.h"

TEST(TimelineRange, NormalisationTable) {
    const struct {
        float start, end, wantStart, wantEnd;
        const char* what;
    } cases[] = {
        {16, 32, 16, 32, "inside: unchanged"},
        {0, 528, 0, 528, "the whole scale: unchanged"},
        {40, 20, 20, 40, "start past the end: swapped"},
        {520, 540, 508, 528, "past the end: shifted left, length kept"},
        {-8, 8, 0, 16, "before 0: shifted right, length kept"},
        {-10, 600, 0, 610, "longer than the scale: 0 to its length"},
        {700, -100, 0, 800, "reversed and longer than the scale"},
        {600, 610, 518, 528, "wholly past the end"},
        {-30, -20, 0, 10, "wholly before 0"},
        {528, 528, 528, 528, "empty range at the end"},
    };
    for (const auto& c : cases) {
        float values[2] = {c.start, c.end};
        normaliseRange(values, 528.0f);
        EXPECT_EQ(values[0], c.wantStart) << c.what;
        EXPECT_EQ(values[1], c.wantEnd) << c.what;
    }
}

TEST(TimelineRange, TruncationTowardZero) {
    const struct {
        float value, want;
    } cases[] = {
        {12.5f, 12.0f}, {20.75f, 20.0f}, {16.0f, 16.0f}, {0.999f, 0.0f},
        {-0.5f, 0.0f},  {-3.7f, -3.0f},  {527.9f, 527.0f},
        // Far outside the range of int, where a cast would be undefined.
        {3e20f, 3e20f}, {-3e20f, -3e20f},
    };
    for (const auto& c : cases) EXPECT_EQ(truncateToWholeBeat(c.value), c.want) << c.value;
    EXPECT_TRUE(std::isinf(truncateToWholeBeat(std::numeric_limits<float>::infinity())));
}

// One drag at a time from where it began, 2 pixels a beat on a 528-beat
// scale: what is grabbed, the range at the press, and the mouse's movement.
TEST(TimelineRange, DragFromWhereItBegan) {
    const struct {
        RangeGrip grip;
        float start, end, pixels, wantStart, wantEnd;
        const char* what;
    } cases[] = {
        {RangeGrip::Start, 16, 32, 9, 21, 32, "start: 20.5 rounds up"},
        {RangeGrip::Start, 16, 32, 8.8f, 20, 32, "start: 20.4 rounds down"},
        {RangeGrip::End, 16, 32, -5, 16, 30, "end: 29.5 rounds up"},
        {RangeGrip::Start, 16, 32, -100, 0, 32, "start below 0 stops there; the end stays"},
        {RangeGrip::Start, 16, 32, 100, 31, 32, "start past the end stops a beat short"},
        {RangeGrip::End, 16, 32, -100, 16, 17, "end before the start stops a beat after"},
        {RangeGrip::End, 500, 520, 100, 500, 528, "end past the scale stops there; the start stays"},
        {RangeGrip::Whole, 16, 32, 41, 37, 53, "whole: 20.5 beats round to 21"},
        {RangeGrip::Whole, 500, 520, 100, 508, 528, "whole past the scale: shifted back, length kept"},
        {RangeGrip::Whole, 8, 24, -100, 0, 16, "whole before 0: shifted back, length kept"},
        {RangeGrip::Whole, 12.25f, 40.25f, 20, 22, 50, "whole: a fractional start lands on a beat"},
        {RangeGrip::Start, 40, 40, 20, 40, 40, "an empty range's start does not move right"},
        {RangeGrip::Start, 40, 40, -20, 30, 40, "nor its end left, but the start moves left"},
        {RangeGrip::Start, 40, 20, 4, 22, 40, "a reversed range is put in order first"},
    };
    for (const auto& c : cases) {
        RangeDrag drag;
        drag.grip = c.grip;
        drag.from[0] = c.start;
        drag.from[1] = c.end;
        drag.mouseX = 300;
        float out[2];
        draggedRange(drag, 300 + c.pixels, 2.0f, 528.0f, out);
        EXPECT_EQ(out[0], c.wantStart) << c.what;
        EXPECT_EQ(out[1], c.wantEnd) << c.what;
    }
}

// 33 labels, the widest "512.00" (42 pixels in the default font), 8 apart.
TEST(TimelineLabels, StrideKeepsShownLabelsApartAtAnyWidth) {
    const struct {
        float interval;
        int want;
        const char* what;
    } cases[] = {
        {60.0f, 1, "wide: every label"},
        {50.0f, 1, "exactly room for the label and the gap"},
        {49.9f, 2, "a hair short: every second"},
        {23.0f, 3, "a 760-pixel column: every third"},
        {7.0f, 8, "narrow"},
        {1.0f, 33, "too narrow for a second label"},
        {0.0f, 33, "collapsed: only the first"},
        {-5.0f, 33, "negative width: only the first"},
    };
    for (const auto& c : cases) {
        const int stride = beatLabelStride(c.interval, 42.0f, 8.0f, 33);
        EXPECT_EQ(stride, c.want) << c.what;
        EXPECT_TRUE(stride >= 33 || stride * c.interval >= 50.0f) << c.what;
    }
}

namespace {

const float maxBeat = 528.0f;

// The panel inside a fixed host window, over a document of its own.
class TimelinePanel : public testing::Test {
protected:

    Event* add(const std::string& name, float start, float end) {
        return demo.events.push_back(new Event(name, nullptr, start, end));
    }

    // Dear ImGui floors the mouse position, so drags move by whole pixels:
    // press at from, then one frame per move of the mouse, then release.
    void drag(ImVec2 from, const std::vector<float>& moves) {
        from = ImVec2(std::round(from.x), std::round(from.y));
        auto body = [&] { panel(); };
        gui.moveMouse(from, body);
        ImGui::GetIO().MouseDown[0] = true;
        gui.frame(body);
        for (float move : moves) {
            ImGui::GetIO().MousePos.x += move;
            gui.frame(body);
        }
        ImGui::GetIO().MouseDown[0] = false;
        gui.frame(body);
    }
    void drag(ImVec2 from, float dx) { drag(from, std::vector<float>{dx}); }

    static void host(const std::function<void()>& contents) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1000, 400));
        ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        contents();
        ImGui::End();
    }
    void panel() {
        host([this] { drawTimelinePanel(testSession(), editor, currentBeat); });
    }

    // Where the panel's rows lie, read from the widget's own child region in
    // frames that open the same timeline without drawing rows (a few, so a
    // scrollbar that the rows call for is in place).
    struct Geometry {
        float columnLeft = 0;  // x of beat 0
        float columnWidth = 0;
        float firstRowTop = 0;
        float rowHeight = 0;
        float beatX(float beat) const { return columnLeft + columnWidth * beat / maxBeat; }
        float rowY(int row) const { return firstRowTop + row * rowHeight + 6.0f; }
        // Whole pixels for about that many beats (one pixel is about 0.64
        // beats in the host window, so a rounding error stays under 0.33).
        float pixels(float beats) const { return std::round(columnWidth * beats / maxBeat); }
    };
    Geometry geometry() {
        Geometry g;
        gui.frames(3, [&] {
            host([&] {
                drawNewEventButton(testSession(), editor, currentBeat);  // the panel's row above the timeline
                timelineBegin(timeline, "Timeline", maxBeat, 10, int(demo.events.size()));
                ImGuiWindow* child = ImGui::GetCurrentWindow();
                g.columnWidth = ImGui::GetColumnWidth(1) - ImGui::GetStyle().ScrollbarSize;
                g.columnLeft = ImGui::GetWindowContentRegionMin().x + child->Pos.x +
                               ImGui::GetColumnOffset(1);
                g.firstRowTop = child->DC.CursorPos.y;
                g.rowHeight = ImGui::GetTextLineHeightWithSpacing();
                timelineEnd(timeline, 33, currentBeat, 0);
            });
        });
        return g;
    }

    static ImGuiWindow* timelineChild() {
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->ParentWindow && std::string(window->Name).find("/Timeline_") !=
                                            std::string::npos)
                return window;
        return nullptr;
    }

    GuiContext gui;
    SessionDocument document;
    Demo& demo = *document.demo;
    Editor editor{testSession()};
    TimelineState timeline;
    // The beat the panel is drawn at, as the playback would hand it over.
    float currentBeat = 100.0f;
};

}  // namespace

// Mouse paths as a person makes them, one frame per move: the grabbed handle
// (or bar) ends where the mouse's whole movement takes it, rounded once, however
// the movement was split into frames. A drag that only moves the start never
// moves the end, and the other way round.
TEST_F(TimelinePanel, DragsKeepTheHandleUnderTheMouse) {
    const std::vector<float> slow(20, 1.0f), small(4, 3.0f), fast = {264.0f},
                             backAndForth = {40, -90, 25, 60, -3, -3, 11},
                             leftPastZero = {-20, -60, -80, -100};
    const struct {
        int grip;  // 0 start, 1 end, 2 bar
        const std::vector<float>& moves;
        const char* what;
    } cases[] = {
        {0, slow, "20 moves of 1 pixel"},      {1, slow, "20 moves of 1 pixel"},
        {2, slow, "20 moves of 1 pixel"},      {0, small, "4 moves of 3 pixels"},
        {1, fast, "a 264-pixel move"},         {2, fast, "a 264-pixel move"},
        {0, backAndForth, "back and forth"},   {2, backAndForth, "back and forth"},
        {0, leftPastZero, "start past 0"},
    };
    for (const auto& c : cases) {
        Event* event = add("moved", 100, 140);
        const Geometry g = geometry();
        const float pixelsPerBeat = g.columnWidth / maxBeat;
        const float grabBeat = c.grip == 2 ? 120 : (c.grip == 0 ? 100 : 140);
        float total = 0;
        for (float move : c.moves) total += move;
        drag(ImVec2(g.beatX(grabBeat), g.rowY(0)), c.moves);
        const float moved = std::round(grabBeat + total / pixelsPerBeat) - grabBeat;
        const float wantStart = c.grip == 1 ? 100 : std::max(0.0f, 100 + moved);
        const float wantEnd = c.grip == 0 ? 140 : (c.grip == 1 ? 140 + moved : wantStart + 40);
        EXPECT_EQ(event->start, wantStart) << c.what << ", grip " << c.grip;
        EXPECT_EQ(event->end, wantEnd) << c.what << ", grip " << c.grip;
        demo.events.clear();
    }
}

// Twins laid out so that the start handle of one and the bar of the other
// sit at the same beat: a shared identity would move both.
TEST_F(TimelinePanel, RowsWithTheSameLabelMoveApart) {
    Event* first = add("twin", 16, 32);
    Event* second = add("twin", 16, 32);
    Event* third = add("twin", 64, 96);
    const Geometry g = geometry();
    drag(ImVec2(g.beatX(24), g.rowY(1)), g.pixels(20));
    EXPECT_EQ(second->start, 36.0f);
    EXPECT_EQ(second->end, 52.0f);
    drag(ImVec2(g.beatX(16), g.rowY(0)), g.pixels(4));
    EXPECT_EQ(first->start, 20.0f);
    EXPECT_EQ(first->end, 32.0f);
    EXPECT_EQ(second->start, 36.0f);
    EXPECT_EQ(third->start, 64.0f);
    EXPECT_EQ(third->end, 96.0f);
}

// With 10 visible rows, a document of 10,000 events draws what one of 20
// does (both scroll), while the scroll height still covers every row: through
// the panel, which skips hidden events, and through the widget called for
// every row, which returns at once for rows outside the range.
TEST_F(TimelinePanel, RowsOutsideTheScrollRangeDrawNothing) {
    auto everyRow = [&] {
        host([&] {
            const int rows = int(demo.events.size());
            if (timelineBegin(timeline, "Timeline", maxBeat, 10, rows)) {
                for (Event* event : demo.events) {
                    float values[2] = {event->start, event->end};
                    timelineRow(timeline, event->name.c_str(), values, false);
                }
            }
            timelineEnd(timeline, 33, currentBeat, 0);
        });
    };
    const std::function<void()> ways[] = {[&] { panel(); }, everyRow};
    for (const auto& draw : ways) {
        auto drawn = [&](int events) {
            demo.events.clear();
            for (int i = 0; i < events; ++i) add("row", 16, 32);
            gui.frames(3, draw);
            ImGuiWindow* child = timelineChild();
            return std::make_pair(child->DrawList->VtxBuffer.Size, child->ContentSize.y);
        };
        // Only the scrollbar's grab differs in size; one more row would add
        // about 70 vertices.
        const auto few = drawn(20);
        const auto many = drawn(10000);
        EXPECT_GT(few.first, 0);
        EXPECT_NEAR(many.first, few.first, 24);
        EXPECT_FLOAT_EQ(many.second, 10000 * ImGui::GetTextLineHeightWithSpacing());
        EXPECT_GT(timelineChild()->ScrollMax.y, 0.0f);
    }
}

TEST_F(TimelinePanel, HiddenRowsDoNotRespondAndScrolledRowsDo) {
    for (int i = 0; i < 40; ++i) add("row" + std::to_string(i), 16, 32);
    const Geometry top = geometry();
    // Scroll so that row 20 is the first visible one.
    gui.frames(2, [&] {
        host([&] {
            drawTimelinePanel(testSession(), editor, currentBeat);
            ImGui::SetScrollY(timelineChild(), 20 * top.rowHeight);
        });
    });
    gui.frames(2, [&] { panel(); });
    // Row 20 now sits where row 0 was drawn.
    drag(ImVec2(top.beatX(24), top.rowY(0)), top.pixels(20));
    EXPECT_EQ(demo.events[20]->start, 36.0f);
    EXPECT_EQ(demo.events[0]->start, 16.0f);
}

// Names come from documents: empty, repeated, huge, with bars shorter than
// their handles and values far off the scale. None of it may abort.
TEST_F(TimelinePanel, AwkwardDocumentsDrawWithoutAborting) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    add("", 16, 32);
    add("", 40, 40);
    add(std::string(1 << 20, 'x'), 48, 48.5f);
    add("reversed", 100, 90);
    add("far", -1e30f, 1e30f);
    add("nan", nan, nan);
    add(std::string("nul\0inside", 10), 200, 216);
    gui.frames(3, [&] { panel(); });
    const Geometry g = geometry();
    for (int row = 0; row < 7; ++row) {
        const float beat = row == 1 ? 40 : 300;
        drag(ImVec2(g.beatX(beat), g.rowY(row)), g.pixels(-14));
    }
    // The zero-length row was grabbed by its start handle and moved left
    // (to where no other event's edge is near enough to snap to), its end
    // staying; the other empty name is a row of its own.
    EXPECT_EQ(demo.events[0]->start, 16.0f);
    EXPECT_EQ(demo.events[0]->end, 32.0f);
    EXPECT_EQ(demo.events[1]->start, 26.0f);
    EXPECT_EQ(demo.events[1]->end, 40.0f);
    EXPECT_EQ(demo.events[2]->name.size(), size_t(1) << 20);
}

// Where events overlap, the first in the document's order plays: its row is
// drawn in the marked colour (and no other is), and the line under the scale
// names it by row, the way the rows are numbered on screen.
TEST_F(TimelinePanel, TheRowThatPlaysIsMarked) {
    add("a", 0, 32);
    add("b", 16, 48);
    add("c", 40, 64);
    const struct {
        float beat;
        int row;  // -1: nothing plays
        const char* line;
    } cases[] = {
        {20, 0, "Now: row 1 \"a\""},
        {40, 1, "Now: row 2 \"b\""},
        {50, 2, "Now: row 3 \"c\""},
        {64, -1, "Now: nothing"},
    };
    const Geometry g = geometry();
    for (const auto& c : cases) {
        currentBeat = c.beat;
        std::string text;
        gui.frames(2, [&] {
            host([&] {
                ImGui::LogToBuffer();
                drawTimelinePanel(testSession(), editor, currentBeat);
                text = GImGui->LogBuffer.c_str();
                ImGui::LogFinish();
            });
        });
        std::set<int> marked;
        for (const ImDrawVert& vertex : timelineChild()->DrawList->VtxBuffer)
            if (vertex.col == timelineMarkedColour())
                marked.insert(int(std::floor((vertex.pos.y - g.firstRowTop) / g.rowHeight)));
        EXPECT_EQ(marked, c.row < 0 ? std::set<int>() : std::set<int>{c.row}) << c.beat;
        EXPECT_NE(text.find(c.line), std::string::npos) << c.beat << ": " << text;
    }
}

TEST_F(TimelinePanel, EmptyDocumentStillDrawsGridAndRibbon) {
    const Geometry g = geometry();
    gui.frames(2, [&] { panel(); });
    ImGuiWindow* child = timelineChild();
    ASSERT_NE(child, nullptr);
    // A grid line at each of the ruler's labels across the whole timeline,
    // and the marker, each a quad.
    const float labelBeats = rulerStepsFor(BeatAxis{0, maxBeat, 0, g.columnWidth}).labelBeats;
    const int lines = int(maxBeat / labelBeats);
    EXPECT_GE(lines, 4);
    EXPECT_GE(child->DrawList->VtxBuffer.Size, (lines + 1) * 4);
}
