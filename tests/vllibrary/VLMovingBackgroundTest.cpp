// The moving background's ring of images step by step on a 320 x 480 screen, its refusals, and
// the physics group carrying real Box2D bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGeometryAndPhysics.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLMovingBackground.hpp"
#include "vllibrary/VLPhysicsGroup.hpp"

namespace {

using vl::MovingBackground;
using vl::MovingBackgroundImage;
using vl::Value;

// An image info built as a rectangle of that size, named by its height.
MovingBackgroundImage rect(double w, double h) {
    return {.newImage = [w, h] { return engine::DisplayObjectPtr(engine::Rect::create(w, h)); }};
}

// (slot, y) of every image the background holds.
std::vector<std::pair<std::size_t, double>> strip(const MovingBackground& bg) {
    std::vector<std::pair<std::size_t, double>> out;
    for (std::size_t i = 0; i < bg.slotCount(); ++i)
        if (bg.slotImage(i)) out.emplace_back(i, bg.slotImage(i)->y());
    return out;
}

using Strip = std::vector<std::pair<std::size_t, double>>;

TEST(VLMovingBackground, FillsTheScreenThenStepsAlongTheRing) {
    testing_support::TestApp t;
    auto bg = MovingBackground::create(*t, {.images = {rect(320, 480), rect(320, 480)}, .sense = {0, 5}, .velocity = 10});
    EXPECT_EQ(bg->sense().y, 1);
    ASSERT_EQ(bg->slotCount(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(bg->slotInfo(i), i % 2) << i;
    // Slots are 0-based here: A in the third slot, B in the fourth.
    EXPECT_EQ(strip(*bg), (Strip{{2, 240}, {3, -240}}));
    EXPECT_EQ(bg->slotImage(2)->x(), 160);

    bg->moveBackground();
    EXPECT_EQ(strip(*bg), (Strip{{2, 250}}));
    bg->moveBackground();
    EXPECT_EQ(strip(*bg), (Strip{{2, 260}, {3, -210}, {4, -680}}));
    bg->moveBackground();
    EXPECT_EQ(strip(*bg), (Strip{{2, 270}, {3, -200}}));
    EXPECT_EQ(bg->numChildren(), 2u);
}

TEST(VLMovingBackground, VelocitySignFlipsOnlyOnAnOppositeSign) {
    testing_support::TestApp t;
    auto bg = MovingBackground::create(*t, {.images = {rect(320, 480)}, .sense = {0, 1}, .velocity = 10});
    bg->setVelocity(-10);
    EXPECT_EQ(bg->sign(), -1);
    bg->setVelocity(10);
    EXPECT_EQ(bg->sign(), 1);
    bg->setVelocity(0);
    bg->setVelocity(-10);
    EXPECT_EQ(bg->sign(), 1);
}

TEST(VLMovingBackground, HorizontalStripsAndOffsets) {
    testing_support::TestApp t;
    MovingBackgroundImage a = rect(200, 50);
    a.offsetX = vl::MovingBackgroundOffset::fixed(20);
    auto bg = MovingBackground::create(*t, {.images = {a}, .sense = {-3, 0}, .velocity = 5});
    EXPECT_EQ(bg->sign(), -1);
    // Right edge on the screen's right, the next one 20 units of gap to its left, and so on.
    ASSERT_GE(bg->numChildren(), 2u);
    EXPECT_EQ(bg->slotImage(1)->x(), 220);
    EXPECT_EQ(bg->slotImage(1)->y(), 240);
    EXPECT_EQ(bg->slotImage(2)->x(), 0);
    bg->moveBackground();
    EXPECT_EQ(bg->slotImage(1)->x(), 215);
}

TEST(VLMovingBackground, RefusesWhatCannotMakeAStrip) {
    testing_support::TestApp t;
    using testing_support::errorOf;
    EXPECT_EQ(errorOf([&] { MovingBackground::create(*t, {.images = {}, .sense = {0, 1}}); }), "list of images is empty");
    EXPECT_EQ(errorOf([&] { MovingBackground::create(*t, {.images = {rect(1, 1)}, .sense = {1, 1}}); }),
              "Sense must be either vertical or horizontal");
    EXPECT_EQ(errorOf([&] { MovingBackground::create(*t, {.images = {rect(1, 1)}, .sense = {0, 0}}); }),
              "Sense must be either vertical or horizontal");
    EXPECT_EQ(errorOf([&] { MovingBackground::create(*t, {.images = {MovingBackgroundImage{}}, .sense = {0, 1}}); }),
              "ERROR: VLMovingBackground - Images info not provided correctly");
    // An image without height touches an edge from outside at once and ends the filling; an
    // offset that cancels the height would never leave the screen and is refused.
    EXPECT_EQ(MovingBackground::create(*t, {.images = {rect(320, 0)}, .sense = {0, 1}})->slotCount(), 3u);
    MovingBackgroundImage back = rect(320, 100);
    back.offsetY = vl::MovingBackgroundOffset::fixed(-100);
    EXPECT_EQ(errorOf([&] { MovingBackground::create(*t, {.images = {back}, .sense = {0, 1}}); }),
              "ERROR: VLMovingBackground - images do not advance the strip");
}

TEST(VLMovingBackground, TheModuleReadsRecordsAndNormalisesTheSense) {
    testing_support::TestApp t;
    Value m = t->modules().load(vl::modules::VLMovingBackground).value;
    EXPECT_EQ(vl::objectOf(t->globals().get("VLMovingBackground")), vl::objectOf(m));
    Value sense = Value::record({{"x", 0}, {"y", 5}});
    Value builder = vl::Function([](const vl::Args&) { return Value(engine::DisplayObjectPtr(engine::Rect::create(320, 480))); });
    Value params = Value::record({{"images", Value::array({Value::record({{"newImage", builder}, {"offsetY", Value::record({{"min", 0}, {"max", 0}})}})})},
                                  {"sense", sense},
                                  {"velocity", 10}});
    Value bg = m.get("new")(params);
    EXPECT_EQ(sense.get("y").asNumber(), 1);
    bg.get("moveBackground")(bg, -10);
    EXPECT_EQ(bg.get("velocity").asNumber(), -10);
    EXPECT_EQ(bg.asObjectOf<MovingBackground>()->sign(), -1);
}

TEST(VLPhysicsGroup, CarriesItsChildrenAndStaysAtItsOrigin) {
    testing_support::TestApp t;
    Value m = t->modules().load(vl::modules::VLPhysicsGroup).value;
    Value g = m.get("newGroup")();
    auto group = g.asObjectOf<vl::PhysicsGroup>();
    ASSERT_TRUE(group);
    EXPECT_EQ(g.get("x").asNumber(), 0);
    auto a = engine::Rect::create(10, 10), b = engine::Rect::create(10, 10);
    a->setX(10);
    b->setX(20);
    group->insert(a);
    group->insert(b);
    g.set("x", 5);
    EXPECT_EQ(a->x(), 15);
    EXPECT_EQ(b->x(), 25);
    EXPECT_EQ(g.get("x").asNumber(), 5);
    g.set("x", 2);
    EXPECT_EQ(a->x(), 12);
    EXPECT_EQ(b->x(), 22);
    EXPECT_EQ(group->x(), 0);
    // A child inserted later keeps its coordinates.
    auto c = engine::Rect::create(10, 10);
    c->setY(7);
    group->insert(c);
    group->setGroupY(3);
    EXPECT_EQ(c->y(), 10);
}

TEST(VLPhysicsGroup, MovesBodiesAndWeighsThemAsBox2DDoes) {
    testing_support::TestApp t;
    auto& world = t->get<engine::PhysicsWorld>();
    world.setGravity(0, 0);
    auto group = vl::PhysicsGroup::create();
    t->get<engine::Display>().stage()->insert(group);
    // Two square parts of 30 x 30 (one square metre each), densities 1 and 3: set to mass 10.
    namespace geo = vl::geometry;
    geo::Part left, right;
    left.shape = {-30, -15, 0, -15, 0, 15, -30, 15};
    right.shape = left.shape;
    geo::translatePart(right, 30, 0);
    left.density = 1;
    right.density = 3;
    geo::Body parts = geo::setBodyMass(10 * 900, {left, right});
    EXPECT_EQ(left.density, 1);  // the given parts stay as they were
    EXPECT_DOUBLE_EQ(parts[0].density, 2.5);
    EXPECT_DOUBLE_EQ(parts[1].density, 7.5);

    auto box = engine::Rect::create(60, 30);
    box->setPosition(100, 100);
    group->insert(box);
    engine::BodyDef def;
    def.fixtures = parts;
    auto body = world.addBody(*box, def);
    EXPECT_NEAR(body->mass(), 10, 1e-6);  // kg: area in square metres times density

    group->setGroupX(40);
    group->setGroupY(-20);
    t->runtime().advanceFrames(1);
    EXPECT_NEAR(box->x(), 140, 1e-6);
    EXPECT_NEAR(box->y(), 80, 1e-6);
    EXPECT_NEAR(body->position().x, 140, 1e-3);
    EXPECT_NEAR(body->position().y, 80, 1e-3);
}

}  // namespace
