// Pickups and obstacles placed on platforms: a property test over many seeds (nothing overlaps,
// everything stands inside the screen on solid ground, the holes stay free), and the rules'
// edge cases, with real Item and Block objects on real bodies.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Block.hpp"
#include "game/Screens/ScreenGame/GameConfiguration.hpp"
#include "game/Screens/ScreenGame/GameWaves.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/Platform.hpp"
#include "tests/game/PlatformParams.hpp"
#include "tests/game/RunObjectsRig.hpp"

namespace {

using namespace game;

struct Placement : ::testing::Test {
    run_objects::Rig rig;
    engine::GroupPtr stageGroup = engine::Group::create(), itemsGroup = engine::Group::create();
    int level = 5;  // every power-up unlocked unless a test says otherwise

    void SetUp() override {
        rig.camera->insert(stageGroup);
        rig.camera->insert(itemsGroup);
        auto economy = std::make_shared<RunEconomy>(*rig.t);
        economy->upgradeLevel = [this](std::string_view) { return level; };
        rig.t->put<RunEconomy>(economy);
    }
    std::vector<std::shared_ptr<Platform>> made;
    // As the run's teardown does before the App goes: what the platforms carry, then the
    // obstacle pools.
    void TearDown() override {
        for (const auto& p : made) {
            p->removeItems();
            p->removeBlocks();
        }
        made.clear();
        rig.t->get<BlockModule>().clearBlockCaches();
    }
    static PlatformParams generated(std::vector<Hole> holes, std::string_view type = kPlatformTypeNormal) {
        PlatformParams p = shaft_tests::generatedPlatform(type, std::move(holes));
        p.speed = 0.1;
        return p;
    }
    std::shared_ptr<Platform> make(PlatformParams p) {
        auto platform = Platform::create(*rig.t, std::move(p));
        stageGroup->insert(platform);
        platform->resetState();
        made.push_back(platform);
        return platform;
    }
    std::shared_ptr<Platform> carry(PlatformParams p) {
        auto platform = make(std::move(p));
        platform->addBlocks(*stageGroup);
        platform->addItems(*itemsGroup);
        return platform;
    }
};

TEST_F(Placement, OverManySeedsNothingOverlapsAndEverythingStandsOnScreen) {
    const WaveRecords& r = WaveRecords::get();
    const ItemRef pickups[] = {r.coin, r.coin, r.magnet, r.shield, r.coinsRain};
    const BlockRef obstacles[] = {r.rock, r.snake, r.spikes};
    auto& random = rig.t->random();
    int placedObjects = 0, spikesPlaced = 0, snakesPlaced = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        random.seed(seed);
        // A platform as the generator makes it: one hole of two tiles on 7..11, sometimes a
        // second hole anywhere between the ends.
        std::vector<Hole> holes{{static_cast<int>(random.integer(7, 11)), 2}};
        if (random.real() < 0.3) holes.push_back({static_cast<int>(random.integer(2, 15)), static_cast<int>(random.integer(1, 3))});
        PlatformParams params = generated(holes);
        for (int i = 0, n = static_cast<int>(random.integer(0, 4)); i < n; ++i)
            params.items.push_back(pickups[random.integer(0, 4)]);
        params.blocks.push_back(obstacles[random.integer(0, 2)]);
        auto p = carry(params);

        std::vector<double> xs;
        auto check = [&](const engine::DisplayObject& o, std::string_view what, double height) {
            const double x = o.x();
            EXPECT_GE(x, 20) << what;
            EXPECT_LE(x, 300) << what;
            EXPECT_EQ(o.y(), 300 - height) << what;
            // On solid ground, 22.5 units inside a section's ends: never over a hole.
            const bool onSection = std::any_of(p->platformRects().begin(), p->platformRects().end(), [&](const auto& s) {
                return x >= 160 + s.x + 22.5 - 1e-9 && x <= 160 + s.x + s.width - 22.5 + 1e-9;
            });
            EXPECT_TRUE(onSection) << what << " at " << x;
            xs.push_back(x);
        };
        for (const auto& b : p->blocks()) {
            check(*b, b->type, b->type == kObstacleTypeSpikes ? 20 : 39);
            EXPECT_EQ(b->parent(), stageGroup.get());
            EXPECT_EQ(b->platform.lock().get(), static_cast<ObstaclePlatform*>(p.get()));
            if (b->type == kObstacleTypeSnake) {
                ++snakesPlaced;
                EXPECT_GE(b->x(), p->leftOfLargestSection());
                EXPECT_LE(b->x(), p->rightOfLargestSection());
            }
            if (b->type == kObstacleTypeSpikes) {
                ++spikesPlaced;
                EXPECT_EQ(b->yScale(), 0.97);
                EXPECT_EQ(b->body()->gravityScale(), 0);
            }
        }
        for (const auto& i : p->items()) {
            check(*i, i->type, 30);
            EXPECT_EQ(i->parent(), itemsGroup.get());
            EXPECT_EQ(i->platform.lock(), std::static_pointer_cast<vl::Object>(p));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 1; k < xs.size(); ++k) EXPECT_GE(xs[k] - xs[k - 1], 30);
        placedObjects += static_cast<int>(xs.size());
        // The generated hole lies wholly on the screen: the hero can always reach it.
        const double holeLeft = 160 - 306 + (holes[0].position - 1) * 34;
        EXPECT_GE(holeLeft, 0);
        EXPECT_LE(holeLeft + 68, 320);

        p->removeItems();
        p->removeBlocks();
        EXPECT_TRUE(p->items().empty());
        EXPECT_TRUE(p->blocks().empty());
        p->removeSelf();
        EXPECT_EQ(itemsGroup->numChildren(), 0u);
        // Pooled obstacles wait hidden where they stood.
        for (const auto& child : stageGroup->children()) EXPECT_FALSE(child->isVisible());
    }
    EXPECT_GT(placedObjects, 600);
    EXPECT_GT(spikesPlaced, 50);
    EXPECT_GT(snakesPlaced, 50);
}

