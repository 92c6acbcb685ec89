// The game scene and its run controller, booted as the program does with --scene: the run's
// states, the continue offer, game over with its notification and scene change, pause, resume,
// restart and exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/Accelerometer.hpp"
#include "game/Screens/ScreenGame/Hero.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/Platform.hpp"
#include "game/Screens/ScreenGame/ScreenGame.hpp"
#include "game/Screens/ScreenPause/ScreenPause.hpp"
#include "game/main.hpp"
#include "game/Screens/ScreenGame/RunSteering.hpp"
#include "tests/game/PlatformParams.hpp"
#include "tests/game/ScriptedRun.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using scripted_run::Recorder;
using testing_support::TestApp;
using vl::Value;
namespace g = game;

struct GameScene : ::testing::Test {
    TestApp t;
    std::shared_ptr<Recorder> gameOver = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> shop = std::make_shared<Recorder>();
    std::vector<std::string> posted;  // the run's notifications, in order
    std::vector<engine::ScopedConnection> heard;

    void SetUp() override {
        t->console().capture(true);
        auto recorder = [](std::shared_ptr<Recorder> r) {
            return [r](engine::App&) { return Value(std::static_pointer_cast<vl::Object>(r)); };
        };
        t->modules().installFactory(std::string(g::gameOverScreenSceneFile), recorder(gameOver));
        t->modules().installFactory(std::string(g::tabShopScreenSceneFile), recorder(shop));
        t->get<g::FirstScene>().name = std::string(g::gameScreenSceneFile);
        g::boot(*t);
        auto centre = vl::defaultNotificationCentre(*t);
        for (auto name : {g::kContinueNotification, g::kGameOverNotification, g::kPauseNotification,
                          g::kResumeNotification, g::kRestartNotification}) {
            const std::string n(name);
            heard.emplace_back(centre->registerCallback(n, Value(vl::Function([this, n](const vl::Args&) {
                posted.push_back(n);
                return Value();
            }))));
        }
        frames(2);
    }
    void frames(int n) { t->runtime().advanceFrames(static_cast<std::uint64_t>(n)); }
    // A finger down and up again: the release lands in the second frame.
    void tap(double x, double y) {
        auto& touch = t->get<engine::TouchInput>();
        touch.touchBegan(++touches, x, y);
        frames(1);
        touch.touchEnded(touches, x, y);
        frames(1);
    }
    // The pause overlay's CONTINUE or RESTART, and its fade.
    void choose(bool (g::ScreenPause::*button)()) {
        auto overlay = std::dynamic_pointer_cast<g::ScreenPause>(t->get<engine::SceneManager>().overlay());
        ASSERT_TRUE(overlay);
        ((*overlay).*button)();
        frames(40);
    }
    void pauseWithOverlay() {
        post(g::kPauseNotification);
        frames(30);
    }
    // The start box's button.
    void pressStart() { tap(160, 309); }
    engine::TouchId touches = 0;
    std::shared_ptr<g::ScreenGame> scene() {
        return std::dynamic_pointer_cast<g::ScreenGame>(t->get<engine::SceneManager>().currentScene());
    }
    g::Game& game() { return *scene()->game(); }
    void post(std::string_view name) { vl::defaultNotificationCentre(*t)->notify(std::string(name)); }
    double continues() { return t->get<vl::VLCredits>().getCredits(std::string(g::kCreditContinue)); }
};

TEST_F(GameScene, TheSceneOptionEntersARunInItsInitialState) {
    ASSERT_TRUE(scene());
    EXPECT_EQ(t->get<engine::SceneManager>().currentSceneName(), g::gameScreenSceneFile);
    EXPECT_EQ(game().state(), g::kGameStateInitial);
    ASSERT_TRUE(game().gameStartOverlay());
    EXPECT_TRUE(game().gameStartOverlay()->isVisible());
    EXPECT_FALSE(game().continueButton()->isVisible());
    EXPECT_EQ(t->get<vl::VLSettingsFile>().read("firstPlay"), Value(false));
    // The chronometer ticks already in Initial.
    const int ticks = game().chronometer()->tickCount();
    frames(3);
    EXPECT_EQ(game().chronometer()->tickCount(), ticks + 3);
}

