// The physics world: determinism, filters and fixture indices, collisions delivered after the
// step (and bodies changed inside them), run-time switches, host writes and write-back,
// joints, pause and stop, malformed definitions.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "tests/engine/FakeBodyHost.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::Body;
using engine::BodyDef;
using engine::BodyType;
using engine::FixtureDef;
using engine::PhysicsWorld;
using engine::VertexList;
using testing_support::FakeBodyHost;
using Host = std::shared_ptr<FakeBodyHost>;
using Strings = std::vector<std::string>;

// A box listed as the platforms list theirs: right-top, right-bottom, left-bottom, left-top.
FixtureDef boxFixture(double w, double h, double cx = 0, double cy = 0) {
    // The y axis points down, so the top is the smaller y. For a box of 300 x 20 the list is
    // 150,-10, 150,10, -150,10, -150,-10, relative to the body's centre.
    FixtureDef f;
    const double l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
    f.shape = {r, t, r, b, l, b, l, t};
    return f;
}

// The vertex list stays empty; a radius without a shape makes the fixture a circle.
FixtureDef circleFixture(double radius) {
    FixtureDef f;
    f.radius = radius;
    return f;
}

// Works on its own copy of the fixture, so calls can be nested around the shape helpers. The group
// index keeps its default.
FixtureDef filtered(FixtureDef f, std::uint16_t category, std::uint16_t mask, bool sensor = false) {
    f.filter.categoryBits = category;
    f.filter.maskBits = mask;
    f.isSensor = sensor;
    return f;
}

class PhysicsTest : public ::testing::Test {
protected:
    // Must stay above the world reference: members are initialised in order of declaration, and
    // the reference is taken out of the app.
    testing_support::TestApp app;
    PhysicsWorld& world = app->get<PhysicsWorld>();

    // The world does not step until it is started. A test that needs it idle stops it first.
    void SetUp() override { world.start(); }
    // While the world runs, each frame makes one physics step, 60 to the second.
    void frames(int n) { app->runtime().advanceFrames(n); }
    // The world gets a plain reference to the host and does not keep it alive, so a test must hold
    // its host for as long as the body should exist.
    std::shared_ptr<Body> add(const Host& host, BodyDef def) { return world.addBody(*host, def); }
    // A static floor 300 wide and 20 high centred at (x, y).
    std::shared_ptr<Body> addFloor(const Host& host, double friction = 0.3) {
        // The floor's top lies 10 above its centre. On a floor at y 200, a box 20 high therefore
        // rests with its centre at 180.
        FixtureDef f = boxFixture(300, 20);
        f.friction = friction;
        return add(host, {.type = BodyType::Static, .fixtures = {f}});
    }
};

// ---- determinism ----------------------------------------------------------------------------

struct Landing {
    std::vector<double> trace;  // the ball's x, y, rotation after every frame
    int frames = 0;             // frames until it slept
};

// Each run builds an app and a world of its own, so nothing from the first run can influence the
// second.
Landing dropBallOnBox() {
    testing_support::TestApp app;
    auto& world = app->get<PhysicsWorld>();
    world.start();
    auto floor = FakeBodyHost::make("floor", 160, 400);
    world.addBody(*floor, {.type = BodyType::Static, .fixtures = {boxFixture(300, 20)}});
    auto ball = FakeBodyHost::make("ball", 150, 300);
    FixtureDef f = circleFixture(10);
    f.bounce = 0.3;
    auto body = world.addBody(*ball, {.fixtures = {f}});
    Landing out;
    // The limit ends the loop if the ball never falls asleep. The caller requires fewer than 1200
    // frames, so that case is reported.
    while (body->isAwake() && out.frames < 1200) {
        app->runtime().advanceFrames(1);
        ++out.frames;
        out.trace.insert(out.trace.end(), {ball->x, ball->y, ball->rotation});
    }
    return out;
}

TEST(PhysicsDeterminism, FallingCircleLandsOnStaticBoxAndSleepsBitIdenticallyTwice) {
    const Landing first = dropBallOnBox();
    const Landing second = dropBallOnBox();
    ASSERT_LT(first.frames, 1200) << "the ball never slept";
    // Every frame adds x, y and rotation, so the last x is three from the end and the last y two.
    // A ball of radius 10 on a top at 390 has its centre at 380.
    const double restX = first.trace[first.trace.size() - 3], restY = first.trace[first.trace.size() - 2];
    // On top of the box (top at 390) within Box2D's contact skin.
    EXPECT_NEAR(restY, 380.0, 0.5);
    // Nothing pushes the ball sideways, so it comes down where it was dropped.
    EXPECT_NEAR(restX, 150.0, 0.01);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.trace, second.trace);  // bit for bit, every frame
}

TEST_F(PhysicsTest, ABareCopyStepsExactlyAsTheWorldDoes) {
    // A floor, a ball sent sideways with a pivoted sensor and a welded disc, a damped box with a
    // low gravity that falls onto the floor, and a box whose filter lets it fall through.
    auto floor = FakeBodyHost::make("floor", 160, 400);
    addFloor(floor, 0.8);
    auto ball = FakeBodyHost::make("ball", 100, 300);
    FixtureDef ballFixture = circleFixture(12);
    ballFixture.bounce = 0.4;
    // The ball may not sleep, so it takes part in every step that is compared.
    auto ballBody = add(ball, {.fixtures = {ballFixture}, .isSleepingAllowed = false});
    ballBody->setLinearVelocity(90, -30);
    auto magnet = FakeBodyHost::make("magnet", 100, 300);
    // The magnet accepts only category 8, which no other body here has. It therefore affects the
    // run through its joint and mass alone.
    auto magnetBody = add(magnet, {.fixtures = {filtered(circleFixture(40), 32, 8, true)}, .isFixedRotation = true});
    auto smasher = FakeBodyHost::make("smasher", 100, 300);
    auto smasherBody = add(smasher, {.fixtures = {circleFixture(4)}});
    (void)world.newPivotJoint(*ballBody, *magnetBody, 100, 300);
    (void)world.newWeldJoint(*ballBody, *smasherBody, 100, 300);
    auto slow = FakeBodyHost::make("slow", 200, 250);
    (void)add(slow, {.fixtures = {boxFixture(20, 20), boxFixture(10, 10, 0, 15)}, .gravityScale = 0.5,
                     .linearDamping = 2});
    // The mask has all bits except the lowest, the default category that the floor keeps, so the
    // two never touch.
    auto ghost = FakeBodyHost::make("ghost", 60, 350);
    (void)add(ghost, {.fixtures = {filtered(boxFixture(16, 16), 2, 0xFFFF & ~1)}});

    // Two copies: one as made, one that clears forces after each step as Box2D does by default
    // (the world skips that, since it applies none: both must step as the world does).
    b2World copy(b2Vec2(0, 0)), clearing(b2Vec2(0, 0));
    // Copies are taken after the last body, joint and velocity is set and before the first frame,
    // so that all three worlds start from one state. The bare worlds are made without gravity, so
    // copying has to bring that along too.
    world.copyTo(copy);
    world.copyTo(clearing);
    // Box2D clears forces by default; the copy takes over the world's setting instead.
    EXPECT_FALSE(copy.GetAutoClearForces());
    clearing.SetAutoClearForces(true);
    // Box2D puts a new body at the front of its list, so walking it gives the newest first.
    // Inserting each at the front of the vector turns that round to the order of creation.
    const auto oldestFirst = [](const b2World& w) {
        std::vector<const b2Body*> bodies;  // the world's ground body, then ours
        for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) bodies.insert(bodies.begin(), b);
        return bodies;
    };
    const std::vector<const b2Body*> copies = oldestFirst(copy), cleared = oldestFirst(clearing);
    const std::vector<Host> hosts = {floor, ball, magnet, smasher, slow, ghost};
    // The extra one is the ground body at index 0, which is why host i matches body i + 1 below.
    ASSERT_EQ(copies.size(), hosts.size() + 1);
    ASSERT_EQ(cleared.size(), hosts.size() + 1);
    for (int frame = 0; frame < 90; ++frame) {
        frames(1);
        // Step length and both iteration counts must equal the world's own: the solver gives
        // slightly different results for other values, and the comparison below is exact.
        for (b2World* w : {&copy, &clearing})
            w->Step(static_cast<float>(PhysicsWorld::kStepSeconds), PhysicsWorld::kVelocityIterations,
                    PhysicsWorld::kPositionIterations);
    }
    // Starts at 1 because host 0 is the floor, which is static.
    for (std::size_t i = 1; i < hosts.size(); ++i) {  // the moving ones: hosts follow them exactly
        SCOPED_TRACE(hosts[i]->name);
        for (const std::vector<const b2Body*>* bodies : {&copies, &cleared}) {
            // The position is widened to double before it is scaled. Rounding in any other order
            // could differ in the last bits, and the checks allow no tolerance.
            const b2Vec2 p = (*bodies)[i + 1]->GetPosition();
            EXPECT_EQ(static_cast<double>(p.x) * engine::kPhysicsUnitsPerMetre, hosts[i]->x);
            EXPECT_EQ(static_cast<double>(p.y) * engine::kPhysicsUnitsPerMetre, hosts[i]->y);
            // Angles are compared between the two copies, in radians; the hosts are checked for
            // position only.
            EXPECT_EQ((*bodies)[i + 1]->GetAngle(), copies[i + 1]->GetAngle());
        }
    }
    EXPECT_GT(ghost->y, 420);  // fell through the floor
    EXPECT_LT(slow->y, 390);   // landed on it
}

