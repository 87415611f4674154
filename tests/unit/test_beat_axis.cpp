// The beat axis of the "Sync Tracks" window: pixels and beats both ways, and
// which keys a lane shows: only those in view, found by binary search, at
// most one per pixel column, so a long track costs what the lane is wide.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "rules/BeatAxis.h"

namespace {

std::vector<SyncKey> keysEvery(float step, int count, float first = 0.0f) {
    std::vector<SyncKey> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) keys[size_t(i)].beat = first + step * float(i);
    return keys;
}

std::vector<size_t> shown(const std::vector<SyncKey>& keys, const BeatAxis& axis,
                          float margin = 0.0f, float spacing = 1.0f) {
    std::vector<size_t> indices;
    forEachShownKey(keys, axis, margin, spacing, [&](size_t i) { indices.push_back(i); });
    return indices;
}

}  // namespace

TEST(BeatAxis, MapsBeatsToPixelsAndBack) {
    const BeatAxis axis{16.0f, 48.0f, 100.0f, 320.0f};
    EXPECT_FLOAT_EQ(axis.x(16.0f), 100.0f);
    EXPECT_FLOAT_EQ(axis.x(48.0f), 420.0f);
    EXPECT_FLOAT_EQ(axis.x(0.0f), -60.0f);
    EXPECT_FLOAT_EQ(axis.beat(260.0f), 32.0f);
    EXPECT_FLOAT_EQ(axis.beat(axis.x(-3.5f)), -3.5f);
}

TEST(BeatAxis, FirstKeyFromIsABinarySearch) {
    const std::vector<SyncKey> keys = keysEvery(2.0f, 5, -4.0f);  // -4 -2 0 2 4
    EXPECT_EQ(firstKeyFrom(keys, -10.0f), 0u);
    EXPECT_EQ(firstKeyFrom(keys, -2.0f), 1u) << "a key on the beat counts";
    EXPECT_EQ(firstKeyFrom(keys, -1.0f), 2u);
    EXPECT_EQ(firstKeyFrom(keys, 5.0f), 5u);
    EXPECT_EQ(firstKeyFrom({}, 0.0f), 0u);
}

TEST(BeatAxis, ShowsTheKeysInViewEachOnItsOwnPixel) {
    // A pixel per beat: keys 4 beats apart are each shown, those outside not.
    const BeatAxis axis{100.0f, 200.0f, 0.0f, 100.0f};
    const std::vector<SyncKey> keys = keysEvery(4.0f, 100);  // 0 .. 396
    const std::vector<size_t> indices = shown(keys, axis);
    ASSERT_EQ(indices.size(), 26u);
    EXPECT_EQ(indices.front(), 25u);  // beat 100
    EXPECT_EQ(indices.back(), 50u);   // beat 200, on the right edge
    // A margin lets a marker whose centre lies just outside reach in.
    const std::vector<size_t> withMargin = shown(keys, axis, 5.0f);
    EXPECT_EQ(withMargin.front(), 24u);
    EXPECT_EQ(withMargin.back(), 51u);
}

TEST(BeatAxis, AThousandKeysOnOnePixelShowOnce) {
    const BeatAxis axis{0.0f, 528.0f, 0.0f, 528.0f};
    std::vector<SyncKey> keys = keysEvery(0.001f, 1000, 10.0f);  // beats 10 to 11
    const std::vector<size_t> indices = shown(keys, axis);
    EXPECT_LE(indices.size(), 2u) << "a pixel column and the next at most";
    EXPECT_EQ(indices.front(), 0u);
    // A long track over the whole lane: no more markers than pixel columns.
    keys = keysEvery(528.0f / 100000.0f, 100000);
    EXPECT_LE(shown(keys, axis).size(), 529u);
    EXPECT_GE(shown(keys, axis).size(), 520u) << "every column that holds keys shows one";
    // Markers kept 5 pixels apart: a fifth as many, each 5 or more from the last.
    const std::vector<size_t> spaced = shown(keys, axis, 0.0f, 5.0f);
    EXPECT_LE(spaced.size(), 106u);
    EXPECT_GE(spaced.size(), 100u);
    for (size_t i = 1; i < spaced.size(); ++i)
        EXPECT_GE(std::floor(axis.x(keys[spaced[i]].beat)) -
                      std::floor(axis.x(keys[spaced[i - 1]].beat)),
                  5.0f);
}

TEST(BeatAxis, StraightPiecesOfTheCurveAreDrawnByTheirEnds) {
    const BeatAxis axis{0.0f, 100.0f, 0.0f, 100.0f};  // a pixel per beat
    SyncTrack track("fade");
    std::vector<CurvePoint> points;
    curvePoints(track, axis, 2.0f, points);
    EXPECT_EQ(points.size(), 2u) << "no key: one flat line at 0";
    EXPECT_EQ(points.back().x, 100.0f);

    track.insertKey(SyncKey{10.0f, 0.0f, Interpolation::step});
    track.insertKey(SyncKey{20.0f, 1.0f, Interpolation::linear});
    track.insertKey(SyncKey{40.0f, 0.0f, Interpolation::step});
    curvePoints(track, axis, 2.0f, points);
    EXPECT_LE(points.size(), 12u);
    for (size_t i = 1; i < points.size(); ++i) EXPECT_GE(points[i].x, points[i - 1].x);
    // The step rises straight up at its next key.
    bool rise = false;
    for (size_t i = 1; i < points.size(); ++i)
        rise |= points[i - 1].x == 20.0f && points[i].x == 20.0f &&
                points[i - 1].value == 0.0f && points[i].value == 1.0f;
    EXPECT_TRUE(rise);
    for (const CurvePoint& point : points) {
        if (point.x == 20.0f) continue;  // both sides of the rise
        EXPECT_NEAR(point.value, track.valueAt(axis.beat(point.x)), 1e-5f) << point.x;
    }
}

TEST(BeatAxis, CurvedAndDenseStretchesAreSampledPerStep) {
    const BeatAxis axis{0.0f, 100.0f, 0.0f, 100.0f};
    SyncTrack smooth("smooth");
    smooth.insertKey(SyncKey{0.0f, 0.0f, Interpolation::smooth});
    smooth.insertKey(SyncKey{100.0f, 1.0f, Interpolation::step});
    std::vector<CurvePoint> points;
    curvePoints(smooth, axis, 2.0f, points);
    EXPECT_GE(points.size(), 50u);
    EXPECT_LE(points.size(), 52u);
    for (const CurvePoint& point : points)
        EXPECT_NEAR(point.value, smooth.valueAt(axis.beat(point.x)), 1e-5f);

    SyncTrack dense("dense");
    std::vector<SyncKey> keys = keysEvery(0.01f, 100000);
    for (SyncKey& key : keys) key.interpolation = Interpolation::linear;
    dense.setKeys(std::move(keys));
    curvePoints(dense, axis, 2.0f, points);
    EXPECT_LE(points.size(), 102u) << "a point per step, whatever the keys";
}

TEST(BeatAxis, AnEmptyOrDegenerateAxisShowsNothing) {
    const std::vector<SyncKey> keys = keysEvery(1.0f, 10);
    EXPECT_TRUE(shown(keys, BeatAxis{0.0f, 10.0f, 0.0f, 0.0f}).empty());
    EXPECT_TRUE(shown(keys, BeatAxis{5.0f, 5.0f, 0.0f, 100.0f}).empty());
    EXPECT_TRUE(shown({}, BeatAxis{0.0f, 10.0f, 0.0f, 100.0f}).empty());
}
