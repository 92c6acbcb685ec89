/*
 * Checks that the display utilities, given an app and a wrapped object, work on real engine groups
 * with no installation step. A parent and a child group are wrapped as Values; reads go through
 * the utilities, while writes are confirmed on the engine object itself. The order counts: the
 * child leaves its parent, and the access is set to null, only after the checks that need them in
 * place.
 */
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLDisplayAccess.hpp"
#include "vllibrary/VLEngineDisplayAccess.hpp"

namespace {

using vl::Value;
namespace display = vl::display;

TEST(EngineDisplayAccess, TheUtilitiesReachTheEnginesDisplayTreeByDefault) {
    testing_support::TestApp t;
    auto& app = *t;
    auto group = engine::Group::create();
    auto child = engine::Group::create();
    group->insert(child);
    group->setPosition(10, 20);
    child->setX(5);
    const Value g(group), c(child);

    EXPECT_TRUE(dynamic_cast<vl::EngineDisplayAccess*>(vl::displayAccess(app)));
    EXPECT_TRUE(display::isDisplayObject(app, g));
    EXPECT_FALSE(display::isDisplayObject(app, Value(5)));
    EXPECT_EQ(display::property(app, g, "x"), Value(10));
    EXPECT_EQ(display::property(app, g, "numChildren"), Value(1));
    EXPECT_EQ(display::property(app, c, "parent"), g);
    EXPECT_EQ(display::child(app, g, 1), c);
    // Child indexes start at 1, so with one child index 2 is past the end and gives nil, not an
    // error.
    EXPECT_TRUE(display::child(app, g, 2).isNil());
    display::setProperty(app, c, "alpha", Value(0.5));
    display::setProperty(app, c, "isVisible", Value(false));
    EXPECT_EQ(child->alpha(), 0.5);
    EXPECT_FALSE(child->isVisible());
    // Bounds of a group of empty groups: its origin.
    EXPECT_EQ(display::property(app, g, "contentBounds").get("xMin"), Value(10));
    // The point climbs through both positions: x is 1 + 5 + 10 = 16, and y is 2 + 0 + 20 = 22.
    auto p = display::localToContent(app, c, 1, 2);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 22);

    int heard = 0;
    (void)child->addEventListener("ping", [&](const Value&) { return ++heard > 0; });
    EXPECT_TRUE(display::dispatchEvent(app, c, engine::makeEvent("ping")));
    EXPECT_EQ(heard, 1);

    // A focused object releases its focus.
    auto rect = engine::Rect::create(10, 10);
    t->get<engine::Display>().stage()->setFocus(rect);
    display::releaseTouchFocus(app, Value(rect));
    EXPECT_FALSE(t->get<engine::Display>().stage()->focus());

    // The child is still alive here, held by its pointer and its Value, yet outside its parent it
    // no longer counts as a display object.
    child->removeSelf();
    EXPECT_FALSE(display::isDisplayObject(app, c));
    // Installing none leaves only records.
    vl::setDisplayAccess(app, nullptr);
    EXPECT_FALSE(display::isDisplayObject(app, g));
    EXPECT_TRUE(display::isDisplayObject(app, Value::record({{"x", 1}})));
}

}  // namespace
