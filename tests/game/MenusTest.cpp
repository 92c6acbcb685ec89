// The menu screens over the booted game, headless: the home screen's first-play rule and
// interstitial requests, the game-over params and their defaults, the retry hints, the
// back keys, the pause overlay's buttons, and the road between the screens.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/KeyInput.hpp"
#include "engine/platform/BackendDoubles.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGameOver/ScreenGameOver.hpp"
#include "game/Screens/ScreenHome/ScreenHome.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTransitionImproved.hpp"
#include "game/Screens/ScreenPause/ScreenPause.hpp"
#include "game/Screens/ScreenShop/ScreenTabShop.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/main.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using testing_support::TestApp;
using vl::Value;

// Every analytics event, in order.
class EventLog : public vl::AnalyticsModule {
public:
    void track(const std::string& name, const Value& parameters) override { events.push_back({name, parameters}); }
    void logPurchase(const std::string&, double, const std::string&) override {}
    std::vector<std::pair<std::string, Value>> events;
    bool has(const std::string& name) const {
        for (const auto& e : events)
            if (e.first == name) return true;
        return false;
    }
};

// The run stands in for itself here: the road into it is what these tests follow.
class RunStandIn : public engine::Scene {};

struct Menus : ::testing::Test {
    std::unique_ptr<TestApp> t = std::make_unique<TestApp>();
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    std::vector<std::string> adCalls;

    // A stand-in ads facade that only records what the screens ask of it.
    void installAds(engine::App& app) {
        Value ads = Value::table();
        for (const char* op : {"showInterstitialIfNoCredits", "ignorePendingInterstitial", "hideBanner"}) {
            ads.set(op, Value(vl::Function([this, op](const vl::Args& args) {
                adCalls.push_back(std::string(op) + (args.empty() ? "" : " " + args[0].toString()));
                return Value(false);
            })));
        }
        app.modules().preload(vl::libModule(app, vl::modules::VLAds), ads);
    }
    void boot(engine::App& app) {
        app.console().capture();
        installAds(app);
        app.modules().installFactory(std::string(game::gameScreenSceneFile),
                                     [](engine::App&) { return Value(std::make_shared<RunStandIn>()); });
        app.get<vl::VLAnalytics>().addModule(log);
        game::runMain(app);
        settle();
    }
    void SetUp() override { boot(**t); }

