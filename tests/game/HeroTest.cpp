// The hero on the virtual clock with real bodies: every input in every state, the sprite's
// sequence and facing, the ball form's body switches, hits with and without shield layers,
// the death jump, the revival immunity, and the heroes' records for the shop.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Hero.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "tests/game/RunObjectsRig.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using namespace game;
using run_objects::Rig;

// Each test starts with one default hero from SetUp, and tests that need a hero of another type or
// a fresh one per case call make again on the same rig. The rig is declared first, so it is
// destroyed last and outlives the fixture's hold on the hero.
struct Heroes : ::testing::Test {
    Rig rig;
    std::shared_ptr<Hero> hero;

    // The hero gets its position and its parent before either body is added, and the ball is given
    // the same camera that holds the hero. Keep that order: the tests expect both bodies to stand
    // where the hero stands.
    std::shared_ptr<Hero> make(std::string_view type = kHeroTypeNimbo) {
        auto h = Hero::create(*rig.t, {.type = std::string(type)});
        h->setPosition(160, 125);
        rig.camera->insert(h);
        h->addBody();
        h->addBall(*rig.camera);
        return h;
    }
    void SetUp() override { hero = make(); }
    // Left out, the parameters are default ones: the input carries no callbacks, and a hit lasts
    // its usual time.
    void send(std::string_view input, HeroInputParams p = {}) { hero->transitionWithInput(input, p); }
};

// The inputs that take each state elsewhere; every other input leaves it as it is.
const std::map<std::string_view, std::map<std::string_view, std::string_view>>& stateTable() {
    // Outer keys are states, inner keys are inputs and inner values are the states they lead to.
    // Built once, on the first call. Ball under ball is listed although the state stays the same,
    // because that input is handled, not ignored; the state alone can't show the difference, so
    // the ball form's own test checks it through the roll sound flag.
    static const std::map<std::string_view, std::map<std::string_view, std::string_view>> table = {
        {kHeroStateIdle,
         {{kHeroInputRunLeft, kHeroStateRunLeft}, {kHeroInputRunRight, kHeroStateRunRight},
          {kHeroInputFall, kHeroStateFallRight}, {kHeroInputHit, kHeroStateHitLeft},
          {kHeroInputBall, kHeroStateBall}, {kHeroInputDie, kHeroStateDie}}},
        {kHeroStateRunLeft,
         {{kHeroInputIdle, kHeroStateIdle}, {kHeroInputRunRight, kHeroStateRunRight},
          {kHeroInputFall, kHeroStateFallLeft}, {kHeroInputHit, kHeroStateHitLeft},
          {kHeroInputBall, kHeroStateBall}, {kHeroInputDie, kHeroStateDie}}},
        {kHeroStateRunRight,
         {{kHeroInputIdle, kHeroStateIdle}, {kHeroInputRunLeft, kHeroStateRunLeft},
          {kHeroInputFall, kHeroStateFallRight}, {kHeroInputHit, kHeroStateHitRight},
          {kHeroInputBall, kHeroStateBall}, {kHeroInputDie, kHeroStateDie}}},
        {kHeroStateFallRight,
         {{kHeroInputIdle, kHeroStateIdle}, {kHeroInputRunLeft, kHeroStateRunLeft},
          {kHeroInputRunRight, kHeroStateRunRight}, {kHeroInputTurnLeft, kHeroStateFallLeft},
          {kHeroInputHit, kHeroStateHitRight}, {kHeroInputBall, kHeroStateBall}, {kHeroInputDie, kHeroStateDie}}},
        {kHeroStateFallLeft,
         {{kHeroInputIdle, kHeroStateIdle}, {kHeroInputRunLeft, kHeroStateRunLeft},
          {kHeroInputRunRight, kHeroStateRunRight}, {kHeroInputTurnRight, kHeroStateFallRight},
          {kHeroInputHit, kHeroStateHitLeft}, {kHeroInputBall, kHeroStateBall}, {kHeroInputDie, kHeroStateDie}}},
        {kHeroStateHitLeft,
         {{kHeroInputTurnRight, kHeroStateHitRight}, {kHeroInputRestore, kHeroStateIdle},
          {kHeroInputBall, kHeroStateBall}, {kHeroInputDie, kHeroStateDie}}},
        {kHeroStateHitRight,
         {{kHeroInputTurnLeft, kHeroStateHitLeft}, {kHeroInputRestore, kHeroStateIdle},
          {kHeroInputBall, kHeroStateBall}, {kHeroInputDie, kHeroStateDie}}},
        {kHeroStateBall,
         {{kHeroInputSlim, kHeroStateIdle}, {kHeroInputBall, kHeroStateBall}, {kHeroInputHit, kHeroStateBallHit},
          {kHeroInputDie, kHeroStateDie}}},
        {kHeroStateBallHit,
         {{kHeroInputSlim, kHeroStateIdle}, {kHeroInputBall, kHeroStateBall}, {kHeroInputRestore, kHeroStateBall},
          {kHeroInputDie, kHeroStateDie}}},
        {kHeroStateDie, {{kHeroInputRestore, kHeroStateIdle}}},
    };
    return table;
}