// ---- filters and fixture indices ------------------------------------------------------------

TEST_F(PhysicsTest, ContactsFollowTheFilterRuleForTheGameCategories) {
    struct Case {
        const char* what;
        std::uint16_t catA, maskA;
        bool sensorA;
        std::uint16_t catB, maskB;
        bool sensorB;
        bool contact;
    };
    // For hero and platform, 220 & 4 gives 4 and 91 & 2 gives 2, so both sides accept and they
    // touch. For coin and platform, 34 & 4 gives 0, and one refusal is enough to prevent the
    // contact.
    const Case cases[] = {
        {"hero-platform", 2, 220, false, 4, 91, false, true},
        {"hero-coin (solid-sensor)", 2, 220, false, 8, 34, true, true},
        {"coin-platform", 8, 34, true, 4, 91, false, false},
        {"magnet-coin (sensor-sensor)", 32, 8, true, 8, 34, true, true},
        {"magnet-powerup", 32, 8, true, 16, 2, true, false},
        {"hero-powerup", 2, 220, false, 16, 2, true, true},
        {"bobcat-platform", 64, 6, false, 4, 91, false, true},
        {"spike-platform", 64, 2, true, 4, 91, false, false},
        {"spike-hero", 64, 2, true, 2, 220, false, true},
        {"smasher-hero", 32768, 0, true, 2, 220, false, false},
        {"one side accepts only", 2, 0xFFFF, false, 4, 0x0001, false, false},
    };
    double x = 0;
    for (const Case& c : cases) {
        x += 100;  // each pair far from the others
        auto a = FakeBodyHost::make("a", x, 100);
        // Two circles of radius 10 set 5 apart overlap from the start, and without gravity they
        // stay so; one frame is enough to show a contact.
        auto b = FakeBodyHost::make("b", x + 5, 100);
        a->recordCollisions();
        add(a, {.fixtures = {filtered(circleFixture(10), c.catA, c.maskA, c.sensorA)}, .gravityScale = 0});
        add(b, {.fixtures = {filtered(circleFixture(10), c.catB, c.maskB, c.sensorB)}, .gravityScale = 0});
        frames(1);
        // The recorded line holds the phase, the other host's name, the own fixture's number and
        // the other fixture's number.
        EXPECT_EQ(a->collisions, c.contact ? Strings{"began b 1 1"} : Strings{}) << c.what;
        // Checks the table itself against the rule, so that a wrong expectation in a row shows up
        // too. Being a sensor plays no part in it.
        EXPECT_EQ(c.contact, (c.maskA & c.catB) != 0 && (c.maskB & c.catA) != 0) << c.what;
    }
}

TEST_F(PhysicsTest, CollisionsNameBothFixturesOneBasedAndReachTheWorldListener) {
    // A platform of three sections; a coin sensor over the third and the hero's box over the
    // first, both reported on the object and world-wide.
    auto platform = FakeBodyHost::make("platform", 200, 200);
    // The sections reach from x 70 to 130, 170 to 230 and 270 to 330. The hero at 100 can meet
    // only the first and the coin at 300 only the third.
    add(platform, {.type = BodyType::Static,
                   .fixtures = {filtered(boxFixture(60, 20, -100), 4, 91), filtered(boxFixture(60, 20, 0), 4, 91),
                                filtered(boxFixture(60, 20, 100), 4, 91)}});
    auto coin = FakeBodyHost::make("coin", 300, 195);
    // The fixture is converted from a record, so the string keys are covered as well. The shape
    // reaches 21.5 below the coin's centre, to y 216.5, and so overlaps the platform's top at 190.
    add(coin, {.fixtures = {vl::fromValue<FixtureDef>(vl::Value::record({
                   {"density", 2},
                   {"friction", 0},
                   {"bounce", 0},
                   {"isSensor", true},
                   {"filter", vl::Value::record({{"categoryBits", 8}, {"maskBits", 95}, {"groupIndex", 0}})},
                   {"shape", vl::Value::array({18.75, 0.75, 0, 21.5, -19.5, 0.75, 0, -20.25})},
               }))},
               .gravityScale = 0});
    auto hero = FakeBodyHost::make("hero", 100, 180);
    // The circle's mask is 0 and accepts nothing, but it still takes number 1. The box that
    // touches is therefore reported as 2.
    add(hero, {.fixtures = {filtered(circleFixture(5), 1, 0), filtered(boxFixture(10, 20), 2, 220)}});
    coin->recordCollisions();
    hero->recordCollisions();
    platform->recordCollisions();
    Strings world_;
    (void)app->runtime().addEventListener("collision", [&](const vl::Value& e) {
        world_.push_back(e["phase"].asString() + " " + e["target"].asObjectOf<FakeBodyHost>()->name + " " +
                         e["other"].asObjectOf<FakeBodyHost>()->name + " " + e["selfElement"].toString() + " " +
                         e["otherElement"].toString());
        return false;
    });
    frames(2);
    EXPECT_EQ(coin->collisions, Strings{"began platform 1 3"});
    EXPECT_EQ(hero->collisions, Strings{"began platform 2 1"});
    // The order of two contacts within a step is not what is checked here, so the lines are sorted
    // first.
    std::sort(platform->collisions.begin(), platform->collisions.end());
    EXPECT_EQ(platform->collisions, (Strings{"began coin 3 1", "began hero 1 2"}));
    ASSERT_EQ(world_.size(), 2u);  // once per contact, either side first
    // Either body may be named first, but the fixture numbers must change places together with the
    // names.
    for (const std::string& line : world_)
        EXPECT_TRUE(line == "began coin platform 1 3" || line == "began platform coin 3 1" ||
                    line == "began hero platform 2 1" || line == "began platform hero 1 2")
            << line;
}

