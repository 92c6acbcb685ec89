// The game scene's physics shapes and the collision table: the scaled copies, and what meets
// what in the real world.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/ModuleNames.hpp"
#include "game/assets/ScreenGame/GameShapes.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using game::GameShapes;
using game::ShapeData;
namespace collision = game::collision;

// Checks the bodies that GameShapes::physicsData hands out and the collision filters their
// fixtures carry, first as plain data and then in a running simulation. The data tests compare
// stored values with quarter-scale copies and put pairs of filters through the meet function in
// both orders. The world tests turn the same quarter-scale fixtures into physics bodies, run a
// number of frames and read which contacts began. Bodies are placed before the frames are
// advanced, and the contact set is read afterwards.
TEST(GameShapes, AQuarterScaleCopy) {
    const ShapeData quarter = GameShapes::physicsData(0.25);
    const auto hero = quarter.get("hero");
    ASSERT_EQ(hero.size(), 1u);
    // Vertices are a flat list of x, y pairs, both scaled: the stored 23.5, -79 becomes 5.875,
    // -19.75. A factor of 0.25 is a power of two, so the products are exact in binary and can be
    // compared with plain equality.
    EXPECT_EQ(hero[0].shape, (engine::VertexList{5.875, -19.75, 5.875, 27, -5.125, 27, -5.125, -19.75}));
    // A polygon leaves its radius unset, which is different from a radius of 0.
    EXPECT_FALSE(hero[0].radius);
    // A circle scales through its radius: 525.137 * 0.25 = 131.28425.
    EXPECT_EQ(quarter.get("magneticSensor")[0].radius, 131.28425);
    EXPECT_EQ(quarter.get("ball")[0].radius, 23.00125);
    EXPECT_EQ(quarter.get("bobcat")[0].shape,
              (engine::VertexList{24.625, -29.375, 32.625, 18.875, 32.625, 28.625, -32.625, 28.625, -32.625, 18.875,
                                   -24.625, -29.375}));
    // Scaling touches the geometry only.
    const auto coin = quarter.get("coin")[0];
    EXPECT_EQ(coin.density, 2);
    EXPECT_TRUE(coin.isSensor);
    EXPECT_EQ(coin.filter.categoryBits, 8);
    // 34 is 32 + 2, so a coin's mask has two categories set.
    EXPECT_EQ(coin.filter.maskBits, 34);
    // Without a scale: the stored values.
    const ShapeData stored = GameShapes::physicsData();
    EXPECT_EQ(stored.get("hero")[0].shape, (engine::VertexList{23.5, -79, 23.5, 108, -20.5, 108, -20.5, -79}));
    EXPECT_EQ(stored.get("magneticSensor")[0].radius, 525.137);
}

TEST(GameShapes, EveryBodyHasOneUnnamedFixtureOfTheCategoryTable) {
    const ShapeData data = GameShapes::physicsData(0.25);
    const std::pair<const char*, engine::CollisionFilter> bodies[] = {
        {"hero", collision::kHeroFilter},          {"ball", collision::kHeroFilter},
        {"coin", collision::kCoinFilter},          {"powerup", collision::kPowerUpFilter},
        {"magneticSensor", collision::kMagnetFilter}, {"smasherSensor", collision::kSmasherFilter},
        {"bobcat", collision::kStandingObstacleFilter}, {"snake", collision::kStandingObstacleFilter},
        {"spike", collision::kSpikesFilter}};
    // Comparing the sizes makes the list above complete: a body added to the game's table without
    // a row here fails the test.
    EXPECT_EQ(data.data().size(), std::size(bodies));
    for (const auto& [name, filter] : bodies) {
        const auto fixtures = data.get(name);
        // Stops the test here if the count is wrong, since the next lines index fixture 0.
        ASSERT_EQ(fixtures.size(), 1u) << name;
        EXPECT_EQ(fixtures[0].filter.categoryBits, filter.categoryBits) << name;
        EXPECT_EQ(fixtures[0].filter.maskBits, filter.maskBits) << name;
        // With group 0 no group rule applies, so the category and mask bits alone decide a
        // contact.
        EXPECT_EQ(fixtures[0].filter.groupIndex, 0) << name;
        EXPECT_EQ(data.getFixtureId(name, 1), "") << name;
    }
}

