// The document model without GL: effectAt and effects built from values.
#include <gtest/gtest.h>
#include <limits>
#include "document/Demo.h"

namespace {
// Checks how Demo::effectAt picks an effect for a beat and how the Effect constructor fills its
// input lists. The first event in list order that covers the beat decides, from its start up to
// but not including its end; if that event has no effect the answer is nullptr, and later events
// are not asked. Events point at effects that live beside the Demo in the fixture.
struct Timeline {
    Demo demo;
    Effect a{"a", nullptr, nullptr, nullptr, false};
    Effect b{"b", nullptr, nullptr, nullptr, false};
    Effect c{"c", nullptr, nullptr, nullptr, false};
};
}  // namespace

TEST(EffectAt, TableOfCases) {
    Timeline t;
    for (Event* e : {
             new Event("a", &t.a, 0.0f, 16.0f),
             new Event("overlap", &t.b, 8.0f, 24.0f),   // masked by "a" up to 16
             new Event("empty", nullptr, 30.0f, 40.0f),  // masks "c" over 30..40
             new Event("c", &t.c, 30.0f, 50.0f),
             new Event("backwards", &t.a, 60.0f, 55.0f),
             new Event("zero", &t.a, 70.0f, 70.0f),
         })
        t.demo.events.push_back(e);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float beat;
        Effect* want;
    } cases[] = {
        {-0.5f, nullptr}, {0.0f, &t.a},   {15.99f, &t.a},    {10.0f, &t.a},     {16.0f, &t.b},
        {23.9f, &t.b},    {24.0f, nullptr}, {30.0f, nullptr}, {39.9f, nullptr}, {40.0f, &t.c},
        {57.0f, nullptr}, {60.0f, nullptr}, {70.0f, nullptr}, {nan, nullptr},
    };
    // Beat 10 lies in both 0..16 and 8..24 and goes to the earlier event; at 16 that one has
    // ended. A reversed or zero-length range covers no beat, and NaN compares false with both
    // bounds.
    for (const auto& c : cases)
        EXPECT_EQ(t.demo.effectAt(c.beat), c.want) << "beat " << c.beat;
}

TEST(EffectAt, EmptyTimelineHasNoEffect) {
    Demo demo;
    EXPECT_EQ(demo.effectAt(0.0f), nullptr);
    EXPECT_EQ(demo.music, nullptr);
}

TEST(Effect, BuiltFromValuesWithoutShader) {
    // Null image and effect arguments add no entry at all, not even a none entry.
    Effect bare("bare", nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(bare.textureInputs.empty());
    EXPECT_TRUE(bare.effectInputs.empty());

    Texture image("image.png", new ByteBuffer("", 0));
    Effect wired("wired", nullptr, &image, &bare, true);
    EXPECT_EQ(wired.textureInputs, std::list<TextureInput>{TextureInput::of(&image)});
    EXPECT_EQ(wired.effectInputs, std::list<Effect*>{&bare});
    EXPECT_TRUE(wired.feedback);
    EXPECT_EQ(wired.name, "wired");
}
