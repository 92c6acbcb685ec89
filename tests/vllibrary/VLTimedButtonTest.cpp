// The timed button on the virtual clock: the two looks of its state button, the fill's path by
// orientation, delay and restore in each state (a restore leaves the old fill running unseen,
// which then ends a new cool-down early), pause and resume keeping the fill's progress, a stop
// that lasts until restore, the missing-image errors and the dynamic face. The looks are inline
// rectangle styles; the fill window is the life bar's mask.
#include <gtest/gtest.h>

#include <string>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Shapes.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTimedButton.hpp"

namespace {

using testing_support::errorOf;
using vl::Value;
using vl::VLTimedButton;

constexpr const char* kMask = "assets/General/mask_life_bar";

vl::ButtonParams look(const std::string& label) {
    vl::ButtonParams p;
    p.style = vl::StyleRef(Value::record({{"shape", "rect"}, {"width", 120}, {"height", 40}}));
    p.label = label;
    return p;
}

VLTimedButton::Options options(vl::TimedButtonOrientation orientation = {}) {
    VLTimedButton::Options o;
    o.enabledButtonParams = look("GO");
    o.disabledButtonParams = look("WAIT");
    o.fillImage.builder = [] { return engine::Rect::create(30, 20); };
    o.fillMask = kMask;
    o.orientation = orientation;
    return o;
}

struct Rig {
    testing_support::TestApp t;
    Rig() { t->get<engine::Console>().capture(); }
    void ms(double n) { t->runtime().advanceTime(n); }
};

std::string look(const VLTimedButton& b) {
    return b.button()->currentStateButton()->getLabel() + (b.fillGroup()->isVisible() ? "+fill" : "");
}

TEST(TimedButton, TheFillStartsOneImageAgainstTheOrientation) {
    Rig r;
    struct Case {
        vl::TimedButtonOrientation orientation;
        double x, y;
    };
    // The fill image is 30 x 20; the offsets are the defaults (0, -50).
    for (const Case& c : {Case{{0, -1}, 0, -30}, Case{{1, 0}, -30, -50}, Case{{-1, 1}, 30, -70}, Case{{0, 0}, 0, -50}}) {
        auto b = VLTimedButton::create(*r.t, options(c.orientation));
        EXPECT_DOUBLE_EQ(b->initialX(), c.x) << c.orientation.x << "," << c.orientation.y;
        EXPECT_DOUBLE_EQ(b->initialY(), c.y) << c.orientation.x << "," << c.orientation.y;
        EXPECT_DOUBLE_EQ(b->finalX(), 0);
        EXPECT_DOUBLE_EQ(b->finalY(), -50);
    }
}

TEST(TimedButton, ACoolDownShowsTheCoolingLookAndEndsByItself) {
    Rig r;
    auto b = VLTimedButton::create(*r.t, options());
    EXPECT_EQ(look(*b), "GO");
    b->restore();  // while enabled: nothing
    EXPECT_EQ(look(*b), "GO");
    b->delay();
    EXPECT_EQ(look(*b), "WAIT+fill");
    r.ms(500);
    EXPECT_NEAR(b->fillImage()->y(), -40, 0.4) << "half way up";
    b->delay();  // during a cool-down: nothing
    r.ms(500);
    EXPECT_EQ(look(*b), "GO");
    EXPECT_DOUBLE_EQ(b->fillImage()->y(), -50);
}

TEST(TimedButton, ARestoreLeavesTheOldFillRunningWhichEndsTheNextCoolDownEarly) {
    Rig r;
    auto b = VLTimedButton::create(*r.t, options());
    b->delay();
    r.ms(300);
    b->restore();
    EXPECT_EQ(look(*b), "GO") << "the enabled look at once";
    b->delay();  // at 300 ms of the first fill
    r.ms(650);
    EXPECT_EQ(look(*b), "WAIT+fill");
    r.ms(100);  // the first fill ends at 1000 ms: the second cool-down ends with it
    EXPECT_EQ(look(*b), "GO");
}

TEST(TimedButton, PauseKeepsTheFillsProgressAndStopLastsUntilRestore) {
    Rig r;
    auto b = VLTimedButton::create(*r.t, options());
    b->delay();
    r.ms(400);
    b->pause();
    r.ms(5000);
    EXPECT_EQ(look(*b), "WAIT+fill");
    b->resume();
    r.ms(560);
    EXPECT_EQ(look(*b), "WAIT+fill");
    r.ms(60);
    EXPECT_EQ(look(*b), "GO") << "600 ms of running time after the resume";

    b->delay();
    r.ms(200);
    b->stop();
    r.ms(3000);
    EXPECT_EQ(look(*b), "WAIT+fill") << "a cancelled fill never restores";
    b->restore();
    EXPECT_EQ(look(*b), "GO");
}

TEST(TimedButton, BothImagesAreRequiredAndTheModuleMakesItFromARecord) {
    Rig r;
    auto noMask = options();
    noMask.fillMask = "no/such/mask.png";
    EXPECT_EQ(errorOf([&] { VLTimedButton::create(*r.t, noMask); }), "ERROR : VLTimedButton : new - fillMask could not be made");
    auto noImage = options();
    noImage.fillImage = {};
    EXPECT_EQ(errorOf([&] { VLTimedButton::create(*r.t, noImage); }), "ERROR : VLTimedButton : new - fillImage could not be made");

    const Value module = vl::require(*r.t, vl::modules::VLTimedButton);
    const Value params = Value::record(
        {{"enabledButtonParams", Value::record({{"style", Value::record({{"shape", "rect"}, {"width", 80}, {"height", 30}})},
                                                {"label", "ON"}})},
         {"disabledButtonParams", Value::record({{"style", Value::record({{"shape", "rect"}, {"width", 80}, {"height", 30}})},
                                                 {"label", "OFF"}})},
         {"fillImage", vl::Function([](const vl::Args&) { return Value(engine::Rect::create(10, 10)); })},
         {"fillMask", kMask},
         {"delayTime", 250}});
    const Value button = module.get("new").call({params});
    EXPECT_EQ(button.get("delayTime"), Value(250));
    EXPECT_EQ(params.get("fillOffsetY"), Value(0)) << "the record is completed from the defaults";
    button.get("delay").call({button});
    EXPECT_EQ(button.get("state"), Value("kStateDisabled"));
    r.ms(250);
    EXPECT_EQ(button.get("state"), Value("kStateEnabled"));
}

}  // namespace