TEST_F(GameScene, AnUnknownSceneStopsTheStartUp) {
    TestApp other;
    other->get<g::FirstScene>().name = "Screens.ScreenNowhere.ScreenNowhere";
    EXPECT_EQ(testing_support::errorOf([&] { g::boot(*other); }),
              "no scene named Screens.ScreenNowhere.ScreenNowhere in this build");
    // A module of the build that is not a scene stops it too, rather than leave an empty stage.
    TestApp hud;
    hud->get<g::FirstScene>().name = "Screens.ScreenGame.Hud";
    EXPECT_EQ(testing_support::errorOf([&] { g::boot(*hud); }), "the module Screens.ScreenGame.Hud is not a scene");
}

TEST_F(GameScene, TheStartButtonStartsTheRunAndTheBoxMakesWayForTheHint) {
    pressStart();
    EXPECT_EQ(game().state(), g::kGameStateStarted);
    frames(17);
    EXPECT_TRUE(game().gameStartOverlay());
    frames(1);  // 300 ms
    EXPECT_FALSE(game().gameStartOverlay());
    ASSERT_TRUE(game().controlTutorialImage());
    EXPECT_TRUE(game().controlTutorialImage()->isVisible());
    // 2500 ms, then 1000 ms to transparent, then hidden.
    frames(60 * 3 + 31);
    EXPECT_FALSE(game().controlTutorialImage()->isVisible());
}

TEST_F(GameScene, ADeathWithoutContinuesEndsTheRunAndTheSceneLeavesWithTheParams) {
    t->get<vl::VLCredits>().setCredits(std::string(g::kCreditContinue), 0);
    pressStart();
    frames(5);
    game().increaseCoins(4);
    game().increasePlatformCount(2);
    const int score = game().score();
    EXPECT_EQ(score, 107);
    game().finish();
    EXPECT_EQ(game().state(), g::kGameStateEnded);
    ASSERT_TRUE(game().gameOverImage());
    // No continue offer: the rock of the popup, but no shake.
    for (int f = 0; f < 30; ++f) {
        frames(1);
        EXPECT_EQ(game().x(), 0);
        EXPECT_EQ(game().y(), 0);
    }
    EXPECT_EQ(game().gameOverImage()->rotation() != 0, true);
    frames(44);
    EXPECT_TRUE(std::find(posted.begin(), posted.end(), std::string(g::kGameOverNotification)) == posted.end());
    frames(1);  // 75 frames = 1250 ms after Ended
    EXPECT_EQ(posted.back(), g::kGameOverNotification);
    EXPECT_EQ(t->get<vl::VLCredits>().getCredits(std::string(g::kCreditCoins)), 4);
    frames(40);
    ASSERT_EQ(t->get<engine::SceneManager>().currentSceneName(), g::gameOverScreenSceneFile);
    EXPECT_EQ(gameOver->params["totalScore"], Value(score));
    EXPECT_EQ(gameOver->params["highScore"], Value(score));
    EXPECT_EQ(gameOver->params["coins"], Value(4));
}

