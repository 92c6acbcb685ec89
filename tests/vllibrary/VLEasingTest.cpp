// The easing combinators (typed and through the module's dynamic face), the colour fade and
// colour channels, and the animated label on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/transition/Transitions.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAnimatedLabel.hpp"
#include "vllibrary/VLColorTransition.hpp"
#include "vllibrary/VLEasing.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace {

namespace ease = vl::easing;
using vl::Value;

// The easings here share one form: time, duration, start value and change. At 25 of 100, from 10
// by 20, linear gives 10 + 20 * 0.25 = 15.
const ease::Easing linear = engine::easing::linear;

// A style sheet with text styles 1 (white) and 2 (black, for shadows).
void useSheet(engine::App& app) {
    // The labels look up their style by number in the configVLStyle global, so this has to run
    // before a label is created.
    Value text = Value::table();
    text.set(1, Value::record({{"size", 20}, {"color", Value::array({1, 1, 1})}}));
    text.set(2, Value::record({{"size", 20}, {"color", Value::array({0, 0, 0})}}));
    vl::setGlobal(app, "configVLStyle", Value::record({{"text", text}}));
}

// The loop reaches start + change at half time and is back at the start at the end: 10, 30, 20, 10
// at 0, 50, 75 and 100. constantFrom holds the start value, while constant ignores both start and
// change and gives its own number.
TEST(VLEasing, FixedShapes) {
    EXPECT_DOUBLE_EQ(ease::continuousLoop(0, 100, 10, 20), 10);
    EXPECT_DOUBLE_EQ(ease::continuousLoop(50, 100, 10, 20), 30);
    EXPECT_DOUBLE_EQ(ease::continuousLoop(75, 100, 10, 20), 20);
    EXPECT_DOUBLE_EQ(ease::continuousLoop(100, 100, 10, 20), 10);
    EXPECT_DOUBLE_EQ(ease::constantFrom(70, 100, 10, 20), 10);
    EXPECT_DOUBLE_EQ(ease::constant(7)(30, 100, 10, 20), 7);
}

TEST(VLEasing, BezierCurves) {
    // {0, 1} and {0, 0.5, 1} are linear; {0, 0, 1, 1} is symmetric about the middle.
    for (const auto& points : {std::vector<double>{0, 1}, std::vector<double>{0, 0.5, 1}}) {
        auto b = ease::bezier1D(points);
        for (double t : {0.0, 25.0, 50.0, 100.0}) EXPECT_NEAR(b(t, 100, 10, 20), linear(t, 100, 10, 20), 1e-12) << t;
    }
    // The points are fractions of the change, spread evenly over the time. At a quarter of the
    // time this curve has covered 3 * 0.25² - 2 * 0.25³ = 0.156 of the way, which gives 13.125
    // where linear gives 15.
    auto s = ease::bezier1D({0, 0, 1, 1});
    EXPECT_DOUBLE_EQ(s(0, 100, 10, 20), 10);
    EXPECT_NEAR(s(100, 100, 10, 20), 30, 1e-12);
    EXPECT_NEAR(s(50, 100, 10, 20), 20, 1e-12);
    EXPECT_LT(s(25, 100, 10, 20), linear(25, 100, 10, 20));  // slow at the start
    // A duration of 0 has run its course: the end, not NaN.
    EXPECT_NEAR(s(0, 0, 10, 20), 30, 1e-12);
}

