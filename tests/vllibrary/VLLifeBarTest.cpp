// The level indicator's layout and clamping, and the life bar on the virtual clock: which
// segments a value fills, the order of the rising and falling sequences and their one completion
// callback, the five fill animations' targets and times, cancelling, pausing and the labelled
// bar's counting text.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Shapes.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLevelIndicator.hpp"
#include "vllibrary/VLLifeBar.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using testing_support::errorOf;
using vl::LifeBar;
using vl::LifeBarAnimation;
using vl::Value;

vl::ImageParams rect(double w, double h) {
    vl::ImageParams p;
    // The sizes are captured by value, so the builder still works after this function has
    // returned, and each call makes a new rectangle.
    p.builder = [w, h] { return engine::Rect::create(w, h); };
    return p;
}

struct Bar {
    testing_support::TestApp t;
    Bar() { t->get<engine::Console>().capture(); }
    void ms(double time) { t->runtime().advanceTime(time); }
};

// Three segments of 10, fills 120 wide: empty at x -120, full at 0.
vl::LifeBarOptions threeSegments(vl::LifeBarAnimationKind animation = LifeBarAnimation::Move) {
    return {.fillImages = {rect(120, 20), rect(120, 20), rect(120, 20)}, .barValue = 10, .animation = std::move(animation)};
}

std::vector<double> fills(const LifeBar& bar) {
    std::vector<double> out;
    // Holds only for fills 120 wide under the Move animation: x -120 gives 0, x -60 gives 60 / 120
    // = 0.5 and x 0 gives 1.
    for (const auto& f : bar.fillImages()) out.push_back((f->x() + 120) / 120);  // the fraction shown
    return out;
}

TEST(LevelIndicator, MarkersShareOutTheWidthAndTheLevelIsHeldToTheMarkers) {
    Bar b;
    auto markers = [](int n) {
        std::vector<vl::LevelMarkerImages> levels(static_cast<std::size_t>(n), {rect(10, 10), rect(12, 12)});
        return levels;
    };
    // The first and last markers sit at the ends of the width, so four of them leave three gaps of
    // 90 / 3 = 30. A single marker has no gap to divide by and stays at 0.
    auto four = vl::LevelIndicator::create(*b.t, {.levels = markers(4), .offset = {.width = 90}});
    std::vector<double> xs;
    for (const auto& m : four->markers()) xs.push_back(m->x());
    EXPECT_EQ(xs, (std::vector<double>{0, 30, 60, 90}));
    EXPECT_EQ(four->level(), 1) << "the initial level";
    auto one = vl::LevelIndicator::create(*b.t, {.levels = markers(1), .offset = {.width = 90}});
    EXPECT_DOUBLE_EQ(one->markers()[0]->x(), 0);
    auto full = [&] {
        std::string out;
        for (const auto& m : four->markers()) out += m->isFull() ? "o" : ".";
        return out;
    };
    // Levels outside the range are held to it: -3 shows no full marker and 10 shows all four.
    for (const auto& [level, shown] : std::vector<std::pair<double, std::string>>{{-3, "...."}, {2, "oo.."}, {10, "oooo"}}) {
        four->setLevel(level);
        EXPECT_EQ(full(), shown) << level;
    }
    EXPECT_FALSE(four->markers()[0]->emptyImage()->isVisible());
}