// Room made ahead for fewer bodies and contacts than a step then makes (eight balls landing in
// one step, their ends as they are removed) changes nothing: every contact arrives in the same
// order and the bodies land where they land without room, or with room to spare.
TEST(PhysicsRoom, ABurstPastTheRoomArrivesAsWithoutIt) {
    // Gives everything heard in one run as a list of lines. Two zeros mean that no room is
    // reserved at all.
    auto run = [](std::size_t bodies, std::size_t contacts) {
        testing_support::TestApp app;
        auto& world = app->get<PhysicsWorld>();
        world.start();
        if (bodies || contacts) world.reserve(bodies, contacts);
        auto floor = FakeBodyHost::make("floor", 160, 400);
        world.addBody(*floor, {.type = BodyType::Static, .fixtures = {boxFixture(300, 20)}});
        std::vector<Host> balls;
        for (int i = 0; i < 8; ++i) {
            // The balls stand 35 apart with a diameter of 20, so they never touch each other. All
            // start at the same height, 10 above the floor's top, and land in the same step.
            balls.push_back(FakeBodyHost::make("ball" + std::to_string(i), 30.0 + 35 * i, 370));
            world.addBody(*balls.back(), {.fixtures = {circleFixture(10)}});
        }
        Strings heard;
        (void)app->runtime().addEventListener("collision", [&](const vl::Value& e) {
            heard.push_back(e["phase"].asString() + " " + e["target"].asObjectOf<FakeBodyHost>()->name + " " +
                            e["other"].asObjectOf<FakeBodyHost>()->name);
            return false;
        });
        app->runtime().advanceFrames(30);
        // Final positions go into the same list, so a single comparison covers both events and
        // landing places.
        for (const Host& ball : balls) heard.push_back(std::to_string(ball->x) + "," + std::to_string(ball->y));
        // Removal only queues the ends of the contacts. The extra frame below delivers them to the
        // listener, which adds them after the positions.
        for (const Host& ball : balls) world.removeBody(*ball);
        app->runtime().advanceFrames(1);
        return heard;
    };
    const Strings plain = run(0, 0);
    // Makes sure the plain run really had eight beginnings and eight ends; otherwise the
    // comparisons below could pass on lists without contacts.
    ASSERT_EQ(std::count_if(plain.begin(), plain.end(), [](const std::string& l) { return l.starts_with("began"); }), 8);
    ASSERT_EQ(std::count_if(plain.begin(), plain.end(), [](const std::string& l) { return l.starts_with("ended"); }), 8);
    // Room for one body and one contact is exceeded by the floor and eight balls; room for 64 is
    // not.
    EXPECT_EQ(run(1, 1), plain);
    EXPECT_EQ(run(64, 64), plain);
}

TEST_F(PhysicsTest, TypedCollisionListenersHearTheRecordsFieldsAndNoRecordIsMade) {
    auto floor = FakeBodyHost::make("floor", 160, 400);
    addFloor(floor);
    auto ball = FakeBodyHost::make("ball", 160, 370);
    // The small box sits 20 above the ball's centre and never reaches the floor. It only makes the
    // touching circle fixture number 2.
    add(ball, {.fixtures = {boxFixture(4, 4, 0, -20), circleFixture(10)}});
    auto describe = [](const engine::CollisionEvent& e) {
        // The cast is unchecked and holds because every host in this test is a FakeBodyHost.
        auto name = [](const vl::ObjectPtr& o) { return std::static_pointer_cast<FakeBodyHost>(o)->name; };
        return std::string(e.phase == engine::CollisionPhase::Began ? "began " : "ended ") + name(e.target) + " " +
               name(e.other) + " " + std::to_string(e.selfElement) + " " + std::to_string(e.otherElement);
    };
    Strings heard;
    (void)ball->events.on<engine::CollisionEvent>([&](const auto& e) { heard.push_back("ball: " + describe(e)); });
    (void)app->runtime().on<engine::CollisionEvent>([&](const auto& e) { heard.push_back("world: " + describe(e)); });
    // Counted after the setup, which may make tables of its own, and before any listener that
    // takes a record is added. A table made while the contact is delivered would change the count.
    const auto tables = vl::Table::createdCount();
    frames(30);
    EXPECT_EQ(vl::Table::createdCount(), tables);
    ASSERT_GE(heard.size(), 2u);
    // The object's own listener is called before the world-wide one.
    EXPECT_EQ(heard[0], "ball: began ball floor 2 1");
    EXPECT_TRUE(heard[1] == "world: began ball floor 2 1" || heard[1] == "world: began floor ball 1 2") << heard[1];
    // A dynamic listener sees the same contact as the record it always had.
    ball->recordCollisions();
    // The removal ends the contact, and that end is delivered with the next frame. The floor's
    // host is still alive, so it can still be named.
    world.removeBody(*floor);
    frames(1);
    EXPECT_EQ(ball->collisions, Strings{"ended floor 2 1"});
    EXPECT_TRUE(heard.back() == "world: ended ball floor 2 1" || heard.back() == "world: ended floor ball 1 2")
        << heard.back();
}

TEST(PhysicsFixtures, RecordsConvertWithDefaultsForAbsentKeys) {
    // Only some keys are present. The checks below compare the others with FixtureDef's defaults,
    // and one key missing from the nested filter is covered as well.
    const FixtureDef f = vl::fromValue<FixtureDef>(vl::Value::record({
        {"density", 9999999},
        {"filter", vl::Value::record({{"categoryBits", 32768}, {"maskBits", 0}})},
        {"radius", 23},
    }));
    EXPECT_EQ(f.density, 9999999);
    EXPECT_EQ(f.friction, FixtureDef{}.friction);
    EXPECT_FALSE(f.isSensor);
    EXPECT_EQ(f.filter.categoryBits, 32768);
    EXPECT_EQ(f.filter.maskBits, 0);
    EXPECT_EQ(f.filter.groupIndex, 0);
    EXPECT_TRUE(f.shape.empty());
    EXPECT_EQ(f.radius, 23);
}

// ---- changing bodies inside listeners -------------------------------------------------------

// How the hero's "began" listener disposes of the coin it touched.
enum class Disposal { RemoveSelf, RemoveBody, RemoveAndAddAgain, Deactivate, DropHost };

// Runs the same contact once for each way of disposing of the coin, with the started world of
// PhysicsTest.
class PhysicsDisposalTest : public PhysicsTest, public ::testing::WithParamInterface<Disposal> {};