// The inputs that bring a new hero (with shield layers to spare) into each state.
const std::map<std::string_view, std::vector<std::string_view>>& routes() {
    // The keys must match those of stateTable, since the table test looks each state up with at(),
    // which throws on a missing key. Some states take two steps: a hit on an idle hero goes to the
    // left state, so the right one is reached by running right first, and a fall starts to the
    // right, so the left one needs a turn.
    static const std::map<std::string_view, std::vector<std::string_view>> r = {
        {kHeroStateIdle, {}},
        {kHeroStateRunLeft, {kHeroInputRunLeft}},
        {kHeroStateRunRight, {kHeroInputRunRight}},
        {kHeroStateFallRight, {kHeroInputFall}},
        {kHeroStateFallLeft, {kHeroInputFall, kHeroInputTurnLeft}},
        {kHeroStateHitLeft, {kHeroInputHit}},
        {kHeroStateHitRight, {kHeroInputRunRight, kHeroInputHit}},
        {kHeroStateBall, {kHeroInputBall}},
        {kHeroStateBallHit, {kHeroInputBall, kHeroInputHit}},
        {kHeroStateDie, {kHeroInputDie}},
    };
    return r;
}

// Ten states times eleven inputs give 110 heroes, each brought to its state by its route and then
// sent one input. No frame runs in between, so only the immediate answer to the input is checked.
TEST_F(Heroes, EveryInputInEveryStateFollowsTheTable) {
    const std::vector<std::string_view> inputs = {kHeroInputIdle,     kHeroInputRunLeft,  kHeroInputRunRight,
                                                  kHeroInputFall,     kHeroInputTurnLeft, kHeroInputTurnRight,
                                                  kHeroInputHit,      kHeroInputRestore,  kHeroInputBall,
                                                  kHeroInputSlim,     kHeroInputDie};
    // A state dropped from the table would otherwise just go untested. A new state needs a row in
    // the table, a route and a new count here.
    ASSERT_EQ(stateTable().size(), 10u);
    for (const auto& [state, transitions] : stateTable()) {
        for (std::string_view input : inputs) {
            auto h = make();
            // A route holds at most one hit and the input under test can add one more, so nine
            // layers never run out.
            h->shieldLayers = 9;
            for (std::string_view step : routes().at(state)) h->transitionWithInput(step);
            // Checked before the input is sent, and fatal, so that a broken route is not reported
            // as a wrong transition.
            ASSERT_EQ(h->state(), state);
            h->transitionWithInput(input);
            auto it = transitions.find(input);
            // An input missing from the state's row must leave the state alone. Hit left plus turn
            // right expects hit right, while hit left plus run left finds no entry and expects hit
            // left.
            EXPECT_EQ(h->state(), it == transitions.end() ? state : it->second) << state << " + " << input;
            // Hits and deaths leave timers pending, as no frame has run to finish them. They are
            // stopped before the hero goes, so none fires into a later case.
            h->stopAllTimers();
            h->removeSelf();
        }
    }
}