// Spikes stand a whole number of tiles left of 46 units inside the right end of the first
// usable rectangle, or right of 45 units inside the left end of the second.
TEST_F(Placement, SpikesStandAtWholeTileSteps) {
    auto p = make(generated({{9, 2}}));
    // Usable rectangles with the platform at 160: [20, 103.5] and [216.5, 300].
    for (int i = 0; i < 200; ++i) {
        auto x = p->sortPosition(160, kObstacleTypeSpikes);
        if (!x) continue;
        const double fromRight = 103.5 - 46 - *x, fromLeft = *x - (216.5 + 45);
        const bool stepped = std::abs(std::remainder(fromRight, 34)) < 1e-9 && fromRight >= 0;
        const bool steppedRight = std::abs(std::remainder(fromLeft, 34)) < 1e-9 && fromLeft >= 0;
        EXPECT_TRUE(stepped || steppedRight) << *x;
        EXPECT_GE(*x, 20);
        EXPECT_LE(*x, 300);
    }
}

TEST_F(Placement, APowerUpWaitsForItsFirstUpgrade) {
    const WaveRecords& r = WaveRecords::get();
    level = 1;
    PlatformParams params = generated({{9, 2}});
    params.items = {r.magnet, r.coin};
    auto p = carry(params);
    ASSERT_EQ(p->items().size(), 1u);
    EXPECT_EQ(p->items()[0]->type, kCoinType1);
    EXPECT_EQ(itemsGroup->numChildren(), 1u);
    level = 2;
    auto q = carry(params);
    EXPECT_EQ(q->items().size(), 2u);
}

TEST_F(Placement, AFullBreakPlatformOffersAWatermelonInstead) {
    const WaveRecords& r = WaveRecords::get();
    PlatformParams params = generated({}, kPlatformTypeFullBreak);
    params.noHoles = true;
    params.items = {r.coin, r.coin, r.magnet};
    auto p = carry(params);
    ASSERT_EQ(p->items().size(), 1u);
    EXPECT_EQ(p->items()[0]->type, kCoinType2);
    EXPECT_EQ(p->items()[0]->y(), 300 - 60);
}