// The popup, the rock and the shake of a second game over in one run, after a continue, are
// those of the first: the popup shows upright on top of the run and swings the same way, and the
// group shakes for 25 frames again.
TEST_F(GameScene, ASecondGameOverAfterAContinueShowsAndShakesAsTheFirst) {
    pressStart();
    frames(5);
    struct Seen {
        std::vector<double> rotations;
        std::vector<bool> shaken;
    };
    auto gameOver = [&] {
        game().transitionWithInput(std::string(g::kGameInputEnd));
        EXPECT_EQ(game().state(), g::kGameStateContinue);
        const auto& popup = game().gameOverImage();
        EXPECT_TRUE(popup && popup->isVisible());
        EXPECT_EQ(game().children().back(), popup);
        Seen seen;
        for (int f = 0; f < 30; ++f) {
            seen.rotations.push_back(popup ? popup->rotation() : 99);
            seen.shaken.push_back(game().x() != 0 || game().y() != 0);
            frames(1);
        }
        return seen;
    };
    const Seen first = gameOver();
    const engine::ImagePtr popup = game().gameOverImage();
    tap(160, 240);
    ASSERT_EQ(game().state(), g::kGameStateStarted);
    EXPECT_FALSE(game().gameOverImage());
    EXPECT_TRUE(std::find(game().children().begin(), game().children().end(), popup) == game().children().end());
    frames(3);
    const Seen second = gameOver();
    EXPECT_EQ(second.rotations, first.rotations);
    EXPECT_EQ(first.rotations.front(), 0);
    // The shake's positions are random: it moves the group within its 25 frames, then stops.
    for (const Seen* seen : {&first, &second}) {
        EXPECT_TRUE(std::any_of(seen->shaken.begin(), seen->shaken.begin() + 25, [](bool b) { return b; }));
        EXPECT_TRUE(std::none_of(seen->shaken.begin() + 26, seen->shaken.end(), [](bool b) { return b; }));
    }
}

TEST_F(GameScene, TheContinueOfferCountsDownAndItsButtonSpendsOneCredit) {
    pressStart();
    frames(5);
    game().increasePlatformCount(1);
    game().increaseCoins(2);
    game().transitionWithInput(std::string(g::kGameInputEnd));
    ASSERT_EQ(game().state(), g::kGameStateContinue);
    EXPECT_EQ(posted.back(), g::kContinueNotification);
    EXPECT_TRUE(game().continueButton()->isVisible());
    EXPECT_EQ(game().continueButton()->getLabel(), "3");
    // The group shakes for 25 frames, then stands at (0, 0).
    bool moved = false;
    for (int f = 0; f < 24; ++f) {
        frames(1);
        moved = moved || game().x() != 0 || game().y() != 0;
    }
    EXPECT_TRUE(moved);
    frames(1);
    EXPECT_EQ(game().x(), 0);
    EXPECT_EQ(game().y(), 0);
    frames(60 - 25);
    EXPECT_EQ(game().continueButton()->getLabel(), "2");
    tap(160, 240);
    EXPECT_EQ(game().state(), g::kGameStateStarted);
    EXPECT_EQ(continues(), 2);
    EXPECT_FALSE(game().continueButton()->isVisible());
    EXPECT_FALSE(game().gameOverImage());
    EXPECT_EQ(game().score(), 50);
    EXPECT_EQ(game().coins(), 2);
    EXPECT_TRUE(game().hero()->recentlyRevived);
    // At the screen's middle, then one physics step of falling in the frame of the tap.
    EXPECT_NEAR(game().hero()->y() + game().cameraGroup()->y(), 240, 4);
    frames(61);
    EXPECT_FALSE(game().hero()->recentlyRevived);
}

