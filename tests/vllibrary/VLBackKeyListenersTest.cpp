// The back key's listener stack, the confirm-exit alert, the locks, and the touch blockers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Drivers.hpp"
#include "engine/Events.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/KeyInput.hpp"
#include "engine/platform/NativeUi.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTouchLocker.hpp"

namespace {

using vl::Value;

// Drives the back key from the input queue through a frame to the listeners, then checks which of
// them ran and whether the app was asked to exit. The fixture owns the app and records listener
// names in one growing list, so expectations add up over a test. Its module and stack are
// references into that app, so the app must be declared first and must outlive them. The touch
// tests build their own groups and check where a blocker is placed, how large it is and what it
// stops.
struct Keys {
    testing_support::TestApp t;
    std::vector<std::string> calls;
    vl::BackKeyListeners& module = t->get<vl::BackKeyListeners>();
    vl::BackKeyListenerStack& shared = *module.getSharedInstance();

    // The function captures this to append to calls, so the Keys object must stay in place for as
    // long as the listener can run. Tests that later remove or compare a listener keep the
    // returned Value.
    Value listener(std::string name) {
        return Value(vl::Function([this, name](const vl::Args&) {
            calls.push_back(name);
            return Value();
        }));
    }
    // Queueing alone calls nothing; the frame advanced here delivers the key, so calls can be
    // checked as soon as press returns.
    void press(const std::string& key = "back", engine::KeyPhase phase = engine::KeyPhase::Up) {
        t->get<engine::KeyInput>().queue(key, phase);
        t->runtime().advanceFrames(1);
    }
    engine::NativeUi& ui() { return t->get<engine::NativeUi>(); }
};

TEST(VLBackKeyListeners, APressCallsOnlyTheTopListener) {
    Keys k;
    Value a = k.listener("A"), b = k.listener("B"), c = k.listener("C");
    k.shared.insertBackKeyListener(b);
    k.shared.insertBackKeyListener(a);  // A on top of B
    k.press();
    EXPECT_EQ(k.calls, std::vector<std::string>{"A"});
    k.shared.removeBackKeyListener(a);
    k.press();
    // The list is never cleared: the second press adds "B" because removing A uncovered the
    // listener below it.
    EXPECT_EQ(k.calls, (std::vector<std::string>{"A", "B"}));

    // addBackKeyListener leaves the listener alone on the stack, the home listener gone too.
    k.shared.insertBackKeyListener(a, 2);
    // B is still there from above and A has just joined it, so the home listener is the third
    // entry and sits at index 2, the last.
    k.shared.addHomeBackKeyListener();
    ASSERT_EQ(k.shared.listeners().size(), 3u);
    EXPECT_EQ(k.shared.listeners()[2], k.module.confirmExitListener());
    k.shared.addBackKeyListener(c);
    EXPECT_EQ(k.shared.listeners(), std::vector<Value>{c});

    // Without an argument the removal empties the stack; an empty stack still swallows the key.
    k.shared.addConfirmExit();
    k.shared.removeBackKeyListener();
    EXPECT_TRUE(k.shared.listeners().empty());
    k.press();
    // The confirm-exit entry added before the removal must be gone as well: no exit is requested
    // and calls still holds only the two names from before.
    EXPECT_FALSE(engine::exitRequested(*k.t));
    EXPECT_EQ(k.calls.size(), 2u);
}

TEST(VLBackKeyListeners, OnlyTheReleaseOfTheBackKeyIsHandled) {
    struct Case {
        const char* key;
        engine::KeyPhase phase;
        bool simulator, calls, handled;
    };
    // Outside the simulator only "back" counts, and only on Up; "b" stands in for it when the
    // simulator flag is set. In each row the event is handled exactly when the listener is called.
    for (const Case& c : {Case{"back", engine::KeyPhase::Up, false, true, true},
                          Case{"back", engine::KeyPhase::Down, false, false, false},
                          Case{"b", engine::KeyPhase::Up, false, false, false},
                          Case{"b", engine::KeyPhase::Up, true, true, true},
                          Case{"volumeUp", engine::KeyPhase::Up, false, false, false}}) {
        SCOPED_TRACE(std::string(c.key) + (c.simulator ? " in the simulator" : ""));
        // A new app for each row keeps the simulator flag and the recorded calls from leaking into
        // the next one.
        Keys k;
        if (c.simulator) vl::setGlobal(*k.t, "platform", Value::record({{"simulator", true}}));
        k.shared.insertBackKeyListener(k.listener("top"));
        Value event = engine::makeEvent("key");
        event.set("keyName", c.key);
        event.set("phase", c.phase == engine::KeyPhase::Up ? "up" : "down");
        // The event is dispatched directly instead of through press, because the return value
        // tells whether the key was consumed.
        EXPECT_EQ(k.t->runtime().dispatchEvent(event), c.handled);
        EXPECT_EQ(k.calls.size(), c.calls ? 1u : 0u);
    }
}

TEST(VLBackKeyListeners, TheConfirmExitAlertAnsweredBothWays) {
    Keys k;
    k.shared.addHomeBackKeyListener();
    k.press();
    ASSERT_NE(k.ui().currentAlert(), nullptr);
    const engine::Alert& alert = *k.ui().currentAlert();
    EXPECT_EQ(alert.title, "Leave the game?");
    EXPECT_EQ(alert.message, "Do you really want to leave the game?");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Leave", "Stay"}));
    k.press();  // a second press while it is open opens no other
    EXPECT_EQ(k.ui().alertCount(), 1u);

    // Cancelling leaves the game running; a later press asks again.
    ASSERT_TRUE(k.ui().clickAlertButton(2));
    // Buttons are numbered from 1 in the order of the list above, so 2 was "Stay" and 1 further
    // down is "Leave". The frame lets the answer take effect before the state is checked.
    k.t->runtime().advanceFrames(1);
    EXPECT_FALSE(k.module.exitAlertOpen());
    EXPECT_FALSE(engine::exitRequested(*k.t));
    k.press();
    // Only open alerts are counted: the answered one is gone, so the new one makes 1 and not 2.
    ASSERT_EQ(k.ui().alertCount(), 1u);
    ASSERT_TRUE(k.ui().clickAlertButton(1));
    k.t->runtime().advanceFrames(1);
    EXPECT_TRUE(engine::exitRequested(*k.t));
}

TEST(VLBackKeyListeners, LocksKeepTheKeyFromTheListeners) {
    Keys k;
    k.shared.insertBackKeyListener(k.listener("top"));
    k.module.locks().track("content");  // a content animating in
    k.press();
    EXPECT_TRUE(k.calls.empty());
    EXPECT_FALSE(engine::exitRequested(*k.t));
    k.module.locks().untrack("content");
    k.press();
    // The press made under the lock was dropped rather than kept for later, so two presses give
    // one call.
    EXPECT_EQ(k.calls.size(), 1u);

    // The stack's own blocker.
    k.shared.addBackKeyBlocker();
    // The blocker is an ordinary lock held under a fixed token, which is why isLockedBy can find
    // it.
    EXPECT_TRUE(k.shared.isLockedBy(Value(vl::BackKeyListeners::kBlockerToken)));
    k.press();
    EXPECT_EQ(k.calls.size(), 1u);
    k.shared.removeBackKeyBlocker();
    k.press();
    EXPECT_EQ(k.calls.size(), 2u);
}

TEST(VLBackKeyListeners, AStackListensOnlyWhileAliveAndTheModuleReachesTheSharedOne) {
    Keys k;
    // The module is reached here by name and by dynamic calls, and its functions must act on the
    // same shared stack that the other tests use directly.
    Value module = vl::require(*k.t, vl::libModule(*k.t, vl::modules::VLBackKeyListeners));
    auto own = vl::BackKeyListenerStack::create(*k.t);
    own->insertBackKeyListener(k.listener("own"));
    k.press();
    EXPECT_TRUE(k.calls.empty());  // dead: neither seen nor consumed
    own->gameObject_start();
    k.press();
    EXPECT_EQ(k.calls, std::vector<std::string>{"own"});
    // Stopped before the shared stack is tried, so that "own" can't appear a second time in calls.
    own->gameObject_stop();

    module.get("insertBackKeyListener")(k.listener("shared"));
    module.get("lock")("ad");
    EXPECT_EQ(module.get("isLockedBy")("ad"), Value(true));
    k.press();
    module.get("unlock")("ad");
    k.press();
    // Of the last two presses the first fell under the "ad" lock, so "shared" is there once.
    EXPECT_EQ(k.calls, (std::vector<std::string>{"own", "shared"}));
}

// ---- touch blockers ----

TEST(VLTouchLocker, AGlobalBlockerCoversTheScreenAndSwallowsTouches) {
    testing_support::TestApp t;
    auto& stage = *t->get<engine::Display>().stage();
    int reached = 0;
    // Shapes are placed by their centre, so this button spans 110 to 210 across and 190 to 290
    // down, with the touch point in its middle.
    auto button = engine::Rect::create(100, 100);
    button->setX(160);
    button->setY(240);
    auto pressed = button->addEventListener("touch", [&](const Value& e) {
        // Only the began phase counts, so one began and ended pair adds at most 1 to reached.
        if (e.get("phase").toString() == "began") ++reached;
        return true;
    });
    auto group = engine::Group::create();
    group->insert(button);
    stage.insert(group);
    auto& locker = t->get<vl::TouchLocker>();

    auto touch = [&] {
        t->get<engine::TouchInput>().queue(engine::TouchPhase::Began, 1, 160, 240);
        t->get<engine::TouchInput>().queue(engine::TouchPhase::Ended, 1, 160, 240);
        t->runtime().advanceFrames(1);
    };
    locker.lockGlobalTouch(group, 8);
    locker.lockGlobalTouch(group, 8);  // a second lock replaces the first
    ASSERT_EQ(group->numChildren(), 2u);
    auto blocker = vl::TouchLocker::touchLockOf(*group);
    ASSERT_TRUE(blocker);
    // The blocker has to be the last child to lie in front of the button; it takes touches
    // although it is invisible.
    EXPECT_EQ(group->children().back(), blocker);
    EXPECT_FALSE(blocker->isVisible());
    // The margin of 8 is added on both sides of the 320 by 480 screen: 320 + 16 = 336 and 480 + 16
    // = 496, with the centre unchanged at (160, 240).
    EXPECT_EQ(blocker->contentWidth(), 336);
    EXPECT_EQ(blocker->contentHeight(), 496);
    EXPECT_EQ(blocker->x(), 160);
    EXPECT_EQ(blocker->y(), 240);
    touch();
    EXPECT_EQ(reached, 0);

    vl::TouchLocker::unlockTouch(group);
    vl::TouchLocker::unlockTouch(group);  // no blocker: nothing happens
    EXPECT_EQ(group->numChildren(), 1u);
    touch();
    EXPECT_EQ(reached, 1);
}

TEST(VLTouchLocker, BlockersSnapTheirCornerAndLocalOnesCoverTheGroup) {
    auto b = vl::TouchLocker::newBlocker(0, 10, 20, 2.4, 2.5);
    // The corner (2.4, 2.5) is rounded to (2, 3), halves going up, and half of the 10 by 20 size
    // then gives the centre (7, 13).
    EXPECT_EQ(b->x(), 2 + 5);
    EXPECT_EQ(b->y(), 3 + 10);

    auto group = engine::Group::create();
    auto box = engine::Rect::create(40, 30);
    box->setX(30);
    box->setY(25);  // local bounds (10, 10) to (50, 40)
    group->insert(box);
    // Moving the group must not shift the blocker, whose position is in the group's own
    // coordinates: x stays 30, not 130.
    group->setX(100);
    vl::TouchLocker::lockLocalTouch(group, 2);
    auto blocker = vl::TouchLocker::touchLockOf(*group);
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->x(), 30);
    EXPECT_EQ(blocker->y(), 25);
    // The box is 40 wide and the margin of 2 counts on both sides: 40 + 4 = 44.
    EXPECT_EQ(blocker->contentWidth(), 44);
}

}  // namespace
