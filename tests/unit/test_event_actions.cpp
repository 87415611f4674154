// New events and deletion by identity, without a GUI: where an event made at
// a beat lands, and that deleting one of two look-alike events removes that
// one only.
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
    EXPECT_TRUE(deleteEvent(demo, added));
}

TEST(DeleteEvent, ByIdentityAmongEqualNames) {
    for (size_t victim = 0; victim < 3; ++victim) {
        Demo demo;
        Event* twins[3];
        for (Event*& e : twins) e = addNewEvent(demo, 0.0f);  // equal in every field
        EXPECT_TRUE(deleteEvent(demo, twins[victim]));
        ASSERT_EQ(demo.events.size(), 2u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(containsEvent(demo, twins[i]), i != victim) << "victim " << victim;
    }
}

TEST(DeleteEvent, AnEventOfAnotherDocumentIsLeftAlone) {
    Demo current, replaced;
    Event* mine = addNewEvent(current, 0.0f);
    Event* stale = addNewEvent(replaced, 0.0f);
    EXPECT_FALSE(deleteEvent(current, stale));
    EXPECT_FALSE(deleteEvent(current, nullptr));
    EXPECT_EQ(current.events.pointers(), std::vector<Event*>{mine});
    EXPECT_EQ(replaced.events.pointers(), std::vector<Event*>{stale});
    EXPECT_EQ(stale->name, "untitled event");  // not destroyed
}