TEST_P(PhysicsDisposalTest, ListenerChangingTheOtherBodyInsideBeganIsSafeAndEndsTheContact) {
    // The hero's bottom is at y 110 and the coin's top at 130, so the hero falls 20 before they
    // touch. The coin has no gravity and waits there.
    auto hero = FakeBodyHost::make("hero", 100, 100);
    auto coin = FakeBodyHost::make("coin", 100, 140);
    add(hero, {.fixtures = {filtered(boxFixture(10, 20), 2, 220)}});
    add(coin, {.fixtures = {filtered(circleFixture(10), 8, 34, true)}, .gravityScale = 0});
    hero->recordCollisions();
    coin->recordCollisions();
    // Tells whether the host has been freed without keeping it alive.
    std::weak_ptr<FakeBodyHost> watched = coin;
    int disposals = 0;
    (void)hero->events.add("collision", [&](const vl::Value& e) {
        // The counter is raised only for a beginning, and its old value lets just the first one
        // through. Later contacts are recorded but change nothing.
        if (e["phase"].asString() != "began" || disposals++) return false;
        switch (GetParam()) {
            case Disposal::RemoveSelf: coin->removeSelf(); break;
            case Disposal::RemoveBody: EXPECT_TRUE(world.removeBody(*coin)); break;
            case Disposal::RemoveAndAddAgain:
                // The host gets a new body far away while the contact of its old one is still
                // being delivered. The old contact must still end, and the new body must not be
                // affected by that.
                world.removeBody(*coin);
                coin->moveTo(400, 400);
                world.addBody(*coin, {.fixtures = {filtered(circleFixture(10), 8, 34, true)}, .gravityScale = 0});
                break;
            case Disposal::Deactivate: PhysicsWorld::bodyOf(*coin)->setBodyActive(false); break;
            case Disposal::DropHost: coin.reset(); break;  // the event still holds it
        }
        return false;
    });
    // Steps until the hero has fallen onto the coin, with a limit in case they never meet.
    for (int i = 0; i < 30 && !disposals; ++i) frames(1);
    ASSERT_EQ(disposals, 1);
    // When the end is delivered the dropped host no longer exists, so its name comes out as nil.
    // In the other cases it is alive and named, even without a body.
    const Strings expected = {"began coin 1 1", GetParam() == Disposal::DropHost ? "ended nil 1 1" : "ended coin 1 1"};
    EXPECT_EQ(hero->collisions, expected);  // both within the frame of the contact
    if (GetParam() == Disposal::DropHost) {
        // Neither the world nor its queue of collisions keeps the host alive, and its destruction
        // took its body out of the world.
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(world.bodyCount(), 1u);
        frames(30);
        EXPECT_EQ(hero->collisions, expected);
        return;
    }
    auto body = PhysicsWorld::bodyOf(*coin);
    switch (GetParam()) {
        case Disposal::RemoveSelf:
        case Disposal::RemoveBody:
            EXPECT_EQ(body, nullptr);
            EXPECT_EQ(world.bodyCount(), 1u);
            break;
        case Disposal::RemoveAndAddAgain:
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(body->exists());
            // The position passes through Box2D's metres in single precision, so a small tolerance
            // is needed.
            EXPECT_NEAR(body->position().x, 400, 1e-3);
            break;
        case Disposal::Deactivate:
            EXPECT_FALSE(body->isBodyActive());
            break;
        case Disposal::DropHost: break;
    }
    // A removed host hears nothing after its removal; the others got their own "ended".
    const Strings coinHeard = coin->collisions;
    // Which side hears the beginning first is left open: the coin either heard it before it was
    // removed or heard nothing. Taking away only the body leaves the host listening, so the other
    // cases do get the end.
    if (GetParam() == Disposal::RemoveSelf)
        EXPECT_TRUE(coinHeard.empty() || coinHeard == Strings{"began hero 1 1"});
    else
        EXPECT_EQ(coinHeard.back(), "ended hero 1 1");
    frames(30);  // the hero falls on without meeting the coin again
    EXPECT_EQ(hero->collisions, expected);
    // The hero is well past the coin's height of 140, so the unchanged list means there was no
    // second contact.
    EXPECT_GT(hero->y, 150);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsDisposalTest,
                         ::testing::Values(Disposal::RemoveSelf, Disposal::RemoveBody, Disposal::RemoveAndAddAgain,
                                           Disposal::Deactivate, Disposal::DropHost));

TEST_F(PhysicsTest, EndsCausedBetweenFramesArriveWithTheNextDeliveryEvenWhilePaused) {
    auto floor = FakeBodyHost::make("floor", 100, 200);
    addFloor(floor);
    auto box = FakeBodyHost::make("box", 100, 170);
    add(box, {.fixtures = {boxFixture(20, 20)}});
    floor->recordCollisions();
    // One second, enough for the box to drop 10 and settle on the floor.
    frames(60);
    EXPECT_EQ(floor->collisions, Strings{"began box 1 1"});
    world.pause();
    box->removeSelf();  // e.g. from a timer
    // The end is not delivered inside the call that caused it.
    EXPECT_EQ(floor->collisions.size(), 1u);
    // A paused world makes no step in this frame, but it still delivers what is waiting.
    frames(1);
    EXPECT_EQ(floor->collisions, (Strings{"began box 1 1", "ended box 1 1"}));
}

// ---- switches -------------------------------------------------------------------------------

TEST_F(PhysicsTest, SensorSwitchLetsABodyThroughAndBack) {
    auto floor = FakeBodyHost::make("floor", 100, 200);
    addFloor(floor);
    floor->recordCollisions();
    auto ghost = FakeBodyHost::make("ghost", 60, 150);
    auto solid = FakeBodyHost::make("solid", 140, 150);
    auto ghostBody = add(ghost, {.fixtures = {boxFixture(20, 20)}});
    auto solidBody = add(solid, {.fixtures = {boxFixture(20, 20)}});
    // Set before the ghost reaches the floor, so their contact begins as a sensor contact, which
    // is reported but does not hold the body up.
    ghostBody->setSensor(true);
    EXPECT_TRUE(ghostBody->isSensor());
    frames(40);
    EXPECT_GT(ghost->y, 230);                // fell through the floor
    EXPECT_NEAR(solid->y, 180, 0.5);         // rests on it
    // Sorted because the two bodies' events may come in either order.
    std::sort(floor->collisions.begin(), floor->collisions.end());
    EXPECT_EQ(floor->collisions, (Strings{"began ghost 1 1", "began solid 1 1", "ended ghost 1 1"}));
    // This body already rests on the floor, so the switch has to act on an existing contact, not
    // just on new ones.
    solidBody->setSensor(true);
    frames(40);
    EXPECT_GT(solid->y, 230);
    ghostBody->setSensor(false);
    EXPECT_FALSE(ghostBody->isSensor());
}

TEST_F(PhysicsTest, GravityScaleZeroKeepsVelocityConstant) {
    auto still = FakeBodyHost::make("still", 50, 50);
    auto moving = FakeBodyHost::make("moving", 150, 50);
    auto stillBody = add(still, {.fixtures = {circleFixture(5)}, .gravityScale = 0});
    auto movingBody = add(moving, {.fixtures = {circleFixture(5)}});
    movingBody->setGravityScale(0);
    movingBody->setLinearVelocity(0, 200);
    // Sixty steps make one second, so 200 units per second carry the body from 50 to 250.
    frames(60);
    EXPECT_EQ(still->y, 50);
    // A body that does not move is not written back, which is why its y can be compared exactly.
    EXPECT_EQ(still->writeBacks, 0);
    EXPECT_NEAR(moving->y, 250, 0.1);
    EXPECT_NEAR(movingBody->linearVelocity().y, 200, 1e-3);
    EXPECT_EQ(movingBody->gravityScale(), 0);
    EXPECT_EQ(stillBody->linearVelocity().y, 0);
}