TEST(VLEasing, CombinatorsOfALinearEasing) {
    struct Case {
        const char* name;
        ease::Easing e;
        double t, expected;
    };
    // Every row runs with a duration of 100, from 10 by 10. A phase shift is added to the time and
    // wrapped: 80 + 30 gives 10 and so 11, and 10 - 30 gives 80 and so 18. Concatenation stretches
    // each part over its share: 62.5 lies (62.5 - 25) / 75 = 0.5 of the way into the second part,
    // hence 15. A fraction of 0 or 1 leaves one part with no share, which must not lead to a
    // division by zero.
    const std::vector<Case> cases = {
        {"loop, first half at double speed", ease::loopEasing(linear), 25, 15},
        {"loop, back in the second half", ease::loopEasing(linear), 75, 15},
        {"phase", ease::phaseEasing(linear, 30), 80, 11},
        {"phase, negative shift wraps into [0, max)", ease::phaseEasing(linear, -30), 10, 18},
        {"phase fraction", ease::phaseFracEasing(linear, 0.5), 60, 11},
        {"reverse", ease::reverseEasing(linear), 25, 17.5},
        {"mirror", ease::mirrorEasing(linear), 25, 17.5},
        {"chop of a linear easing is linear", ease::chopEasing(linear, 0.25, 0.75), 25, 12.5},
        {"chop ends at the end", ease::chopEasing(linear, 0.25, 0.75), 100, 20},
        {"chop of a flat stretch gives its value", ease::chopEasing(ease::continuousLoop, 0.25, 0.75), 40, 15},
        {"zig-zag out", ease::zigZagEasings(linear, ease::constant(99)), 25, 15},
        {"zig-zag back", ease::zigZagEasings(linear, ease::constant(99)), 75, 99},
        {"concat: first easing done by a quarter", ease::concatEasingsFrac(linear, linear, 0.25), 25, 20},
        {"concat: first easing halfway at an eighth", ease::concatEasingsFrac(linear, linear, 0.25), 12.5, 15},
        {"concat: second easing from the start after the seam", ease::concatEasingsFrac(linear, linear, 0.25), 62.5, 15},
        {"concat with a fraction of 0 is the second easing", ease::concatEasingsFrac(ease::constant(1), linear, 0), 0, 10},
        {"concat with a fraction of 1 is the first easing", ease::concatEasingsFrac(linear, ease::constant(1), 1), 100, 20},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.e(c.t, 100, 10, 10), c.expected, 1e-9) << c.name;

    // chop plays the piece from 0.25 to 0.75 and stretches its values to the full range. The piece
    // of linear runs from 12.5 to 17.5 and becomes 10 to 20. In this form duration, start and
    // change are fixed beforehand, and the result takes only the time and the duration. A piece
    // whose two ends are equal cannot be stretched, so the loop's row in the table gives the ends'
    // value, 15.
    auto fixed = ease::chopEasing1D(linear, 0.25, 0.75, 100, 10, 10);
    EXPECT_NEAR(fixed(0, 100), 10, 1e-9);
    EXPECT_NEAR(fixed(50, 100), 15, 1e-9);
    EXPECT_NEAR(fixed(100, 100), 20, 1e-9);
}

TEST(VLEasing, TheModuleMakesFunctionValuesThatEngineTransitionsRun) {
    testing_support::TestApp t;
    Value m = t->modules().load(vl::modules::VLEasing).value;
    Value loop = m.get("continuousLoop");
    ASSERT_TRUE(loop.isFunction());
    EXPECT_DOUBLE_EQ(loop(50, 100, 0, 10).asNumber(), 10);
    Value bez = m.get("bezier1D")(Value::array({0, 0, 1, 1}));
    // A function value made by the module is passed back in as an easing, so the combinators must
    // take dynamic functions as well as typed ones.
    Value chopped = m.get("chopEasing")(bez, 0.25, 0.75);
    EXPECT_NEAR(chopped(0, 100, 0, 10).asNumber(), 0, 1e-9);
    EXPECT_NEAR(chopped(100, 100, 0, 10).asNumber(), 10, 1e-9);
    // No fraction is passed. At 80 of 100 the second easing is already running, so the default
    // seam lies before that point.
    EXPECT_NEAR(m.get("concatEasingsFrac")(m.get("constant")(3), m.get("constant")(4))(80, 100, 0, 1).asNumber(), 4, 0);

    // An engine transition eased by a triangle goes out and comes back.
    auto r = engine::Rect::create(10, 10);
    engine::TransitionParams p;
    p.time = 1000;
    p.easing = ease::loopEasing(linear);
    p.values = {{"x", 100}};
    t->get<engine::Transitions>().to(r, p);
    t->runtime().advanceTime(500);
    // At half time the loop has covered the whole change, so x stands at its target, and at 750 ms
    // it is halfway back. The transition thus ends where it began, not at the x it was given.
    EXPECT_NEAR(r->x(), 100, 1e-9);
    t->runtime().advanceTime(250);
    EXPECT_NEAR(r->x(), 50, 1e-9);
}

TEST(VLColorTransition, FadesFromWhiteToBlackByDefault) {
    testing_support::TestApp t;
    auto r = engine::Rect::create(10, 10);
    bool done = false;
    vl::colorTransition(*t, r, {.onComplete = [&] { done = true; }});
    // Without a time given the fade lasts 1000 ms, so this is its middle and the completion
    // callback must not have run yet.
    t->runtime().advanceTime(500);
    auto c = std::get<engine::Color>(r->fill());
    EXPECT_NEAR(c.r, 0.5, 1e-9);
    EXPECT_NEAR(c.a, 1, 1e-9);
    EXPECT_FALSE(done);
    t->runtime().advanceTime(500);
    c = std::get<engine::Color>(r->fill());
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_TRUE(done);
}

TEST(VLColorTransition, AlphaMovesOnlyWhenBothColoursHaveOne) {
    testing_support::TestApp t;
    auto r = engine::Rect::create(10, 10);
    // The target colour has only three components, so the alpha of 1 in the first one stays as it
    // is during the fade.
    vl::colorTransition(*t, r, {.colorFrom = {1, 0, 0, 1}, .colorTo = {0, 0, 1}, .time = 100});
    t->runtime().advanceTime(100);
    auto c = std::get<engine::Color>(r->fill());
    EXPECT_EQ(c.b, 1);
    EXPECT_EQ(c.a, 1);
    // Through the module, called with the module as receiver.
    Value m = t->modules().load(vl::modules::VLColorTransition).value;
    // The module comes first as the receiver, then the target, the two colours and the time. Both
    // colours have four components here, so the alpha does move, from 1 to 0.
    Value id = m.get("colorTransition")(m, Value(r), Value::array({0, 0, 0, 1}), Value::array({0, 0, 0, 0}), 100);
    EXPECT_GT(id.asNumber(), 0);
    t->runtime().advanceTime(100);
    EXPECT_EQ(std::get<engine::Color>(r->fill()).a, 0);
}