TEST_F(Heroes, StatesChooseTheSequenceAndTheFacing) {
    struct Case {
        std::vector<std::string_view> route;
        std::string_view sequence;
        // The sprite's horizontal scale: 1 faces right, -1 is mirrored to face left.
        double facing;
        // False means that playback is not checked for this case, not that the sprite has to stand
        // still.
        bool playing;
    };
    // The route that runs left and then right shows that the mirroring is undone and not just left
    // at its first value. The one that turns during a hit shows that the facing can change while
    // the sequence stays.
    const Case cases[] = {
        {{}, kHeroIdleSequence, 1, true},
        {{kHeroInputRunLeft}, kHeroRunSequence, -1, true},
        {{kHeroInputRunRight}, kHeroRunSequence, 1, true},
        {{kHeroInputRunLeft, kHeroInputRunRight}, kHeroRunSequence, 1, true},
        {{kHeroInputFall}, kHeroFallSequence, 1, true},
        {{kHeroInputFall, kHeroInputTurnLeft}, kHeroFallSequence, -1, true},
        {{kHeroInputRunRight, kHeroInputHit}, kHeroHitSequence, 1, true},
        {{kHeroInputRunRight, kHeroInputHit, kHeroInputTurnLeft}, kHeroHitSequence, -1, true},
        {{kHeroInputBall}, kHeroBallSequence, 1, false},
    };
    for (const Case& c : cases) {
        auto h = make();
        h->shieldLayers = 9;
        for (std::string_view step : c.route) h->transitionWithInput(step);
        EXPECT_EQ(h->sprite->sequence(), c.sequence) << h->state();
        EXPECT_EQ(h->sprite->xScale(), c.facing) << h->state();
        if (c.playing) {
            EXPECT_TRUE(h->sprite->isPlaying()) << h->state();
        }
        h->stopAllTimers();
        h->removeSelf();
    }
}

// The two bodies swap roles. In the ball form the hero's own body becomes a weightless sensor that
// may rotate and the ball's body becomes active; slimming has to undo every one of these switches.
TEST_F(Heroes, TheBallFormSwitchesBothBodiesAndBack) {
    auto body = hero->body();
    auto ball = hero->ballBody();
    ASSERT_TRUE(body && ball);
    EXPECT_TRUE(body->isFixedRotation());
    EXPECT_FALSE(body->isSleepingAllowed());
    EXPECT_FALSE(ball->isBodyActive());
    // Moved after the bodies were made at 160, so the check on the ball's x shows that entering
    // the form brings the ball to where the hero is now.
    hero->setX(100);
    send(kHeroInputBall);
    EXPECT_FALSE(body->isFixedRotation());
    EXPECT_TRUE(body->isSensor());
    EXPECT_EQ(body->gravityScale(), 0);
    EXPECT_TRUE(ball->isBodyActive());
    EXPECT_TRUE(ball->isAwake());
    EXPECT_EQ(hero->ballHero->x(), 100);
    rig.frames(30);
    // The welded ball carries the hero: it neither falls away nor leaves the hero behind.
    EXPECT_NEAR(hero->ballHero->x(), hero->x(), 1);
    EXPECT_NEAR(hero->ballHero->y(), hero->y(), 1);
    // The smasher picked again: the ball's exit and entry run again, and it stays a ball.
    hero->isNotPlayingBallRollSound = false;
    send(kHeroInputBall);
    EXPECT_EQ(hero->state(), kHeroStateBall);
    // The flag was cleared by hand just before, so finding it set again proves that the second
    // ball input was really carried out.
    EXPECT_TRUE(hero->isNotPlayingBallRollSound);
    EXPECT_TRUE(ball->isBodyActive());
    EXPECT_TRUE(body->isSensor());
    // Given a spin, so that the zero angular velocity expected after slimming shows a reset and
    // not a body that never turned.
    body->setAngularVelocity(90);
    send(kHeroInputSlim);
    EXPECT_EQ(hero->state(), kHeroStateIdle);
    EXPECT_TRUE(body->isFixedRotation());
    EXPECT_FALSE(body->isSensor());
    EXPECT_EQ(body->gravityScale(), 1);
    EXPECT_EQ(body->angularVelocity(), 0);
    EXPECT_EQ(hero->rotation(), 0);
    EXPECT_FALSE(ball->isBodyActive());
    EXPECT_TRUE(hero->isNotPlayingBallRollSound);
}

