// The modal pop-up: a pop-up module loaded by name (a stand-in module the test installs), the
// underlay over the visible screen swallowing the touches meant for what lies below, `clean`
// called before the pop-up goes, a module that gives no display object, a second pop-up
// replacing the first, and closePopUp with nothing open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLPopUp.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Value;

struct Rig {
    testing_support::TestApp t;
    testing_support::Finger finger{*t};
    int cleaned = 0, behind = 0;
    Value lastParams;

    Rig() {
        t->get<engine::Console>().capture();
        // What lies below: a button that counts its touches.
        auto below = engine::Rect::create(320, 480);
        below->setPosition(160, 240);
        (void)below->on<engine::TouchEvent>([this](const engine::TouchEvent& e) {
            behind += e.phase == engine::TouchPhase::Began;
            return true;
        });
        t->get<engine::Display>().stage()->insert(below);
        // A pop-up module: new(params) gives a panel with a `clean` field.
        t->modules().installFactory("Popups.Prize", [this](engine::App&) {
            return Value::record({{"new", vl::Function([this](const vl::Args& args) {
                                       lastParams = args.empty() ? Value() : args[0];
                                       auto panel = engine::Rect::create(200, 120);
                                       panel->setPosition(160, 240);
                                       const Value v(std::static_pointer_cast<vl::Object>(panel));
                                       v.set("clean", vl::Function([this](const vl::Args&) { return ++cleaned, Value(); }));
                                       return v;
                                   })}});
        });
        t->modules().installFactory("Popups.Broken", [](engine::App&) {
            return Value::record({{"new", vl::Function([](const vl::Args&) { return Value(42); })}});
        });
    }
    vl::VLPopUp& popUp() { return t->get<vl::VLPopUp>(); }
};

TEST(PopUp, OpensAboveEverythingAndItsUnderlaySwallowsTouchesUntilClosed) {
    Rig r;
    ASSERT_TRUE(r.popUp().openPopUp("Popups.Prize", Value::record({{"coins", 50}})));
    EXPECT_EQ(r.lastParams.get("coins"), Value(50));
    const auto& stage = r.t->get<engine::Display>().stage();
    EXPECT_EQ(stage->child(stage->numChildren() - 1), r.popUp().group());
    EXPECT_DOUBLE_EQ(r.popUp().underlay()->width(), 320);
    EXPECT_DOUBLE_EQ(r.popUp().underlay()->alpha(), 1);
    r.finger.tap(20, 20);  // outside the panel, on the underlay
    EXPECT_EQ(r.behind, 0);
    bool ran = false;
    r.popUp().closePopUp([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(r.cleaned, 1);
    EXPECT_FALSE(r.popUp().group());
    EXPECT_FALSE(r.popUp().underlay());
    r.finger.tap(20, 20);
    EXPECT_EQ(r.behind, 1) << "the screen below takes touches again";
}

TEST(PopUp, AModuleWithoutADisplayObjectLeavesNothingBehind) {
    Rig r;
    EXPECT_FALSE(r.popUp().openPopUp("Popups.Broken"));
    const auto lines = r.t->get<engine::Console>().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Module Popups.Broken must return a table object"), lines.end());
    EXPECT_FALSE(r.popUp().underlay());
    EXPECT_FALSE(r.popUp().group());
    r.finger.tap(20, 20);
    EXPECT_EQ(r.behind, 1);
}

TEST(PopUp, ASecondPopUpClosesTheFirstAndClosingNothingStillRunsTheFunction) {
    Rig r;
    r.popUp().openPopUp("Popups.Prize");
    auto first = r.popUp().popUp();
    r.popUp().openPopUp("Popups.Prize");
    EXPECT_EQ(r.cleaned, 1);
    EXPECT_TRUE(first->isRemoved());
    EXPECT_NE(r.popUp().popUp(), first);
    r.popUp().closePopUp();
    int runs = 0;
    r.popUp().closePopUp([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    // The same by name.
    const Value module = vl::require(*r.t, vl::modules::VLPopUp);
    module.get("openPopUp").call({Value("Popups.Prize")});
    EXPECT_TRUE(r.popUp().popUp());
    module.get("closePopUp").call({vl::Function([&](const vl::Args&) { return ++runs, Value(); })});
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(r.cleaned, 3);
}

}  // namespace