TEST(VLColorTransition, ChannelsFillTheTarget) {
    testing_support::TestApp t;
    auto r = engine::Rect::create(10, 10);
    Value m = t->modules().load(vl::modules::VLColorTransition).value;
    Value host = Value::table();
    // The host is an ordinary table that receives colorTransition and setColor. Both act on the
    // rectangle, not on the host.
    m.get("addFeaturesTo")(host, Value(r));
    Value channels = host.get("colorTransition");
    // Writing a channel changes the fill at once, with no transition. Channel 4 is the alpha, and
    // the others keep their value.
    channels.set(4, 0.5);
    auto c = std::get<engine::Color>(r->fill());
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.a, 0.5);
    EXPECT_EQ(channels.get(4).asNumber(), 0.5);
    // A key that is not a channel is dropped without an error, so reading it back gives nil.
    channels.set("other", 3);
    EXPECT_TRUE(channels.get("other").isNil());
    host.get("setColor")(host, 0.2, 0.3, 0.4);
    c = std::get<engine::Color>(r->fill());
    EXPECT_EQ(c.g, 0.3);
    // setColor was given three components, and the alpha goes back to 1 instead of keeping the 0.5
    // set before.
    EXPECT_EQ(c.a, 1);
    // A transition runs a channel by its number.
    auto ch = channels.asObjectOf<vl::ColorChannels>();
    engine::TransitionParams p;
    p.time = 100;
    // Transitions address properties by string, so the first channel is named "1". It goes from
    // the 0.2 that setColor left to 1.
    p.values = {{"1", 1.0}};
    t->get<engine::Transitions>().to(ch, p);
    t->runtime().advanceTime(100);
    EXPECT_EQ(std::get<engine::Color>(r->fill()).r, 1);
}

TEST(VLAnimatedLabel, RisesGrowsAndFadesThenCallsBackOnce) {
    testing_support::TestApp t;
    useSheet(*t);
    auto label = vl::AnimatedLabel::create(*t, {.label = "+10", .shadowStyle = vl::StyleRef(2), .y = 200});
    // One child is the shadow and one the text. The text comes second so that it is drawn over the
    // shadow, which sits one unit to the left.
    EXPECT_EQ(label->numChildren(), 2u);
    EXPECT_EQ(label->child(1), label->text());
    EXPECT_EQ(label->shadowText()->x(), -1);
    int calls = 0;
    label->play([&] { ++calls; });
    t->runtime().advanceTime(500);
    // The extra frame leaves room for a callback that is due just as the 500 ms end.
    t->runtime().advanceFrames(1);
    EXPECT_EQ(calls, 1);
    // The label rises by 20 from the 200 it was given, and by now has grown to 1.2 times its size
    // and faded out.
    EXPECT_NEAR(label->y(), 180, 1e-9);
    EXPECT_NEAR(label->xScale(), 1.2, 1e-9);
    EXPECT_EQ(label->alpha(), 0);
    // The run is over and its callback has been used up, so stopping now must not call it again.
    label->stop();
    EXPECT_EQ(calls, 1);
}

TEST(VLAnimatedLabel, StopCallsBackAndCancelsTheTween) {
    testing_support::TestApp t;
    useSheet(*t);
    Value m = t->modules().load(vl::modules::VLAnimatedLabel).value;
    Value label = m.get("new")();
    auto typed = label.asObjectOf<vl::AnimatedLabel>();
    ASSERT_TRUE(typed);
    // Without a position the label stands at the centre of the 320 x 480 screen.
    EXPECT_EQ(typed->x(), 160);
    EXPECT_EQ(typed->y(), 240);
    EXPECT_EQ(typed->numChildren(), 1u);  // no shadow without a shadow style
    int calls = 0;
    label.get("play")(label, vl::Value(vl::Function([&](const vl::Args&) { return ++calls, Value(); })));
    // 200 ms is well inside the animation of 500 ms, so the stop that follows meets it halfway.
    t->runtime().advanceTime(200);
    label.get("stop")(label);
    EXPECT_EQ(calls, 1);
    // This is long enough for the animation to have ended on its own. The count staying at 1 shows
    // that stop() used up the callback and that the cancelled tween does not call it a second
    // time.
    t->runtime().advanceTime(1000);
    EXPECT_EQ(calls, 1);
    EXPECT_GT(typed->alpha(), 0);  // the cancelled tween moved no further
}

}  // namespace