    engine::App& app() { return **t; }
    engine::SceneManager& scenes() { return app().get<engine::SceneManager>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app().runtime().runFrame(engine::Runtime::kFrameMs);
    }
    // Until every scene request and effect is done.
    void settle() {
        frames(1);
        for (int i = 0; i < 240 && (scenes().isTransitioning() || scenes().pendingCount() > 0); ++i) frames(1);
    }
    void tapAt(double x, double y) {
        app().get<engine::TouchInput>().touchBegan(7, x, y);
        app().get<engine::TouchInput>().touchEnded(7, x, y);
        frames(1);
    }
    void tap(const engine::DisplayObjectPtr& o) {
        ASSERT_TRUE(o);
        const engine::Bounds b = o->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    void backKey() {
        app().get<engine::KeyInput>().queue("back", engine::KeyPhase::Down);
        app().get<engine::KeyInput>().queue("back", engine::KeyPhase::Up);
        frames(1);
    }
    template <class S>
    std::shared_ptr<S> current() {
        return std::dynamic_pointer_cast<S>(scenes().currentScene());
    }
    std::string currentName() { return scenes().currentSceneName(); }
    // The game-over screen entered with these params (from home, as the game scene would).
    std::shared_ptr<game::ScreenGameOver> gameOver(Value params) {
        scenes().gotoScene(std::string(game::gameOverScreenSceneFile), {.params = std::move(params)});
        settle();
        return current<game::ScreenGameOver>();
    }
    static std::string textOf(const engine::DisplayObjectPtr& o) {
        auto text = std::dynamic_pointer_cast<engine::Text>(o);
        return text ? text->text() : "(not a text)";
    }
    static std::string labelOf(const engine::DisplayObjectPtr& holder) {
        auto h = std::dynamic_pointer_cast<vl::Holder>(holder);
        return h ? textOf(h->label()) : "(not a holder)";
    }
};

TEST_F(Menus, TheGameOpensOnHomeAndTheFirstPlayGoesStraightIntoARun) {
    ASSERT_EQ(currentName(), std::string(game::homeScreenSceneFile));
    auto home = current<game::ScreenHome>();
    ASSERT_TRUE(home);
    EXPECT_TRUE(adCalls.empty()) << "no interstitial on the first launch";
    EXPECT_TRUE(home->background() && home->background()->numChildren() == 6u) << "the light background";
    tap(home->button("btPlay"));
    settle();
    EXPECT_EQ(currentName(), std::string(game::gameScreenSceneFile));
}

TEST_F(Menus, AfterTheFirstRunPlayLeadsToTheShopAndEveryEntryAsksForTheInterstitial) {
    app().get<vl::VLSettingsFile>().write("firstPlay", false);
    scenes().gotoScene(std::string(game::tabShopScreenSceneFile));
    settle();
    adCalls.clear();
    scenes().gotoScene(std::string(game::homeScreenSceneFile));
    settle();
    ASSERT_EQ(adCalls, (std::vector<std::string>{"showInterstitialIfNoCredits HomeScreen"}));
    auto home = current<game::ScreenHome>();
    tap(home->button("btPlay"));
    settle();
    ASSERT_EQ(currentName(), std::string(game::tabShopScreenSceneFile));
    EXPECT_EQ(current<game::ScreenTabShop>()->tab(), 1) << "the shop opens on its first tab";
    EXPECT_EQ(adCalls.back(), "ignorePendingInterstitial") << "leaving home drops a pending interstitial";
    EXPECT_EQ(home->background()->clouds()->timerIds().size(), 0u) << "leaving home stops the clouds";
}

TEST_F(Menus, TheHomeViewCarriesItsHandlersAndTheOwnTweenRegistry) {
    auto home = current<game::ScreenHome>();
    ASSERT_TRUE(home);
    const Value view(std::static_pointer_cast<vl::Object>(home->view()));
    EXPECT_TRUE(std::dynamic_pointer_cast<vl::ImprovedTransitionControls>(home->view()));
    EXPECT_EQ(view.get("background"), Value(std::static_pointer_cast<vl::Object>(home->background())));
    for (const char* handler : {"playButtonEvent", "settingsButtonEvent", "shopButtonEvent", "tutorialButtonEvent"})
        EXPECT_TRUE(view.get(handler).isFunction()) << handler;

    // A tween held under an id in the view's registry, and cancelled with all of its tweens.
    const Value tweens = vl::require(app(), vl::modules::VLTransitionImproved);
    const Value title(std::static_pointer_cast<vl::Object>(home->title()));
    bool cancelled = false;
    const Value tween = tweens.get("to").call(
        {title, Value::record({{"time", 1000}, {"alpha", 0}, {"onCancel", vl::Function([&](const vl::Args&) {
                                                                  cancelled = true;
                                                                  return Value();
                                                              })}})});
    EXPECT_EQ(view.get("startTransition").call({view, Value("fade"), tween}), Value("fade"));
    EXPECT_EQ(vl::toValue(std::vector<Value>{Value("fade")}).get(1), view.get("vltransitions").get(1));
    frames(6);
    view.get("cancelAllTransitions").call({view});
    EXPECT_TRUE(cancelled);
    frames(60);
    EXPECT_GT(home->title()->alpha(), 0.5) << "the cancelled fade stopped where it was";
}

TEST_F(Menus, AButtonWhoseScreenIsNotBuiltSaysSoAndTheScreenStays) {
    auto home = current<game::ScreenHome>();
    tap(home->button("btSettings"));
    settle();
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
    EXPECT_TRUE(log->has("ScreenSettings"));
    EXPECT_TRUE(app().console().contains("WARNING : ScreenHome : the scene Screens.ScreenSettings.ScreenSettings is not part of this build"));
    // The services this build lacks: the event is logged and nothing else happens; the maker's
    // Facebook page has no app link on the desktop, so only its visit is counted.
    for (const char* id : {"btMoreGames", "btFacebook"}) tap(home->button(id));
    EXPECT_TRUE(log->has("moreGames"));
    EXPECT_TRUE(log->has("facebook"));
    EXPECT_TRUE(log->has("vl_opened_facebook_page"));
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
}

TEST_F(Menus, TheHomeRowHasTheLeaderboardsOnlyOnIos) {
    auto home = current<game::ScreenHome>();
    EXPECT_FALSE(home->button("btGameCenter"));
    EXPECT_DOUBLE_EQ(home->button("btFacebook")->x(), 160) << "Facebook in the middle of three";
    EXPECT_LT(home->button("btSettings")->x(), 160);
    EXPECT_GT(home->button("btMoreGames")->x(), 160);

    vl::setGlobal(app(), "platform", Value::record({{"ios", true}}));
    scenes().gotoScene(std::string(game::gameOverScreenSceneFile));
    settle();
    EXPECT_TRUE(current<game::ScreenGameOver>()->button("btGameCenter"));
    scenes().gotoScene(std::string(game::homeScreenSceneFile));
    settle();
    home = current<game::ScreenHome>();
    ASSERT_TRUE(home->button("btGameCenter"));
    EXPECT_LT(home->button("btFacebook")->x(), home->button("btGameCenter")->x());
    EXPECT_LT(home->button("btGameCenter")->x(), home->button("btMoreGames")->x());
}

// The leaderboard buttons (iOS) open the game network's leaderboards view, after the event.
TEST_F(Menus, TheLeaderboardButtonsOpenTheGameNetworksBoards) {
    t = std::make_unique<TestApp>();
    auto network = std::make_shared<engine::GameNetworkDouble>(**t);
    engine::setGameNetwork(**t, network);
    boot(**t);
    vl::setGlobal(app(), "platform", Value::record({{"ios", true}}));
    for (std::string_view scene : {game::gameOverScreenSceneFile, game::homeScreenSceneFile}) {
        scenes().gotoScene(std::string(scene));
        settle();
        engine::DisplayObjectPtr button = scene == game::homeScreenSceneFile ? current<game::ScreenHome>()->button("btGameCenter")
                                                                             : current<game::ScreenGameOver>()->button("btGameCenter");
        tap(button);
    }
    EXPECT_EQ(network->callsOf("showLeaderboards").size(), 2u);
    EXPECT_TRUE(log->has("gameCenter"));
}

TEST_F(Menus, TheHomeBackKeyAsksToLeaveExceptUnderAnOverlay) {
    auto& ui = app().get<engine::NativeUi>();
    scenes().showOverlay(std::string(game::pauseScreenSceneFile), {.isModal = true});
    settle();
    backKey();
    EXPECT_EQ(ui.alertCount(), 0u) << "an overlay takes the back key from home";
    scenes().hideOverlay();
    settle();
    backKey();
    ASSERT_EQ(ui.alertCount(), 1u);
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
}

TEST_F(Menus, TheGameOverParamsAreCompletedFromTheDefaults) {
    struct Case {
        const char* what;
        Value params;
        const char* score;
        const char* best;
        const char* coins;
    };
    const Case cases[] = {
        {"no params", Value(), "SCORE:  2444401", "2444400", "123"},
        {"a score alone", Value::record({{"totalScore", 37}}), "SCORE:  37", "2444400", "123"},
        {"all three, no coins", Value::record({{"totalScore", 900}, {"highScore", 1200}, {"coins", 0}}), "SCORE:  900",
         "1200", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = gameOver(c.params);
        ASSERT_TRUE(screen);
        EXPECT_EQ(labelOf(screen->scoreHolder()), c.score);
        EXPECT_EQ(labelOf(screen->highScoreHolder()), c.best);
        EXPECT_EQ(textOf(screen->coinsText()), c.coins);
        EXPECT_TRUE(screen->coinsGroup()->isVisible());
        EXPECT_EQ(screen->background()->numChildren(), 8u) << "the dark background";
        scenes().gotoScene(std::string(game::homeScreenSceneFile));
        settle();
    }
}

TEST_F(Menus, GameOverLogsTheNormalisedScoreAndShowsTheBalanceWithTheRunsCoins) {
    app().get<vl::VLCredits>().addCredits(std::string(game::kCreditCoins), 40);
    struct Case {
        double score, logged;
    };
    for (const Case c : {Case{37, 40}, Case{5000, 1000}, Case{1, 1}}) {
        scenes().gotoScene(std::string(game::homeScreenSceneFile));
        settle();
        log->events.clear();
        auto screen = gameOver(Value::record({{"totalScore", c.score}}));
        ASSERT_TRUE(log->has("gameOver"));
        for (const auto& [name, p] : log->events)
            if (name == "gameOver") {
                EXPECT_EQ(p["score"], Value(c.logged)) << c.score;
            }
        EXPECT_EQ(textOf(screen->coinBalanceText()), "40");
    }
    EXPECT_EQ(adCalls.back(), "showInterstitialIfNoCredits GameOverScreen");
}

TEST_F(Menus, RetryOpensTheShopOnUpgradesThenCoinsThenPlainAcrossRestarts) {
    testing_support::TempDir data;
    t = std::make_unique<TestApp>(engine::AppOptions{.dataDir = data.path()});
    boot(app());
    auto retry = [&] {
        auto screen = gameOver(Value::record({{"totalScore", 10}}));
        tap(screen->button("btNext"));
        settle();
        EXPECT_EQ(currentName(), std::string(game::tabShopScreenSceneFile));
        return current<game::ScreenTabShop>()->tab();
    };
    EXPECT_EQ(retry(), 2);
    EXPECT_TRUE(log->has("GameOverNext"));
    // A new start of the game over the same saved data.
    t.reset();
    t = std::make_unique<TestApp>(engine::AppOptions{.dataDir = data.path()});
    boot(app());
    EXPECT_EQ(retry(), 3);
    EXPECT_EQ(retry(), 1);
    EXPECT_EQ(retry(), 1);
}

TEST_F(Menus, HomeAndTheBackKeyLeaveGameOverForHome) {
    gameOver(Value());
    backKey();
    EXPECT_TRUE(scenes().isTransitioning());
    frames(15);  // 250 ms
    settle();
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
    auto screen = gameOver(Value());
    tap(screen->button("btMenu"));
    settle();
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
}

TEST_F(Menus, AFailedOrCancelledShareTellsThePlayerAndReportsIt) {
    auto& ui = app().get<engine::NativeUi>();
    auto screen = gameOver(Value::record({{"totalScore", 77}}));
    EXPECT_FALSE(screen->button("btGameCenter"));
    screen->shareAnswered(Value::record({{"isError", true}, {"response", "User cancelled"}}));
    ASSERT_NE(ui.currentAlert(), nullptr);
    EXPECT_EQ(ui.currentAlert()->title, "Share on Facebook");
    EXPECT_EQ(ui.currentAlert()->message, "Error posting message.");
    EXPECT_EQ(ui.currentAlert()->buttons, (std::vector<std::string>{"Ok"}));
    (void)ui.cancelAlert(ui.currentAlert()->id);
    screen->shareAnswered(Value::record({{"isError", false}}));
    ASSERT_NE(ui.currentAlert(), nullptr);
    EXPECT_EQ(ui.currentAlert()->message, "Message posted!");
}

// On the desktop the simulator's Facebook backend answers: it asks once which fake user to log
// in as, then shows the post; "Share!" posts it and "No" does not.
TEST_F(Menus, TheScoreShareGoesThroughTheSimulatorsDialogue) {
    auto& ui = app().get<engine::NativeUi>();
    auto& i18n = app().get<vl::VLI18n>();
    const std::string store = i18n.t("VLFB Store Default"), devices = i18n.t("VLFB Device Default");
    bool chosen = false;
    for (int button : {1, 2}) {
        auto screen = gameOver(Value::record({{"totalScore", 120}}));
        tap(screen->button("btFacebook"));
        if (!chosen) {
            ASSERT_NE(ui.currentAlert(), nullptr);
            EXPECT_EQ(ui.currentAlert()->message, "Who do you wish to login as?");
            ui.clickAlertButton(2);
            chosen = true;
        }
        frames(10);
        ASSERT_NE(ui.currentAlert(), nullptr);
        EXPECT_EQ(ui.currentAlert()->title, "Free Game for " + devices);
        EXPECT_EQ(ui.currentAlert()->message,
                  "I just scored 120 points on Skyhopper! Can you beat me? Available for FREE on " + store + ".");
        EXPECT_EQ(ui.currentAlert()->buttons, (std::vector<std::string>{"Share!", "No"}));
        EXPECT_TRUE(ui.activityIndicatorVisible());
        ui.clickAlertButton(button);
        frames(10);
        EXPECT_FALSE(ui.activityIndicatorVisible());
        ASSERT_NE(ui.currentAlert(), nullptr);
        EXPECT_EQ(ui.currentAlert()->title, "Share on Facebook");
        EXPECT_EQ(ui.currentAlert()->message, button == 1 ? "Message posted!" : "Error posting message.");
        EXPECT_EQ(log->has("vl_fb_post_to_wall"), true);
        (void)ui.cancelAlert(ui.currentAlert()->id);
    }
    EXPECT_TRUE(log->has("facebook-score"));
    EXPECT_TRUE(app().get<vl::VLFB>().didLogin());
}

TEST_F(Menus, APauseButtonPostsOnceAndTheGameSoundsComeBack) {
    auto& sounds = app().get<game::VLAudioConfig>();
    auto& audio = app().get<vl::VLAudio>();
    const auto roll = audio.playSound(sounds.kSFXBallRoll);
    ASSERT_TRUE(roll && roll->channel > 0);
    std::vector<std::string> posted;
    std::vector<engine::ScopedConnection> listening;
    for (auto n : {game::kResumeNotification, game::kRestartNotification, game::kExitGameNotification})
        listening.emplace_back(vl::defaultNotificationCentre(app())->registerCallback(
            std::string(n), Value(vl::Function([&posted, n](const vl::Args&) {
                posted.emplace_back(n);
                return Value();
            }))));
    bool touchedBelow = false;
    (void)app().runtime().addEventListener("touch", [&](const Value&) { return touchedBelow = true, false; });

    scenes().showOverlay(std::string(game::pauseScreenSceneFile), {.effect = "crossFade", .time = 400, .isModal = true});
    settle();
    auto pause = std::dynamic_pointer_cast<game::ScreenPause>(scenes().overlay());
    ASSERT_TRUE(pause);
    EXPECT_TRUE(app().get<engine::Audio>().isChannelPaused(roll->channel));
    tapAt(20, 460);  // the dimmed area
    EXPECT_FALSE(touchedBelow);
    EXPECT_DOUBLE_EQ(pause->button("btRestart")->y(), 240);
    EXPECT_DOUBLE_EQ(pause->button("btResume")->y(), 240 - 72);
    EXPECT_DOUBLE_EQ(pause->button("btBack")->y(), 240 + 72);

    tap(pause->button("btRestart"));
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(game::kRestartNotification)}));
    EXPECT_TRUE(app().get<engine::Audio>().isChannelPlaying(roll->channel));
    frames(3);
    tap(pause->button("btBack"));  // during the hiding cross-fade
    EXPECT_EQ(posted.size(), 1u) << "the second press lands on the cover";
    settle();
    EXPECT_FALSE(scenes().overlay());
}

