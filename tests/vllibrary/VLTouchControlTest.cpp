// The touch control: the stack of fingers in the orders a player puts them down and lifts
// them, the events it posts, deactivation, and a second finger that goes to a button above.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchInput.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTouchControl.hpp"

namespace {

using engine::TouchPhase;
using vl::Value;
using vl::VLTouchControl;

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A screen as the run has it: the steering area under everything, a pause button above it.
struct Screen {
    testing_support::TestApp t;
    engine::StagePtr stage = t->get<engine::Display>().stage();
    engine::TouchInput& input = t->get<engine::TouchInput>();
    std::shared_ptr<engine::Rect> area = engine::Rect::create(320, 480);
    std::shared_ptr<engine::Rect> pauseButton = engine::Rect::create(40, 40);
    std::shared_ptr<VLTouchControl> control;
    std::vector<std::string> posted;  // "phase x,y" of every "touchControl" event
    std::vector<std::string> button;  // the pause button's touches, "phase id"

    Screen() {
        input.setMultitouch(true);
        area->setPosition(160, 240);
        area->setVisible(false);
        area->setHitTestable(true);
        stage->insert(area);
        pauseButton->setPosition(160, 26);
        (void)pauseButton->addEventListener("touch", [this](const Value& e) {
            button.push_back(e.get("phase").asString() + " " + fmt(e.get("id").asNumber()));
            return true;
        });
        stage->insert(pauseButton);
        (void)t->runtime().addEventListener(std::string(vl::kTouchControlEvent), [this](const Value& e) {
            posted.push_back(e.get("phase").asString() + " " + (e.get("x").isNil() ? "-" : fmt(e.get("x").asNumber())) +
                             "," + (e.get("y").isNil() ? "-" : fmt(e.get("y").asNumber())));
            return false;
        });
        control = VLTouchControl::create(*t, {.group = area});
        control->activate();
    }
    void touch(TouchPhase phase, engine::TouchId id, double x, double y) {
        input.queue(phase, id, x, y);
        t->runtime().advanceFrames(1);
    }
    std::string where() const {
        return control->x() ? fmt(*control->x()) + "," + fmt(*control->y()) : std::string("-");
    }
};

TEST(TouchControl, FingersStackAndOnlyTheActiveOneIsPosted) {
    struct Touch {
        TouchPhase phase;
        engine::TouchId id;
        double x, y;
        std::vector<std::string> posted;  // what this touch posts
        std::string where;                // the control's x,y after it
    };
    struct Case {
        const char* what;
        std::vector<Touch> touches;
    };
    using P = TouchPhase;
    const std::vector<Case> cases = {
        {"A down, B down, B moves, B up, A moves, A up",
         {{P::Began, 1, 100, 300, {"began 100,300"}, "100,300"},
          {P::Began, 2, 250, 200, {}, "250,200"},  // B is active at once, silently
          {P::Moved, 2, 260, 210, {"moved 260,210"}, "260,210"},
          {P::Moved, 1, 110, 300, {}, "260,210"},  // A's moves are dropped meanwhile
          {P::Ended, 2, 260, 210, {}, "100,300"},  // back to where A began
          {P::Moved, 1, 120, 310, {"moved 120,310"}, "120,310"},
          {P::Ended, 1, 120, 310, {"ended 120,310"}, "120,310"}}},
        {"A down, B down, A up, B up",
         {{P::Began, 1, 100, 300, {"began 100,300"}, "100,300"},
          {P::Began, 2, 250, 200, {}, "250,200"},
          {P::Ended, 1, 100, 300, {}, "250,200"},  // not the active one: nothing changes
          {P::Moved, 2, 240, 200, {"moved 240,200"}, "240,200"},
          {P::Ended, 2, 240, 200, {"ended 240,200"}, "240,200"}}},
        {"the last finger cancelled",
         {{P::Began, 1, 100, 300, {"began 100,300"}, "100,300"},
          {P::Cancelled, 1, 90, 300, {"cancelled 90,300"}, "90,300"}}},
        {"three fingers, the middle one lifted first",
         {{P::Began, 1, 50, 400, {"began 50,400"}, "50,400"},
          {P::Began, 2, 150, 400, {}, "150,400"},
          {P::Began, 3, 250, 400, {}, "250,400"},
          {P::Ended, 2, 150, 400, {}, "250,400"},
          {P::Ended, 3, 250, 400, {}, "50,400"},  // past the lifted middle one, to the first
          {P::Ended, 1, 50, 400, {"ended 50,400"}, "50,400"}}},
        {"the steering finger keeps steering over the pause button",
         {{P::Began, 1, 100, 300, {"began 100,300"}, "100,300"},
          {P::Moved, 1, 160, 26, {"moved 160,26"}, "160,26"},
          {P::Ended, 1, 160, 26, {"ended 160,26"}, "160,26"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        for (const Touch& k : c.touches) {
            SCOPED_TRACE(std::string(engine::touchPhaseName(k.phase)) + " " + std::to_string(k.id));
            s.posted.clear();
            s.touch(k.phase, k.id, k.x, k.y);
            EXPECT_EQ(s.posted, k.posted);
            EXPECT_EQ(s.where(), k.where);
        }
        // Every finger lifted: the stack is empty and the touches are free again.
        EXPECT_TRUE(s.control->touchIds().empty());
        EXPECT_TRUE(s.control->touches().empty());
        EXPECT_TRUE(s.button.empty());
        s.touch(TouchPhase::Began, 99, 160, 26);
        EXPECT_EQ(s.button, (std::vector<std::string>{"began 99"}));
    }
}

TEST(TouchControl, ASecondFingerOnAButtonAboveReachesTheButtonAndNotTheSteering) {
    Screen s;
    s.touch(TouchPhase::Began, 1, 100, 300);
    s.touch(TouchPhase::Began, 2, 160, 26);  // the pause button while steering
    s.touch(TouchPhase::Moved, 2, 162, 28);
    s.touch(TouchPhase::Moved, 1, 110, 300);
    s.touch(TouchPhase::Ended, 2, 162, 28);
    EXPECT_EQ(s.button, (std::vector<std::string>{"began 2", "moved 2", "ended 2"}));
    EXPECT_EQ(s.posted, (std::vector<std::string>{"began 100,300", "moved 110,300"}));
    EXPECT_EQ(s.control->touchIds(), (std::vector<engine::TouchId>{1}));
    // A further finger anywhere else still joins the steering, as before.
    s.touch(TouchPhase::Began, 3, 250, 300);
    EXPECT_EQ(s.where(), "250,300");
    EXPECT_EQ(s.control->touchIds(), (std::vector<engine::TouchId>{1, 3}));
    // And a finger held on the button before the steering began stays the button's.
    Screen b;
    b.touch(TouchPhase::Began, 1, 160, 26);
    b.touch(TouchPhase::Began, 2, 100, 300);
    b.touch(TouchPhase::Moved, 1, 150, 30);
    b.touch(TouchPhase::Ended, 1, 150, 30);
    b.touch(TouchPhase::Ended, 2, 100, 300);
    EXPECT_EQ(b.button, (std::vector<std::string>{"began 1", "moved 1", "ended 1"}));
    EXPECT_EQ(b.posted, (std::vector<std::string>{"began 100,300", "ended 100,300"}));
}

TEST(TouchControl, TheEventIsTheTouchWithItsNameReplaced) {
    Screen s;
    std::vector<Value> events;
    (void)s.t->runtime().addEventListener(std::string(vl::kTouchControlEvent), [&](const Value& e) {
        events.push_back(e);
        return false;
    });
    s.touch(TouchPhase::Began, 7, 100, 300);
    s.touch(TouchPhase::Moved, 7, 130, 320);
    ASSERT_EQ(events.size(), 2u);
    const Value& moved = events[1];
    EXPECT_EQ(moved.get("name").asString(), "touchControl");
    EXPECT_EQ(moved.get("phase").asString(), "moved");
    EXPECT_EQ(moved.get("id").asNumber(), 7);
    EXPECT_EQ(moved.get("x").asNumber(), 130);
    EXPECT_EQ(moved.get("xStart").asNumber(), 100);
    EXPECT_EQ(moved.get("yStart").asNumber(), 300);
    EXPECT_EQ(moved.get("target").asObjectOf<engine::DisplayObject>(), s.area);
    // The touch is consumed: nothing reaches the runtime's own "touch" listeners.
    int unconsumed = 0;
    (void)s.t->runtime().addEventListener("touch", [&](const Value&) {
        ++unconsumed;
        return false;
    });
    s.touch(TouchPhase::Ended, 7, 130, 320);
    EXPECT_EQ(unconsumed, 0);
    // The began record of each finger down is kept until it lifts.
    s.touch(TouchPhase::Began, 8, 10, 20);
    ASSERT_EQ(s.control->touches().count(8), 1u);
    EXPECT_EQ(s.control->touches().at(8).x, 10);
}

TEST(TouchControl, DeactivatingEndsTheTouchAndForgetsEveryFinger) {
    // No touch ever: one closing event without a position.
    Screen s;
    s.control->deactivate();
    EXPECT_EQ(s.posted, (std::vector<std::string>{"ended -,-"}));
    s.control->deactivate();  // already inactive
    EXPECT_EQ(s.posted.size(), 1u);

    // A finger held across a pause steers nothing after the resume.
    Screen p;
    p.touch(TouchPhase::Began, 1, 100, 300);
    p.touch(TouchPhase::Moved, 1, 120, 300);
    p.posted.clear();
    p.control->deactivate();
    EXPECT_EQ(p.posted, (std::vector<std::string>{"ended 120,300"}));
    EXPECT_TRUE(p.control->touchIds().empty());
    EXPECT_EQ(p.stage->focus(1), nullptr);
    p.touch(TouchPhase::Moved, 1, 140, 300);  // inactive: heard by nobody
    p.control->activate();
    p.touch(TouchPhase::Moved, 1, 160, 300);
    EXPECT_EQ(p.posted.size(), 1u);
    EXPECT_EQ(p.where(), "120,300");
    // Its end, with no finger on the stack, still closes.
    p.touch(TouchPhase::Ended, 1, 160, 300);
    EXPECT_EQ(p.posted.back(), "ended 160,300");
    p.touch(TouchPhase::Began, 2, 50, 60);
    EXPECT_EQ(p.posted.back(), "began 50,60");
}

TEST(TouchControl, AnEndOfATouchThatNeverBeganClosesOnlyWhenNoFingerIsDown) {
    Screen s;
    const auto end = [](engine::TouchId id) {
        engine::TouchEvent e;
        e.phase = TouchPhase::Ended;
        e.id = id;
        e.x = 5;
        e.y = 6;
        return e;
    };
    EXPECT_TRUE(s.control->onTouch(end(40)));
    EXPECT_EQ(s.posted, (std::vector<std::string>{"ended 5,6"}));
    s.touch(TouchPhase::Began, 1, 100, 300);
    EXPECT_TRUE(s.control->onTouch(end(41)));
    EXPECT_EQ(s.posted.back(), "began 100,300");
    EXPECT_EQ(s.control->touchIds(), (std::vector<engine::TouchId>{1}));
    EXPECT_EQ(s.where(), "100,300");
}

TEST(TouchControl, MadeWithoutPositionAndByItsModule) {
    testing_support::TestApp t;
    auto module = vl::objectOf<vl::TouchControlModule>(t->modules().load(vl::modules::VLTouchControl).value);
    ASSERT_TRUE(module);
    auto c = module->create({});
    EXPECT_FALSE(c->x());
    EXPECT_FALSE(c->y());
    EXPECT_FALSE(c->isActive());
    c->activate();  // without a group it hears nothing, and does not fail
    c->calibrate();
    c->deactivate();
}

}  // namespace