TEST_F(PhysicsTest, InactiveBodyStopsAndEndsItsContactsUntilReactivated) {
    auto floor = FakeBodyHost::make("floor", 100, 200);
    addFloor(floor);
    auto box = FakeBodyHost::make("box", 100, 170);
    auto body = add(box, {.fixtures = {boxFixture(20, 20)}});
    box->recordCollisions();
    auto faller = FakeBodyHost::make("faller", 300, 0);
    auto fallerBody = add(faller, {.fixtures = {circleFixture(5)}, .isBodyActive = false});
    frames(30);
    EXPECT_EQ(box->collisions, Strings{"began floor 1 1"});
    EXPECT_EQ(faller->y, 0);  // made inactive: never moved
    // Switching off ends the contact although the box stays where it is.
    body->setBodyActive(false);
    EXPECT_FALSE(body->isBodyActive());
    frames(30);
    EXPECT_EQ(box->collisions, (Strings{"began floor 1 1", "ended floor 1 1"}));
    body->setBodyActive(true);
    fallerBody->setBodyActive(true);
    // The box still sits on the floor, so its contact begins anew almost at once. The faller needs
    // a step or two to gain any height.
    frames(2);
    EXPECT_EQ(box->collisions, (Strings{"began floor 1 1", "ended floor 1 1", "began floor 1 1"}));
    EXPECT_GT(faller->y, 0);
}

TEST_F(PhysicsTest, SleepSwitches) {
    auto floor = FakeBodyHost::make("floor", 100, 200);
    addFloor(floor);
    auto sleeper = FakeBodyHost::make("sleeper", 60, 170);
    auto insomniac = FakeBodyHost::make("insomniac", 140, 170);
    auto sleeperBody = add(sleeper, {.fixtures = {boxFixture(20, 20)}});
    auto insomniacBody = add(insomniac, {.fixtures = {boxFixture(20, 20)}, .isSleepingAllowed = false});
    // Two seconds, enough for the box that may sleep to come to rest and do so.
    frames(120);
    EXPECT_FALSE(sleeperBody->isAwake());
    EXPECT_TRUE(insomniacBody->isAwake());
    EXPECT_FALSE(insomniacBody->isSleepingAllowed());
    // Taken once the body is asleep, so the frames that follow must add nothing.
    const int writes = sleeper->writeBacks;
    frames(30);
    EXPECT_EQ(sleeper->writeBacks, writes);  // an asleep body is not written back

    // Put to sleep in the air, it hangs there until woken.
    auto hanging = FakeBodyHost::make("hanging", 300, 0);
    // Gravity does not act on a sleeping body, so it needs no support to stay up.
    auto hangingBody = add(hanging, {.fixtures = {circleFixture(5)}, .isAwake = false});
    frames(30);
    EXPECT_EQ(hanging->y, 0);
    hangingBody->setAwake(true);
    frames(30);
    EXPECT_GT(hanging->y, 10);
}

TEST_F(PhysicsTest, RotationSwitches) {
    auto spinner = FakeBodyHost::make("spinner", 100, 100);
    auto body = add(spinner, {.fixtures = {circleFixture(10)}, .gravityScale = 0});
    // Angular velocity is in degrees per second: 360 for half a second turns the host by 180.
    body->setAngularVelocity(360);
    EXPECT_NEAR(body->angularVelocity(), 360, 1e-3);
    frames(30);
    EXPECT_NEAR(spinner->rotation, 180, 0.01);
    body->setFixedRotation(true);  // also stops the spin
    EXPECT_TRUE(body->isFixedRotation());
    frames(30);
    EXPECT_NEAR(spinner->rotation, 180, 0.01);
    // A fixed rotation stops the physics from turning the body, but the host may still set its
    // angle.
    spinner->setRotation(0);  // rotation reset
    EXPECT_NEAR(body->rotation(), 0, 1e-6);
}

TEST_F(PhysicsTest, LinearDampingSlowsABody) {
    auto damped = FakeBodyHost::make("damped", 0, 100);
    auto body = add(damped, {.fixtures = {circleFixture(5)}, .gravityScale = 0});
    body->setLinearDamping(2);
    body->setLinearVelocity(300, 0);
    frames(60);
    // Box2D divides the velocity by 1 + damping x step in each step. With 2 and 1/60 that is a
    // factor of about 0.968, and after 60 steps about 42 of the 300 are left.
    EXPECT_NEAR(body->linearVelocity().x, 300 * std::pow(1 / (1 + 2.0 / 60), 60), 0.5);
    EXPECT_EQ(body->linearDamping(), 2);
}

TEST_F(PhysicsTest, FrictionChangeReachesLiveContacts) {
    for (bool slippery : {false, true}) {
        // Each pass gets a world of its own, so the contact is always made with the friction of 1
        // and changed only afterwards.
        testing_support::TestApp local;
        auto& w = local->get<PhysicsWorld>();
        w.start();
        auto floor = FakeBodyHost::make("floor", 100, 200);
        // Wide enough that a box sliding at 200 for half a second, 100 units, stays on it.
        FixtureDef ground = boxFixture(600, 20);
        ground.friction = 1;
        w.addBody(*floor, {.type = BodyType::Static, .fixtures = {ground}});
        auto box = FakeBodyHost::make("box", 100, 180);
        FixtureDef f = boxFixture(20, 20);
        f.friction = 1;
        // With its rotation fixed the box can only slide; otherwise friction could tip it over.
        auto body = w.addBody(*box, {.fixtures = {f}, .isFixedRotation = true});
        local->runtime().advanceFrames(60);  // the contact is established
        // Box2D stores the mixed friction in a contact when it is made and does not renew it when
        // a fixture changes. The setter has to update the live contacts, or the resting box would
        // go on braking.
        if (slippery) body->setFriction(0);
        EXPECT_EQ(body->friction(), slippery ? 0 : 1);
        body->setLinearVelocity(200, 0);
        local->runtime().advanceFrames(30);
        if (slippery)
            EXPECT_NEAR(body->linearVelocity().x, 200, 1) << "the live contact kept its old friction";
        else
            EXPECT_LT(body->linearVelocity().x, 1);
    }
}

TEST_F(PhysicsTest, MassFollowsDensityAndZeroDensityStillFalls) {
    auto dense = FakeBodyHost::make("dense", 100, 100);
    FixtureDef f = boxFixture(30, 30);  // one square metre
    f.density = 2;
    // The density of 2 on one square metre gives a mass of 2.
    EXPECT_NEAR(add(dense, {.type = BodyType::Dynamic, .fixtures = {f}})->mass(), 2, 1e-4);
    auto weightless = FakeBodyHost::make("weightless", 200, 100);
    FixtureDef s = circleFixture(20);
    s.density = 0;
    s.isSensor = true;
    auto body = add(weightless, {.fixtures = {s}});
    // Box2D gives a dynamic body without mass a mass of 1, so that it can still fall.
    EXPECT_EQ(body->mass(), 1);
    body->setFixedRotation(true);  // Box2D recomputes the mass here
    EXPECT_EQ(body->mass(), 1);
    frames(30);
    EXPECT_GT(weightless->y, 110);
}

// ---- host writes and write-back -------------------------------------------------------------

