// Platforms on real Box2D bodies: the fixtures of each type, the strip of pooled tiles, the
// pass-through sensor, the moving type's legs and the breaking types' timings on the clock.
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Platform.hpp"
#include "game/Sprites/SpritePlatform.hpp"
#include "game/assets/ScreenGame/GameShapes.hpp"
#include "game/ModuleNames.hpp"
#include "tests/game/PlatformParams.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLRequire.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace game;
using testing_support::TestApp;

// x1, y1, ... of a box listed right-top, right-bottom, left-bottom, left-top.
engine::VertexList box(double left, double right, double top, double bottom) {
    return {right, top, right, bottom, left, bottom, left, top};
}

struct Platforms : ::testing::Test {
    TestApp t;
    std::shared_ptr<engine::Group> parent = engine::Group::create();
    void SetUp() override { t->get<engine::Display>().stage()->insert(parent); }

    static PlatformParams generated(std::string_view type, std::vector<Hole> holes) {
        return shaft_tests::generatedPlatform(type, std::move(holes));
    }
    std::shared_ptr<Platform> make(PlatformParams p) {
        auto platform = Platform::create(*t, std::move(p));
        parent->insert(platform);
        platform->resetState();
        return platform;
    }
    std::size_t pooled(std::string_view type, std::string_view part) {
        return t->get<PlatformModule>().pools().getCacheForId(vl::Value(PlatformModule::poolId(type, part)))->count();
    }
};

TEST_F(Platforms, AGeneratedPlatformHasASectionEachSideOfItsHole) {
    auto p = make(generated(kPlatformTypeNormal, {{9, 2}}));
    EXPECT_EQ(p->drawnWidth(), 612);
    ASSERT_EQ(p->rawShapes().size(), 2u);
    EXPECT_EQ(p->rawShapes()[0].shape, box(-306, -34, -10, 12));
    EXPECT_EQ(p->rawShapes()[1].shape, box(34, 306, -10, 12));
    for (const auto& f : p->rawShapes()) {
        EXPECT_EQ(f.density, 2);
        EXPECT_EQ(f.friction, 1);
        EXPECT_EQ(f.bounce, 0);
        EXPECT_FALSE(f.isSensor);
        EXPECT_EQ(f.filter.categoryBits, 4);
        EXPECT_EQ(f.filter.maskBits, 91);
    }
    EXPECT_EQ(p->platformRects(),
              (std::vector<PlatformRect>{{-306, -10, 272, 22}, {34, -10, 272, 22}}));
    // The hole lies at half the tiles: the section before it is the largest.
    EXPECT_EQ(p->leftOfLargestSection(), -146);
    EXPECT_EQ(p->rightOfLargestSection(), 126);
    auto body = p->body();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->type(), engine::BodyType::Static);
    EXPECT_EQ(body->fixtureCount(), 2u);
    EXPECT_EQ(vl::Value(std::static_pointer_cast<vl::Object>(p)).get("bodyId").stringOr(""), kBodyPlatform);
    // The strip: two sections of 8 tiles, corners and six middles, centred on the origin.
    ASSERT_EQ(p->images().size(), 2u);
    for (const auto& s : p->images()) {
        EXPECT_EQ(s->left.size(), 1u);
        EXPECT_EQ(s->middle.size(), 6u);
        EXPECT_EQ(s->right.size(), 1u);
    }
    EXPECT_EQ(p->images()[1]->x(), 340);
    EXPECT_EQ(p->imageGroup()->x(), -306);
    const engine::Bounds b = p->imageGroup()->contentBounds();
    EXPECT_NEAR(b.xMin, 160 - 306, 1e-9);
    EXPECT_NEAR(b.xMax, 160 + 306, 1e-9);
}