// A hit in each form with 0, 1 and 2 layers, revived or not.
TEST_F(Heroes, HitsSpendShieldLayersOrKill) {
    struct Case {
        bool ball;
        int layers;
        bool revived;
        // Read straight after the input, before any frame. Even a fatal hit shows the hit state
        // first.
        std::string_view hitState;
        int layersAfter;
        // How often the hit ended the shield's effect: once when a layer was spent, otherwise not
        // at all.
        int stops;
        // The argument of each call that starts the shield's effect again, which is the number of
        // layers left. With two layers a hit leaves one and gives {1}; with one layer nothing is
        // left and the list stays empty.
        std::vector<int> starts;
        bool smoke;
        std::string_view after;  // the state a frame later, and after the hit time
        std::string_view recovered;
    };
    // The rows differ in what a hit costs. With no layers and no revival the hero dies, with
    // layers he loses one, and a revived hero out of the ball form loses nothing: his two layers
    // are still two afterwards. The smoke puff appears only when a layer is spent outside the ball
    // form.
    const Case cases[] = {
        {false, 0, false, kHeroStateHitLeft, 0, 0, {}, false, kHeroStateDie, kHeroStateDie},
        {false, 1, false, kHeroStateHitLeft, 0, 1, {}, true, kHeroStateHitLeft, kHeroStateIdle},
        {false, 2, false, kHeroStateHitLeft, 1, 1, {1}, true, kHeroStateHitLeft, kHeroStateIdle},
        {false, 0, true, kHeroStateHitLeft, 0, 0, {}, false, kHeroStateHitLeft, kHeroStateIdle},
        {false, 2, true, kHeroStateHitLeft, 2, 0, {}, false, kHeroStateHitLeft, kHeroStateIdle},
        {true, 0, false, kHeroStateBallHit, 0, 0, {}, false, kHeroStateDie, kHeroStateDie},
        {true, 1, false, kHeroStateBallHit, 0, 1, {}, false, kHeroStateBallHit, kHeroStateBall},
        {true, 2, false, kHeroStateBallHit, 1, 1, {1}, false, kHeroStateBallHit, kHeroStateBall},
        // No immunity in the ball form.
        {true, 0, true, kHeroStateBallHit, 0, 0, {}, false, kHeroStateDie, kHeroStateDie},
    };
    const VLAudioConfig& sounds = rig.t->get<VLAudioConfig>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ball " << c.ball << " layers " << c.layers << " revived " << c.revived);
        auto h = make();
        h->shieldLayers = c.layers;
        // Marked before the ball input, so the last row shows that a revival still in force does
        // not save the ball form.
        if (c.revived) h->markRecentlyRevived();
        if (c.ball) h->transitionWithInput(kHeroInputBall);
        int stops = 0;
        std::vector<int> starts;
        int finished = 0;
        // The callbacks count into locals of this case, so what one case records can't leak into
        // the next.
        h->transitionWithInput(kHeroInputHit, {.stopShieldSpecial = [&] { ++stops; },
                                               .startShieldSpecial = [&](int n) { starts.push_back(n); },
                                               .finishGame = [&] { ++finished; }});
        EXPECT_EQ(h->state(), c.hitState);
        EXPECT_EQ(h->shieldLayers, c.layersAfter);
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(h->smoke->isVisible(), c.smoke);
        EXPECT_TRUE(rig.playing(sounds.kSFXDamageNimbo));
        // The sequence of the ball's hit is left unchecked here; only the ordinary form has to
        // show the hit sequence.
        if (!c.ball) {
            EXPECT_EQ(h->sprite->sequence(), kHeroHitSequence);
        }
        // A hit without protection kills on the following frame and not inside the input, which is
        // why the state is read both before and after this one.
        rig.frames(1);
        EXPECT_EQ(h->state(), c.after);
        // Twenty frames after the hit the state must still hold and on the twenty-first it must
        // have recovered, which pins the default hit time between 333 and 350 ms.
        rig.frames(19);  // 333 ms
        EXPECT_EQ(h->state(), c.after);
        rig.frames(1);  // 350 ms
        EXPECT_EQ(h->state(), c.recovered);
        if (c.smoke) {
            rig.frames(18);  // the puff's first pass is 300 ms
            EXPECT_FALSE(h->smoke->isVisible());
        }
        // In the fatal cases the 1200 ms death jump is still under way here, so its timers and
        // transitions are ended before the hero is removed and the next case begins.
        h->stopAllTimers();
        h->cancelAllTransitions();
        h->removeSelf();
    }
}