TEST(LifeBar, AValueFillsWholeSegmentsUpToItsOwnAndHoldsPastTheLast) {
    struct Case {
        double value;
        std::vector<double> shown;
    };
    // Each segment holds 10. A value of 25 fills two and leaves 5 / 10 for the third, and 12
    // leaves 2 / 10 for the second. Above 30 and below 0 the segments stay full or empty, though
    // value() still returns the number given.
    const Case cases[] = {{25, {1, 1, 0.5}}, {30, {1, 1, 1}}, {45, {1, 1, 1}}, {0, {0, 0, 0}}, {-5, {0, 0, 0}}, {12, {1, 0.2, 0}}};
    for (const Case& c : cases) {
        Bar b;
        auto bar = LifeBar::create(*b.t, threeSegments());
        bar->setValue(c.value);
        const auto shown = fills(*bar);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(shown[i], c.shown[i], 1e-12) << c.value << " segment " << i + 1;
        EXPECT_EQ(bar->value(), c.value) << "the value is kept as given";
    }
    Bar b;
    // Segments that hold nothing give no fraction to work out, so the fills stay empty whatever
    // the value.
    auto empty = LifeBar::create(*b.t, {.fillImages = {rect(120, 20), rect(120, 20)}, .barValue = 0});
    empty->setValue(50);
    EXPECT_EQ(fills(*empty), (std::vector<double>{0, 0}));
}

TEST(LifeBar, RisingAndFallingDriveTheSegmentsInTurnAndCompleteOnce) {
    Bar b;
    using Step = std::tuple<std::size_t, double, bool>;
    std::vector<Step> steps;
    // A custom animation that records its steps and ends each on the next frame.
    vl::LifeBarStep record = [&](LifeBar& bar, std::size_t segment, double fraction, bool animated, std::function<void()> done) {
        steps.emplace_back(segment, fraction, animated);
        // A step without animation has to finish inside the call, because a plain setValue
        // completes before it returns. An animated one ends a frame later, which makes the order
        // of the steps visible.
        if (!animated) return done();
        (void)bar.app().runtime().startTimer(1, [done](const engine::TimerEvent&) { done(); });
    };
    auto bar = LifeBar::create(*b.t, threeSegments(record));
    bar->setValue(5);
    steps.clear();
    int completed = 0;
    bar->setValue(25, true, [&] { ++completed; });
    // The next segment starts only when the one before calls done, so right after setValue there
    // is a single step.
    EXPECT_EQ(steps, (std::vector<Step>{{1, 1, true}})) << "segment 1 first, from half to full";
    b.t->runtime().advanceFrames(5);
    EXPECT_EQ(steps, (std::vector<Step>{{1, 1, true}, {2, 1, true}, {3, 0.5, true}}));
    EXPECT_EQ(completed, 1);

    steps.clear();
    bar->setValue(5, true, [&] { ++completed; });
    b.t->runtime().advanceFrames(5);
    // Falling goes from the top down: from 25 to 5, segment 3 empties first, then 2, and segment 1
    // stops at half.
    EXPECT_EQ(steps, (std::vector<Step>{{3, 0, true}, {2, 0, true}, {1, 0.5, true}}));
    EXPECT_EQ(completed, 2);

    // A rise from 5 to 15 empties segment 3 at once first.
    steps.clear();
    bar->setValue(15, true);
    EXPECT_EQ(steps.front(), (Step{3, 0, false}));

    // A new value takes over: the old sequence's callback never runs.
    b.t->runtime().advanceFrames(5);
    int interrupted = 0;
    bar->setValue(30, true, [&] { ++interrupted; });
    // Replaces the rise while its first step is still waiting on its timer. When that timer fires,
    // it must neither carry the old sequence on nor complete it.
    bar->setValue(0);
    b.t->runtime().advanceFrames(10);
    EXPECT_EQ(interrupted, 0);
}