TEST_F(Platforms, TheTypesShareTheFixturesAndDifferInFrictionAndTiles) {
    struct Case {
        std::string_view type;
        double friction;
        double tileHeight;  // of the drawn tiles: the pictures of ice and wood are taller
        bool wood;
    };
    const Case cases[] = {{kPlatformTypeNormal, 1, 24, false},
                          {kPlatformTypeMoving, 1, 24, false},
                          {kPlatformTypeIce, 0.002, 32, false},
                          {kPlatformTypeFullBreak, 1, 40, true},
                          {kPlatformTypeHoleBreak, 1, 24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PlatformParams params = generated(c.type, {{9, 2}});
        params.speed = 0.1;
        auto p = make(params);
        const std::size_t expected = c.type == kPlatformTypeHoleBreak ? 3 : 2;
        ASSERT_EQ(p->rawShapes().size(), expected);
        EXPECT_EQ(p->rawShapes().front().shape, box(-306, -34, -10, 12));
        EXPECT_EQ(p->rawShapes().back().shape, box(34, 306, -10, 12));
        for (const auto& f : p->rawShapes()) EXPECT_EQ(f.friction, c.friction);
        const auto& tile = p->images()[0]->middle[0];
        EXPECT_NEAR(tile->contentBounds().height(), c.tileHeight, 1e-9);
        EXPECT_NEAR(tile->contentBounds().width(), 34, 1e-9);
        EXPECT_EQ(p->sprites().empty(), !c.wood && c.type != kPlatformTypeHoleBreak);
        p->removeSelf();
    }
}

TEST_F(Platforms, HoleBreakFloorsFollowTheirSections) {
    PlatformParams params = generated(kPlatformTypeHoleBreak, {{12, 2}, {5, 3}});
    params.noBorders = true;
    auto p = make(params);
    // Sorted holes 5 (3 tiles) and 12 (2 tiles): section, floor, section, floor, section.
    ASSERT_EQ(p->rawShapes().size(), 5u);
    EXPECT_EQ(p->rawShapes()[0].shape, box(-306, -170, -10, 12));
    EXPECT_EQ(p->rawShapes()[1].shape, box(-170, -68, -10, 12));
    EXPECT_EQ(p->rawShapes()[2].shape, box(-68, 68, -10, 12));
    EXPECT_EQ(p->rawShapes()[3].shape, box(68, 136, -10, 12));
    EXPECT_EQ(p->rawShapes()[4].shape, box(136, 306, -10, 12));
    EXPECT_EQ(p->configuration().holes, (std::vector<Hole>{{5, 3}, {12, 2}}));
    EXPECT_EQ(p->platformRects().size(), 3u);
    // Without borders: middle tiles only; the floors are wooden middles.
    ASSERT_EQ(p->images().size(), 3u);
    for (const auto& s : p->images()) {
        EXPECT_TRUE(s->left.empty());
        EXPECT_TRUE(s->right.empty());
    }
    EXPECT_EQ(p->images()[0]->middle.size(), 4u);
    EXPECT_EQ(p->sprites().size(), 5u);
    // Hole 12 lies beyond half the tiles: the section before it (tiles 8..11) is the largest.
    EXPECT_EQ(p->leftOfLargestSection(), -68 + 160);
    EXPECT_EQ(p->rightOfLargestSection(), 68 + 160);
}

TEST_F(Platforms, WithoutHolesOneFixtureIsTheLargestSection) {
    PlatformParams params = generated(kPlatformTypeFullBreak, {{9, 2}});
    params.noHoles = true;
    auto p = make(params);
    ASSERT_EQ(p->rawShapes().size(), 1u);
    EXPECT_EQ(p->rawShapes()[0].shape, box(-306, 306, -10, 12));
    EXPECT_EQ(p->leftOfLargestSection(), -146);
    EXPECT_EQ(p->rightOfLargestSection(), 466);
    EXPECT_EQ(p->sprites().size(), 18u);
}

TEST_F(Platforms, AOneTileRunShowsBothCorners) {
    auto p = make(generated(kPlatformTypeNormal, {{2, 2}, {5, 2}}));
    ASSERT_EQ(p->rawShapes().size(), 3u);
    EXPECT_EQ(p->rawShapes()[0].shape, box(-306, -272, -10, 12));
    EXPECT_EQ(p->rawShapes()[1].shape, box(-204, -170, -10, 12));
    EXPECT_EQ(p->rawShapes()[2].shape, box(-102, 306, -10, 12));
    ASSERT_EQ(p->images().size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(p->images()[i]->left.size(), 1u);
        EXPECT_EQ(p->images()[i]->middle.size(), 0u);
        EXPECT_EQ(p->images()[i]->right.size(), 1u);
    }
    // Every hole lies before half the tiles: the run after the last one is the largest.
    EXPECT_EQ(p->leftOfLargestSection(), -102 + 160);
    EXPECT_EQ(p->rightOfLargestSection(), 306 + 160);
}

TEST_F(Platforms, TheSensorHangsBelowInTheParent) {
    auto p = make(generated(kPlatformTypeNormal, {{9, 2}}));
    p->addSensor();
    auto sensor = p->sensor();
    ASSERT_TRUE(sensor);
    EXPECT_EQ(sensor->parent(), parent.get());
    EXPECT_EQ(sensor->x(), 160);
    EXPECT_EQ(sensor->y(), 303);
    EXPECT_EQ(sensor->platform(), p);
    auto body = engine::PhysicsWorld::bodyOf(*sensor);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->fixtureCount(), 1u);
    const engine::FixtureDef f = p->newPlatformSensorShape();
    EXPECT_TRUE(f.isSensor);
    EXPECT_EQ(f.shape, box(-306, 306, -6, 10));
    EXPECT_EQ(f.filter.maskBits, 91);
    vl::Value v(std::static_pointer_cast<vl::Object>(sensor));
    EXPECT_EQ(v.get("bodyId").stringOr(""), kBodyPlatformSensor);
    EXPECT_EQ(v.get("platform").asObjectOf<Platform>(), p);
    p->deactivate();
    EXPECT_FALSE(body->isBodyActive());
    EXPECT_FALSE(p->body()->isBodyActive());
    p->activate();
    EXPECT_TRUE(body->isBodyActive());
    p->removeSensor();
    EXPECT_FALSE(p->sensor());
    EXPECT_TRUE(sensor->isRemoved());
    EXPECT_FALSE(body->exists());
    // Its field still names the platform it was made for, as long as that exists.
    EXPECT_FALSE(sensor->platform());
    EXPECT_EQ(v.get("platform").asObjectOf<Platform>(), p);
}