TEST_F(Heroes, TheHitTimeAndTheChosenHerosSoundComeFromTheirSources) {
    // The saved current hero is changed while the hero on stage stays the default one. The damage
    // sound must therefore follow the setting and not the hero's own type.
    rig.t->get<vl::VLSettingsFile>().write(kCurrentHero, vl::Value(kHeroTypeBill));
    // One layer keeps the hit from being fatal, so there is a recovery to time.
    hero->shieldLayers = 1;
    // At 100 ms a default hit would still be going on, so being idle again after six frames shows
    // that the given time was used.
    send(kHeroInputHit, {.hitTime = 100});
    EXPECT_TRUE(rig.playing(rig.t->get<VLAudioConfig>().kSFXDamageBill));
    rig.frames(6);  // 100 ms
    EXPECT_EQ(hero->state(), kHeroStateIdle);
}

TEST_F(Heroes, TheDeathJumpRisesFallsAndEndsAfter1200Ms) {
    // Counts the calls that dying makes on the run: the clock stops, and the magnet and the shield
    // are switched off, once each.
    struct Game : HeroGame {
        int paused = 0, magnet = 0, shield = 0;
        void pauseChronometer() override { ++paused; }
        void deactivateMagneticSensor() override { ++magnet; }
        void stopShieldSpecial() override { ++shield; }
    };
    auto game = std::make_shared<Game>();
    hero->game = game;
    hero->shieldLayers = 2;
    int finished = 0;
    send(kHeroInputDie, {.finishGame = [&] { ++finished; }});
    auto body = hero->body();
    EXPECT_EQ(hero->state(), kHeroStateDie);
    EXPECT_EQ(hero->sprite->sequence(), kHeroHitSequence);
    // Dying takes both layers at once, where a hit takes one.
    EXPECT_EQ(hero->shieldLayers, 0);
    EXPECT_EQ(game->paused, 1);
    EXPECT_EQ(game->magnet, 1);
    EXPECT_EQ(game->shield, 1);
    // Y grows downwards, so a negative speed is a rise. It is set by the input itself, before any
    // frame.
    EXPECT_EQ(body->linearVelocity().y, -600);
    EXPECT_TRUE(body->isSensor());
    // With gravity off, the vertical speed comes from the jump alone, which is what lets the
    // readings below be checked to within 1.
    EXPECT_EQ(body->gravityScale(), 0);
    // A second death while dying is ignored.
    send(kHeroInputDie, {.finishGame = [&] { finished += 10; }});
    rig.frames(12);  // 200 ms: half way up
    // The rise slows evenly from 600 to 0 over 400 ms, so half the time leaves half the speed.
    EXPECT_NEAR(body->linearVelocity().y, -300, 1);
    rig.frames(12);  // 400 ms: the top
    EXPECT_NEAR(body->linearVelocity().y, 0, 1);
    rig.frames(36);  // 1000 ms: falling at full speed
    EXPECT_NEAR(body->linearVelocity().y, 900, 1);
    // The hero started at 125, so by now he has come back down past his starting height.
    EXPECT_GT(hero->y(), 125);
    // Counted from the death, this is frame 71 and the next is frame 72, so the end is pinned to
    // the frame that reaches 1200 ms.
    rig.frames(11);  // 1183 ms
    EXPECT_EQ(finished, 0);
    rig.frames(1);  // 1200 ms
    EXPECT_EQ(finished, 1);
    // Another second shows that the end is reported once and that the dead hero does not leave the
    // state without an input.
    rig.frames(60);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(hero->state(), kHeroStateDie);
    // A continue: the jump's switches go.
    send(kHeroInputRestore);
    EXPECT_EQ(hero->state(), kHeroStateIdle);
    EXPECT_EQ(body->gravityScale(), 1);
    EXPECT_FALSE(body->isSensor());
    // The fall's speed of 900 must not carry over into the continued run.
    EXPECT_EQ(body->linearVelocity().y, 0);
}

