// Display objects as physics hosts: the real tree and the real world together.
#include <gtest/gtest.h>

#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace engine;

// Each test gets a fresh app with a falling ball above a static floor, both children of one group
// on the stage. SetUp places the objects, gives them bodies and starts the world; the tests then
// advance frames and compare the display objects with their bodies. Positions flow both ways:
// steps write to the objects, and setting a position moves the body.
struct DisplayPhysics : ::testing::Test {
    // Must stay declared before world, whose initialiser uses it; members are initialised in
    // declaration order.
    testing_support::TestApp t;
    PhysicsWorld& world = t->get<PhysicsWorld>();
    std::shared_ptr<Group> layer = Group::create();
    std::shared_ptr<Circle> ball = Circle::create(10);
    std::shared_ptr<Rect> floor = Rect::create(200, 20);

    void SetUp() override {
        t->get<Display>().stage()->insert(layer);
        layer->insert(ball);
        layer->insert(floor);
        ball->setPosition(100, 100);
        floor->setPosition(100, 300);
        FixtureDef circle;
        circle.radius = 10;
        FixtureDef box;
        // Corner x, y pairs around the body's origin, matching the 200 x 20 rectangle: with the
        // floor at y 300, its top is at 290.
        box.shape = {-100, -10, 100, -10, 100, 10, -100, 10};
        world.addBody(*ball, BodyDef{.fixtures = {circle}});
        world.addBody(*floor, BodyDef{.type = BodyType::Static, .fixtures = {box}});
        world.start();
    }
};

TEST_F(DisplayPhysics, StepsWriteBackAndWritesMoveTheBody) {
    t->runtime().advanceFrames(30);
    EXPECT_GT(ball->y(), 100);
    EXPECT_NEAR(ball->x(), 100, 1e-4);  // Box2D keeps floats
    // Writing the display position teleports the body; the next steps start from there.
    ball->setPosition(40, 50);
    auto body = PhysicsWorld::bodyOf(*ball);
    ASSERT_TRUE(body);
    EXPECT_NEAR(body->position().x, 40, 1e-4);
    EXPECT_NEAR(body->position().y, 50, 1e-4);
    t->runtime().advanceFrames(1);
    EXPECT_NEAR(ball->x(), 40, 1e-3);
    EXPECT_GT(ball->y(), 50);
}

TEST_F(DisplayPhysics, CollisionReachesTheDisplayObjectsListener) {
    int began = 0;
    vl::Value other;
    (void)ball->addEventListener("collision", [&](const vl::Value& e) {
        // Events of other phases are ignored, so began counts only starts of contact.
        if (e["phase"].stringOr("") == "began") {
            ++began;
            other = e["other"];
        }
        return false;
    });
    t->runtime().advanceFrames(120);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(other.asObjectOf<DisplayObject>(), floor);
    // Floor centre 300, less half its height and the ball's radius, gives 280.
    EXPECT_NEAR(ball->y(), 300 - 10 - 10, 1.0);  // resting on the floor
}

TEST_F(DisplayPhysics, RemovingAGroupRemovesTheBodiesOfItsChildren) {
    EXPECT_EQ(world.bodyCount(), 2u);
    layer->removeSelf();
    t->runtime().advanceFrames(1);
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_FALSE(PhysicsWorld::bodyOf(*ball));
}

}  // namespace
