// The loading bar: each fill image's travel from the orientation, insets and scales, the
// fraction of a value, animated changes at the bar's and the image's speed, the completion once
// every image has arrived, and the bar's tweens in its registry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Shapes.hpp"
#include "tests/support/TestApp.hpp"
#include "engine/display/Display.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLLoadingBar.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::LoadingBar;
using vl::LoadingBarFill;
using vl::LoadingBarParams;

// Runs the loading bar on a virtual clock that moves frame by frame, so positions and arrival
// times are repeatable. A test fills a LoadingBarParams, has the Rig create the bar from it,
// changes the percent or the value, and reads the images back. Changes without animation show at
// once, while animated ones need the clock to be run. kFrame is one frame in milliseconds, the
// slack given to a completion time because an arrival is noticed at a frame and not between two.
constexpr double kFrame = 1000.0 / 60;

std::shared_ptr<engine::Rect> box(double w, double h) { return engine::Rect::create(w, h); }

// Without a speed the image's own speed stays unset, which gives an instant placement in an
// animated change.
LoadingBarFill fillOf(double w, double h, std::optional<double> speed = std::nullopt) {
    LoadingBarFill f;
    f.image = box(w, h);
    f.speed = speed;
    return f;
}

struct Rig {
    testing_support::TestApp t;
    // Takes the parameters by value, so a test can change its own copy afterwards and create a
    // second bar from it.
    std::shared_ptr<LoadingBar> bar(LoadingBarParams p) { return t->get<vl::VLLoadingBar>().create(std::move(p)); }
    // The 1e-6 absorbs rounding in the summed frame times. Without it, a clock standing a hair
    // under 250 ms after 15 frames would run a sixteenth.
    void runTo(double ms) {
        while (t->runtime().now() < ms - 1e-6) t->runtime().advanceFrames(1);
    }
};