TEST_F(Heroes, APendingRecoveryDoesNotReviveADyingHero) {
    // The layer makes the hit one that he recovers from, so a recovery to idle is pending when
    // death comes.
    hero->shieldLayers = 1;
    int finished = 0;
    send(kHeroInputHit);
    EXPECT_EQ(hero->state(), kHeroStateHitLeft);
    rig.frames(6);
    // Carried off the top while hit.
    send(kHeroInputDie, {.finishGame = [&] { ++finished; }});
    // With the six frames before, 600 ms have passed since the hit. A recovery that was still
    // pending would have made him idle by now.
    rig.frames(30);  // long past the hit time
    EXPECT_EQ(hero->state(), kHeroStateDie);
    // Ninety frames after the death are 1500 ms, past the jump's 1200, so ending the recovery did
    // not end the death's own timing.
    rig.frames(60);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(hero->state(), kHeroStateDie);
}

// Two waits run side by side here, the second of immunity and the hit time, and a pause has to
// hold both without losing what is left of either.
TEST_F(Heroes, ImmunityAndRecoveryPauseWithTheRun) {
    hero->markRecentlyRevived();
    hero->shieldLayers = 1;
    send(kHeroInputHit);
    rig.frames(6);
    hero->pause();
    // Ten seconds on the clock, far more than both waits together, so neither can have gone on
    // during the pause.
    rig.frames(600);
    EXPECT_TRUE(hero->recentlyRevived);
    EXPECT_EQ(hero->state(), kHeroStateHitLeft);
    hero->resume();
    // Six frames before the pause and fifteen after make 21, or 350 ms of running time, the same
    // count that a hit without a pause needs.
    rig.frames(15);  // the rest of the hit time
    EXPECT_EQ(hero->state(), kHeroStateIdle);
    EXPECT_TRUE(hero->recentlyRevived);
    // 6 + 15 + 39 is 60 frames, a full second of running time since the revival was marked.
    rig.frames(39);  // the rest of the second
    EXPECT_FALSE(hero->recentlyRevived);
}