TEST_F(PhysicsTest, HostWritesMoveBodiesAndStepsWriteBack) {
    auto mover = FakeBodyHost::make("mover", 50, 60, 30);
    auto body = add(mover, {.fixtures = {boxFixture(10, 10)}, .gravityScale = 0, .isFixedRotation = true});
    EXPECT_NEAR(body->position().x, 50, 1e-4);
    EXPECT_NEAR(body->position().y, 60, 1e-4);
    EXPECT_NEAR(body->rotation(), 30, 1e-4);
    mover->moveTo(200, 10);
    mover->setRotation(-45);
    EXPECT_NEAR(body->position().x, 200, 1e-4);
    EXPECT_NEAR(body->position().y, 10, 1e-4);
    EXPECT_NEAR(body->rotation(), -45, 1e-4);
    frames(5);
    // Moves made by the host go to the body and are not echoed back by the step. The host's x
    // stays exactly 200, with no rounding through metres.
    EXPECT_EQ(mover->writeBacks, 0);  // the body did not move by itself
    EXPECT_EQ(mover->x, 200);

    body->setGravityScale(1);
    body->setLinearVelocity(60, 0);
    double lastY = mover->y;
    for (int i = 0; i < 10; ++i) {
        frames(1);
        EXPECT_GT(mover->y, lastY);
        EXPECT_NEAR(mover->x, body->position().x, 1e-9);
        lastY = mover->y;
    }
    // One write-back per step in which the body moved.
    EXPECT_EQ(mover->writeBacks, 10);

    // A static body placed by its host is met where it was put.
    auto shelf = FakeBodyHost::make("shelf", 500, 500);
    addFloor(shelf);
    // The shelf is 20 high, so its top is 30 below the falling box's centre, and the box, 10 high,
    // has 25 left to fall.
    shelf->moveTo(body->position().x, mover->y + 40);
    mover->recordCollisions();
    frames(30);
    EXPECT_EQ(mover->collisions, Strings{"began shelf 1 1"});
    // A static body is moved only by its host, so no step writes it back.
    EXPECT_EQ(shelf->writeBacks, 0);
}

// Every step writes back each enabled dynamic body that moved and no disabled one, through
// switches off and on in any order and removals of enabled and disabled bodies alike.
TEST_F(PhysicsTest, WriteBackFollowsEachBodysSwitchThroughRemovals) {
    constexpr int kBodies = 5;
    std::vector<Host> hosts;
    std::vector<std::shared_ptr<Body>> bodies;
    // The switch states and removals the test expects. They are kept apart from the bodies, so a
    // wrong switch in the world cannot hide itself.
    std::vector<bool> on, gone(kBodies, false);
    for (int i = 0; i < kBodies; ++i) {
        // The bodies are 40 apart with a radius of 5, and all fall freely. They never meet or come
        // to rest, so each enabled one moves in every step.
        hosts.push_back(FakeBodyHost::make("body" + std::to_string(i), 40.0 * i, 0));
        // Bodies 0, 2 and 4 start enabled, 1 and 3 disabled.
        on.push_back(i % 2 == 0);
        bodies.push_back(add(hosts.back(), {.fixtures = {circleFixture(5)}, .isBodyActive = on.back()}));
    }
    enum class Do { Off, On, Remove };
    struct Change {
        int body;
        Do what;
    };
    // Bodies 2 and 1 are removed while enabled and 3 while disabled. At the end 0 and 4 are left,
    // both enabled.
    const Change changes[] = {{0, Do::Off}, {1, Do::On},     {4, Do::Off}, {1, Do::Off}, {2, Do::Remove},
                              {3, Do::On},  {4, Do::On},     {1, Do::On},  {3, Do::Off}, {3, Do::Remove},
                              {0, Do::On},  {1, Do::Remove}, {0, Do::Off}, {0, Do::On}};
    auto stepAndCheck = [&](const std::string& after) {
        std::vector<int> before;
        // Counts are taken just before the step, so each difference below belongs to that step
        // alone.
        for (const Host& h : hosts) before.push_back(h->writeBacks);
        frames(1);
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            if (gone[i]) continue;
            // Exactly one write-back is expected: a body listed twice would show 2, and one lost
            // from the list 0.
            EXPECT_EQ(hosts[i]->writeBacks - before[i], on[i] ? 1 : 0) << "body " << i << " after " << after;
        }
    };
    stepAndCheck("the start");
    for (const Change& c : changes) {
        const auto i = static_cast<std::size_t>(c.body);
        if (c.what == Do::Remove) {
            EXPECT_TRUE(world.removeBody(*hosts[i]));
            gone[i] = true;
        } else {
            on[i] = c.what == Do::On;
            bodies[i]->setBodyActive(on[i]);
        }
        stepAndCheck("body " + std::to_string(c.body) + (c.what == Do::Remove ? " went" : on[i] ? " on" : " off"));
    }
}

// ---- joints ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, WeldAndPivotJointsHoldThroughFallsAndTeleports) {
    auto hero = FakeBodyHost::make("hero", 100, 100);
    auto ball = FakeBodyHost::make("ball", 100, 100);
    auto magnet = FakeBodyHost::make("magnet", 100, 100);
    auto heroBody = add(hero, {.fixtures = {filtered(boxFixture(11, 46), 2, 220)}, .isFixedRotation = true});
    // Hero and ball share category 2, and their mask of 220 lacks that bit, so they can overlap at
    // one point without pushing each other apart.
    FixtureDef ballFixture = filtered(circleFixture(23), 2, 220);
    ballFixture.density = 2;
    auto ballBody = add(ball, {.fixtures = {ballFixture}});
    FixtureDef magnetFixture = filtered(circleFixture(131), 32, 8, true);
    // Without density the large sensor gets Box2D's mass of 1 instead of one that grows with its
    // area, so it barely weighs on the hero.
    magnetFixture.density = 0;
    auto magnetBody = add(magnet, {.fixtures = {magnetFixture}, .isFixedRotation = true});
    auto weld = world.newWeldJoint(*heroBody, *ballBody, 100, 100);
    auto pivot = world.newPivotJoint(*heroBody, *magnetBody, 100, 100);
    EXPECT_EQ(weld->kind(), engine::Joint::Kind::Weld);
    EXPECT_EQ(world.jointCount(), 2u);
    heroBody->setLinearVelocity(120, 0);
    frames(30);
    EXPECT_GT(hero->y, 120);
    // All three started at one point, so holding together means having equal positions; the
    // tolerance is for the solver.
    for (const Host& h : {ball, magnet}) {
        EXPECT_NEAR(h->x, hero->x, 0.05) << h->name;
        EXPECT_NEAR(h->y, hero->y, 0.05) << h->name;
    }
    // Teleport all three together, as the run does.
    for (const Host& h : {hero, ball, magnet}) h->moveTo(40, 40);
    // The offsets between the bodies are still zero after the move, so the joints have nothing to
    // pull straight. Moving only one of them would make the joints drag the others.
    frames(20);
    for (const Host& h : {ball, magnet}) {
        EXPECT_NEAR(h->x, hero->x, 0.05) << h->name;
        EXPECT_NEAR(h->y, hero->y, 0.05) << h->name;
    }
    // Removing a body takes its joints along.
    world.removeBody(*magnet);
    EXPECT_FALSE(pivot->exists());
    EXPECT_TRUE(weld->exists());
    EXPECT_EQ(world.jointCount(), 1u);
    EXPECT_TRUE(world.removeJoint(*weld));
    // A second removal finds nothing to remove and returns false.
    EXPECT_FALSE(world.removeJoint(*weld));
    EXPECT_EQ(world.jointCount(), 0u);
}