TEST_F(Menus, ThePauseOverlaysFaceCoversAndUncoversItsButtons) {
    std::vector<std::string> posted;
    engine::ScopedConnection listening = vl::defaultNotificationCentre(app())->registerCallback(
        std::string(game::kResumeNotification), Value(vl::Function([&posted](const vl::Args&) {
            posted.emplace_back("resume");
            return Value();
        })));
    scenes().showOverlay(std::string(game::pauseScreenSceneFile), {.isModal = true});
    settle();
    auto pause = std::dynamic_pointer_cast<game::ScreenPause>(scenes().overlay());
    ASSERT_TRUE(pause);
    const Value face(pause);
    EXPECT_TRUE(face.get("touchSwallower").isNil());
    EXPECT_EQ(face.get("dim").asObject(), pause->dim());
    EXPECT_EQ(face.get("header").asObject(), pause->header());

    face.get("disableUI")(face);
    const Value cover = face.get("touchSwallower");
    ASSERT_FALSE(cover.isNil());
    face.get("disableUI")(face);
    EXPECT_EQ(face.get("touchSwallower").asObject(), cover.asObject()) << "the cover is made once";
    tap(pause->button("btResume"));
    EXPECT_TRUE(posted.empty()) << "the press lands on the cover";

    face.get("enableUI")(face);
    EXPECT_TRUE(face.get("touchSwallower").isNil());
    tap(pause->button("btResume"));
    EXPECT_EQ(posted, (std::vector<std::string>{"resume"}));
    settle();
    EXPECT_FALSE(scenes().overlay());

    scenes().showOverlay(std::string(game::pauseScreenSceneFile), {.isModal = true});
    settle();
    ASSERT_EQ(scenes().overlay(), pause);
    EXPECT_TRUE(face.get("resumeButtonEvent")(face).truthy()) << "a handler takes the touch";
    EXPECT_EQ(posted, (std::vector<std::string>{"resume", "resume"}));
    settle();
    EXPECT_FALSE(scenes().overlay());
}

TEST_F(Menus, TheShopLeadsIntoARunAndHome) {
    scenes().gotoScene(std::string(game::tabShopScreenSceneFile), {.params = Value::record({{"focusOnTab", 3}})});
    settle();
    auto shop = current<game::ScreenTabShop>();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->tab(), 3);
    backKey();
    settle();
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
    scenes().gotoScene(std::string(game::tabShopScreenSceneFile));
    settle();
    tap(current<game::ScreenTabShop>()->button("btPlay"));
    settle();
    EXPECT_EQ(currentName(), std::string(game::gameScreenSceneFile));
}

}  // namespace