TEST(GameShapes, EachCallGivesAnIndependentCopy) {
    ShapeData a = GameShapes::physicsData(0.25);
    const ShapeData b = GameShapes::physicsData(0.25);
    // Element 0 is the x of the hero's first vertex. Writing through data() changes copy a in
    // place, and b, made before the write, must not notice.
    a.data().at("hero")[0].fixture.shape[0] = 1000;
    a.data().at("snake")[0].fixture.radius = 1;
    EXPECT_EQ(b.get("hero")[0].shape[0], 5.875);
    EXPECT_EQ(b.get("snake")[0].radius, 23);
    // A copy made after the writes shows that the table behind physicsData was not touched either.
    EXPECT_EQ(GameShapes::physicsData(0.25).get("hero")[0].shape[0], 5.875);
}

TEST(GameShapes, UnknownBodiesAndFixturesAreProgrammingErrors) {
    const ShapeData data = GameShapes::physicsData();
    EXPECT_THROW(data.get("platform"), vl::Error);
    // Fixture numbers start at 1 and the hero has a single fixture, so 2 is past the end and 0 is
    // before the start.
    EXPECT_THROW(data.getFixtureId("hero", 2), vl::Error);
    EXPECT_THROW(data.getFixtureId("hero", 0), vl::Error);
    try {
        data.get("Hero");
    } catch (const vl::Error& e) {
        // The message quotes the name exactly as it was asked for, capital letter included, which
        // helps to find a misspelt name.
        EXPECT_STREQ(e.what(), "ERROR : Game-shapes : get - no body named \"Hero\"");
    }
}

TEST(GameShapes, TheModuleGivesTheShapes) {
    testing_support::TestApp t;
    // The module is looked up by name and cast back to its C++ type; a failed cast gives an empty
    // pointer, caught before it is used below.
    auto shapes = vl::require(*t, game::modules::assets::ScreenGame::GameShapes).asObjectOf<GameShapes>();
    ASSERT_TRUE(shapes);
    EXPECT_EQ(shapes->physicsData(0.25).get("snake")[0].radius, 23);
}

// Who meets whom, by the table alone.
TEST(CollisionTable, ResultingContacts) {
    using namespace collision;
    struct Pair {
        const char* what;
        engine::CollisionFilter a, b;
        bool meet;
    };
    // The ball has no filter of its own, so its row pairs the hero's filter with itself. The coin
    // row does the same to show that coins ignore each other.
    const Pair pairs[] = {
        {"hero, platform", kHeroFilter, kPlatformFilter, true},
        {"hero, coin", kHeroFilter, kCoinFilter, true},
        {"hero, power-up", kHeroFilter, kPowerUpFilter, true},
        {"hero, bobcat", kHeroFilter, kStandingObstacleFilter, true},
        {"hero, spikes", kHeroFilter, kSpikesFilter, true},
        {"hero, ball", kHeroFilter, kHeroFilter, false},
        {"hero, magnet", kHeroFilter, kMagnetFilter, false},
        {"hero, smasher", kHeroFilter, kSmasherFilter, false},
        {"coin, platform", kCoinFilter, kPlatformFilter, false},
        {"coin, coin", kCoinFilter, kCoinFilter, false},
        {"coin, magnet", kCoinFilter, kMagnetFilter, true},
        {"power-up, magnet", kPowerUpFilter, kMagnetFilter, false},
        {"power-up, platform", kPowerUpFilter, kPlatformFilter, false},
        {"bobcat, platform", kStandingObstacleFilter, kPlatformFilter, true},
        {"spikes, platform", kSpikesFilter, kPlatformFilter, false},
        {"bobcat, coin", kStandingObstacleFilter, kCoinFilter, false},
        {"smasher, platform", kSmasherFilter, kPlatformFilter, false},
        {"smasher, obstacle", kSmasherFilter, kStandingObstacleFilter, false},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(meet(p.a, p.b), p.meet) << p.what;
        // A contact has no first and second body, so swapping the filters must give the same
        // answer.
        EXPECT_EQ(meet(p.b, p.a), p.meet) << p.what;
    }
}

// The same in the physics world: bodies of the quarter-scale shapes over a platform box.
struct ShapesInTheWorld : ::testing::Test {
    // Must stay the first member: world below is a reference obtained from this app while the
    // members are initialised in order.
    testing_support::TestApp t;
    engine::PhysicsWorld& world = t->get<engine::PhysicsWorld>();
    ShapeData shapes = GameShapes::physicsData(0.25);
    std::shared_ptr<engine::Group> layer = engine::Group::create();
    std::set<std::pair<std::string, std::string>> contacts;  // (body, other) that began