TEST(VLLoadingBar, AFillImagesTravelFollowsOrientationInsetsAndScales) {
    struct Case {
        const char* what;
        LoadingBarParams params;
        double initialX, finalX, initialY, finalY;
        double initialXScale, finalXScale, initialYScale, finalYScale;
    };
    // The image is added before change runs, because a case may edit fillImages[0].
    auto with = [](auto change) {
        LoadingBarParams p;
        p.fillImages = {fillOf(200, 20)};
        change(p);
        return p;
    };
    // Rightwards, the 200-wide image starts one width back and ends at 0. Leftwards it starts at
    // 200 - 5 = 195 and ends at the right inset, 7, with its scale running from 1 down to 0.001.
    // Downwards, the image's own top inset of 2 wins over the bar's 100, giving -(20 + 2) = -22;
    // the smallest scale comes from the image and the largest from the bar. An axis without travel
    // keeps scale 1.
    const std::vector<Case> cases = {
        {"left to right", with([](LoadingBarParams&) {}), -200, 0, 0, 0, 0.001, 1, 1, 1},
        {"right to left with insets", with([](LoadingBarParams& p) {
             p.orientation = {-1, 0};
             p.fillInsetLeft = 5;
             p.fillInsetRight = 7;
         }),
         195, 7, 0, 0, 1, 0.001, 1, 1},
        {"downwards, the image's own insets and scales", with([](LoadingBarParams& p) {
             p.orientation = {0, 1};
             p.fillInsetTop = 100;
             p.fillImages[0].fillInsetTop = 2;
             p.fillImages[0].fillInsetBottom = 3;
             p.fillImages[0].minYScale = 0.5;
             p.maxYScale = 2;
         }),
         0, 0, -22, 3, 1, 1, 0.5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto bar = rig.bar(c.params);
        const auto& f = bar->fillImages().at(0);
        EXPECT_EQ(f.initialX, c.initialX);
        EXPECT_EQ(f.finalX, c.finalX);
        EXPECT_EQ(f.initialY, c.initialY);
        EXPECT_EQ(f.finalY, c.finalY);
        EXPECT_EQ(f.initialXScale, c.initialXScale);
        EXPECT_EQ(f.finalXScale, c.finalXScale);
        EXPECT_EQ(f.initialYScale, c.initialYScale);
        EXPECT_EQ(f.finalYScale, c.finalYScale);
    }
}

TEST(VLLoadingBar, AValueIsShownAsItsUnclampedFractionOfTheRange) {
    struct Case {
        double min, max, value;
        double percent, x, heldValue;
    };
    // The fraction is the distance from the minimum over the length of the range, without a sign:
    // -10 in 10..20 is 20 / 10 = 2, and 75 in 100..0 is 25 / 100. The image sits at -200 + 200 ×
    // percent, so 1.5 puts it at 100. The empty range 5..5 gives 0 in place of a division by zero,
    // and the value then reads 0, not the 3 that was set.
    const std::vector<Case> cases = {
        {0, 100, 25, 0.25, -150, 25},  {0, 100, 150, 1.5, 100, 150}, {10, 20, -10, 2, 200, -10},
        {100, 0, 75, 0.25, -150, 75},  {5, 5, 3, 0, -200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " value " + std::to_string(c.value));
        Rig rig;
        LoadingBarParams p;
        p.minValue = c.min;
        p.maxValue = c.max;
        // Starts the bar at its empty end, also where the range runs downwards.
        p.initialValue = c.min;
        p.fillImages = {fillOf(200, 20)};
        auto bar = rig.bar(p);
        bar->setValue(c.value);
        EXPECT_DOUBLE_EQ(bar->percent(), c.percent);
        EXPECT_DOUBLE_EQ(bar->value(), c.heldValue);
        EXPECT_DOUBLE_EQ(bar->fillImages()[0].image->x(), c.x);
    }
}

TEST(VLLoadingBar, AnimatedChangesTakeDistanceOverSpeedAndCompleteOnceAllArrive) {
    Rig rig;
    LoadingBarParams p;
    // Multiplies each image's own speed. The two speeds are chosen so that different distances
    // take the same time.
    p.speed = 2;
    p.fillImages = {fillOf(200, 20, 0.1), fillOf(100, 20, 0.05)};
    auto bar = rig.bar(p);
    int completed = 0;
    double at = 0;
    // 100 and 50 units at 0.2 and 0.1 units a millisecond: both take 500 ms.
    bar->setPercent(0.5, true, [&] {
        ++completed;
        at = rig.t->runtime().now();
    });
    EXPECT_EQ(bar->transitionIds().size(), 2u) << "the tweens are the bar's";
    rig.runTo(250);
    // Half of the time is half of the way from -200 to -100. One frame moves this image about 3.3
    // units, so the tolerance covers three frames.
    EXPECT_NEAR(bar->fillImages()[0].image->x(), -150, 10);
    EXPECT_EQ(completed, 0);
    rig.runTo(1000);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(at, 500, kFrame + 1e-6);
    // Compared exactly: an image that has arrived stands on its target, with no remainder from the
    // last step.
    EXPECT_EQ(bar->fillImages()[0].image->x(), -100);
    EXPECT_EQ(bar->fillImages()[1].image->x(), -50);

    // Paused, the fill waits; stopped, it never arrives.
    bar->setPercent(1, true, [&] { ++completed; });
    // The remaining 100 units need 500 ms, so a tween that went on counting while paused would
    // have arrived long before 2000. After resuming it gets 100 ms, about 20 units, before it is
    // stopped.
    bar->pause();
    rig.runTo(2000);
    EXPECT_EQ(bar->fillImages()[0].image->x(), -100);
    bar->resume();
    rig.runTo(2100);
    bar->stop();
    rig.runTo(4000);
    EXPECT_EQ(completed, 1);
    EXPECT_LT(bar->fillImages()[0].image->x(), 0);
}

TEST(VLLoadingBar, AnAnimatedChangeWithoutSpeedArrivesAtOnce) {
    // An unset speed and a speed of 0 have to behave alike, although 0 could not be divided by.
    for (std::optional<double> speed : {std::optional<double>{}, std::optional<double>{0}}) {
        SCOPED_TRACE(speed ? "speed 0" : "no speed");
        Rig rig;
        LoadingBarParams p;
        p.fillImages = {fillOf(200, 20, speed), fillOf(200, 20, 1)};
        // One instant image beside one that takes time checks that both arrivals are counted and
        // that the callback still comes once.
        p.fillImages[1].animation = std::string(vl::kLoadingBarAnimationScale);
        auto bar = rig.bar(p);
        int completed = 0;
        bar->setPercent(0.5, true, [&] { ++completed; });
        EXPECT_EQ(bar->fillImages()[0].image->x(), -100) << "placed at once";
        rig.runTo(2000);
        EXPECT_EQ(completed, 1);
    }
}

TEST(VLLoadingBar, TheScaleAnimationGrowsTheImageAtItsSpeed) {
    Rig rig;
    LoadingBarParams p;
    p.animation = std::string(vl::kLoadingBarAnimationScale);
    p.fillImages = {fillOf(200, 20, 0.1)};
    auto bar = rig.bar(p);
    auto& image = *bar->fillImages()[0].image;
    // An empty bar has scale 0.001 and not 0, so halfway to 1 is 0.001 + 0.5 × 0.999 = 0.5005.
    EXPECT_DOUBLE_EQ(image.xScale(), 0.001);
    int completed = 0;
    double at = 0;
    // 200 × (0.5005 - 0.001) = 99.9 units of width at 0.1 a millisecond: 999 ms.
    bar->setPercent(0.5, true, [&] {
        ++completed;
        at = rig.t->runtime().now();
    });
    rig.runTo(2000);
    EXPECT_EQ(completed, 1);
    // 999 ms falls between two frames, so the arrival is noticed at the sixtieth, at 1000 ms.
    EXPECT_NEAR(at, 1000, kFrame + 1e-6);
    EXPECT_DOUBLE_EQ(image.xScale(), 0.5005);
    EXPECT_EQ(image.yScale(), 1);
}

TEST(VLLoadingBar, PartsPlaceAnchorsAndAnAnimationOfTheCallersOwn) {
    Rig rig;
    LoadingBarParams p;
    p.backgroundImage = box(210, 30);
    p.foregroundImage = box(210, 30);
    p.fillOffsetX = 3;
    p.fillReferencePoint = vl::ReferencePoint::TopLeft;
    p.fillImages = {fillOf(200, 20)};
    std::vector<double> asked;
    // A function in place of an animation name takes over showing the percent. It has to call
    // arrived, because the bar's completion waits for each image.
    p.fillImages[0].animation = vl::LoadingBarAnimationFn(
        [&](LoadingBar&, vl::FillImage&, double percent, bool, std::function<void()> arrived) {
            asked.push_back(percent);
            arrived();
        });
    auto bar = rig.bar(p);
    // The order of the children is the order of drawing: the fill lies over the background and
    // under the foreground.
    ASSERT_EQ(bar->numChildren(), 3u);
    EXPECT_EQ(bar->child(0), bar->background());
    EXPECT_EQ(bar->child(1), bar->fillGroup());
    EXPECT_EQ(bar->child(2), bar->foreground());
    EXPECT_EQ(bar->fillGroup()->child(0)->x(), 3);
    EXPECT_EQ(bar->fillAnchorX(), 0);
    EXPECT_EQ(bar->fillAnchorY(), 0);
    EXPECT_EQ(bar->fillImages()[0].image->anchorX(), 0);
    bool done = false;
    bar->setValue(40, true, [&] { done = true; });
    // Creating the bar already asks once, with the initial 0. After that, 40 in the default range
    // is 0.4.
    EXPECT_EQ(asked, (std::vector<double>{0, 0.4}));
    EXPECT_TRUE(done);
}

TEST(VLLoadingBar, TheModuleSetsItsGlobalsAndPlacesBarsWhereTheScreenWasAtLoad) {
    Rig rig;
    // A 400-unit-wide content on a screen 40 units taller than it: centre x 200, top -20.
    rig.t->get<engine::Display>().setLetterbox(engine::Letterbox::fit(400, 520, 400, 480));
    // Loading the module fixes the place of later bars, so this has to come before the letterbox
    // changes below.
    vl::Value module = vl::require(*rig.t, vl::libModule(*rig.t, vl::modules::VLLoadingBar));
    EXPECT_EQ(vl::objectOf<vl::VLLoadingBar>(module).get(), &rig.t->get<vl::VLLoadingBar>());
    EXPECT_EQ(vl::global(*rig.t, "kLoadingBarAnimationMove"), vl::Value("kLoadingBarAnimationMove"));
    EXPECT_EQ(vl::global(*rig.t, "kLoadingBarAnimationScale"), vl::Value("kLoadingBarAnimationScale"));
    EXPECT_EQ(vl::VLLoadingBar::animations().size(), 2u);
    rig.t->get<engine::Display>().setLetterbox(engine::Letterbox::fit(320, 480));
    rig.t->get<vl::ScreenDimensions>().recompute();
    ASSERT_EQ(vl::global(*rig.t, "centerX"), vl::Value(160));
    LoadingBarParams p;
    p.fillImages = {fillOf(10, 10)};
    // centerX is 160 by now, yet a bar without a place of its own still goes to the 200 and -20 of
    // the load.
    auto bar = rig.bar(p);
    EXPECT_EQ(bar->x(), 200);
    EXPECT_EQ(bar->y(), -20);
    // A place given in the parameters wins over the one kept from the load.
    p.x = 5;
    EXPECT_EQ(rig.bar(p)->x(), 5);
}

}  // namespace
