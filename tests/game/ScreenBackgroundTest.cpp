// The menu screens' animated background: what the two variants hold, how the tiles follow the
// screen's width, and how the clouds come, move and go on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/Letterbox.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "game/Screens/ScreenBackgroundBuilder.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using testing_support::TestApp;

void frames(engine::App& app, int n) {
    for (int i = 0; i < n; ++i) app.runtime().runFrame(engine::Runtime::kFrameMs);
}

TEST(ScreenBackground, TheHomeVariantIsLightTheOthersHaveTheStatueUnderTheShade) {
    TestApp t;
    auto& builder = t->get<game::ScreenBackgroundBuilder>();
    auto home = builder.build(true);
    auto dark = builder.build();
    // The haze, the sky, two corners, clouds, floor; then the statue and the shade on top.
    ASSERT_EQ(home->numChildren(), 6u);
    ASSERT_EQ(dark->numChildren(), 8u);
    EXPECT_EQ(home->child(4), home->clouds());
    auto shade = std::dynamic_pointer_cast<engine::Rect>(dark->child(7));
    ASSERT_TRUE(shade);
    // It covers as much as a window may show around the screen: the full-screen art's size.
    EXPECT_DOUBLE_EQ(shade->width(), 384);
    EXPECT_DOUBLE_EQ(shade->height(), 512);
    EXPECT_NEAR(std::get<engine::Color>(shade->fill()).a, 190 / 255.0, 1e-12);
    // The statue stands 48 units into the floor, whose bottom is the screen's.
    auto statue = dark->child(6);
    auto floor = dark->child(5);
    const engine::Bounds s = statue->contentBounds(), f = floor->contentBounds();
    EXPECT_NEAR(f.yMax, 240, 1e-9);
    EXPECT_NEAR(s.yMax, f.yMin + 48, 1e-9);
    // The sky hangs from the top; the mirrored corner stands in the bottom-right corner.
    EXPECT_NEAR(dark->child(1)->contentBounds().yMin, -240, 1e-9);
    EXPECT_NEAR(dark->child(3)->contentBounds().xMax, 160, 1e-9);
    EXPECT_DOUBLE_EQ(dark->child(3)->xScale(), -1);
}

// The strips reach past both edges of the screen and of the widest screen a window shows (the
// full-screen art's 384 units), with whole tiles added on both sides so that the tiles stand
// where they would on the screen alone.
TEST(ScreenBackground, TheTilesReachBothEdgesOfAWideScreen) {
    struct Case {
        double windowWidth;
        std::size_t skyTiles, floorTiles;
    };
    for (const Case c : {Case{320, 21, 7}, Case{360, 21, 6}, Case{480, 26, 7}}) {
        SCOPED_TRACE(c.windowWidth);
        TestApp t;
        t->get<engine::Display>().setLetterbox(engine::Letterbox::fit(c.windowWidth, 480));
        auto background = t->get<game::ScreenBackgroundBuilder>().build(true);
        auto sky = std::dynamic_pointer_cast<vl::TiledImage>(background->child(1));
        auto floor = std::dynamic_pointer_cast<vl::TiledImage>(background->child(5));
        ASSERT_TRUE(sky && floor);
        EXPECT_EQ(sky->images().size(), c.skyTiles);
        EXPECT_EQ(floor->images().size(), c.floorTiles);
        for (const auto& strip : {sky, floor}) {
            const engine::Bounds b = strip->contentBounds();
            const double half = std::max(c.windowWidth, 384.0) / 2;
            EXPECT_LE(b.xMin, -half + 1e-9);
            EXPECT_GE(b.xMax, half - 1e-9);
        }
    }
}

TEST(ScreenBackground, TheFirstStepMovesACloudByAtMostTwoHundredMilliseconds) {
    TestApp t;
    frames(*t, 600);  // ten seconds on the clock before the screen is built
    auto background = t->get<game::ScreenBackgroundBuilder>().build(true);
    auto& clouds = *background->clouds();
    ASSERT_EQ(clouds.clouds().size(), 1u);
    const auto cloud = clouds.clouds()[0];
    const double x0 = cloud.image->x();
    EXPECT_NEAR(x0, -(160 + cloud.image->width() / 2), 1e-9) << "just outside the left edge";
    EXPECT_GE(cloud.speed, 0.002);
    EXPECT_LT(cloud.speed, 0.027);
    EXPECT_GE(cloud.image->y(), 0);
    EXPECT_LT(cloud.image->y(), 75);
    frames(*t, 1);
    EXPECT_NEAR(cloud.image->x() - x0, 200 * cloud.speed, 1e-9);
    // Then one frame's worth per frame.
    const double x1 = cloud.image->x();
    frames(*t, 1);
    EXPECT_NEAR(cloud.image->x() - x1, engine::Runtime::kFrameMs * cloud.speed, 1e-9);
}

TEST(ScreenBackground, NoCloudPictureComesTwiceInARow) {
    TestApp t;
    auto background = t->get<game::ScreenBackgroundBuilder>().build(true);
    auto& clouds = *background->clouds();
    for (int i = 0; i < 60; ++i) clouds.addCloud();
    const auto& all = clouds.clouds();
    ASSERT_EQ(all.size(), 61u);
    int seen[4] = {};
    for (std::size_t i = 0; i < all.size(); ++i) {
        ++seen[all[i].number];
        if (i > 0) {
            EXPECT_NE(all[i].number, all[i - 1].number) << i;
        }
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
    EXPECT_EQ(clouds.availableClouds().size(), 2u);
}

TEST(ScreenBackground, CloudsComeEveryElevenSecondsLeaveOnTheRightAndStopWithTheScreen) {
    TestApp t;
    auto background = t->get<game::ScreenBackgroundBuilder>().build();
    auto& clouds = *background->clouds();
    frames(*t, 659);  // 10983 ms
    EXPECT_EQ(clouds.clouds().size(), 1u);
    frames(*t, 2);
    EXPECT_EQ(clouds.clouds().size(), 2u);

    // A cloud beyond the right edge is dropped at the next step.
    auto first = clouds.clouds()[0].image;
    first->setX(160 + first->width() + 1);
    frames(*t, 1);
    EXPECT_TRUE(first->isRemoved());
    EXPECT_EQ(clouds.clouds().size(), 1u);

    background->stop();
    const double x = clouds.clouds()[0].image->x();
    frames(*t, 60 * 12);
    EXPECT_EQ(clouds.clouds().size(), 1u) << "no new cloud after stop";
    EXPECT_EQ(clouds.clouds()[0].image->x(), x) << "no cloud moves after stop";
}

}  // namespace
