// New events and membership by identity, without a GUI: where an event made
// at a beat lands, and that one of two look-alike events is told from the
// other; and the rule for a range the event popup is given.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "document/Demo.h"
#include "rules/EventActions.h"

TEST(NewEvent, StartsOnTheBeatAndEndsOnTheScale) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float beat, start, end;
    } cases[] = {
        {100.7f, 100.0f, 116.0f}, {0.0f, 0.0f, 16.0f},     {16.999f, 16.0f, 32.0f},
        {512.0f, 512.0f, 528.0f}, {512.9f, 512.0f, 528.0f}, {520.0f, 512.0f, 528.0f},
        {527.99f, 512.0f, 528.0f}, {528.0f, 512.0f, 528.0f}, {1e30f, 512.0f, 528.0f},
        {inf, 512.0f, 528.0f},    {-0.4f, 0.0f, 16.0f},    {-20.0f, 0.0f, 16.0f},
        {nan, 0.0f, 16.0f},
    };
    for (const auto& c : cases) {
        float range[2];
        newEventRange(c.beat, range);
        EXPECT_EQ(range[0], c.start) << "beat " << c.beat;
        EXPECT_EQ(range[1], c.end) << "beat " << c.beat;
        EXPECT_FALSE(std::signbit(range[0])) << "beat " << c.beat << " starts at -0";
    }
}

TEST(NewEvent, AppendedUntitledWithNoEffect) {
    Demo demo;
    Effect effect("e", nullptr, nullptr, nullptr, false);
    Event* first = demo.events.push_back(new Event("first", &effect, 0.0f, 8.0f));

    Event* added = addNewEvent(demo, 4.5f);
    ASSERT_EQ(demo.events.size(), 2u);
    EXPECT_EQ(demo.events[0], first);
    EXPECT_EQ(demo.events[1], added);
    EXPECT_EQ(added->name, "untitled event");
    EXPECT_EQ(added->effect, nullptr);
    EXPECT_EQ(added->start, 4.0f);
    EXPECT_EQ(added->end, 20.0f);
    // Appended, so the earlier event still decides where both cover the beat.
    EXPECT_EQ(demo.effectAt(5.0f), &effect);
    EXPECT_EQ(demo.effectAt(8.0f), nullptr);
}

// The popup edits the event it was opened for only while that very event
// is in the document: a look-alike or one of a replaced document is not it.
TEST(ContainsEvent, GoesByIdentityNotByEqualFields) {
    Demo current, replaced;
    Event* twins[2];
    for (Event*& e : twins) e = addNewEvent(current, 0.0f);  // equal in every field
    Event* stale = addNewEvent(replaced, 0.0f);
    current.events.erase(current.events.begin());
    EXPECT_FALSE(containsEvent(current, twins[0]));
    EXPECT_TRUE(containsEvent(current, twins[1]));
    EXPECT_FALSE(containsEvent(current, stale));
    EXPECT_FALSE(containsEvent(current, nullptr));
}

// What the event popup accepts for a start and end, and the reason it gives
// for the rest (it is shown as the user typed it).
TEST(EventRange, ARangeOnTheScaleWithTheEndAfterTheStart) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float start, end;
        const char* reason;  // nullptr: accepted
    } cases[] = {
        {0, 32, nullptr},
        {0.5f, 0.75f, nullptr},
        {0, 528, nullptr},
        {16, 16, "the end (beat 16) must come after the start (beat 16)"},
        {32, 8, "the end (beat 8) must come after the start (beat 32)"},
        {-1, 8, "the start must lie between beat 0 and beat 528"},
        {0, 528.5f, "the end must lie between beat 0 and beat 528"},
        {nan, 8, "the start must lie between beat 0 and beat 528"},
        {0, nan, "the end must lie between beat 0 and beat 528"},
        {0, inf, "the end must lie between beat 0 and beat 528"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventRangeProblem(c.start, c.end), c.reason ? c.reason : "")
            << c.start << " to " << c.end;
}