TEST_F(GameScene, TheOfferRunsOutOnZeroWithoutATap) {
    pressStart();
    frames(5);
    game().transitionWithInput(std::string(g::kGameInputEnd));
    std::vector<std::string> labels{game().continueButton()->getLabel()};
    for (int f = 0; f < 181; ++f) {
        frames(1);
        if (labels.back() != game().continueButton()->getLabel()) labels.push_back(game().continueButton()->getLabel());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_EQ(game().state(), g::kGameStateEnded);
    EXPECT_EQ(continues(), 3);
}

TEST_F(GameScene, ARestartStartsAFreshRunAndNothingOfTheOldOneLandsInIt) {
    const int freshCount = game().totalPlatformCount();  // platforms already in reach at the start
    pressStart();
    frames(30);
    game().increaseCoins(5);
    game().increasePlatformCount(3);
    game().startFreezeSpecial();  // its loop sound is due 1.5 s later
    game().startShieldSpecial(2);
    // An outcome the old run deferred (a floor break, a scored platform) is still pending.
    bool landed = false;
    (void)game().startTimer(500, [&landed](const vl::TimerEvent&) { landed = true; });
    post(g::kPauseNotification);
    EXPECT_FALSE(scene()->listensBeforeExit());
    frames(10);
    post(g::kRestartNotification);
    EXPECT_TRUE(scene()->listensBeforeExit());
    EXPECT_EQ(game().state(), g::kGameStateInitial);
    EXPECT_EQ(game().score(), 0);
    EXPECT_EQ(game().coins(), 0);
    EXPECT_FALSE(game().frozen());
    EXPECT_FALSE(game().frozenLayer()->isVisible());
    EXPECT_EQ(game().totalPlatformCount(), freshCount);
    EXPECT_EQ(game().cameraGroup()->y(), 0);
    ASSERT_TRUE(game().gameStartOverlay());
    ASSERT_TRUE(game().initialPlatform());
    // The shield stays; the coins of the abandoned run went to the balance.
    EXPECT_EQ(game().hero()->shieldLayers, 2);
    EXPECT_EQ(t->get<vl::VLCredits>().getCredits(std::string(g::kCreditCoins)), 5);
    frames(120);
    EXPECT_FALSE(landed);
    EXPECT_EQ(game().state(), g::kGameStateInitial);
    EXPECT_FALSE(game().controlTutorialImage());
    EXPECT_EQ(game().score(), 0);
}

// The lines of the last and the best score: placed at the right edge as the run counts the
// platform that reaches each score (the images made as the run started).
TEST_F(GameScene, TheMarkingsOfTheLastAndTheBestScoreAppearWhereTheRunReachesThem) {
    auto scores = vl::HighScoresManager::create(
        *t, vl::require(*t, vl::configModule(*t, vl::modules::VLConfig::VLHighScoresManagerConfig)));
    const double best = 80, last = 50;
    const double perPlatform = game().pointsPerPlatform();
    const int lastCount = g::run::platformCountOfScore(last, perPlatform);
    const int bestCount = g::run::platformCountOfScore(best, perPlatform);
    ASSERT_LT(lastCount, bestCount);
    scores->addScoreToCategory(std::string(g::kHighScoreCategoryDistance), Value(best));
    scores->addScoreToCategory(std::string(g::kHighScoreCategoryDistance), Value(last));
    // A restart of a run under way starts afresh and reads the scores anew.
    pressStart();
    frames(30);
    pauseWithOverlay();
    choose(&g::ScreenPause::restartButtonEvent);
    ASSERT_EQ(game().state(), g::kGameStateInitial);
    EXPECT_FALSE(game().highScoreMarking());
    EXPECT_FALSE(game().lastScoreMarking());
    pressStart();
    // Tilted to and fro, as the scripted run is, so that the hero drops from platform to platform.
    auto& tilt = t->get<engine::Accelerometer>();
    static const double kTilts[] = {0.4, 0, -0.4, 0};
    int f = 0;
    for (; f < 3000 && scene() && game().totalPlatformCount() < bestCount; ++f) {
        if (f % 90 == 0) tilt.setTiltTarget(kTilts[(f / 90) % 4]);
        frames(1);
    }
    ASSERT_TRUE(scene()) << t->get<engine::SceneManager>().currentSceneName() << " after " << f;
    ASSERT_GE(game().totalPlatformCount(), bestCount);
    const std::vector<engine::ImagePtr> markings{game().highScoreMarking(), game().lastScoreMarking()};
    for (const auto& marking : markings) {
        ASSERT_TRUE(marking);
        EXPECT_EQ(marking->parent(), game().cameraGroup().get());
        EXPECT_EQ(marking->x(), vl::screenGeometry(*t).screenRight);
        EXPECT_EQ(marking->anchorX(), 1);
        EXPECT_EQ(marking->anchorY(), 0.5);
    }
    EXPECT_NE(markings[0], markings[1]);
}

TEST_F(GameScene, ARestartBeforeTheStartOnlyResumes) {
    post(g::kPauseNotification);
    const int ticks = game().chronometer()->tickCount();
    frames(3);
    EXPECT_EQ(game().chronometer()->tickCount(), ticks + 3);  // Initial keeps ticking when paused
    post(g::kRestartNotification);
    EXPECT_EQ(game().state(), g::kGameStateInitial);
    EXPECT_TRUE(game().hasGeneralEventListeners());
}

TEST_F(GameScene, PauseHoldsTheRunAndResumeLetsItGo) {
    pressStart();
    frames(30);
    post(g::kPauseNotification);
    EXPECT_FALSE(game().hasGeneralEventListeners());
    const int ticks = game().chronometer()->tickCount();
    const double camera = game().cameraGroup()->y();
    frames(30);
    EXPECT_EQ(game().chronometer()->tickCount(), ticks);
    EXPECT_EQ(game().cameraGroup()->y(), camera);
    post(g::kResumeNotification);
    EXPECT_TRUE(game().hasGeneralEventListeners());
    frames(2);
    EXPECT_EQ(game().chronometer()->tickCount(), ticks + 2);
}

TEST_F(GameScene, SuspendPausesALiveRunButNeverADyingHero) {
    auto suspend = [&] { t->runtime().dispatchEvent(engine::SystemEvent{"applicationSuspend"}); };
    pressStart();
    frames(10);
    suspend();
    ASSERT_EQ(std::count(posted.begin(), posted.end(), std::string(g::kPauseNotification)), 1);
    frames(30);
    suspend();  // the overlay is up: the listener is off
    EXPECT_EQ(std::count(posted.begin(), posted.end(), std::string(g::kPauseNotification)), 1);
    choose(&g::ScreenPause::restartButtonEvent);
    EXPECT_EQ(game().state(), g::kGameStateInitial);
    pressStart();
    frames(10);
    suspend();  // a restarted run pauses as the first did
    EXPECT_EQ(std::count(posted.begin(), posted.end(), std::string(g::kPauseNotification)), 2);
    frames(30);
    choose(&g::ScreenPause::resumeButtonEvent);
    game().transitionWithInput(std::string(g::kGameInputFinish));
    game().hero()->transitionWithInput(g::kHeroInputDie);
    suspend();
    EXPECT_FALSE(scene()->requestPause());
    EXPECT_EQ(std::count(posted.begin(), posted.end(), std::string(g::kPauseNotification)), 2);
}

TEST_F(GameScene, PAndTheBackKeyPauseTheRun) {
    pressStart();
    frames(10);
    auto key = [&](const char* name) {
        Value e = Value::table();
        e.set("name", "key");
        e.set("keyName", name);
        e.set("phase", "up");
        t->runtime().dispatchEvent(e);
    };
    key("p");
    EXPECT_EQ(std::count(posted.begin(), posted.end(), std::string(g::kPauseNotification)), 1);
    frames(30);
    choose(&g::ScreenPause::resumeButtonEvent);
    key("back");  // again on top of the back-key stack once the overlay went
    EXPECT_EQ(std::count(posted.begin(), posted.end(), std::string(g::kPauseNotification)), 2);
}

TEST_F(GameScene, ExitGoesToTheShopWithoutParamsAndEndsTheRun) {
    pressStart();
    frames(10);
    game().increaseCoins(3);
    auto run = scene()->game();
    post(g::kPauseNotification);
    post(g::kExitGameNotification);
    frames(30);
    EXPECT_EQ(t->get<engine::SceneManager>().currentSceneName(), g::tabShopScreenSceneFile);
    EXPECT_TRUE(shop->params.isNil());
    EXPECT_FALSE(run->hasGeneralEventListeners());
    EXPECT_EQ(t->get<vl::VLCredits>().getCredits(std::string(g::kCreditCoins)), 3);
    // The torn-down run hears nothing more.
    const int ticks = run->chronometer()->tickCount();
    post(g::kResumeNotification);
    frames(5);
    EXPECT_EQ(run->chronometer()->tickCount(), ticks);
}

TEST_F(GameScene, TheTopIsCheckedOnTicksOneElevenTwentyOne) {
    pressStart();
    frames(30);
    // Carry the hero far above the top; only a tick 1 mod 10 finds it.
    while (game().chronometer()->tickCount() % 10 != 2) frames(1);
    game().hero()->setPosition(160, -game().cameraGroup()->y() - 200);
    for (int f = 0; f < 8; ++f) {
        frames(1);
        ASSERT_NE(game().hero()->state(), g::kHeroStateDie) << game().chronometer()->tickCount();
        game().hero()->setPosition(160, -game().cameraGroup()->y() - 200);
    }
    frames(1);
    EXPECT_EQ(game().chronometer()->tickCount() % 10, 1);
    EXPECT_EQ(game().hero()->state(), g::kHeroStateDie);
}

// The shaft's wall: a parallax group of one layer of rows a screen wide and 141 high, following
// half of the camera's rise and none of its sideways move. Its 14 tiles are made with the run
// and only ever move between the layer and the pool, however far the camera goes; the rows on
// the layer always cover the screen.
TEST_F(GameScene, TheWallIsAParallaxLayerOfRecycledRowsThatFollowsHalfTheCamera) {
    const auto& wall = game().parallaxBackground();
    ASSERT_TRUE(wall);
    ASSERT_EQ(wall->layers().size(), 1u);
    const auto& layer = wall->layers().front();
    EXPECT_DOUBLE_EQ(layer->velocityFactorX, 0);
    EXPECT_DOUBLE_EQ(layer->velocityFactorY, 0.5);
    auto pool = game().caches().getCacheForId(Value(std::string(g::kParallaxBackgroundTilesCache)));
    EXPECT_EQ(pool->size(), 14u);
    const vl::ScreenGeometry screen = vl::screenGeometry(*t);
    auto check = [&](double cameraY) {
        SCOPED_TRACE(cameraY);
        const auto& rows = layer->group()->children();
        EXPECT_EQ(rows.size() + pool->count(), 14u) << "no tile made or destroyed";
        double top = 1e9, bottom = -1e9;
        for (const auto& row : rows) {
            EXPECT_TRUE(row->isVisible());
            top = std::min(top, row->contentBounds().yMin);
            bottom = std::max(bottom, row->contentBounds().yMax);
            EXPECT_LE(row->contentBounds().xMin, screen.screenLeft);
            EXPECT_GE(row->contentBounds().xMax, screen.screenRight);
        }
        EXPECT_LE(top, screen.screenTop);
        EXPECT_GE(bottom, screen.screenBottom);
        for (const auto& pooled : pool->objects()) EXPECT_FALSE(pooled.asObjectOf<engine::DisplayObject>()->isVisible());
    };
    check(0);
    // The camera rises 5000 units, 5 a step, and moves sideways on the way.
    const double rowY = layer->group()->children().front()->contentBounds().yMin;
    const auto firstRow = layer->group()->children().front();
    for (int step = 1; step <= 1000; ++step) {
        game().updateCameraFocus(step % 7, -5.0 * step);
        if (step == 10) {
            // Half of the camera's 50 units up, the same row.
            EXPECT_DOUBLE_EQ(firstRow->contentBounds().yMin, rowY - 25);
        }
        if (step % 100 == 0) check(-5.0 * step);
    }
}

// The wooden floor over the hole of a hole-breaking platform: the run breaks it itself (the
// platform's vanish is never sent), once however often it is touched. Its fixture leaves the
// body a frame after a ball's touch, and 400 ms after a touch on foot; its tiles crack and
// hide when the break sequence loops.
TEST_F(GameScene, AHoleFloorGivesWayAtOnceUnderABallAnd400msAfterAStep) {
    struct Case {
        bool ball;
        int presentFrames;  // frames after the touch with the floor still in the body
    };
    // On foot: the touch's frame, then 400 ms (24 frames); 23 frames are safely before that.
    for (const Case c : {Case{false, 23}, Case{true, 0}}) {
        SCOPED_TRACE(c.ball ? "a ball" : "on foot");
        auto platform = g::Platform::create(*t, shaft_tests::generatedPlatform(g::kPlatformTypeHoleBreak, {{9, 2}}));
        game().cameraGroup()->insert(platform);
        ASSERT_EQ(platform->rawShapes().size(), 3u);
        ASSERT_FALSE(platform->sprites().empty());
        if (c.ball) {
            game().hero()->transitionWithInput(g::kHeroInputBall);
            frames(1);
        }
        engine::CollisionEvent touch;
        touch.target = game().hero();
        touch.other = platform;
        touch.otherElement = g::kHoleFloorFixture;
        game().collisionEventListener(touch, c.ball);
        game().collisionEventListener(touch, c.ball);  // a second touch breaks nothing more
        for (int i = 0; i < c.presentFrames; ++i) {
            frames(1);
            ASSERT_EQ(platform->body()->fixtureCount(), 3u) << "frame " << i + 1;
        }
        frames(c.ball ? 1 : 3);
        EXPECT_EQ(platform->body()->fixtureCount(), 2u);
        EXPECT_EQ(platform->rawShapes().size(), 2u);
        EXPECT_EQ(platform->state(), std::string(g::kPlatformStateDefault)) << "never vanished";
        for (const auto& sprite : platform->sprites())
            EXPECT_EQ(sprite->sequence(), c.ball ? "kSequencePlatformBreakFast" : "kSequencePlatformBreak");
        frames(40);  // the break sequence's first loop ends (600 ms, 400 ms as a ball)
        for (const auto& sprite : platform->sprites()) EXPECT_FALSE(sprite->isVisible());
        platform->removeSelf();
    }
}

TEST_F(GameScene, TheModuleMakesARunThroughItsDynamicFace) {
    Value module = vl::require(*t, std::string(g::modules::Screens::Game));
    Value run = module.get("new").call();
    ASSERT_TRUE(run.isObject());
    EXPECT_EQ(run.get("state"), Value(std::string(g::kGameStateInitial)));
    run.get("increasePlatformCount").call({run, Value(2)});
    EXPECT_EQ(run.get("score"), Value(107));
    run.get("teardown").call({run});
}

// ---- steering ----

// A steering step sends each input only when the state in force at that moment lists it, and
// gives the turn the state the step began in: here the falling hero's fall input takes it from
// "a" to "b", and the turn is one "b" lists and "a" does not, so both land in the same tick.
TEST_F(GameScene, SteeringAsksEachInputOfTheStateInForceAndPassesTheStateTheStepBeganIn) {
    pressStart();
    frames(10);  // the hero's own tables have been asked by now
    auto hero = game().hero();
    using M = vl::StateMachine;
    std::vector<std::pair<std::string, std::string>> seen;  // (target, heroState) per transition
    auto note = [&seen](M&, const vl::Args& args, const std::string&, const std::string& to) {
        seen.emplace_back(to, g::Hero::paramsOf(args).heroState.value_or("(none)"));
    };
    auto states = std::make_shared<M::States>();
    (*states)["a"] = {{}, {}, {{std::string(g::kHeroInputFall), M::Target("b", note)}}};
    (*states)["b"] = {{}, {}, {{std::string(g::kHeroInputTurnRight), M::Target("d", note)}}};
    (*states)["d"] = {};
    hero->addStateMachine({.initialState = "a", .initialParameters = {}, .states = states});
    for (int f = 0; f < 120 && hero->state() == "a"; ++f) frames(1);
    EXPECT_EQ(hero->state(), "d");
    const std::vector<std::pair<std::string, std::string>> want = {{"b", "(none)"}, {"d", "a"}};
    EXPECT_EQ(seen, want);
}

// With the touch control chosen in the settings, a finger held right of the centre runs the
// hero right and one held left of it runs it left; the tilt moves nothing.
struct TouchSteeredScene : GameScene {
    void SetUp() override {
        t->get<vl::VLSettingsFile>().write(g::kCurrentGameControl, std::string(g::kControlTouch));
        GameScene::SetUp();
    }
    double heroVelocityX() {
        auto* body = game().hero()->bodyPtr();
        return body ? body->linearVelocity().x : 0;
    }
};

TEST_F(TouchSteeredScene, AHeldFingerSteersTowardsItsSideAndTheTiltDoesNot) {
    ASSERT_EQ(game().controlType(), g::kControlTouch);
    pressStart();
    frames(10);
    t->get<engine::Accelerometer>().setTiltTarget(1);
    frames(20);
    EXPECT_EQ(heroVelocityX(), 0);
    auto& touch = t->get<engine::TouchInput>();
    struct Case {
        double x;
        double sign;
    };
    for (const Case c : {Case{300, 1}, Case{20, -1}}) {
        touch.touchBegan(++touches, c.x, 400);
        frames(20);
        EXPECT_GT(heroVelocityX() * c.sign, 0) << c.x;
        touch.touchEnded(touches, c.x, 400);
        frames(1);
    }
}

// ---- the numbers of the loop ----

TEST(RunNumbers, TiltSteering) {
    struct Case {
        double reading, target;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {1.0 / 3, 300}, {-0.5, -300}, {0.1, 90}, {-0.2, -180}})
        EXPECT_NEAR(g::run::tiltTarget(c.reading, 300), c.target, 1e-9) << c.reading;
    // Falling factor: 1 up to vy 225, 0.75 from 300; the body is clamped, the vertical kept.
    EXPECT_DOUBLE_EQ(g::run::tiltStep(0, 0, 300, 300, std::nullopt).bodyX, 300);
    EXPECT_DOUBLE_EQ(g::run::tiltStep(0, 300, 300, 300, std::nullopt).bodyX, 225);
    EXPECT_DOUBLE_EQ(g::run::tiltStep(100, 262.5, 300, 300, std::nullopt).bodyX, 100 + 0.875 * 200);
    // On ice the step is scaled by the hero's acceleration factor (0.01).
    EXPECT_DOUBLE_EQ(g::run::tiltStep(0, 0, 300, 300, 0.01).bodyX, 3);
    // Touch: always smoothed by the acceleration factor, the falling factor from vy / 100.
    EXPECT_DOUBLE_EQ(g::run::touchStep(0, 0, 300, 300, 0.1).bodyX, 30);
    EXPECT_DOUBLE_EQ(g::run::touchStep(0, 100, 300, 300, 0.1).bodyX, 22.5);
    EXPECT_EQ(g::run::touchOrientation(160, 160), 0);
    EXPECT_EQ(g::run::touchOrientation(100, 160), -1);
    // Running scale: 0.4 up to 180, then steps of 0.2.
    EXPECT_DOUBLE_EQ(g::run::runningTimeScale(179, 300), 0.4);
    EXPECT_DOUBLE_EQ(g::run::runningTimeScale(180, 300), 0.6);
    EXPECT_DOUBLE_EQ(g::run::runningTimeScale(-240, 300), 0.8);
    EXPECT_DOUBLE_EQ(g::run::runningTimeScale(300, 300), 1);
}

