// The swipe detector with touches through the real touch path: a flick fast enough at the lift
// and one too slow, a distance limit firing during the move and nothing more for that touch, a
// diagonal flick firing both axes in order, a lift at the touch-down's time stamp, a cancelled
// touch, one detector per object, removal, and the dynamic face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TouchInput.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSwipe.hpp"

namespace {

using vl::Value;

struct Rig {
    testing_support::TestApp t;
    testing_support::Finger finger{*t};
    std::shared_ptr<engine::Rect> card = engine::Rect::create(300, 400);
    std::vector<std::string> heard;
    engine::ScopedConnection listening;

    explicit Rig(vl::SwipeOptions o = {}) {
        t->get<engine::Console>().capture();
        card->setPosition(160, 240);
        t->get<engine::Display>().stage()->insert(card);
        t->get<vl::SwipeModule>().addSwipeEventListener(card, o);
        listening = card->on<vl::SwipeEvent>([this](const vl::SwipeEvent& e) {
            heard.push_back(e.direction);
            return false;
        });
    }
};

TEST(Swipe, AFlickFastEnoughAtTheLiftSwipesAndOneTooSlowDoesNot) {
    Rig r;
    r.finger.drag(200, 240, 150, 240, 3, 250);  // 50 units in 0.25 s: 200 units a second
    EXPECT_EQ(r.heard, (std::vector<std::string>{"left"}));
    r.heard.clear();
    r.finger.drag(150, 240, 200, 240, 5, 1000);  // 50 units a second
    EXPECT_TRUE(r.heard.empty());
}

TEST(Swipe, ALimitFiresDuringTheMoveAndNothingMoreForThatTouch) {
    Rig r({.xLimit = 40});
    r.finger.down(200, 240);
    r.finger.move(170, 240);
    EXPECT_TRUE(r.heard.empty());
    r.finger.move(155, 240);  // 45 left
    EXPECT_EQ(r.heard, (std::vector<std::string>{"left"}));
    r.finger.move(100, 240);
    r.finger.up(60, 240);  // fast, but this touch has swiped
    EXPECT_EQ(r.heard.size(), 1u);
    // The next touch is watched again.
    r.finger.drag(100, 240, 180, 240, 2);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"left", "right"}));
}

TEST(Swipe, ADiagonalFlickSwipesHorizontallyThenVertically) {
    Rig r;
    r.finger.drag(100, 300, 200, 200, 2, 100);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"right", "up"}));
}

TEST(Swipe, ALiftAtTheTouchDownsTimeCountsAnyTravelAndACancelCountsNothing) {
    Rig r;
    auto& input = r.t->get<engine::TouchInput>();
    input.touchBegan(1, 100, 240);
    input.touchEnded(1, 103, 240);  // the same frame: a duration of 0
    r.t->runtime().advanceFrames(1);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"right"})) << "no vertical travel, no vertical swipe";
    r.heard.clear();
    r.finger.down(200, 240);
    r.finger.move(120, 240);
    r.finger.cancel(40, 240);
    EXPECT_TRUE(r.heard.empty());
}

TEST(Swipe, OneDetectorPerObjectUntilRemovedAndTheModuleFace) {
    Rig r;
    auto& swipe = r.t->get<vl::SwipeModule>();
    auto detector = vl::SwipeModule::detectorOf(r.card);
    ASSERT_TRUE(detector);
    swipe.addSwipeEventListener(r.card, {.speedSensitivity = 1});
    EXPECT_EQ(vl::SwipeModule::detectorOf(r.card), detector) << "a second call does nothing";
    swipe.removeSwipeEventListener(r.card);
    EXPECT_FALSE(vl::SwipeModule::detectorOf(r.card));
    swipe.removeSwipeEventListener(r.card);  // none: nothing
    r.finger.drag(200, 240, 100, 240, 2, 50);
    EXPECT_TRUE(r.heard.empty());

    const Value module = vl::require(*r.t, vl::modules::VLSwipe);
    module.get("addSwipeEventListener").call({Value(r.card), Value::record({{"yLimit", 20}})});
    Value event;
    (void)r.card->addEventListener("swipe", [&](const Value& e) {
        event = e;
        return false;
    });
    r.finger.down(160, 240);
    r.finger.move(162, 265);
    ASSERT_TRUE(event.isTable());
    EXPECT_EQ(event.get("direction"), Value("down"));
    EXPECT_EQ(event.get("name"), Value("swipe"));
    EXPECT_EQ(event.get("y"), Value(265)) << "the touch's fields";
    EXPECT_FALSE(Value(r.card).get("swipeEventListener").isNil());
}

}  // namespace