TEST_F(Platforms, AMovingPlatformShuttlesBetweenItsEnds) {
    PlatformParams params = generated(kPlatformTypeMoving, {{9, 2}});
    params.speed = 0.1;
    auto p = make(params);
    EXPECT_EQ(p->movingLeftX(), 68);
    EXPECT_EQ(p->movingRightX(), 252);
    EXPECT_GE(p->x(), 68);
    EXPECT_LT(p->x(), 252);
    EXPECT_EQ(p->state(), kPlatformStateDefault);
    p->setX(68);
    p->moveLoop(-1);  // toward the right end: 184 units at 0.1 a ms
    t->runtime().advanceTime(920);
    EXPECT_NEAR(p->x(), 160, 1);
    EXPECT_NEAR(p->body()->position().x, p->x(), 1e-6);
    t->runtime().advanceTime(920 + 17);  // a tween steps first in the frame after its start
    EXPECT_EQ(p->x(), 252);
    t->runtime().advanceTime(1840 + 20);
    EXPECT_NEAR(p->x(), 68, 2);
    // The start input sets it going from wherever it stands.
    auto q = make(params);
    const double x0 = q->x();
    q->start();
    EXPECT_EQ(q->state(), kMovingPlatformStateMoving);
    t->runtime().advanceTime(200);
    EXPECT_NE(q->x(), x0);
    q->pause();
    const double held = q->x();
    t->runtime().advanceTime(500);
    EXPECT_EQ(q->x(), held);
    q->resume();
    t->runtime().advanceTime(100);
    EXPECT_NE(q->x(), held);
}

TEST_F(Platforms, TheDefaultVanishTakesTheBodyAndTheSensor) {
    auto p = make(generated(kPlatformTypeNormal, {{9, 2}}));
    p->addSensor();
    int called = 0;
    p->vanish([&] { ++called; });
    EXPECT_EQ(p->state(), kPlatformStateVanish);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(p->imageGroup()->isVisible());
    EXPECT_FALSE(p->body());
    EXPECT_FALSE(p->sensor());
    p->vanish([&] { ++called; });
    EXPECT_EQ(called, 1);
}

// A wooden platform stays solid while it cracks for 600 ms; landed on as a ball it gives way at
// the next frame and falls apart in 400 ms.
TEST_F(Platforms, FullBreakTimings) {
    for (bool ball : {false, true}) {
        SCOPED_TRACE(ball ? "ball" : "standing");
        PlatformParams params = generated(kPlatformTypeFullBreak, {});
        params.noHoles = true;
        auto p = make(params);
        auto body = p->body();
        double calledAt = -1;
        const double start = t->runtime().now();
        p->vanish([&] { calledAt = t->runtime().now() - start; }, ball);
        t->runtime().advanceFrames(2);
        EXPECT_EQ(body->isBodyActive(), !ball);
        t->runtime().advanceTime(ball ? 350 : 550);
        EXPECT_EQ(calledAt, -1);
        EXPECT_TRUE(p->imageGroup()->isVisible());
        t->runtime().advanceTime(100);
        EXPECT_NEAR(calledAt, ball ? 400 : 600, 20);
        EXPECT_FALSE(p->imageGroup()->isVisible());
        EXPECT_FALSE(body->isBodyActive());
        EXPECT_EQ(p->sprites().front()->sequence(), ball ? kSequencePlatformBreakFast : kSequencePlatformBreak);
        p->removeSelf();
    }
}

