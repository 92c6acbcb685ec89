// Obstacles on the virtual clock with real bodies: the spikes' three stabs and their harmful
// spans, pausing mid-cycle, the snake's roll and turns inside its section, the explosion of
// rocks and snakes, and the pools that hand obstacles back reset.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Block.hpp"
#include "game/Sprites/SpriteBlocks.hpp"
#include "game/Sprites/SpriteEffects.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "tests/game/RunObjectsRig.hpp"

namespace {

using namespace game;
using run_objects::Rig;

struct Section : ObstaclePlatform {
    double left = 20, right = 250;
    double leftOfLargestSection() const override { return left; }
    double rightOfLargestSection() const override { return right; }
};

struct Blocks : ::testing::Test {
    Rig rig;
    std::shared_ptr<Block> make(BlockParams params, double x = 160, double y = 200) {
        auto block = Block::create(*rig.t, std::move(params));
        block->setPosition(x, y);
        rig.camera->insert(block);
        block->body()->setGravityScale(0);  // as on a platform the hero has passed
        return block;
    }
    std::shared_ptr<Block> spikes() {
        return make({.type = std::string(kObstacleTypeSpikes), .timeToMenace = 500, .timeToStab = 500,
                     .timeToRetract = 500});
    }
};

TEST_F(Blocks, EachTypeHasItsBodyAndSprite) {
    struct Case {
        std::string_view type;
        bool sensor;
        double damping;
        std::size_t effects;
    };
    const Case cases[] = {{kObstacleTypeBobcat, false, 100, 1},
                          {kObstacleTypeSnake, false, 0, 1},
                          {kObstacleTypeSpikes, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto b = make({.type = std::string(c.type)});
        EXPECT_EQ(b->getField(vl::Value("bodyId")).asString(), kBodyBlock);
        EXPECT_EQ(b->body()->isSensor(), c.sensor);
        EXPECT_EQ(b->body()->linearDamping(), c.damping);
        EXPECT_EQ(b->effects.size(), c.effects);
        for (const auto& e : b->effects) EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(b->sprite->sequence(), kObstacleSequenceIdle);
        // Loaded, not entered: nothing plays before a reset.
        EXPECT_EQ(b->state(), kObstacleStateIdle);
        EXPECT_FALSE(b->sprite->isPlaying());
    }
    EXPECT_EQ(testing_support::errorOf([&] { Block::create(*rig.t, {.type = "kObstacleTypeGone"}); }),
              "ERROR : Block : new - no obstacle type kObstacleTypeGone");
}

// The states frame by frame, with whether the body could hurt.
struct Timeline {
    std::vector<std::string> states;
    std::vector<bool> active;
};
Timeline record(Rig& rig, Block& b, int frames) {
    Timeline t;
    for (int i = 0; i < frames; ++i) {
        rig.frames(1);
        t.states.push_back(b.state());
        t.active.push_back(b.body()->isBodyActive());
    }
    return t;
}

TEST_F(Blocks, SpikesStabThreeTimesThenStayRetracted) {
    auto b = spikes();
    b->resetState();
    EXPECT_EQ(b->cyclesCount, 1);
    const Timeline t = record(*&rig, *b, 1200);  // 20 s
    int stabs = 0;
    for (std::size_t i = 1; i < t.states.size(); ++i) {
        if (t.states[i] == kObstacleStateStab && t.states[i - 1] != kObstacleStateStab) {
            ++stabs;
            // Harmful from the frame after the stab began...
            EXPECT_FALSE(t.active[i]) << i;
            EXPECT_TRUE(t.active[i + 1]) << i;
        }
        if (t.states[i] == kObstacleStateRetracting && t.states[i - 1] != kObstacleStateRetracting) {
            // ...until the frame after the retraction began.
            EXPECT_TRUE(t.active[i]) << i;
            EXPECT_FALSE(t.active[i + 1]) << i;
        }
        if (t.states[i] == kObstacleStateIdle || t.states[i] == kObstacleStateMenacing) {
            if (t.states[i - 1] == t.states[i]) {
                EXPECT_FALSE(t.active[i]) << i;
            }
        }
    }
    EXPECT_EQ(stabs, 3);
    EXPECT_EQ(b->cyclesCount, 4);
    EXPECT_EQ(t.states.back(), kObstacleStateIdle);
    EXPECT_FALSE(t.active.back());
    // The first cycle: the rest, 500 ms, the warning, 500 ms, the stab.
    const auto firstStab = std::find(t.states.begin(), t.states.end(), std::string(kObstacleStateStab));
    const auto firstMenace = std::find(t.states.begin(), t.states.end(), std::string(kObstacleStateMenacing));
    EXPECT_NEAR(firstMenace - t.states.begin(), 32, 2);
    EXPECT_NEAR(firstStab - firstMenace, 32, 2);
}

TEST_F(Blocks, SpikesArePausedAndResumedWhereTheyStood) {
    auto b = spikes();
    b->resetState();
    rig.frames(40);  // waiting after the warning
    ASSERT_EQ(b->state(), kObstacleStateMenacing);
    b->pause();
    EXPECT_FALSE(b->sprite->isPlaying());
    rig.frames(600);
    EXPECT_EQ(b->state(), kObstacleStateMenacing);
    b->resume();
    const Timeline t = record(*&rig, *b, 40);
    const auto stab = std::find(t.states.begin(), t.states.end(), std::string(kObstacleStateStab));
    ASSERT_NE(stab, t.states.end());
    // The stab comes when it was due: 500 ms after the warning's end, less the part waited.
    EXPECT_NEAR(stab - t.states.begin(), 64 - 40, 3);
}

TEST_F(Blocks, SpikesAreNeverSmashed) {
    auto b = spikes();
    b->resetState();
    b->transitionWithInput(kObstacleInputExplode);
    EXPECT_EQ(b->state(), kObstacleStateIdle);
    EXPECT_TRUE(b->body());
}

TEST_F(Blocks, TheSnakeRollsAndTurnsInsideItsSection) {
    auto section = std::make_shared<Section>();
    auto snake = make({.type = std::string(kObstacleTypeSnake)}, 100);
    snake->platform = section;
    snake->resetState();
    snake->transitionWithInput(kObstacleInputRollRight);
    EXPECT_EQ(snake->state(), kObstacleStateRollRight);
    EXPECT_NEAR(snake->body()->linearVelocity().x, 100, 1e-4);
    EXPECT_NEAR(snake->body()->angularVelocity(), 360, 1e-3);
    // A roll ignores its own input: the speed is set only when the direction changes.
    snake->body()->setLinearVelocity(90, 0);
    snake->transitionWithInput(kObstacleInputRollRight);
    EXPECT_NEAR(snake->body()->linearVelocity().x, 90, 1e-4);
    snake->body()->setLinearVelocity(100, 0);
    double lowest = 1e9, highest = -1e9;
    std::vector<std::string> turns;
    std::string last = snake->state();
    for (int i = 0; i < 900; ++i) {  // 15 s
        rig.frames(1);
        highest = std::max(highest, snake->x());
        if (snake->state() != last) {
            last = snake->state();
            turns.push_back(last);
        }
        if (!turns.empty()) lowest = std::min(lowest, snake->x());
    }
    // Right bound min(250 - 50, 320 - 20), left bound max(20 + 50, 0 + 20), checked every 100 ms.
    EXPECT_GT(highest, 200);
    EXPECT_LE(highest, 211);
    EXPECT_LT(lowest, 70);
    EXPECT_GE(lowest, 59);
    ASSERT_GE(turns.size(), 3u);
    EXPECT_EQ(turns[0], kObstacleStateRollLeft);
    EXPECT_EQ(turns[1], kObstacleStateRollRight);
    // The screen's edge when it is nearer the middle.
    section->right = 400;
    rig.frames(600);
    double farthest = 0;
    for (int i = 0; i < 300; ++i) {
        rig.frames(1);
        farthest = std::max(farthest, snake->x());
    }
    EXPECT_GT(farthest, 300);
    EXPECT_LE(farthest, 311);
}

TEST_F(Blocks, SmashedRocksAndSnakesExplodeThenCallBack) {
    struct Case {
        std::string_view type;
        vl::SoundInfoPtr sound;
    };
    const VLAudioConfig& sounds = rig.t->get<VLAudioConfig>();
    const Case cases[] = {{kObstacleTypeBobcat, sounds.kSFXDestroyBobcat}, {kObstacleTypeSnake, sounds.kSFXDestroySnake}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto b = make({.type = std::string(c.type)});
        b->platform = std::make_shared<Section>();
        b->resetState();
        if (c.type == kObstacleTypeSnake) b->transitionWithInput(kObstacleInputRollRight);
        int called = 0;
        b->transitionWithInput(kObstacleInputExplode, {.explosionCallback = [&] { ++called; }});
        EXPECT_EQ(b->state(), kObstacleStateExplode);
        EXPECT_TRUE(rig.playing(c.sound));
        EXPECT_FALSE(b->sprite->isVisible());
        EXPECT_FALSE(b->body());
        EXPECT_TRUE(b->timerIds().empty());  // the snake's task has stopped
        const engine::SpritePtr& smoke = b->effects.front();
        EXPECT_TRUE(smoke->isVisible());
        EXPECT_EQ(smoke->x(), 0);
        EXPECT_EQ(smoke->y(), -5);
        rig.frames(17);
        EXPECT_EQ(called, 0);
        rig.frames(2);  // the smoke's first pass: 300 ms
        EXPECT_EQ(called, 1);
        EXPECT_FALSE(smoke->isVisible());
        EXPECT_FALSE(smoke->isPlaying());
        // Explode takes no input.
        b->transitionWithInput(kObstacleInputExplode);
        rig.frames(40);
        EXPECT_EQ(called, 1);
    }
}

TEST_F(Blocks, PoolsHandBackTheirObstaclesResetAndSwitchedOn) {
    BlockModule& pools = rig.t->get<BlockModule>();
    pools.initCache();
    EXPECT_EQ(pools.pooled(kObstacleTypeBobcat), 3u);
    EXPECT_EQ(pools.pooled(kObstacleTypeSnake), 3u);
    EXPECT_EQ(pools.pooled(kObstacleTypeSpikes), 0u);
    EXPECT_FALSE(pools.getBlockFromCache({.type = std::string(kObstacleTypeSpikes)}));

    auto rock = pools.getBlockFromCache({.type = std::string(kObstacleTypeBobcat)});
    ASSERT_TRUE(rock);
    EXPECT_EQ(pools.pooled(kObstacleTypeBobcat), 2u);
    EXPECT_TRUE(rock->isVisible());
    EXPECT_TRUE(rock->body()->isBodyActive());
    EXPECT_TRUE(rock->body()->isAwake());
    // Back to the pool: hidden, off, and given its gravity back.
    rock->body()->setGravityScale(0);
    EXPECT_TRUE(pools.addBlockToCache(rock));
    EXPECT_FALSE(rock->isVisible());
    EXPECT_FALSE(rock->body()->isBodyActive());
    EXPECT_FALSE(rock->body()->isAwake());
    EXPECT_EQ(rock->body()->gravityScale(), 1);
    // A full pool refuses the fourth.
    auto extra = make({.type = std::string(kObstacleTypeBobcat)});
    EXPECT_FALSE(pools.addBlockToCache(extra));
    // The oldest comes out first: the rock went in last, so two others come before it.
    auto first = pools.getBlockFromCache({.type = std::string(kObstacleTypeBobcat)});
    auto second = pools.getBlockFromCache({.type = std::string(kObstacleTypeBobcat)});
    auto third = pools.getBlockFromCache({.type = std::string(kObstacleTypeBobcat)});
    EXPECT_NE(first, rock);
    EXPECT_NE(second, rock);
    EXPECT_EQ(third, rock);

    // Spikes that stabbed their three times start a fresh count from the pool, and keep their times.
    auto b = spikes();
    b->resetState();
    rig.frames(1200);
    ASSERT_EQ(b->cyclesCount, 4);
    EXPECT_TRUE(pools.addBlockToCache(b));
    EXPECT_EQ(b->cyclesCount, 0);
    EXPECT_EQ(b->body()->gravityScale(), 0);
    auto again = pools.getBlockFromCache({.type = std::string(kObstacleTypeSpikes)});
    ASSERT_EQ(again, b);
    EXPECT_EQ(again->cyclesCount, 1);
    EXPECT_EQ(again->timeToStab, 500);
    int stabs = 0;
    std::string last = again->state();
    for (int i = 0; i < 1200; ++i) {
        rig.frames(1);
        if (again->state() != last && again->state() == kObstacleStateStab) ++stabs;
        last = again->state();
    }
    EXPECT_EQ(stabs, 3);

    auto snake = pools.getBlockFromCache({.type = std::string(kObstacleTypeSnake)});
    ASSERT_TRUE(snake);
    pools.clearBlockCaches();
    EXPECT_EQ(pools.pooled(kObstacleTypeSnake), 0u);
    EXPECT_FALSE(snake->isRemoved());  // in use, not pooled
}

}  // namespace