    void SetUp() override {
        t->get<engine::Display>().stage()->insert(layer);
        world.start();
    }
    // A body named `name` at (x, y).
    std::shared_ptr<engine::Rect> body(const std::string& name, double x, double y, engine::BodyDef def) {
        // The 10 x 10 rectangle is just a carrier for the position. What collides is set by the
        // fixtures in def, whatever the size drawn.
        auto host = engine::Rect::create(10, 10);
        layer->insert(host);
        host->setPosition(x, y);
        world.addBody(*host, def);
        // The key is the object's address, so the listener can turn the other side of a contact
        // back into a name.
        names_[host.get()] = name;
        (void)host->addEventListener("collision", [this, name](const vl::Value& e) {
            // Other phases are ignored, so a pair counts once it has touched, even if it parts
            // later. Both hosts listen, so one meeting is stored twice, as (a, b) and (b, a).
            if (e["phase"].stringOr("") == "began")
                contacts.emplace(name, names_[e["other"].asObjectOf<engine::DisplayObject>().get()]);
            return false;
        });
        return host;
    }
    std::shared_ptr<engine::Rect> shaped(const std::string& shape, double x, double y,
                                         engine::BodyType type = engine::BodyType::Dynamic, double gravity = 1) {
        // The shape's name also serves as the body's name in the contact set.
        return body(shape, x, y, engine::BodyDef{.type = type, .fixtures = shapes.get(shape), .gravityScale = gravity});
    }
    // A platform section: a static 200 x 20 box centred at (160, y).
    void platform(double y) {
        engine::FixtureDef box;
        // Corners are relative to the body, so the section spans x 60 to 260, and for y = 300 its
        // top is at 290 and its bottom at 310.
        box.shape = {-100, -10, 100, -10, 100, 10, -100, 10};
        box.filter = collision::kPlatformFilter;
        body("platform", 160, y, engine::BodyDef{.type = engine::BodyType::Static, .fixtures = {box}});
    }

private:
    std::map<const engine::DisplayObject*, std::string> names_;
};

TEST_F(ShapesInTheWorld, ACoinFallsThroughAPlatform) {
    platform(300);
    auto coin = shaped("coin", 160, 250);
    t->runtime().advanceFrames(60);
    // 340 is well below the section's bottom edge at 310, so the coin has really passed it.
    EXPECT_GT(coin->y(), 340) << "it went through";
    EXPECT_TRUE(contacts.empty());
}

TEST_F(ShapesInTheWorld, ABobcatRestsOnAPlatformAndSpikesOverlapItUnseen) {
    platform(300);
    // The bobcat is 32.625 wide on each side, so at x = 100 it covers 67.375 to 132.625 and stands
    // wholly on the section.
    auto bobcat = shaped("bobcat", 100, 250);
    auto spikes = shaped("spike", 220, 290);
    t->runtime().advanceFrames(120);
    // The bobcat's feet (28.625 below its origin) stand on the platform's top (290).
    EXPECT_NEAR(bobcat->y(), 290 - 28.625, 1.0);
    EXPECT_TRUE(contacts.count({"bobcat", "platform"}));
    EXPECT_FALSE(contacts.count({"spike", "platform"}));
    EXPECT_GT(spikes->y(), 300) << "the sensor fell through";
}

TEST_F(ShapesInTheWorld, TheMagnetFindsCoinsOnly) {
    shaped("coin", 200, 200, engine::BodyType::Static);
    shaped("powerup", 120, 200, engine::BodyType::Static);
    // Coin and power-up are both 40 away, well inside the radius of 131.28425, so the filters make
    // the difference and not the distance. Zero gravity keeps the sensor in place.
    shaped("magneticSensor", 160, 200, engine::BodyType::Dynamic, 0);
    t->runtime().advanceFrames(2);
    EXPECT_EQ(contacts, (std::set<std::pair<std::string, std::string>>{{"magneticSensor", "coin"},
                                                                        {"coin", "magneticSensor"}}));
}

TEST_F(ShapesInTheWorld, TheHeroMeetsPickupsObstaclesAndPlatformsButNotItsBall) {
    platform(300);
    shaped("coin", 160, 200, engine::BodyType::Static);
    shaped("powerup", 160, 240, engine::BodyType::Static);
    // The ball reaches down to about 123 and the hero's top is at 100.25, so the two overlap from
    // the start and a wrong filter would show at once.
    shaped("ball", 160, 100);
    shaped("hero", 160, 120);
    t->runtime().advanceFrames(90);
    for (const char* other : {"coin", "powerup", "platform"}) {
        EXPECT_TRUE(contacts.count({"hero", other})) << other;
        EXPECT_TRUE(contacts.count({"ball", other})) << other;
    }
    EXPECT_FALSE(contacts.count({"hero", "ball"}));
}

}  // namespace
