/*
 * Checks the number helpers against worked values: rounding to ladders of levels, bit operations,
 * plane geometry, vectors, primes and weighted random choice. Most calls are plain functions whose
 * result depends on their arguments alone. The score normalizer also reads the app's configVLScore
 * global, so the order of steps matters in its test. Some helpers are called with script values as
 * well as native ones, which adds checks on argument types.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Error.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLMath.hpp"
#include "vllibrary/VLNormalizer.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScoreNormalizer.hpp"

namespace {

using vl::Point;
using vl::Value;

TEST(VLNormalizer, Ladders) {
    using vl::VLNormalizer::normalizeCeil;
    using vl::VLNormalizer::normalizeFloor;
    EXPECT_EQ(vl::VLNormalizer::defaultLevels().size(), 44u);
    // Ceil takes the first level not below the input, so 20.5 and 21 both give 25, and anything
    // above the top level gives 1000. Floor takes the last level not above it, and gives 0 below
    // the first level.
    const std::pair<double, double> ceil[] = {{0, 1}, {21, 25}, {20.5, 25}, {1000, 1000}, {1001, 1000}, {55, 60}};
    for (auto [in, out] : ceil) EXPECT_EQ(normalizeCeil(in), out) << in;
    const std::pair<double, double> floor[] = {{0.5, 0}, {1, 1}, {24, 20}, {1000, 1000}, {5000, 1000}, {199, 180}};
    for (auto [in, out] : floor) EXPECT_EQ(normalizeFloor(in), out) << in;
    // The second argument scales the ladder: 333 / 10 = 33.3 goes up to 35, and 35 * 10 = 350.
    EXPECT_EQ(normalizeCeil(333, 10), 350);
}

TEST(VLScoreNormalizer, ScoresAndPlayCounts) {
    testing_support::TestApp t;
    using vl::VLScoreNormalizer::normalize;
    using vl::VLScoreNormalizer::normalizePlayCount;
    EXPECT_EQ(vl::VLScoreNormalizer::playCountLevels().size(), 27u);
    EXPECT_EQ(normalize(*t, 33), 35);
    EXPECT_EQ(normalize(*t, 1250), 1000);
    // Set after the first calls on the same app, so the scale has to be read at each call and not
    // kept from the start. The module call at the end runs under it too.
    vl::setGlobal(*t, "configVLScore", Value::record({{"scale", 10}}));
    EXPECT_EQ(normalize(*t, 333), 350);

    // Counts below 20 stay exact numbers. From 20 on the result is a string with the level
    // reached, so 99 is still "50+".
    const std::pair<double, Value> counts[] = {{0, Value(0)},      {19, Value(19)},     {20, Value("20+")},
                                               {27, Value("25+")}, {99, Value("50+")}, {150, Value("100+")}};
    for (const auto& [in, out] : counts) EXPECT_EQ(normalizePlayCount(in), out) << in;

    Value module = vl::require(*t, "vllibrary.VLScoreNormalizer");
    EXPECT_EQ(module["normalize"](333), Value(350));
}

TEST(VLMath, BitHelpers) {
    EXPECT_EQ(vl::bitMask(true, false, true), 5u);
    EXPECT_EQ(vl::bitMask(false), 0u);
    // Bits are numbered from 1 at the low end: 5 is 101 in binary, so bit 2 is clear and bit 3 is
    // set.
    EXPECT_FALSE(vl::getBit(5, 2));
    EXPECT_TRUE(vl::getBit(5, 3));
    EXPECT_EQ(vl::setBit(5, 2, true), 7u);
    EXPECT_EQ(vl::setBit(5, 1, false), 4u);
    EXPECT_EQ(vl::xorBit(5, 1, true), 4u);
    // xand sets the bit when both inputs are equal: bit 2 is 0 and the value is false, so it
    // becomes 1 and 5 turns into 7.
    EXPECT_EQ(vl::xandBit(5, 2, false), 7u);
    EXPECT_EQ(vl::andBit(5, 3, false), 1u);
    EXPECT_EQ(vl::orBit(5, 2, true), 7u);
    EXPECT_EQ(vl::modifyBit([](int bit, bool) { return 1 - bit; }, 5, 3, false), 1u);

    auto range = vl::bitRange(5, 1, 3);
    ASSERT_EQ(range.size(), 3u);
    EXPECT_EQ(range[0], std::make_pair(1, true));
    EXPECT_EQ(range[1], std::make_pair(2, false));
    // A single index is the last bit and the range starts at 1, so 2 gives two entries and 0 gives
    // none. Only an explicit pair in the wrong order throws.
    EXPECT_EQ(vl::bitRange(5, 2).size(), 2u);
    EXPECT_TRUE(vl::bitRange(5, 0).empty());
    try {
        vl::bitRange(5, 3, 1);
        FAIL();
    } catch (const vl::Error& e) {
        EXPECT_STREQ(e.what(), "VLMath : bitRange : ERROR : index interval [3,1] is empty.");
    }
    try {
        // The string "1" is not converted to a number, and the message names the argument at
        // fault.
        vl::bitRange(Value(5), Value("1"), Value(3));
        FAIL();
    } catch (const vl::Error& e) {
        EXPECT_STREQ(e.what(),
                     "VLMath : bitRange : ERROR : type error in argument firstIndex : expected number, got \"1\" "
                     "instead.");
    }
    EXPECT_EQ(vl::bitRange(Value(5), Value(2), Value()).size(), 2u);
}

TEST(VLMath, Geometry) {
    Point a{0, 0}, b{10, 0}, c{0, 10};
    EXPECT_TRUE(vl::pPointInTriangle({0, 0}, a, b, c));  // a corner
    EXPECT_TRUE(vl::pPointInTriangle({5, 0}, a, b, c));  // on an edge
    EXPECT_FALSE(vl::pPointInTriangle({6, 6}, a, b, c));
    // The circle's edge counts as outside, unlike the triangle's: (3, 4) is exactly 5 from the
    // centre.
    EXPECT_FALSE(vl::pPointInCircle({3, 4}, {0, 0}, 5));  // on the circle
    EXPECT_TRUE(vl::pPointInCircle({3, 3.9}, {0, 0}, 5));
    // Corners around the rectangle or top-left, top-right, bottom-left, bottom-right.
    EXPECT_TRUE(vl::pPointInRect({2, 8}, {0, 0}, {10, 0}, {10, 10}, {0, 10}));
    EXPECT_TRUE(vl::pPointInRect({2, 8}, {0, 0}, {10, 0}, {0, 10}, {10, 10}));
    EXPECT_DOUBLE_EQ(vl::distanceBetweenTwoPoints({0, 0}, {3, 4}), 5);
    EXPECT_DOUBLE_EQ(vl::closestPointOnLineU({5, 5}, {0, 0}, {10, 0}), 0.5);
    // The point is on the line but past the segment's end, so the distance is measured to (10, 0).
    EXPECT_DOUBLE_EQ(vl::distanceToLineSegment({15, 0}, {0, 0}, {10, 0}), 5);

    vl::ContentRect r;
    r.left = 10, r.right = 20, r.top = 10, r.bottom = 30;
    r.v1 = {10, 10}, r.v2 = {20, 10}, r.v3 = {20, 30}, r.v4 = {10, 30};
    EXPECT_DOUBLE_EQ(vl::distanceToRect({7, 20}, r), 3);
    vl::ContentRect s = r;
    // Only the edges change, the corners stay those of r; the two results therefore come from the
    // edges.
    s.left = 20, s.right = 40;  // shares the edge x = 20
    EXPECT_TRUE(vl::rectIntersectsRect(r, s));
    s.left = 21;
    EXPECT_FALSE(vl::rectIntersectsRect(r, s));

    vl::ContentRect o = vl::getObjectRect(Value::record({{"x", 100}, {"y", 50}, {"contentWidth", 20}, {"contentHeight", 10}}));
    // x and y are the centre: 100 - 20 / 2 = 90 and 50 + 10 / 2 = 55. v3 is the bottom-right
    // corner.
    EXPECT_EQ(o.left, 90);
    EXPECT_EQ(o.bottom, 55);
    EXPECT_EQ(o.v3.x, 110);
    // A display object: its origin in content coordinates, through its parents.
    auto group = engine::Group::create();
    auto rect = engine::Rect::create(20, 10);
    group->insert(rect);
    group->setPosition(10, 20);
    rect->setPosition(5, 2);
    vl::ContentRect d = vl::getObjectRect(Value(rect));
    // The centre is at (10 + 5, 20 + 2) = (15, 22), and half of 20 x 10 is taken off.
    EXPECT_EQ(d.left, 5);
    EXPECT_EQ(d.top, 17);
    EXPECT_EQ(d.right, 25);
}

TEST(VLMath, VectorsPrimesAndFactorial) {
    Point v{3, 4};
    EXPECT_DOUBLE_EQ(vl::vectorNorm(v), 5);
    // Normalizing and rotating both change the vector passed in.
    vl::normalizeVector(v);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    Point w{1, 0};
    vl::rotateVector(w, std::acos(-1.0) / 2);
    EXPECT_NEAR(w.x, 0, 1e-12);
    EXPECT_NEAR(w.y, 1, 1e-12);
    // The entry is strictly greater than its index, so a prime such as 13 or 109 gives the next
    // one.
    EXPECT_EQ(vl::nextPrime[13], 17);
    EXPECT_EQ(vl::nextPrime[0], 2);
    EXPECT_EQ(vl::nextPrime[1], 2);
    EXPECT_EQ(vl::nextPrime[109], 113);
    EXPECT_EQ(vl::nextPrime[112], 113);
    EXPECT_EQ(vl::factorial(5), 120);
    EXPECT_EQ(vl::factorial(0), 1);
    EXPECT_DOUBLE_EQ(vl::kRadiansToDegrees * vl::kDegreesToRadians, 1);
}

TEST(VLMath, RandomChoices) {
    // A fixed seed gives the same draws in every run.
    engine::Random r(3);
    for (int i = 0; i < 200; ++i) {
        double n = vl::normalRandom(r, 0, 1);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 1);
        auto pick = vl::drawNumberFromDistribution(r, {{Value("a"), 0}, {Value("b"), 3}});
        ASSERT_TRUE(pick);
        ASSERT_EQ(*pick, Value("b"));
    }
    // With no entries, or a total weight of zero, there is nothing to draw and the result is
    // empty.
    EXPECT_FALSE(vl::drawNumberFromDistribution(r, std::vector<vl::WeightedEntry>{}));
    EXPECT_FALSE(vl::drawNumberFromDistribution(r, {{Value("a"), 0}}));
    Value dist = Value::array({Value::record({{"number", 1}, {"freq", 1}}), Value::record({{"number", 2}, {"freq", 1}})});
    int ones = 0;
    for (int i = 0; i < 1000; ++i) ones += vl::drawNumberFromDistribution(r, dist) == Value(1);
    // Equal weights give about 500 of 1000, with a standard deviation near 16, so these limits are
    // wide.
    EXPECT_GT(ones, 400);
    EXPECT_LT(ones, 600);
}

}  // namespace