TEST_F(PhysicsTest, JointToAnInactiveSleepingBodyDoesNotHoldTheOther) {
    auto hero = FakeBodyHost::make("hero", 100, 100);
    auto ball = FakeBodyHost::make("ball", 100, 100);
    auto free = FakeBodyHost::make("free", 300, 100);
    auto heroBody = add(hero, {.fixtures = {boxFixture(11, 46)}, .isFixedRotation = true});
    auto ballBody = add(ball, {.fixtures = {circleFixture(23)}, .isAwake = false, .isBodyActive = false});
    // A twin of the hero without a joint, starting at the same height; it shows how a body falls
    // when nothing holds it.
    add(free, {.fixtures = {boxFixture(11, 46)}, .isFixedRotation = true});
    // Box2D leaves out a joint while one of its bodies is disabled, so the weld exists but has no
    // effect yet.
    world.newWeldJoint(*heroBody, *ballBody, 100, 100);
    frames(30);
    EXPECT_NEAR(hero->y, free->y, 1e-6);  // falls as if alone
    EXPECT_EQ(ball->y, 100);
    // The ball form: wake the ball where the hero is and switch it on; the weld carries both.
    ball->moveTo(hero->x, hero->y);
    // The ball has been moved to the hero first. Switched on at its old place, it would be pulled
    // over by the weld, and the hero with it.
    ballBody->setAwake(true);
    ballBody->setBodyActive(true);
    frames(30);
    EXPECT_NEAR(ball->y, hero->y, 0.05);
    // The ball started at 100 and was carried down, so the two being close together is not just
    // the result of both standing still.
    EXPECT_GT(ball->y, 130);
}

TEST_F(PhysicsTest, TouchJointPullsTowardATargetThatCanBeMovedAndRead) {
    auto dragged = FakeBodyHost::make("dragged", 100, 100);
    auto body = add(dragged, {.fixtures = {filtered(boxFixture(40, 40), 1, 0xFFFF, true)},
                              .gravityScale = 0,
                              .isFixedRotation = true,
                              .linearDamping = 22});
    // The joint takes hold at the body's centre, so the centre itself ends up at the target.
    auto joint = world.newTouchJoint(*body, 100, 100, {.maxForce = 1000000, .frequency = 10000, .dampingRatio = 1});
    EXPECT_EQ(joint->kind(), engine::Joint::Kind::Touch);
    EXPECT_EQ(joint->maxForce(), 1000000);
    EXPECT_EQ(joint->frequency(), 10000);
    EXPECT_EQ(joint->dampingRatio(), 1);
    joint->setTarget(150, 120);
    EXPECT_NEAR(joint->target().x, 150, 1e-4);
    EXPECT_NEAR(joint->target().y, 120, 1e-4);
    // The stiff spring and large force bring the body to its target within ten steps, and the
    // damping keeps it from swinging past.
    frames(10);
    EXPECT_NEAR(dragged->x, 150, 0.5);
    EXPECT_NEAR(dragged->y, 120, 0.5);

    // Asleep: moving the target wakes it. Inactive: nothing moves, nothing breaks.
    body->setAwake(false);
    joint->setTarget(100, 100);
    EXPECT_TRUE(body->isAwake());
    frames(10);
    EXPECT_NEAR(dragged->x, 100, 0.5);
    body->setBodyActive(false);
    // The target set while the body is off is remembered, and the body goes there once it is
    // switched on again.
    joint->setTarget(200, 200);
    frames(10);
    EXPECT_NEAR(dragged->x, 100, 0.5);
    body->setBodyActive(true);
    frames(10);
    EXPECT_NEAR(dragged->x, 200, 0.5);

    joint->setMaxForce(5);
    joint->setFrequency(2);
    joint->setDampingRatio(0.5);
    EXPECT_EQ(joint->maxForce(), 5);
    EXPECT_EQ(joint->frequency(), 2);
    EXPECT_EQ(joint->dampingRatio(), 0.5);
    joint->remove();
    EXPECT_FALSE(joint->exists());
    EXPECT_NEAR(joint->target().x, 200, 1e-4);  // still readable
    // A removed joint ignores writes, so its handle can be kept and used after the joint is gone.
    joint->setTarget(0, 0);                       // and harmless
}

// ---- pause, stop, teardown ------------------------------------------------------------------

TEST_F(PhysicsTest, PauseFreezesAndKeepsVelocities) {
    auto faller = FakeBodyHost::make("faller", 100, 0);
    auto body = add(faller, {.fixtures = {circleFixture(5)}});
    body->setLinearVelocity(30, 0);
    frames(20);
    world.pause();
    EXPECT_FALSE(world.isRunning());
    const double x = faller->x, y = faller->y;
    // Kept so that the checks can ask for exactly equal values: a pause must not lose speed or add
    // a step of gravity.
    const auto v = body->linearVelocity();
    frames(30);
    EXPECT_EQ(faller->x, x);
    EXPECT_EQ(faller->y, y);
    EXPECT_EQ(body->linearVelocity().x, v.x);
    EXPECT_EQ(body->linearVelocity().y, v.y);
    world.start();
    frames(1);
    EXPECT_GT(faller->y, y);
    // Gravity goes on adding to the speed the body had before the pause instead of starting again
    // from zero.
    EXPECT_GT(body->linearVelocity().y, v.y);
}

TEST_F(PhysicsTest, NothingStepsBeforeStartAndStopEmptiesTheWorld) {
    // Undoes the start made in SetUp, so that bodies and joints are added to a world that does not
    // step.
    world.stop();
    auto faller = FakeBodyHost::make("faller", 100, 0);
    auto body = add(faller, {.fixtures = {circleFixture(5)}});
    auto other = FakeBodyHost::make("other", 100, 0);
    auto otherBody = add(other, {.fixtures = {circleFixture(5)}});
    auto weld = world.newWeldJoint(*body, *otherBody, 100, 0);
    frames(10);
    EXPECT_EQ(faller->y, 0);
    world.stop();
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_EQ(world.jointCount(), 0u);
    EXPECT_FALSE(body->exists());
    EXPECT_FALSE(weld->exists());
    // Stopping also clears the host's link to its body. Without that the host could not be added
    // again further down, as a host may have only one body.
    EXPECT_EQ(faller->link, nullptr);
    body->setLinearVelocity(1, 1);  // a handle of a removed body ignores writes
    // The handle outlives its body: it takes the write without effect and reads zero.
    EXPECT_EQ(body->linearVelocity().x, 0);
    world.start();
    add(faller, {.fixtures = {circleFixture(5)}});
    frames(10);
    EXPECT_GT(faller->y, 0);
}

TEST_F(PhysicsTest, StopInsideAListenerEndsTheDelivery) {
    auto hero = FakeBodyHost::make("hero", 100, 100);
    add(hero, {.fixtures = {filtered(circleFixture(10), 2, 220)}, .gravityScale = 0});
    std::vector<Host> coins;
    for (double x : {95.0, 105.0}) {
        coins.push_back(FakeBodyHost::make("coin", x, 100));
        // Both coins overlap the hero from the start, so one step yields two beginnings. The coins
        // do not accept each other's category and add no contact of their own.
        add(coins.back(), {.fixtures = {filtered(circleFixture(10), 8, 34, true)}, .gravityScale = 0});
    }
    int heard = 0;
    (void)hero->events.add("collision", [&](const vl::Value&) {
        ++heard;
        // Empties the world in the middle of a delivery, while the second contact is still waiting
        // to be heard.
        world.stop();
        return false;
    });
    frames(3);
    // The second beginning is dropped, and so are the ends that removing the bodies causes.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_FALSE(world.isRunning());
}