TEST(RunNumbers, WrapCameraFloorAndScores) {
    // Half width 20: past -20 comes back at 339, past 340 at -19.
    EXPECT_EQ(g::run::wrappedX(-21, 20, 0, 320), std::optional<double>(339));
    EXPECT_EQ(g::run::wrappedX(341, 20, 0, 320), std::optional<double>(-19));
    EXPECT_EQ(g::run::wrappedX(-20, 20, 0, 320), std::nullopt);
    // The camera keeps the hero 200 above the bottom (250 with the banner) and never goes down.
    EXPECT_EQ(g::run::cameraY(0, 400, 480, 0), -120);
    EXPECT_EQ(g::run::cameraY(0, 400, 480, -50), -170);
    EXPECT_EQ(g::run::cameraY(-300, 400, 480, 0), -300);
    EXPECT_EQ(g::run::cameraY(0, 100, 480, 0), 0);
    for (auto [platforms, score] : std::vector<std::pair<int, int>>{{1, 50}, {2, 107}, {3, 167}, {4, 229}, {5, 293}})
        EXPECT_EQ(g::run::scoreOf(platforms * 35.04), score) << platforms;
    // A best score of 50 is reached on the second counted platform.
    EXPECT_EQ(g::run::platformCountOfScore(50, 35.04), 2);
    EXPECT_EQ(g::run::platformCountOfScore(293, 35.04), 6);
    for (int tick : {1, 11, 21}) EXPECT_TRUE(g::run::isStageTick(tick));
    for (int tick : {0, 2, 10, 20}) EXPECT_FALSE(g::run::isStageTick(tick));
}

}  // namespace