TEST_F(Placement, NoRoomMeansNotPlaced) {
    const WaveRecords& r = WaveRecords::get();
    // The only solid tiles lie beyond the screen's edges.
    auto offScreen = make(generated({{3, 14}}));
    EXPECT_FALSE(offScreen->sortPosition(160));
    // Coins keep 30 units apart: a section has room for so many, then placement fails.
    PlatformParams params = generated({{9, 2}});
    params.items.assign(12, r.coin);
    auto full = carry(params);
    EXPECT_LT(full->items().size(), 12u);
    EXPECT_GE(full->items().size(), 3u);
    EXPECT_EQ(itemsGroup->numChildren(), full->items().size());
    // An obstacle without a place is destroyed, not pooled.
    const std::size_t pooled = rig.t->get<BlockModule>().pooled(kObstacleTypeBobcat);
    PlatformParams blocked = generated({{3, 14}});
    blocked.blocks = {r.rock};
    auto none = carry(blocked);
    EXPECT_TRUE(none->blocks().empty());
    EXPECT_EQ(rig.t->get<BlockModule>().pooled(kObstacleTypeBobcat), pooled);
    EXPECT_EQ(stageGroup->numChildren(), 3u);  // the three platforms alone
    EXPECT_EQ(rig.t->get<BlockModule>().pooled(kObstacleTypeBobcat), pooled);
}

TEST_F(Placement, APickupStaysWhileItsMovingPlatformMoves) {
    const WaveRecords& r = WaveRecords::get();
    PlatformParams params = generated({{9, 2}}, kPlatformTypeMoving);
    params.items = {r.coin};
    auto p = carry(params);
    ASSERT_EQ(p->items().size(), 1u);
    const double x = p->items()[0]->x(), platformX = p->x();
    p->start();
    rig.frames(60);
    EXPECT_NE(p->x(), platformX);
    EXPECT_NEAR(p->items()[0]->x(), x, 1e-6);
}

TEST_F(Placement, PowerUpsHoverAndPauseWithThePlatform) {
    const WaveRecords& r = WaveRecords::get();
    PlatformParams params = generated({{9, 2}});
    params.items = {r.shield};
    auto p = carry(params);
    ASSERT_EQ(p->items().size(), 1u);
    auto item = p->items()[0];
    const double rest = item->y();
    double low = rest, high = rest;
    for (int f = 0; f < 60 * 8; ++f) {
        rig.frames(1);
        low = std::min(low, item->y());
        high = std::max(high, item->y());
    }
    EXPECT_NEAR(high - low, 6, 0.5);
    EXPECT_GE(low, rest - 3 - 1e-9);
    EXPECT_LE(high, rest + 3 + 1e-9);
    p->pause();
    const double held = item->y();
    rig.frames(120);
    EXPECT_EQ(item->y(), held);
    p->resume();
    rig.frames(30);
    EXPECT_NE(item->y(), held);
    // Removed, it neither hovers nor warns while its tween is gone with it.
    p->removeItem(item);
    EXPECT_TRUE(p->items().empty());
    EXPECT_TRUE(item->isRemoved());
}

TEST_F(Placement, DeactivatedObstaclesStopFallingAndGoBackToThePool) {
    const WaveRecords& r = WaveRecords::get();
    PlatformParams params = generated({{9, 2}});
    params.blocks = {r.rock};
    auto p = carry(params);
    ASSERT_EQ(p->blocks().size(), 1u);
    auto rock = p->blocks()[0];
    rock->body()->setLinearVelocity(12, 40);
    p->deactivate();
    EXPECT_EQ(rock->body()->gravityScale(), 0);
    EXPECT_EQ(rock->body()->linearVelocity().y, 0);
    EXPECT_NEAR(rock->body()->linearVelocity().x, 12, 1e-6);
    const std::size_t pooled = rig.t->get<BlockModule>().pooled(kObstacleTypeBobcat);
    p->removeBlocks();
    EXPECT_EQ(rig.t->get<BlockModule>().pooled(kObstacleTypeBobcat), pooled + 1);
    // A smashed obstacle is destroyed instead.
    auto q = carry(params);
    ASSERT_EQ(q->blocks().size(), 1u);
    auto smashed = q->blocks()[0];
    q->destroyBlock(smashed);
    EXPECT_TRUE(q->blocks().empty());
    EXPECT_TRUE(smashed->isRemoved());
}

}  // namespace
