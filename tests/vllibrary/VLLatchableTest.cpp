// Latchable groups on the real physics world: drags through touch joints, the choice of latch,
// the travel and the hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLatchable.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Latchable;
using vl::Value;

engine::TouchEvent touchAt(engine::TouchPhase phase, engine::TouchId id, double x, double y) {
    engine::TouchEvent e;
    e.phase = phase;
    e.id = id;
    e.x = x;
    e.y = y;
    return e;
}

// Each test gets a fresh app, stage and physics world. The callbacks that latchable() installs
// append short texts such as "hover slot" to calls, so a test can check both which callbacks ran
// and in what order.
struct Latching : testing::Test {
    explicit Latching(engine::AppOptions options = {}) : t(options) {}
    testing_support::TestApp t;
    std::vector<std::string> calls;

    engine::Stage& stage() { return *t->get<engine::Display>().stage(); }
    engine::TouchInput& touches() { return t->get<engine::TouchInput>(); }
    void frames(int n = 1) { t->runtime().advanceFrames(n); }

    // A latch of `type`: a 20 x 20 static sensor at (x, y).
    std::shared_ptr<engine::Rect> latch(const std::string& type, double x, double y, bool full = false) {
        // The type and the full flag are plain fields on the rectangle, set before it enters the
        // stage and gets its body, so the first contact already finds them.
        auto r = engine::Rect::create(20, 20);
        r->setPosition(x, y);
        r->setField(Value("latchType"), Value(type));
        if (full) r->setField(Value("latchFull"), Value(true));
        stage().insert(r);
        engine::FixtureDef f;
        // A sensor reports contacts but does not push back, so the group can come to rest right on
        // top of the latch.
        f.isSensor = true;
        // The corners are x, y pairs around the body's own position: a latch at (200, 100) covers
        // 190 to 210 across and 90 to 110 down.
        f.shape = {-10, -10, 10, -10, 10, 10, -10, 10};
        (void)t->get<engine::PhysicsWorld>().addBody(*r, engine::BodyDef{.type = engine::BodyType::Static, .fixtures = {f}});
        return r;
    }

    // A started, active 40 x 40 latchable at (x, y) accepting "slot", recording its callbacks.
    std::shared_ptr<Latchable> latchable(double x, double y) {
        Latchable::Config c;
        c.width = c.height = 40;
        c.latchesTo = {"slot"};
        // The latch callbacks pass a pointer that may be null, recorded as "none", and a latch
        // without a type becomes "?". The hover callbacks pass a reference and read the type
        // directly, which relies on latch() having set one.
        const auto name = [](engine::DisplayObject* l) { return l ? vl::latchTypeOf(*l).value_or("?") : "none"; };
        c.onLatch = [this, name](Latchable&, engine::DisplayObject* l) { calls.push_back("latch " + name(l)); };
        c.onDidLatch = [this, name](Latchable&, engine::DisplayObject* l) { calls.push_back("did " + name(l)); };
        c.onHoverLatch = [this](Latchable&, engine::DisplayObject& l, const engine::CollisionEvent&) {
            calls.push_back("hover " + *vl::latchTypeOf(l));
        };
        c.onUnhoverLatch = [this](Latchable&, engine::DisplayObject& l, const engine::CollisionEvent&) {
            calls.push_back("unhover " + *vl::latchTypeOf(l));
        };
        auto g = Latchable::create(*t, std::move(c));
        g->setPosition(x, y);
        stage().insert(g);
        // The world has to run for contacts and joints to take effect, and the group takes no
        // touches until its controls are active, so both come before a test's first drag.
        t->get<engine::PhysicsWorld>().start();
        g->gameObject_start();
        g->setLatchControlsActive(true);
        return g;
    }