TEST_F(Platforms, HoleBreakVanishTakesTheFloorsAway) {
    auto p = make(generated(kPlatformTypeHoleBreak, {{9, 2}}));
    bool called = false;
    p->vanish([&] { called = true; });
    t->runtime().advanceTime(700);
    EXPECT_TRUE(called);
    EXPECT_EQ(p->rawShapes().size(), 2u);
    EXPECT_EQ(p->body()->fixtureCount(), 2u);
}

TEST_F(Platforms, TilesComeFromThePoolsAndGoBack) {
    Platform::initCaches(*t);
    for (std::string_view type : {kPlatformTypeNormal, kPlatformTypeMoving, kPlatformTypeIce, kPlatformTypeFullBreak,
                                  kPlatformTypeHoleBreak}) {
        EXPECT_EQ(pooled(type, "left"), 4u) << type;
        EXPECT_EQ(pooled(type, "middle"), 30u) << type;
        EXPECT_EQ(pooled(type, "right"), 4u) << type;
    }
    EXPECT_EQ(PlatformModule::poolId(kPlatformTypeFullBreak, "middle"), "middleFullBreakCacheId");
    auto p = make(generated(kPlatformTypeNormal, {{9, 2}}));
    EXPECT_EQ(pooled(kPlatformTypeNormal, "left"), 2u);
    EXPECT_EQ(pooled(kPlatformTypeNormal, "middle"), 18u);
    const auto reused = p->images()[0]->middle[0];
    EXPECT_TRUE(reused->isVisible());
    p->removeSelf();
    EXPECT_EQ(pooled(kPlatformTypeNormal, "left"), 4u);
    EXPECT_EQ(pooled(kPlatformTypeNormal, "middle"), 30u);
    EXPECT_FALSE(reused->isRemoved());
    EXPECT_FALSE(reused->isVisible());
    EXPECT_EQ(reused->parent(), t->get<engine::Display>().stage().get());
    // With the pools full, a platform made of new tiles destroys its surplus.
    auto a = make(generated(kPlatformTypeIce, {}));
    auto b = make(generated(kPlatformTypeIce, {}));
    // b goes back first and fills the pool up to 16; a's last two middles find it full.
    const auto surplus = a->images()[0]->middle.back();
    b->removeSelf();
    a->removeSelf();
    EXPECT_EQ(pooled(kPlatformTypeIce, "middle"), 30u);
    EXPECT_TRUE(surplus->isRemoved());
    Platform::cleanCaches(*t);
    EXPECT_EQ(pooled(kPlatformTypeIce, "middle"), 0u);
    EXPECT_TRUE(reused->isRemoved());
}

// The strip as a player sees it: each section's place, its tiles by part and their places,
// and the platform's breakable sprites; then what the body is made of (each section's
// rectangle, each fixture's corners, friction and switches) and the parameters it keeps.
std::vector<double> stripOf(const Platform& p) {
    std::vector<double> out;
    for (const auto& s : p.images()) {
        out.insert(out.end(), {s->x(), double(s->left.size()), double(s->middle.size()), double(s->right.size())});
        for (const auto* part : {&s->left, &s->middle, &s->right})
            for (const auto& tile : *part) out.push_back(tile->x());
    }
    out.push_back(double(p.sprites().size()));
    for (const PlatformRect& r : p.platformRects()) out.insert(out.end(), {r.x, r.y, r.width, r.height});
    for (const engine::FixtureDef& f : p.rawShapes()) {
        out.insert(out.end(), f.shape.begin(), f.shape.end());
        out.insert(out.end(), {f.friction, f.density, double(f.isSensor), double(f.filter.maskBits)});
    }
    const PlatformParams& c = p.configuration();
    out.insert(out.end(), {double(c.type.size()), double(c.tiles), double(c.holes.size()), c.x, c.y});
    for (const Hole& h : c.holes) out.insert(out.end(), {double(h.position), double(h.size)});
    return out;
}

// A platform taken down leaves its emptied lists for the next ones; what those build must be
// what a first platform builds, whatever lists it leaves behind.
TEST_F(Platforms, PlatformsMadeAfterOthersWentAreBuiltAlike) {
    Platform::initCaches(*t);
    const std::vector<std::pair<std::string_view, std::vector<Hole>>> cases = {
        {kPlatformTypeNormal, {{9, 2}}},   {kPlatformTypeFullBreak, {{4, 2}, {12, 3}}}, {kPlatformTypeIce, {}},
        {kPlatformTypeHoleBreak, {{6, 2}}}, {kPlatformTypeNormal, {{2, 1}}},
    };
    std::vector<std::vector<double>> first;
    for (const auto& [type, holes] : cases) {
        auto p = make(generated(type, holes));
        first.push_back(stripOf(*p));
        p->removeSelf();
        EXPECT_TRUE(p->images().empty()) << type;
        EXPECT_TRUE(p->sprites().empty()) << type;
    }
    // Again, in the other order, so that each takes lists another type left.
    for (std::size_t i = cases.size(); i-- > 0;) {
        auto p = make(generated(cases[i].first, cases[i].second));
        EXPECT_EQ(stripOf(*p), first[i]) << cases[i].first;
        EXPECT_EQ(p->type(), cases[i].first);
        p->removeSelf();
    }
}

