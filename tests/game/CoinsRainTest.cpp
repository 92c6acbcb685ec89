// The coin rain: how many coins by upgrade level, when they come, where they start and when
// they go, on the virtual clock with real falling bodies.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/CoinsRainStage.hpp"
#include "game/Screens/ScreenGame/GameConfiguration.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/ModuleNames.hpp"
#include "tests/game/RunObjectsRig.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using namespace game;

// The rain's initializer reads rig, so rig must be declared first. The listener comes last and is
// therefore destroyed first, while builtAt and rig, which its callback uses, still exist.
struct CoinsRain : ::testing::Test {
    run_objects::Rig rig;
    std::shared_ptr<CoinsRainStage> rain = CoinsRainStage::create(*rig.t, rig.camera);
    std::vector<double> builtAt;  // ms after the pickup
    double pickup = 0;
    engine::ScopedConnection listener;

    void SetUp() override {
        // Connected before init() and startSpawning(), so an object added to the camera by either
        // would be noted. Times are relative to the latest spawn().
        listener = rig.camera->addEventListener("stage", [this](const vl::Value& e) {
            if (e.get("phase").stringOr("") == "add") builtAt.push_back(rig.runtime().now() - pickup);
            return false;
        });
        rain->init();
    }
    std::vector<std::shared_ptr<Item>> coins() const {
        std::vector<std::shared_ptr<Item>> out;
        for (const auto& v : rain->super()->items())
            if (auto c = v.asObjectOf<Item>()) out.push_back(c);
        return out;
    }
    // The pickup time is stamped before the rain starts, so the times in builtAt count from the
    // request. builtAt is not cleared here: a second spawn in one test appends to it.
    void spawn(int n) {
        pickup = rig.runtime().now();
        rain->startSpawning(n);
    }
};

TEST_F(CoinsRain, TheLevelGivesTheCountAndTheyComeEvery300ms) {
    struct Case {
        int level, coins;
    };
    for (const Case c : {Case{2, 10}, Case{3, 15}, Case{4, 20}, Case{5, 25}}) {
        SCOPED_TRACE(c.level);
        const int n = static_cast<int>(powerUpValue(kPowerUpCoinsRain, c.level));
        EXPECT_EQ(n, c.coins);
        builtAt.clear();
        rig.frames(7);  // the pickup falls anywhere in the loop's 300 ms
        spawn(n);
        // The last coin may come as late as 600 + 300 * (n - 1) ms, that is 300 * (n + 1), so n +
        // 2 periods leave one to spare and would also show a coin too many.
        rig.runtime().advanceTime(300.0 * (n + 2));
        ASSERT_EQ(builtAt.size(), static_cast<std::size_t>(n));
        EXPECT_GE(builtAt.front(), 300);
        EXPECT_LE(builtAt.front(), 600);
        for (std::size_t i = 1; i < builtAt.size(); ++i) EXPECT_NEAR(builtAt[i] - builtAt[i - 1], 300, 1e-6);
        // Nine gaps of 300 ms follow the first coin: 300 + 2700 = 3000 at the earliest, 600 + 2700
        // = 3300 at the latest.
        if (n == 10) {
            EXPECT_GE(builtAt.back(), 3000);
            EXPECT_LE(builtAt.back(), 3300);
        }
    }
}

TEST_F(CoinsRain, CoinsSpreadOverTheWidthFallAndLeaveBelow) {
    rig.camera->setY(-500);  // the camera has climbed: the spawn line is the screen's top
    spawn(40);
    rig.runtime().advanceTime(300 * 3);
    auto first = coins();
    ASSERT_FALSE(first.empty());
    const auto& c = first.back();
    EXPECT_EQ(c->type, kCoinType1);
    EXPECT_NEAR(c->body()->gravityScale(), 0.05, 1e-9);
    // With the 900 ms above this makes 43 periods, and 40 coins need at most 41. The first rain is
    // over before the watcher connects, so seen counts the second rain alone.
    rig.runtime().advanceTime(300 * 40);
    double minX = 320, maxX = 0;
    std::size_t seen = 0;
    auto watch = rig.camera->addEventListener("stage", [&](const vl::Value& e) {
        if (e.get("phase").stringOr("") != "add") return false;
        auto coin = e.get("item").asObjectOf<Item>();
        minX = std::min(minX, coin->x());
        maxX = std::max(maxX, coin->x());
        // With the camera at y = -500, the screen's top edge, 0, is 0 - (-500) = 500 in the
        // camera's coordinates.
        EXPECT_EQ(coin->y(), 500);  // the content origin in the camera's coordinates at the pickup
        ++seen;
        return false;
    });
    rig.camera->setY(-500);
    spawn(40);
    rig.runtime().advanceTime(300 * 42);
    EXPECT_EQ(seen, 40u);
    // Positions lie in the half-open range from 0 to 320. The two checks after it want a coin in
    // each outer eighth, 40 units wide, so a rain bunched in the middle fails.
    EXPECT_GE(minX, 0);
    EXPECT_LT(maxX, 320);
    EXPECT_LT(minX, 40);
    EXPECT_GT(maxX, 280);
    // Falling at 200 units a second and more, every coin is below the frame within seconds.
    rig.runtime().advanceTime(6000);
    EXPECT_TRUE(coins().empty());
}