    // Drags the group from (x0, y0) to (x1, y1) and lets go.
    void drag(engine::TouchId id, double x0, double y0, double x1, double y1, int steps = 10) {
        // A frame passes after every touch event, so the physics world steps between them and the
        // group follows the finger gradually instead of meeting all the moves at once.
        touches().touchBegan(id, x0, y0);
        frames();
        for (int i = 1; i <= steps; ++i) {
            // The finger moves in equal parts: from x 100 to 195 in ten steps it goes 9.5 at a
            // time, so the first move is to 109.5 and the last lands exactly on the end point.
            touches().touchMoved(id, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
            frames();
        }
        // A touch joint pulls the group towards its target and does not place it there. Holding
        // the finger still for 30 frames lets the group catch up before the release, which is when
        // the latch is chosen.
        frames(30);
        touches().touchEnded(id, x1, y1);
        frames();
    }
};

TEST_F(Latching, ReleasedOverAnAcceptedLatchItTravelsThereAndIsHeld) {
    auto slot = latch("slot", 200, 100);
    auto g = latchable(100, 100);
    // The release is 5 across and 4 down from the latch's centre, so ending within 1 of (200, 100)
    // shows that the group travelled on after the finger let go.
    drag(1, 100, 100, 195, 104);
    EXPECT_FALSE(g->isFocused());
    EXPECT_FALSE(g->dragJoint());
    EXPECT_EQ(g->currentLatch(), slot.get());
    ASSERT_TRUE(g->latchJoint());
    frames(120);
    // There is no "unhover slot": the group stays on the latch from the first contact on. "latch"
    // marks the start of the travel and "did" its end, once each.
    EXPECT_EQ(calls, (std::vector<std::string>{"hover slot", "latch slot", "did slot"}));
    EXPECT_NEAR(g->x(), 200, 1);
    EXPECT_NEAR(g->y(), 100, 1);
    EXPECT_TRUE(g->latchJoint());  // it stays held
}

TEST_F(Latching, TheNearerLatchByTheSumOfAxisDistancesWinsAndAFullOneNever) {
    struct Case {
        bool nearIsFull;
        const char* chosen;
    };
    for (const Case c : {Case{false, "near"}, Case{true, "far"}}) {
        calls.clear();
        // The group at (100, 100) covers 80 to 120 on both axes, so it overlaps both latches. The
        // full one is still collected, as the size of 2 shows in both cases, and is passed over
        // only when the preferred latch is picked.
        auto near = latch("slot", 100, 110, c.nearIsFull), far = latch("slot", 112, 100);
        near->setField(Value("name"), Value("near"));
        far->setField(Value("name"), Value("far"));
        auto g = latchable(100, 100);
        // The overlaps reach the group through collision events, so the world needs a frame before
        // latches() can hold them.
        frames();
        ASSERT_EQ(g->latches().size(), 2u);
        // |0| + |10| = 10 against |12| + |0| = 12.
        auto* chosen = g->getPreferredLatch();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->getField(Value("name")), Value(c.chosen));
        // Both cases share one world. The group is stopped and all three objects removed,
        // otherwise the second case would also find the first case's latches.
        g->gameObject_stop();
        for (auto& o : {near, far}) o->removeSelf();
        g->removeSelf();
    }
}

TEST_F(Latching, WithACurrentLatchAReleaseOverNothingTravelsBack) {
    auto slot = latch("slot", 200, 100);
    auto g = latchable(100, 100);
    drag(1, 100, 100, 198, 100);
    frames(120);
    ASSERT_EQ(g->currentLatch(), slot.get());
    calls.clear();
    // The release at (100, 300) is 200 below the only latch, so there is no candidate and the
    // group falls back on the latch it already has.
    drag(2, 200, 100, 100, 300);
    frames(120);
    // Dragging away and coming back also produces hover and unhover entries. Only those that begin
    // with "latch" or "did" are kept, as these describe the travel itself.
    std::vector<std::string> travel;
    for (const auto& c : calls)
        if (c.rfind("latch", 0) == 0 || c.rfind("did", 0) == 0) travel.push_back(c);
    EXPECT_EQ(travel, (std::vector<std::string>{"latch slot", "did slot"}));
    EXPECT_NEAR(g->x(), 200, 1);
    EXPECT_NEAR(g->y(), 100, 1);
}

TEST_F(Latching, WithNeitherACandidateNorACurrentLatchNothingTravels) {
    auto g = latchable(100, 100);
    drag(1, 100, 100, 150, 150);
    frames(60);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(g->latchJoint());
    // The travel runs on a timer of this name, so its absence shows that no travel was started at
    // all, not merely that none has finished.
    EXPECT_FALSE(g->timer(Value(vl::kLatchTravelTimer)));
}

TEST_F(Latching, AnUnacceptedTypeIsHoveredButNeverCounted) {
    // The latch covers 150 to 170 down. The group reaches 20 either way from its centre, so at y
    // 100 it ends at 120 and is clear, at 150 it reaches 170 and overlaps, and at 300 it is clear
    // again.
    auto other = latch("other", 100, 160);
    auto g = latchable(100, 100);
    frames();
    g->setPosition(100, 150);  // onto it
    frames(2);
    g->setPosition(100, 300);  // and off again
    frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"hover other", "unhover other"}));
    EXPECT_TRUE(g->latches().empty());
    g->cleanLatches();
    EXPECT_TRUE(g->latches().empty());
}

TEST_F(Latching, ASecondFingerTakesTheDragOverAndOtherTouchesMoveNothing) {
    touches().setMultitouch(true);
    auto g = latchable(100, 100);
    touches().touchBegan(1, 100, 100);
    frames();
    ASSERT_EQ(g->isFocused(), std::optional<engine::TouchId>(1));
    // Keeping the first joint lets the test ask, after the second finger has replaced it in the
    // group, whether it still exists.
    auto first = g->dragJoint();
    // The first finger's focus keeps the second's touch from the group unless it lands on it
    // too: the group hears it when touched directly.
    const engine::TouchEvent second = touchAt(engine::TouchPhase::Began, 2, 105, 100);
    EXPECT_TRUE(g->touch(second));
    EXPECT_EQ(g->isFocused(), std::optional<engine::TouchId>(2));
    EXPECT_FALSE(first->exists());
    const auto target = g->dragJoint()->target();
    // The first finger's events are still accepted, as the true result shows, but they neither
    // move the joint's target nor end the drag, which now belongs to finger 2.
    EXPECT_TRUE(g->touch(touchAt(engine::TouchPhase::Moved, 1, 300, 300)));
    EXPECT_TRUE(g->touch(touchAt(engine::TouchPhase::Ended, 1, 300, 300)));
    EXPECT_EQ(g->dragJoint()->target().x, target.x);
    EXPECT_EQ(g->isFocused(), std::optional<engine::TouchId>(2));
}