// Parameters taken again (a platform's that went, a stage's record) start from the defaults,
// whatever they held.
TEST_F(Platforms, ResetParametersAreTheDefaults) {
    PlatformParams p = generated(kPlatformTypeMoving, {{3, 2}, {9, 1}});
    p.noHoles = p.noBorders = p.centralHole = true;
    p.items.push_back(nullptr);
    p.blocks.push_back(nullptr);
    p.groundOffset = {1, 2, 3, 4};
    p.sensorOffset = {5, 6, 7, 8};
    p.speed = 0.2;
    p.decelerationFactor = 0.5;
    p.reset();
    const PlatformParams fresh;
    EXPECT_EQ(p.type, fresh.type);
    EXPECT_EQ(p.tiles, fresh.tiles);
    EXPECT_EQ(p.tileWidth, fresh.tileWidth);
    EXPECT_EQ(p.tileHeight, fresh.tileHeight);
    EXPECT_TRUE(p.holes.empty());
    EXPECT_EQ(std::make_tuple(p.noHoles, p.noBorders, p.centralHole),
              std::make_tuple(fresh.noHoles, fresh.noBorders, fresh.centralHole));
    EXPECT_TRUE(p.items.empty());
    EXPECT_TRUE(p.blocks.empty());
    EXPECT_EQ(p.tileOffset, fresh.tileOffset);
    for (const auto& [got, want] : {std::pair{p.groundOffset, fresh.groundOffset}, std::pair{p.sensorOffset, fresh.sensorOffset}})
        EXPECT_EQ(std::make_tuple(got.left, got.right, got.top, got.bottom), std::make_tuple(want.left, want.right, want.top, want.bottom));
    EXPECT_EQ(p.speed, fresh.speed);
    EXPECT_EQ(p.decelerationFactor, fresh.decelerationFactor);
    EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(fresh.x, fresh.y));
}

TEST_F(Platforms, RequiredParametersAreChecked) {
    PlatformParams noSize;
    EXPECT_EQ(testing_support::errorOf([&] { Platform::create(*t, noSize); }),
              "ERROR : Platform : new - a platform needs its tileWidth and tileHeight");
    PlatformParams moving = generated(kPlatformTypeMoving, {{9, 2}});
    EXPECT_EQ(testing_support::errorOf([&] { Platform::create(*t, moving); }),
              "ERROR : Platform : new - a moving platform needs its speed and a hole");
}

// The module's dynamic face: its globals, `new` from a record, and the vanish input with its
// parameters record.
TEST_F(Platforms, TheModuleFaceMakesPlatformsFromRecords) {
    vl::Value module = vl::require(*t, modules::Screens::Platform);
    EXPECT_EQ(vl::global(*t, "kPlatformStateDefault").stringOr(""), "kPlatformDefaultState");
    EXPECT_EQ(vl::global(*t, "kPlatformInputVanish").stringOr(""), "kPlatformInputVanish");
    vl::Value holes = vl::Value::array({vl::Value::record({{"position", 9}, {"size", 2}})});
    vl::Value made = module.get("new")(vl::Value::record(
        {{"tiles", 18}, {"tileWidth", 34}, {"tileHeight", 24}, {"holes", holes}, {"x", 160}, {"y", 200}}));
    auto p = made.asObjectOf<Platform>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rawShapes().size(), 2u);
    EXPECT_EQ(made.get("type").stringOr(""), kPlatformTypeNormal);
    EXPECT_EQ(made.get("leftOfLargestSection").numberOr(0), -146);
    EXPECT_EQ(made.get("y").numberOr(0), 200);
    parent->insert(p);
    bool called = false;
    made.get("transitionWithInput")(made, "kPlatformInputVanish",
                                    vl::Value::record({{"callback", vl::Function([&](const vl::Args&) {
                                                            called = true;
                                                            return vl::Value();
                                                        })}}));
    EXPECT_TRUE(called);
    EXPECT_EQ(made.get("state").stringOr(""), kPlatformStateVanish);
}

}  // namespace