TEST_F(CoinsRain, PauseFreezesTheLoopAndTheCoins) {
    spawn(5);
    rig.runtime().advanceTime(700);
    const std::size_t built = builtAt.size();
    // The first coin is due by 600 ms, so at 700 ms there is one to inspect while paused.
    ASSERT_GE(built, 1u);
    // The test stops the physics world and the rain separately, and starts both again below.
    rig.t->get<engine::PhysicsWorld>().pause();
    rain->pause();
    // Ten periods, more than the five coins would need if the loop still ran.
    rig.runtime().advanceTime(3000);
    EXPECT_EQ(builtAt.size(), built);
    EXPECT_FALSE(coins().front()->sprite->isPlaying());
    rain->resume();
    rig.t->get<engine::PhysicsWorld>().start();
    rig.runtime().advanceTime(300 * 6);
    EXPECT_EQ(builtAt.size(), 5u);
}

TEST_F(CoinsRain, ASecondRainMergesWithTheFirst) {
    spawn(6);
    // After 900 ms two or three of the six coins are out, so the second rain starts while the
    // first still has some to give.
    rig.runtime().advanceTime(300 * 3);
    const std::size_t before = builtAt.size();
    spawn(6);
    std::vector<std::size_t> perUpdate;
    for (int u = 0; u < 10; ++u) {
        const std::size_t n = builtAt.size();
        rig.runtime().advanceTime(300);
        perUpdate.push_back(builtAt.size() - n);
    }
    EXPECT_EQ(builtAt.size(), 12u);
    // A period with two coins shows the rains running side by side; queued one after the other
    // they would give one at a time.
    EXPECT_NE(std::find(perUpdate.begin(), perUpdate.end(), 2u), perUpdate.end());
    EXPECT_LT(before, 6u);
}

// A rain queued high up the shaft, then a restart brings the camera back down: the coins fall
// from the screen's top rather than waiting far below the screen.
TEST_F(CoinsRain, ARainQueuedBeforeARestartFallsIntoView) {
    rig.camera->setY(-3000);
    spawn(4);
    rig.camera->setY(0);  // the restart
    rig.runtime().advanceTime(300 * 6);
    ASSERT_EQ(builtAt.size(), 4u);
    // A coin placed for the old camera would start at y = 3000, far below the bottom edge at 480.
    for (const auto& c : coins()) EXPECT_LE(c->contentBounds().yMin, 480);
}

TEST_F(CoinsRain, FinishRemovesTheCoinsAndStopsTheLoop) {
    spawn(8);
    // At most four of the eight coins are out by 1200 ms, so finish() interrupts a rain under way.
    rig.runtime().advanceTime(300 * 4);
    ASSERT_FALSE(coins().empty());
    rain->finish();
    EXPECT_TRUE(coins().empty());
    EXPECT_TRUE(rain->super()->itemParamsBuffer().empty());
    const std::size_t built = builtAt.size();
    rig.runtime().advanceTime(3000);
    EXPECT_EQ(builtAt.size(), built);
}

TEST(CoinsRainModule, TheDynamicFaceRainsToo) {
    run_objects::Rig rig;
    vl::Value module = vl::require(*rig.t, game::modules::Screens::CoinsRainStage);
    vl::Value rain = module.get("new")(vl::Value(rig.camera));
    // Functions fetched from the dynamic value take the object itself as their first argument.
    rain.get("init")(rain);
    rain.get("startSpawning")(rain, 3);
    // Read before the clock moves, so the tick is already 1 when startSpawning returns.
    EXPECT_EQ(rain.get("currentTick").numberOr(0), 1);
    rig.runtime().advanceTime(300 * 5);
    auto stage = rain.asObjectOf<CoinsRainStage>();
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->super()->items().size(), 3u);
    rain.get("finish")(rain);
    EXPECT_TRUE(stage->super()->items().empty());
}

}  // namespace