TEST_F(Latching, DeactivatingDuringADragReleasesTheFingerAndBothJoints) {
    auto slot = latch("slot", 200, 100);
    auto g = latchable(100, 100);
    drag(1, 100, 100, 198, 100);
    frames(120);
    ASSERT_TRUE(g->latchJoint());
    touches().touchBegan(2, 200, 100);
    frames();
    ASSERT_TRUE(g->dragJoint());
    // No touchEnded is sent for finger 2: turning the controls off has to end the drag by itself.
    g->setLatchControlsActive(false);
    EXPECT_FALSE(g->isFocused());
    EXPECT_FALSE(g->dragJoint());
    EXPECT_FALSE(g->latchJoint());
    // The count is asked of the world, since the group could drop its own references and still
    // leave a joint behind.
    EXPECT_EQ(t->get<engine::PhysicsWorld>().jointCount(), 0u);
    // Inactive, it does not take touches.
    EXPECT_FALSE(g->touch(touchAt(engine::TouchPhase::Began, 3, 200, 100)));
}

TEST_F(Latching, StartingWithAnActiveFlag) {
    Latchable::Config c;
    c.width = c.height = 10;
    auto g = Latchable::create(*t, c);
    // The flag may be true, false or left out. Any other value raises before the group can be used
    // with it, and leaving it out means the group starts inactive.
    EXPECT_EQ(testing_support::errorOf([&] { g->gameObject_start({Value("yes")}); }),
              "VLLatchable : ERROR - onStart received non-nil, non-boolean parameter 'yes' in its second parameter "
              "'active'.");
    auto h = Latchable::create(*t, c);
    h->gameObject_start({Value(true)});
    EXPECT_TRUE(h->latchControlsActive());
    EXPECT_FALSE(t->console().contains("DEPRECATED"));  // warned only in debug builds
    auto k = Latchable::create(*t, c);
    k->gameObject_start();
    EXPECT_FALSE(k->latchControlsActive());
}

TEST(LatchableDebug, TheActiveFlagWarnsInDebugBuilds) {
    // The debug option goes into the app's construction, so this test builds its own app and does
    // not use the fixture, whose options are the defaults.
    engine::AppOptions o;
    o.debug = true;
    testing_support::TestApp t(o);
    auto g = Latchable::create(*t, {});
    g->gameObject_start({Value(true)});
    EXPECT_TRUE(t->console().contains("VLLatchable : WARNING : DEPRECATED - passing the 'active' flag"));
}

TEST_F(Latching, TheModuleMakesALatchableFromARecord) {
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLLatchable));
    int latched = 0;
    Value config = Value::record(
        {{"width", 30},
         {"height", 30},
         {"latchesTo", Value::record({{"slot", true}})},
         {"onLatch", Value(vl::Function([&latched](const vl::Args& a) {
              EXPECT_TRUE(a.at(0).isObject());
              ++latched;
              return Value();
          }))}});
    Value g = module.get("new").call({config});
    // The group keeps the caller's record as its config and fills the defaults into it: offsetX
    // and gameObject were not given, yet they can be read from the record afterwards.
    EXPECT_EQ(g.get("config"), config);
    EXPECT_EQ(config.get("offsetX"), Value(0));
    EXPECT_TRUE(config.get("gameObject").isTable());
    auto l = vl::objectOf<Latchable>(g);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->latchesTo(), std::set<std::string>{"slot"});
    EXPECT_EQ(g.get("latchesTo").get("slot"), Value(true));
    EXPECT_TRUE(engine::PhysicsWorld::bodyOf(*l));
    EXPECT_EQ(g.get("latchControlsActive"), Value(false));
    // Methods fetched from the value are plain functions, so the group itself is passed as the
    // first argument.
    g.get("gameObject_start").call({g});
    g.get("setLatchControlsActive").call({g, Value(true)});
    auto slot = latch("slot", 50, 50);
    // No frame is advanced between this call and the check, so latchTo has to run onLatch and set
    // the current latch before it returns.
    g.get("latchTo").call({g, Value(std::static_pointer_cast<engine::DisplayObject>(slot))});
    EXPECT_EQ(latched, 1);
    EXPECT_EQ(g.get("currentLatch"), Value(std::static_pointer_cast<engine::DisplayObject>(slot)));
    // A group of no size gets no body (physics takes no shape without area).
    EXPECT_FALSE(engine::PhysicsWorld::bodyOf(*Latchable::create(*t, {})));
    // No body at all.
    Value bare = module.get("new").call({Value::record({{"customBuilder", false}})});
    EXPECT_FALSE(engine::PhysicsWorld::bodyOf(*vl::objectOf<Latchable>(bare)));
}

}  // namespace