TEST(LifeBar, TheMoveTakesItsDistanceOverTheSpeedAndTheSameValueRunsZeroLengthSteps) {
    Bar b;
    auto bar = LifeBar::create(*b.t, {.fillImages = {rect(120, 20)}, .barValue = 10});
    int completed = 0;
    bar->setValue(10, true, [&] { ++completed; });  // 120 units at 1 unit a ms: 7.2 frames
    b.t->runtime().advanceFrames(7);
    // Seven frames are about 116.7 ms, which leaves the fill near -3.3. The eighth would carry it
    // past the end, and it stops exactly at 0.
    EXPECT_NEAR(bar->fillImages()[0]->x(), -120 + 7 * engine::Runtime::kFrameMs, 1e-9);
    EXPECT_EQ(completed, 0);
    b.t->runtime().advanceFrames(1);
    EXPECT_DOUBLE_EQ(bar->fillImages()[0]->x(), 0);
    EXPECT_EQ(completed, 1);
    bar->setValue(10, true, [&] { ++completed; });  // the falling sequence, nothing to move
    // Even with nothing to move, an animated change does not call back inside setValue: the
    // callback comes with the next frame.
    EXPECT_EQ(completed, 1);
    b.t->runtime().advanceFrames(1);
    EXPECT_EQ(completed, 2);
    bar->setValue(0, false, [&] { ++completed; });
    EXPECT_EQ(completed, 3) << "a change without animation completes before setValue returns";
}

TEST(LifeBar, StopCancelsThePauseHoldsAndResumeFinishes) {
    Bar b;
    auto bar = LifeBar::create(*b.t, {.fillImages = {rect(120, 20)}, .barValue = 10});
    int completed = 0;
    bar->setValue(10, true, [&] { ++completed; });
    b.t->runtime().advanceFrames(4);
    bar->pause();
    const double held = bar->fillImages()[0]->x();
    // The pause comes after 4 of the 7.2 frames the move needs. The 500 ms would be more than
    // enough to finish it, so an unchanged x shows that its clock stands still.
    b.ms(500);
    EXPECT_DOUBLE_EQ(bar->fillImages()[0]->x(), held);
    bar->resume();
    b.t->runtime().advanceFrames(3);
    EXPECT_EQ(completed, 0) << "the paused time does not count";
    b.t->runtime().advanceFrames(1);
    EXPECT_EQ(completed, 1);
    bar->setValue(0, true, [&] { ++completed; });
    b.ms(30);
    // Only 30 ms of the 120 ms fall have passed. Stopping drops the callback, so the count stays
    // at 1 however long the test waits.
    bar->stop();
    b.ms(500);
    EXPECT_EQ(completed, 1);
    EXPECT_GT(bar->fillImages()[0]->x(), -120) << "the fill stays where the stop found it";
}

TEST(LifeBar, TheScaleAndRotateAnimationsAimAtTheirFractionAndTheMaskOnesNeedAMask) {
    Bar b;
    vl::LifeBarOptions o = threeSegments(LifeBarAnimation::ScaleFill);
    o.fillScale = {2, 3};
    auto scaled = LifeBar::create(*b.t, o);
    scaled->setValue(5);
    EXPECT_DOUBLE_EQ(scaled->fillImages()[0]->xScale(), 1.0);  // half of 2
    EXPECT_DOUBLE_EQ(scaled->fillImages()[0]->yScale(), 3) << "the axis that does not grow keeps its scale";
    EXPECT_DOUBLE_EQ(scaled->fillImages()[1]->xScale(), 0.00001) << "never exactly 0";

    vl::LifeBarOptions r = threeSegments(LifeBarAnimation::Rotate);
    r.initialAngle = -90;
    r.finalAngle = 0;
    auto turned = LifeBar::create(*b.t, r);
    // A value of 15 turns segment 1 the whole way from -90 to 0 and segment 2 half way, to -45.
    // The second must not have moved while the first was turning.
    turned->setValue(15, true);  // segment 1 to 0 degrees: 90 degrees at 1 a ms, 6 frames
    b.t->runtime().advanceFrames(6);
    EXPECT_DOUBLE_EQ(turned->fillImages()[0]->rotation(), 0);
    EXPECT_DOUBLE_EQ(turned->fillImages()[1]->rotation(), -90);
    b.t->runtime().advanceFrames(4);  // segment 2 to -45 in 45 ms, from the next frame
    EXPECT_DOUBLE_EQ(turned->fillImages()[1]->rotation(), -45);

    vl::LifeBarOptions m = threeSegments(LifeBarAnimation::MoveMask);
    auto masked = LifeBar::create(*b.t, m);  // the default mask
    masked->setValue(15);
    EXPECT_DOUBLE_EQ(masked->fillGroup()->maskX(), -60);
    m.mask = Value(false);
    // The missing mask is noticed while the bar is being created, although the message names
    // setValue.
    EXPECT_EQ(errorOf([&] { (void)LifeBar::create(*b.t, m); }), "ERROR : VLLifeBar : setValue - kLifeBarAnimationMoveMask needs a mask");
    EXPECT_EQ(errorOf([&] { (void)LifeBar::create(*b.t, {}); }), "ERROR : VLLifeBar : new - at least one fill image expected");
}

