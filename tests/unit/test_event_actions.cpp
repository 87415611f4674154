// New events and membership by identity, without a GUI: where an event made
// at a beat lands, and that one of two look-alike events is told from the
// other.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "document/Demo.h"
#include "editor/EventActions.h"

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