TEST_F(Heroes, SpriteOffsetsFollowTheFloatersRunAndZuvisBall) {
    // Only the loaded skin draws: load each hero's before making it.
    rig.t->get<SpriteHero>().loadHeroSkin(kHeroTypeFloater);
    auto floater = make(kHeroTypeFloater);
    EXPECT_EQ(floater->spriteHeightOffset, 0);
    floater->transitionWithInput(kHeroInputRunRight);
    // The floater's offset applies only while he runs, and the sprite takes it at the input, with
    // no frame needed.
    EXPECT_EQ(floater->spriteHeightOffset, 4);
    EXPECT_EQ(floater->sprite->y(), 4);
    floater->transitionWithInput(kHeroInputIdle);
    EXPECT_EQ(floater->sprite->y(), 0);

    rig.t->get<SpriteHero>().loadHeroSkin(kHeroTypeBill);
    auto zuvi = make(kHeroTypeBill);
    EXPECT_EQ(zuvi->spriteHeightOffset, 5.5);
    EXPECT_EQ(zuvi->sprite->y(), 5.5);
    // The offset of 5.5 belongs to the upright form. The ball sits at 0, and slimming has to bring
    // the offset back.
    zuvi->transitionWithInput(kHeroInputBall);
    EXPECT_EQ(zuvi->sprite->y(), 0);
    zuvi->transitionWithInput(kHeroInputSlim);
    EXPECT_EQ(zuvi->sprite->y(), 5.5);
}

TEST_F(Heroes, IceSlowsTheSteeringUntilRestored) {
    hero->decelerateVelocity(10);
    // The usual factor of 0.1 is divided by the deceleration: 0.1 / 10 = 0.01.
    EXPECT_DOUBLE_EQ(hero->accelerationFactor.x, 0.01);
    EXPECT_EQ(hero->accelerationFactor.y, 0);
    EXPECT_EQ(hero->decelerationFactor, 10);
    // Set by hand, so that the zero expected below shows that restoring clears the body's damping.
    hero->body()->setLinearDamping(3);
    hero->restoreVelocity();
    EXPECT_DOUBLE_EQ(hero->accelerationFactor.x, 0.1);
    EXPECT_FALSE(hero->decelerationFactor);
    EXPECT_EQ(hero->body()->linearDamping(), 0);
    EXPECT_EQ(hero->maximumVelocity.x, 300);
    EXPECT_EQ(hero->maximumVelocity.y, 1000);
}

TEST_F(Heroes, AnUnknownHeroTypePlaysAsTheDefaultHero) {
    auto h = Hero::create(*rig.t, {.type = "kHeroTypeGone"});
    EXPECT_EQ(h->heroType, kHeroTypeNimbo);
    // Compared by address: the hero points at the default hero's shared configuration and not at a
    // copy.
    EXPECT_EQ(h->configuration, &heroConfiguration(kHeroTypeNimbo));
    EXPECT_EQ(h->state(), kHeroStateIdle);
}

TEST(HeroInfo, EachHeroHasItsShopRecord) {
    const HeroInfo* nimbo = Hero::newInfo(kHeroTypeNimbo);
    ASSERT_TRUE(nimbo);
    EXPECT_EQ(nimbo->name, "Nimbo");
    // The default hero has no product to buy, while the floater below names one.
    EXPECT_FALSE(nimbo->product);
    EXPECT_EQ(nimbo->iconName, "icon_char_nimbo");
    EXPECT_EQ(nimbo->iconImageSheet, "assets/ScreenShop/Shop-sheet.png");
    EXPECT_EQ(nimbo->iconSheetInfo, "assets.ScreenShop.Shop-sheet");
    const HeroInfo* floater = Hero::newInfo(kHeroTypeFloater);
    ASSERT_TRUE(floater);
    EXPECT_EQ(floater->name, "Nimbo Buoy");
    EXPECT_EQ(floater->product, std::string(kProductHero3));
    EXPECT_EQ(Hero::newInfo(kHeroTypeFloater), floater);  // shared, not a copy
    // Unlike creating a hero, asking for a record does not fall back to the default: an unknown
    // type gives null.
    EXPECT_EQ(Hero::newInfo("kHeroTypeGone"), nullptr);
}

}  // namespace