TEST(LifeBar, ALabelledBarCountsToTheValueAndShowsTheTotal) {
    Bar b;
    vl::LifeBarOptions o{.fillImages = {rect(120, 20)}, .barValue = 10, .totalValue = 250,
                         .labelStyle = vl::StyleRef(Value::record({{"size", 12}, {"color", Value::array({1, 1, 1})}}))};
    auto bar = LifeBar::createLabeled(*b.t, o);
    ASSERT_TRUE(bar->label());
    EXPECT_EQ(bar->label()->text(), "0/250");
    // The total is written into the format itself, so only the current value is put in when the
    // text changes.
    EXPECT_EQ(bar->labelNumberFormat(), "%d/250");
    EXPECT_EQ(bar->fillGroup()->mask() != nullptr, true) << "the loading bar's mask";
    bar->setValue(10);
    EXPECT_EQ(bar->label()->text(), "10/250");
    // 10 more: 120 units of fill at 1.5 units a ms, counted in four steps of 20 ms.
    bar->setValue(20, true);
    // The first of four equal steps adds 10 / 4 = 2.5, giving 12.5, shown as 12. The four steps of
    // 20 ms take 80 ms, as long as the fill's 120 / 1.5, so six frames of about 100 ms are enough
    // for both.
    EXPECT_EQ(bar->label()->text(), "12/250") << "the first step at once";
    b.t->runtime().advanceFrames(2);
    EXPECT_NE(bar->label()->text(), "20/250");
    b.t->runtime().advanceFrames(4);
    EXPECT_EQ(bar->label()->text(), "20/250");
    // The single segment holds only 10, but the label follows the value and not the fill, so it
    // goes on counting after the bar is full.
    bar->setValue(37.8);
    EXPECT_EQ(bar->label()->text(), "37/250") << "the fraction is dropped";
}

TEST(LifeBar, TheModuleSetsTheAnimationKindsAndMakesBarsFromRecords) {
    Bar b;
    // Requiring the module is also what sets the animation globals, each holding its own name as
    // text. That is why the record below can name its animation with a string.
    const Value module = vl::require(*b.t, std::string(vl::modules::VLLifeBar.full()));
    EXPECT_EQ(vl::global(*b.t, "kLifeBarAnimationScaleMask"), Value("kLifeBarAnimationScaleMask"));
    const Value builder = vl::Function([](const vl::Args&) {
        return Value(std::static_pointer_cast<vl::Object>(engine::Rect::create(120, 20)));
    });
    const Value bar = module.get("new").call({Value::record({{"fillImages", Value::array({builder})}, {"barValue", 10},
                                                             {"animation", "kLifeBarAnimationMove"}, {"initialValue", 5}})});
    EXPECT_EQ(bar.get("value"), Value(5));
    // Arrays count from 1 here, so this is the first fill. The initial value 5 is half of 10,
    // which puts it half way between -120 and 0.
    EXPECT_DOUBLE_EQ(bar.get("fillImages").get(1).get("x").asNumber(), -60);
    EXPECT_EQ(bar.get("initialX"), Value(-120));
}

}  // namespace