TEST(PhysicsLifetime, HostsMayOutliveTheWorldAndTheWorldItsHosts) {
    auto survivor = FakeBodyHost::make("survivor", 10, 10);
    // Declared outside the block so that it outlives the app and its world.
    std::shared_ptr<Body> handle;
    {
        testing_support::TestApp app;
        auto& world = app->get<PhysicsWorld>();
        world.start();
        handle = world.addBody(*survivor, {.fixtures = {circleFixture(5)}});
        {
            auto shortLived = FakeBodyHost::make("shortLived", 10, 10);
            world.addBody(*shortLived, {.fixtures = {circleFixture(5)}});
        }
        // The short-lived host is gone and took its body with it, which leaves the survivor's.
        EXPECT_EQ(world.bodyCount(), 1u);
        // Steps with one host already destroyed, so nothing left over from it may be used.
        app->runtime().advanceFrames(2);
    }
    EXPECT_FALSE(handle->exists());
    // With the world gone, moving the host or removing it must not reach into freed memory.
    survivor->moveTo(1, 2);  // the link is inert now
    survivor->removeSelf();
}

// ---- vertex lists ---------------------------------------------------------------------------

// A fixture's vertex list keeps a polygon's numbers in place and a longer list on the heap; at
// either size it copies, moves, compares, empties and converts like the list it stands for.
TEST(VertexListTest, BehavesAsAListAtEverySize) {
    // The sizes are an empty list, a triangle, a list that just fills the space in place, one
    // number more, which needs the heap, and one far beyond it.
    for (std::size_t n : {std::size_t{0}, std::size_t{6}, VertexList::kInPlace, VertexList::kInPlace + 1, std::size_t{40}}) {
        SCOPED_TRACE(n);
        VertexList list;
        std::vector<double> want;
        for (std::size_t i = 0; i < n; ++i) {
            // Halves are exact in binary, so every comparison can be exact.
            list.push_back(0.5 * static_cast<double>(i) - 3);
            want.push_back(0.5 * static_cast<double>(i) - 3);
        }
        ASSERT_EQ(list.size(), n);
        EXPECT_EQ(list.empty(), n == 0);
        EXPECT_EQ(std::vector<double>(list.begin(), list.end()), want);

        VertexList copy = list;
        EXPECT_EQ(copy, list);
        if (n > 0) {
            // If the copy shared its numbers with the original, the change would show in both.
            copy[n - 1] += 1;  // the copy has numbers of its own
            EXPECT_FALSE(copy == list);
            EXPECT_EQ(list[n - 1], want.back());
        }
        VertexList moved = std::move(list);
        EXPECT_EQ(std::vector<double>(moved.begin(), moved.end()), want);
        EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
        list.push_back(7);          // and usable again
        EXPECT_EQ(std::vector<double>(list.begin(), list.end()), std::vector<double>{7});

        // Begins with other numbers in it, so the assignment has to replace a list that is not
        // empty, by a shorter or a longer one.
        VertexList assigned = {1, 2, 3};
        assigned = moved;
        EXPECT_EQ(assigned, moved);
        // The target now holds numbers from the line before, and the move has to let go of those
        // first.
        assigned = std::move(moved);
        EXPECT_EQ(std::vector<double>(assigned.begin(), assigned.end()), want);

        const vl::Value value = vl::toValue(assigned);
        ASSERT_TRUE(value.isTable());
        EXPECT_EQ(value.asTable()->array().size(), n);
        EXPECT_EQ(vl::fromValue<VertexList>(value), assigned);
        // The table is the same as for a plain list of numbers, so it also reads back as an
        // ordinary vector.
        EXPECT_EQ(vl::fromValue<std::vector<double>>(value), want);

        assigned.clear();
        EXPECT_TRUE(assigned.empty());
        EXPECT_EQ(assigned, VertexList{});
    }
}

// ---- malformed definitions ------------------------------------------------------------------

TEST_F(PhysicsTest, MalformedFixturesAreRefusedAndLeaveNothingBehind) {
    struct Case {
        std::vector<double> shape;
        std::optional<double> radius;
        const char* message;
    };
    // The shapes have two vertices, an odd count of numbers, nine vertices, three points on one
    // line and a triangle too small to count. Then come a zero radius and a fixture with neither
    // shape nor radius.
    const Case cases[] = {
        {{0, 0, 10, 0}, {}, "physics.addBody: a shape needs 3 to 8 vertices as x, y pairs"},
        {{0, 0, 10, 0, 10}, {}, "physics.addBody: a shape needs 3 to 8 vertices as x, y pairs"},
        {std::vector<double>(18, 1.0), {}, "physics.addBody: a shape needs 3 to 8 vertices as x, y pairs"},
        {{0, 0, 10, 0, 20, 0}, {}, "physics.addBody: a shape has no area"},
        {{0, 0, 0.01, 0, 0, 0.01}, {}, "physics.addBody: a shape has no area"},
        {{}, 0.0, "physics.addBody: a radius must be a positive number"},
        {{}, {}, "physics.addBody: a fixture needs a shape or a radius"},
    };
    auto host = FakeBodyHost::make("host", 0, 0);
    for (const Case& c : cases) {
        FixtureDef bad;
        bad.shape.assign(c.shape.begin(), c.shape.end());
        bad.radius = c.radius;
        try {
            // The bad fixture comes second, after a good one, so a refusal must not leave a
            // half-made body with the first fixture on it.
            add(host, {.fixtures = {circleFixture(5), bad}});
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const vl::Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(world.bodyCount(), 0u);
        // The host has to stay free, or the valid add after the loop would be refused.
        EXPECT_EQ(host->link, nullptr);
    }
    add(host, {.fixtures = {circleFixture(5)}});
    // A host that already has a body is refused a second one, and the first stays in place.
    EXPECT_THROW(add(host, {.fixtures = {circleFixture(5)}}), vl::Error);
    EXPECT_EQ(world.bodyCount(), 1u);
}

TEST_F(PhysicsTest, PolygonsOfEitherWindingCollideAlike) {
    auto forward = FakeBodyHost::make("forward", 100, 200);
    auto backward = FakeBodyHost::make("backward", 400, 200);
    FixtureDef f = boxFixture(100, 20);
    add(forward, {.type = BodyType::Static, .fixtures = {f}});
    FixtureDef r;
    // Walks the vertices backwards in pairs, keeping x before y. With eight numbers it takes 6 and
    // 7, then 4 and 5, down to 0 and 1, and stops at 0 before the unsigned index could wrap round.
    for (std::size_t i = f.shape.size(); i >= 2; i -= 2) {
        r.shape.push_back(f.shape[i - 2]);
        r.shape.push_back(f.shape[i - 1]);
    }
    add(backward, {.type = BodyType::Static, .fixtures = {r}});
    auto a = FakeBodyHost::make("a", 100, 150);
    auto b = FakeBodyHost::make("b", 400, 150);
    add(a, {.fixtures = {circleFixture(10)}});
    add(b, {.fixtures = {circleFixture(10)}});
    frames(60);
    EXPECT_NEAR(a->y, 180, 0.5);
    // Exactly equal, not just near: the reversed list must give the same collision shape.
    EXPECT_EQ(a->y, b->y);
    const auto shapes = world.debugShapes();
    // Two floors and two balls with one fixture each.
    ASSERT_EQ(shapes.size(), 4u);
    int polygons = 0;
    for (const auto& s : shapes)
        if (!s.isCircle) {
            ++polygons;
            EXPECT_EQ(s.vertices.size(), 4u);
        }
    EXPECT_EQ(polygons, 2);
}

}  // namespace
