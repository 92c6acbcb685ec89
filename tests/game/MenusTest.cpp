// The menu screens over the booted game, headless: the home screen's first-play rule and
// interstitial requests, the game-over params and their defaults, the retry hints, the
// back keys, the pause overlay's buttons, the options' switches (kept across a restart),
// RESTORE and legal links, the tutorial's pages, counter and first-run record, the credits'
// way back, and the road between the screens.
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
#include "engine/platform/LocalNotifications.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGameOver/ScreenGameOver.hpp"
#include "game/Screens/ScreenCredits/ScreenCredits.hpp"
#include "game/Screens/ScreenHome/ScreenHome.hpp"
#include "game/Screens/ScreenSettings/ScreenSettings.hpp"
#include "game/Screens/ScreenTutorial/ScreenTutorial.hpp"
#include "vllibrary/VLMoreGames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTransitionImproved.hpp"
#include "game/Screens/ScreenPause/ScreenPause.hpp"
#include "game/Screens/ScreenShop/ScreenTabShop.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/main.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAds/VLInterstitial.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLLocalNotifications.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using testing_support::TestApp;
using vl::Value;

// Every analytics event, in order.
class EventLog : public vl::AnalyticsModule {
public:
    // Events keep their arrival order and their parameters, so a test can look at one event's
    // values, or clear the vector before an entry and read just what that entry logged.
    void track(const std::string& name, const Value& parameters) override { events.push_back({name, parameters}); }
    // Purchases are dropped, so a test that asks has() about one gets false.
    void logPurchase(const std::string&, double, const std::string&) override {}
    std::vector<std::pair<std::string, Value>> events;
    // Matches by name alone, whatever the parameters or the number of times. One log serves the
    // fixture through a restart of the app, so an event from before the restart still answers true
    // unless the vector was cleared.
    bool has(const std::string& name) const {
        for (const auto& e : events)
            if (e.first == name) return true;
        return false;
    }
};

// The run stands in for itself here: the road into it is what these tests follow.
class RunStandIn : public engine::Scene {};

// The fixture boots the whole game before each test, so a test body starts on the home screen with
// the scenes at rest. The app sits behind a pointer so that a test can destroy it and boot
// another, over the same saved data or over none. After such a swap, references taken from the old
// app are dead and have to be fetched again through app().
struct Menus : ::testing::Test {
    std::unique_ptr<TestApp> t = std::make_unique<TestApp>();
    // Held outside the app, so it outlives a restart and is handed to the next app's analytics by
    // boot().
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();

    // The real facade, its interstitials given the two placements as its document would, without
    // networks: a screen's request counts and lets its placement display; leaving withdraws it.
    void configureAds(engine::App& app) {
        app.get<vl::VLInterstitial>().addScreensInfo(
            vl::decodeJson(R"({"HomeScreen": {"networks": []}, "GameOverScreen": {"networks": []}})"));
    }
    // A running count for this app, not per screen: tests compare it with the number of entries
    // they expect to have asked.
    std::int64_t interstitialRequests() { return app().get<vl::VLInterstitial>().interstitialInfo().showCount; }
    bool mayDisplay(const std::string& placement) {
        const auto* p = app().get<vl::VLInterstitial>().placement(placement);
        return p && p->canDisplay;
    }
    void boot(engine::App& app) {
        app.console().capture();
        app.modules().installFactory(std::string(game::gameScreenSceneFile),
                                     [](engine::App&) { return Value(std::make_shared<RunStandIn>()); });
        app.get<vl::VLAnalytics>().addModule(log);
        game::runMain(app);
        configureAds(app);
        settle();
    }
    void SetUp() override { boot(**t); }

    // Two dereferences: the first reaches the TestApp in the pointer, the second the engine's App
    // inside it.
    engine::App& app() { return **t; }
    engine::SceneManager& scenes() { return app().get<engine::SceneManager>(); }
    // Time moves by whole fixed frames of about 16.7 ms, with no real clock: 15 frames are 250 ms,
    // 60 are a second. A test can therefore stop at an exact point inside an effect.
    void frames(int n) {
        for (int i = 0; i < n; ++i) app().runtime().runFrame(engine::Runtime::kFrameMs);
    }
    // Until every scene request and effect is done.
    void settle() {
        // One frame runs before the state is looked at, so that work waiting for the next frame
        // gets its chance to start. The limit of 240 frames, about four seconds, keeps a
        // transition that does not end from hanging the run; the test then fails on its own
        // expectations instead.
        frames(1);
        for (int i = 0; i < 240 && (scenes().isTransitioning() || scenes().pendingCount() > 0); ++i) frames(1);
    }
    // Press and release both come before the frame, so a tap costs one frame of time. It does not
    // wait for a scene change that it starts: call settle() for that.
    void tapAt(double x, double y) {
        app().get<engine::TouchInput>().touchBegan(7, x, y);
        app().get<engine::TouchInput>().touchEnded(7, x, y);
        frames(1);
    }
    void tap(const engine::DisplayObjectPtr& o) {
        // In a helper a failed ASSERT leaves the helper alone, so after a null object the test
        // goes on with the failure recorded and no touch sent.
        ASSERT_TRUE(o);
        // The touch goes to the middle of the object's bounds on the screen, not to the object
        // itself. Whatever lies on top there receives it, which is how the tests of covers and
        // overlays can aim at a button and show that it is not reached.
        const engine::Bounds b = o->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    void backKey() {
        // Both phases are queued and one frame runs after them. As with a tap, anything the key
        // starts is still under way when this returns.
        app().get<engine::KeyInput>().queue("back", engine::KeyPhase::Down);
        app().get<engine::KeyInput>().queue("back", engine::KeyPhase::Up);
        frames(1);
    }
    template <class S>
    std::shared_ptr<S> current() {
        // Null when the current scene is of another class, so asserting the result also checks
        // which screen is up.
        return std::dynamic_pointer_cast<S>(scenes().currentScene());
    }
    std::string currentName() { return scenes().currentSceneName(); }
    // The game-over screen entered with these params (from home, as the game scene would).
    std::shared_ptr<game::ScreenGameOver> gameOver(Value params) {
        scenes().gotoScene(std::string(game::gameOverScreenSceneFile), {.params = std::move(params)});
        settle();
        // Null if the road ended on another screen.
        return current<game::ScreenGameOver>();
    }
    static std::string textOf(const engine::DisplayObjectPtr& o) {
        auto text = std::dynamic_pointer_cast<engine::Text>(o);
        // A marker instead of a failure here: the comparison in the test then fails and prints
        // what was wrong with the object.
        return text ? text->text() : "(not a text)";
    }
    static std::string labelOf(const engine::DisplayObjectPtr& holder) {
        auto h = std::dynamic_pointer_cast<vl::Holder>(holder);
        return h ? textOf(h->label()) : "(not a holder)";
    }
};

TEST_F(Menus, TheGameOpensOnHomeAndTheFirstPlayGoesStraightIntoARun) {
    ASSERT_EQ(currentName(), std::string(game::homeScreenSceneFile));
    // The saved data holds no "firstPlay" yet, which is what sends the play button straight into
    // the run instead of to the shop.
    auto home = current<game::ScreenHome>();
    ASSERT_TRUE(home);
    EXPECT_EQ(interstitialRequests(), 0) << "no interstitial on the first launch";
    EXPECT_TRUE(home->background() && home->background()->numChildren() == 6u) << "the light background";
    tap(home->button("btPlay"));
    settle();
    EXPECT_EQ(currentName(), std::string(game::gameScreenSceneFile));
}

TEST_F(Menus, AfterTheFirstRunPlayLeadsToTheShopAndEveryEntryAsksForTheInterstitial) {
    // Home was already entered once during boot, while this was still unset, and that entry asked
    // for nothing. The detour through the shop gives a second entry, which is the one request
    // counted below.
    app().get<vl::VLSettingsFile>().write("firstPlay", false);
    scenes().gotoScene(std::string(game::tabShopScreenSceneFile));
    settle();
    scenes().gotoScene(std::string(game::homeScreenSceneFile));
    settle();
    ASSERT_EQ(interstitialRequests(), 1);
    EXPECT_TRUE(mayDisplay("HomeScreen"));
    auto home = current<game::ScreenHome>();
    tap(home->button("btPlay"));
    settle();
    ASSERT_EQ(currentName(), std::string(game::tabShopScreenSceneFile));
    EXPECT_EQ(current<game::ScreenTabShop>()->tab(), 1) << "the shop opens on its first tab";
    // The scene object is held by this test's pointer, so its clouds can still be examined after
    // the game has left it. A timer left there would go on working for a screen nobody sees.
    EXPECT_FALSE(mayDisplay("HomeScreen")) << "leaving home drops a pending interstitial";
    EXPECT_EQ(home->background()->clouds()->timerIds().size(), 0u) << "leaving home stops the clouds";
}

TEST_F(Menus, TheHomeViewCarriesItsHandlersAndTheOwnTweenRegistry) {
    auto home = current<game::ScreenHome>();
    ASSERT_TRUE(home);
    // The view is wrapped as a dynamic value, the way code that looks fields up by name sees it;
    // the checks below compare those fields with the typed accessors.
    const Value view(std::static_pointer_cast<vl::Object>(home->view()));
    EXPECT_TRUE(std::dynamic_pointer_cast<vl::ImprovedTransitionControls>(home->view()));
    EXPECT_EQ(view.get("background"), Value(std::static_pointer_cast<vl::Object>(home->background())));
    for (const char* handler : {"playButtonEvent", "settingsButtonEvent", "shopButtonEvent", "tutorialButtonEvent"})
        EXPECT_TRUE(view.get(handler).isFunction()) << handler;

    // A tween held under an id in the view's registry, and cancelled with all of its tweens.
    const Value tweens = vl::require(app(), vl::modules::VLTransitionImproved);
    const Value title(std::static_pointer_cast<vl::Object>(home->title()));
    // Set from the tween's onCancel, so it tells a cancelled tween from one that merely stopped
    // being drawn.
    bool cancelled = false;
    const Value tween = tweens.get("to").call(
        {title, Value::record({{"time", 1000}, {"alpha", 0}, {"onCancel", vl::Function([&](const vl::Args&) {
                                                                  cancelled = true;
                                                                  return Value();
                                                              })}})});
    EXPECT_EQ(view.get("startTransition").call({view, Value("fade"), tween}), Value("fade"));
    // The registry is a list of ids: "fade", the first one started, is its entry 1, since these
    // lists count from one.
    EXPECT_EQ(vl::toValue(std::vector<Value>{Value("fade")}).get(1), view.get("vltransitions").get(1));
    // Six frames are about 100 ms of a 1000 ms fade, so the title has lost little of its alpha
    // when the cancel comes. The 60 frames after it would carry a live tween past its end, to
    // alpha 0; a value above 0.5 therefore shows that it really stopped.
    frames(6);
    view.get("cancelAllTransitions").call({view});
    EXPECT_TRUE(cancelled);
    frames(60);
    EXPECT_GT(home->title()->alpha(), 0.5) << "the cancelled fade stopped where it was";
}

TEST_F(Menus, TheOptionsButtonOpensTheOptionsAndTheMissingServicesOnlyCount) {
    auto home = current<game::ScreenHome>();
    tap(home->button("btSettings"));
    settle();
    EXPECT_EQ(currentName(), std::string(game::settingsScreenSceneFile));
    EXPECT_TRUE(log->has("ScreenSettings"));
    EXPECT_FALSE(app().console().contains("is not part of this build"));
    scenes().gotoScene(std::string(game::homeScreenSceneFile));
    settle();
    // Fetched again, because home has been left and entered anew since the first pointer was
    // taken.
    home = current<game::ScreenHome>();
    // The maker's Facebook page has no app link on the desktop, so only its visit is counted;
    // more games opens the games page over the home screen, which stays below it.
    for (const char* id : {"btFacebook", "btMoreGames"}) tap(home->button(id));
    EXPECT_TRUE(log->has("facebook"));
    EXPECT_TRUE(log->has("vl_opened_facebook_page"));
    EXPECT_TRUE(log->has("moreGames"));
    EXPECT_TRUE(log->has("vl_opened_more_games"));
    // The games page is a view and not a scene, so it is looked for in its module while the scene
    // name stays home's.
    EXPECT_FALSE(app().get<vl::VLMoreGames>().openView().isNil());
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
}

TEST_F(Menus, TheHomeRowHasTheLeaderboardsOnlyOnIos) {
    auto home = current<game::ScreenHome>();
    EXPECT_FALSE(home->button("btGameCenter"));
    // The stage is 320 wide, so 160 is its middle.
    EXPECT_DOUBLE_EQ(home->button("btFacebook")->x(), 160) << "Facebook in the middle of three";
    EXPECT_LT(home->button("btSettings")->x(), 160);
    EXPECT_GT(home->button("btMoreGames")->x(), 160);

    // The platform is changed under a running game. Home is then left and entered again, so that
    // its row is laid out with the new value; the game-over screen on the way is checked for the
    // same button.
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
    // The app that SetUp booted is replaced, because the network double has to be in place before
    // the game starts. The double is built on the new app, so it comes after this line and before
    // boot().
    t = std::make_unique<TestApp>();
    auto network = std::make_shared<engine::GameNetworkDouble>(**t);
    engine::setGameNetwork(**t, network);
    boot(**t);
    vl::setGlobal(app(), "platform", Value::record({{"ios", true}}));
    for (std::string_view scene : {game::gameOverScreenSceneFile, game::homeScreenSceneFile}) {
        scenes().gotoScene(std::string(scene));
        settle();
        // Each pass casts to the class of the screen it has just entered; the wrong cast would
        // give a null scene.
        engine::DisplayObjectPtr button = scene == game::homeScreenSceneFile ? current<game::ScreenHome>()->button("btGameCenter")
                                                                             : current<game::ScreenGameOver>()->button("btGameCenter");
        tap(button);
    }
    EXPECT_EQ(network->callsOf("showLeaderboards").size(), 2u);
    EXPECT_TRUE(log->has("gameCenter"));
}

TEST_F(Menus, TheHomeBackKeyAsksToLeaveExceptUnderAnOverlay) {
    auto& ui = app().get<engine::NativeUi>();
    // With the overlay up the key must not reach home, so no alert may appear. Once the overlay is
    // hidden, the same key raises exactly one, and home stays the current scene because the alert
    // has only asked.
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
    // The first row gives the defaults: score 2444401, best 2444400, coins 123. The second
    // replaces the score alone and keeps the other two. The third passes zero coins, which has to
    // show as "0": a zero is a value given, not a missing one to be filled with 123.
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
        // Back to home between the rows, so that each one enters a new game-over screen with its
        // own params.
        scenes().gotoScene(std::string(game::homeScreenSceneFile));
        settle();
    }
}

TEST_F(Menus, GameOverLogsTheNormalisedScoreAndShowsTheBalanceWithTheRunsCoins) {
    // The balance is held in the credits, apart from the coins in the run's params. No case below
    // passes coins, so the run's default of 123 applies, and a balance of "40" shows that it is
    // not added in.
    app().get<vl::VLCredits>().addCredits(std::string(game::kCreditCoins), 40);
    struct Case {
        double score, logged;
    };
    // The logged score is coarser than the real one: 37 is logged as 40, 5000 as 1000, and 1 stays
    // 1.
    for (const Case c : {Case{37, 40}, Case{5000, 1000}, Case{1, 1}}) {
        scenes().gotoScene(std::string(game::homeScreenSceneFile));
        settle();
        // Without this the loop below would also meet the events of earlier cases and compare
        // their scores with this one's.
        log->events.clear();
        auto screen = gameOver(Value::record({{"totalScore", c.score}}));
        ASSERT_TRUE(log->has("gameOver"));
        for (const auto& [name, p] : log->events)
            if (name == "gameOver") {
                EXPECT_EQ(p["score"], Value(c.logged)) << c.score;
            }
        EXPECT_EQ(textOf(screen->coinBalanceText()), "40");
    }
    // Home was entered between the cases too, but "firstPlay" was not cleared, so it asked for
    // nothing and the three requests are the game-over screen's.
    EXPECT_EQ(interstitialRequests(), 3) << "each entry asks for the interstitial";
    EXPECT_TRUE(mayDisplay("GameOverScreen"));
}

TEST_F(Menus, RetryOpensTheShopOnUpgradesThenCoinsThenPlainAcrossRestarts) {
    testing_support::TempDir data;
    // A data folder of its own lets the saved state outlast this app, which the restart below
    // depends on.
    t = std::make_unique<TestApp>(engine::AppOptions{.dataDir = data.path()});
    boot(app());
    // One whole round: enter game over, press retry, and return the tab the shop opened on. The
    // hints come in the order 2, 3 and then 1 from there on.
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
    // The old app was destroyed first, so two apps are not open on the same folder at once.
    t = std::make_unique<TestApp>(engine::AppOptions{.dataDir = data.path()});
    boot(app());
    // Tab 3 and not 2 again: the step reached before the restart was read back from the saved
    // data.
    EXPECT_EQ(retry(), 3);
    EXPECT_EQ(retry(), 1);
    EXPECT_EQ(retry(), 1);
}

TEST_F(Menus, HomeAndTheBackKeyLeaveGameOverForHome) {
    gameOver(Value());
    backKey();
    // The key has already started the change of scene within its own frame; the frames after it
    // let the effect run.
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
    // The answer is handed to the screen directly, with no Facebook dialogue. The player sees a
    // general message, not the response text, and a cancelled share is treated as an error like
    // any other.
    screen->shareAnswered(Value::record({{"isError", true}, {"response", "User cancelled"}}));
    ASSERT_NE(ui.currentAlert(), nullptr);
    EXPECT_EQ(ui.currentAlert()->title, "Share on Facebook");
    EXPECT_EQ(ui.currentAlert()->message, "Error posting message.");
    EXPECT_EQ(ui.currentAlert()->buttons, (std::vector<std::string>{"Ok"}));
    (void)ui.cancelAlert(ui.currentAlert()->id);
    // The first alert was dismissed above, so the current one belongs to this answer.
    screen->shareAnswered(Value::record({{"isError", false}}));
    ASSERT_NE(ui.currentAlert(), nullptr);
    EXPECT_EQ(ui.currentAlert()->message, "Message posted!");
}

// On the desktop the simulator's Facebook backend answers: it asks once which fake user to log
// in as, then shows the post; "Share!" posts it and "No" does not.
TEST_F(Menus, TheScoreShareGoesThroughTheSimulatorsDialogue) {
    auto& ui = app().get<engine::NativeUi>();
    auto& i18n = app().get<vl::VLI18n>();
    // The expected texts are built from the same translations the game uses, so they follow the
    // store and device names chosen for this platform.
    const std::string store = i18n.t("VLFB Store Default"), devices = i18n.t("VLFB Device Default");
    bool chosen = false;
    // Alert buttons count from one: 1 is "Share!" and 2 is "No". Both passes run in the same app,
    // so the second also shows that the login from the first is remembered.
    for (int button : {1, 2}) {
        auto screen = gameOver(Value::record({{"totalScore", 120}}));
        tap(screen->button("btFacebook"));
        // On the first pass the login question stands in front of the post and has to be answered
        // before the post can appear. On the second, the alert found after ten frames must already
        // be the post.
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
        // The busy indicator stays up as long as the dialogue is unanswered, and has to be gone
        // after either answer.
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
    // A sound of the run, started here so that there is something for the overlay to pause and
    // later bring back. The channel number is kept to follow this one sound.
    const auto roll = audio.playSound(sounds.kSFXBallRoll);
    ASSERT_TRUE(roll && roll->channel > 0);
    std::vector<std::string> posted;
    std::vector<engine::ScopedConnection> listening;
    // All three notifications are heard, so a press that posts the wrong one, or a second one,
    // shows in the vector. The connections are kept in a vector because a scoped connection ends
    // its registration when it is destroyed.
    for (auto n : {game::kResumeNotification, game::kRestartNotification, game::kExitGameNotification})
        listening.emplace_back(vl::defaultNotificationCentre(app())->registerCallback(
            std::string(n), Value(vl::Function([&posted, n](const vl::Args&) {
                posted.emplace_back(n);
                return Value();
            }))));
    // Raised by a listener on the runtime itself, which hears a touch that nothing on the screen
    // took. The listener's comma expression sets the flag and then returns false, so it claims no
    // touch for itself.
    bool touchedBelow = false;
    (void)app().runtime().addEventListener("touch", [&](const Value&) { return touchedBelow = true, false; });

    scenes().showOverlay(std::string(game::pauseScreenSceneFile), {.effect = "crossFade", .time = 400, .isModal = true});
    settle();
    auto pause = std::dynamic_pointer_cast<game::ScreenPause>(scenes().overlay());
    ASSERT_TRUE(pause);
    EXPECT_TRUE(app().get<engine::Audio>().isChannelPaused(roll->channel));
    tapAt(20, 460);  // the dimmed area
    EXPECT_FALSE(touchedBelow);
    // The three buttons stand 72 apart around the middle of the 480 high stage: 168, 240 and 312.
    EXPECT_DOUBLE_EQ(pause->button("btRestart")->y(), 240);
    EXPECT_DOUBLE_EQ(pause->button("btResume")->y(), 240 - 72);
    EXPECT_DOUBLE_EQ(pause->button("btBack")->y(), 240 + 72);

    tap(pause->button("btRestart"));
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(game::kRestartNotification)}));
    // Checked one frame after the press, while the overlay is still fading: the sounds come back
    // with the press, not at the end of the fade.
    EXPECT_TRUE(app().get<engine::Audio>().isChannelPlaying(roll->channel));
    // Three frames are about 50 ms of the fade, so the buttons are still drawn and the next tap
    // has something to aim at.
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
    // The overlay seen as a dynamic value. Its functions are fetched by name and given the value
    // itself as first argument, as a method call would do.
    const Value face(pause);
    EXPECT_TRUE(face.get("touchSwallower").isNil());
    EXPECT_EQ(face.get("dim").asObject(), pause->dim());
    EXPECT_EQ(face.get("header").asObject(), pause->header());

    face.get("disableUI")(face);
    const Value cover = face.get("touchSwallower");
    ASSERT_FALSE(cover.isNil());
    // A second cover would outlast the single enableUI below and keep the buttons dead, so a
    // repeated disableUI has to leave the first one in place.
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
    // The overlay comes back as the same object it was before, so the dynamic value taken above
    // still speaks for it.
    ASSERT_EQ(scenes().overlay(), pause);
    EXPECT_TRUE(face.get("resumeButtonEvent")(face).truthy()) << "a handler takes the touch";
    EXPECT_EQ(posted, (std::vector<std::string>{"resume", "resume"}));
    settle();
    EXPECT_FALSE(scenes().overlay());
}

TEST_F(Menus, TheShopLeadsIntoARunAndHome) {
    // The tab is asked for through the params here; the later entry without params is the ordinary
    // way in.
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

// ---- options, tutorial and credits ----

struct Options : Menus {
    // Enters the options anew, so the switches are set from the services' state at that moment.
    // Null if another screen is up afterwards.
    std::shared_ptr<game::ScreenSettings> open() {
        scenes().gotoScene(std::string(game::settingsScreenSceneFile));
        settle();
        return current<game::ScreenSettings>();
    }
    // The channels playing now: a click or the music adds one.
    int playing() {
        int n = 0;
        // Channels count from one to kChannels inclusive. The tests compare this number before and
        // after a press and do not rely on its absolute value.
        for (int c = 1; c <= engine::Audio::kChannels; ++c) n += app().get<engine::Audio>().isChannelPlaying(c) ? 1 : 0;
        return n;
    }
    static std::string shown(const vl::StateButtonPtr& toggle) {
        const Value state = toggle->currentState();
        // A state that is not a boolean gives "(none)", which matches neither expectation.
        return state.isBool() ? (state.truthy() ? "ON" : "OFF") : "(none)";
    }
    // The button is asked for at each press, because the one showing changes with the state.
    void press(const vl::StateButtonPtr& toggle) { tap(toggle->currentStateButton()); }
    // Whether a suspend schedules the reminder.
    bool suspendSchedulesAReminder() {
        auto& notifications = app().get<engine::LocalNotifications>();
        // What was scheduled earlier is cleared first, so anything found afterwards comes from
        // this suspend. The system event is handed to the game's handler directly.
        notifications.cancelAll();
        game::onSystemEvent(app(), Value::record({{"name", "system"}, {"type", "applicationSuspend"}}));
        return !notifications.scheduled().empty();
    }
};

TEST_F(Options, TheSwitchesSaveTheirServicesAndOpenTheSameWayAfterARestart) {
    testing_support::TempDir data;
    t = std::make_unique<TestApp>(engine::AppOptions{.dataDir = data.path()});
    boot(app());
    auto screen = open();
    ASSERT_TRUE(screen);
    for (const auto& toggle : {screen->bgmButton(), screen->sfxButton(), screen->localNotificationsButton()})
        EXPECT_EQ(shown(toggle), "ON");
    EXPECT_TRUE(suspendSchedulesAReminder());

    // The counts follow from the order of the presses. Sound goes off first, so its own click is
    // refused and nothing changes. The music goes next: one channel stops and, with the sound off,
    // no click takes its place, which makes one fewer.
    int before = playing();
    press(screen->sfxButton());
    EXPECT_EQ(playing(), before) << "switching the sound off is silent";
    before = playing();
    press(screen->bgmButton());
    EXPECT_EQ(playing(), before - 1) << "the menu music stops and the click is refused";
    press(screen->localNotificationsButton());
    for (const auto& toggle : {screen->bgmButton(), screen->sfxButton(), screen->localNotificationsButton()})
        EXPECT_EQ(shown(toggle), "OFF");
    auto& audio = app().get<vl::VLAudio>();
    EXPECT_FALSE(audio.getEnableBgm());
    EXPECT_FALSE(audio.getEnableSfx());
    EXPECT_FALSE(suspendSchedulesAReminder());
    for (const char* event : {"vl_change_bgm", "vl_change_sfx", "vl_change_local_notification"}) EXPECT_TRUE(log->has(event)) << event;

    // A new start of the game over the same saved data.
    t.reset();
    t = std::make_unique<TestApp>(engine::AppOptions{.dataDir = data.path()});
    boot(app());
    // Read before the options are opened, so the services must have taken up their saved settings
    // by themselves at the start, not through the screen.
    EXPECT_FALSE(app().get<vl::VLAudio>().getEnableBgm());
    EXPECT_FALSE(app().get<vl::VLAudio>().getEnableSfx());
    EXPECT_FALSE(suspendSchedulesAReminder());
    screen = open();
    for (const auto& toggle : {screen->bgmButton(), screen->sfxButton(), screen->localNotificationsButton()})
        EXPECT_EQ(shown(toggle), "OFF");
    // The same counting in the other direction. The sound is on by the time its click plays, so
    // there is one more; then the music brings both its click and itself, two more.
    before = playing();
    press(screen->sfxButton());
    EXPECT_EQ(playing(), before + 1) << "switching the sound on clicks";
    before = playing();
    press(screen->bgmButton());
    EXPECT_EQ(playing(), before + 2) << "the click and the menu music";
    EXPECT_TRUE(app().get<vl::VLAudio>().getEnableBgm());
}

TEST_F(Options, TwoQuickPressesLeaveEverySwitchAndServiceAsTheyWere) {
    auto screen = open();
    auto& notifications = app().get<engine::LocalNotifications>();
    // An alert a minute ahead, to be lost when the reminders are switched off. Switching them on
    // again does not bring it back, so the list ends empty although the switch shows ON.
    notifications.scheduleAfter(60, Value::record({{"alert", "later"}}));
    for (const auto& toggle : {screen->bgmButton(), screen->sfxButton(), screen->localNotificationsButton()}) {
        press(toggle);
        press(toggle);
        EXPECT_EQ(shown(toggle), "ON");
    }
    auto& audio = app().get<vl::VLAudio>();
    EXPECT_TRUE(audio.getEnableBgm());
    EXPECT_TRUE(audio.getEnableSfx());
    EXPECT_TRUE(app().get<vl::VLLocalNotifications>().getEnableLocalNotifications());
    EXPECT_TRUE(notifications.scheduled().empty()) << "switching the reminders off cancelled what was scheduled, at once";
    // The saved setting must agree with the switch as well, or the next start would open on the
    // value from between the two presses.
    EXPECT_EQ(app().get<vl::VLSettingsFile>().read("kVLBgmEnabled"), Value(true));
}

TEST_F(Options, TheSwitchesOpenOnWhatTheServicesSay) {
    // The services are changed behind the screen's back, before it is made. The music is left on,
    // so that one switch reading ON shows that the three are read separately.
    app().get<vl::VLAudio>().setEnableSfx(false);
    app().get<vl::VLLocalNotifications>().setEnableLocalNotifications(false);
    auto screen = open();
    EXPECT_EQ(shown(screen->bgmButton()), "ON");
    EXPECT_EQ(shown(screen->sfxButton()), "OFF");
    EXPECT_EQ(shown(screen->localNotificationsButton()), "OFF");
    // The view's fields, for dynamic readers.
    const Value view(std::static_pointer_cast<vl::Object>(screen->view()));
    EXPECT_EQ(view.get("sfxButton").asObjectOf<vl::StateButton>(), screen->sfxButton());
    EXPECT_TRUE(view.get("background").isObject());
    // The control's number is the second argument and the first is left nil: 1 saves touch, 2
    // saves the accelerometer.
    view.get("selectedControlType").call({Value(), 1});
    EXPECT_EQ(app().get<vl::VLSettingsFile>().read(std::string(game::kCurrentGameControl)), Value(std::string(game::kControlTouch)));
    view.get("selectedControlType").call({Value(), 2});
    EXPECT_EQ(app().get<vl::VLSettingsFile>().read(std::string(game::kCurrentGameControl)),
              Value(std::string(game::kControlAccelerometer)));
}

TEST_F(Options, RestoreAsksTheShopAndTheLegalLinksSitInTheCorner) {
    auto screen = open();
    auto& shop = app().get<vl::VLShop>();
    // Checked before the press, so that the true after it can be put down to the button.
    EXPECT_FALSE(shop.restoreMode());
    tap(screen->button("btRestore"));
    EXPECT_TRUE(shop.restoreMode());

    const engine::Bounds links = screen->legalLinks()->contentBounds();
    // The stage is 320 by 480, so the links' right and lower edges lie kLinksMargin inside its
    // lower right corner, within half a point.
    EXPECT_NEAR(links.xMax, 320 - game::ScreenSettings::kLinksMargin, 0.5);
    EXPECT_NEAR(links.yMax, 480 - game::ScreenSettings::kLinksMargin, 0.5);
    EXPECT_GT(links.yMax - links.yMin, 20) << "the privacy-policy link on a line of its own";
}

TEST_F(Options, BackAndTheBackKeyGoHomeAndAnOverlayTakesTheKey) {
    auto screen = open();
    scenes().showOverlay(std::string(game::pauseScreenSceneFile), {.isModal = true});
    settle();
    // The options are the scene below, and must not act on a key that belongs to the overlay: had
    // they done so, the scene name would be home's after the settle.
    backKey();
    settle();
    EXPECT_EQ(currentName(), std::string(game::settingsScreenSceneFile)) << "the overlay holds the back key";
    scenes().hideOverlay();
    settle();
    backKey();
    settle();
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
    screen = open();
    tap(screen->button("btBack"));
    settle();
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
}

TEST_F(Options, CreditsGoBackToTheOptionsOrHome) {
    auto screen = open();
    tap(screen->button("btCredits"));
    settle();
    EXPECT_TRUE(log->has("ScreenCredits"));
    ASSERT_EQ(currentName(), std::string(game::creditsScreenSceneFile));
    auto credits = current<game::ScreenCredits>();
    EXPECT_DOUBLE_EQ(credits->logo()->y(), 240 - game::ScreenCredits::kLogoAboveCentre);
    tap(credits->button("btBack"));
    settle();
    EXPECT_EQ(currentName(), std::string(game::settingsScreenSceneFile));
    // The second visit repeats the road so that the back key can be tried from the same starting
    // point as the button.
    tap(current<game::ScreenSettings>()->button("btCredits"));
    settle();
    backKey();
    settle();
    EXPECT_EQ(currentName(), std::string(game::settingsScreenSceneFile)) << "the back key too";

    // The credits as the game's first scene: back leads home.
    t = std::make_unique<TestApp>();
    app().console().capture();
    app().get<game::FirstScene>().name = std::string(game::creditsScreenSceneFile);
    game::runMain(app());
    configureAds(app());
    settle();
    ASSERT_EQ(currentName(), std::string(game::creditsScreenSceneFile));
    tap(current<game::ScreenCredits>()->button("btBack"));
    settle();
    EXPECT_EQ(currentName(), std::string(game::homeScreenSceneFile));
}

// Each test here first cuts the page list to the length it needs and then opens the overlay, so
// the taps needed to reach the end are known.
struct Tutorial : Menus {
    // The style sheet's page list cut to its first `n` pages.
    void keepPages(int n) {
        // This is the running app's own style table, not a copy for the test, so the cut holds for
        // overlays opened later. Entries are cleared from the end: for three pages 6, 5 and 4 go,
        // which leaves 1 to 3 without a gap.
        Value pages = vl::global(app(), "configVLStyle")["tutorial"];
        for (int i = 6; i > n; --i) pages.set(i, Value());
    }
    // Returns null if the overlay has already closed by the time things settle, as it does when
    // there are no pages and no callback.
    std::shared_ptr<game::ScreenTutorial> show(Value params = {}) {
        scenes().showOverlay(std::string(game::tutorialScreenSceneFile),
                             {.effect = "crossFade", .time = 400, .params = std::move(params), .isModal = true});
        settle();
        return std::dynamic_pointer_cast<game::ScreenTutorial>(scenes().overlay());
    }
    std::string counter(const std::shared_ptr<game::ScreenTutorial>& s) { return textOf(s->tutorialView()->label()); }
    // Nil until the tutorial has been recorded as seen, so a test can tell "not recorded" from a
    // stored value.
    Value seen() { return app().get<vl::VLSettingsFile>().read("didShowTutorial"); }
};

TEST_F(Tutorial, EachTouchTurnsAPageAndTheLastOneRecordsTheTutorialAsSeen) {
    keepPages(3);
    auto tutorial = show();
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(tutorial->pageCount(), 3u);
    EXPECT_EQ(vl::global(app(), "kInputNext"), Value("next"));
    // The checks come before the tap in each round, so the third round still finds nothing
    // recorded with "3/3" showing. The third tap is the one that ends the tutorial.
    for (const char* expected : {"1/3", "2/3", "3/3"}) {
        EXPECT_EQ(counter(tutorial), expected);
        ASSERT_TRUE(tutorial->tutorialView()->currentTutorial());
        EXPECT_DOUBLE_EQ(tutorial->tutorialView()->currentTutorial()->y(), 240 + game::ScreenTutorial::kPageOffsetY);
        EXPECT_TRUE(seen().isNil());
        tapAt(60, 400);
    }
    // No settle() before this: the record is written in the frame of the last tap, while the
    // overlay is still fading out.
    EXPECT_EQ(seen(), Value(true));
    EXPECT_FALSE(tutorial->tutorialView()->currentTutorial());
    ASSERT_TRUE(tutorial->tutorialView()->touchSwallower()) << "covered while it fades";
    settle();
    EXPECT_FALSE(scenes().overlay());
}

TEST_F(Tutorial, TheBackKeyClosesWithoutRecordingAndLateTouchesTurnNothing) {
    keepPages(3);
    // The callback belongs to a tutorial followed to its end. Closing with the back key must leave
    // this false.
    bool called = false;
    auto tutorial = show(Value::record({{"callback", Value(vl::Function([&](const vl::Args&) {
                                             called = true;
                                             return Value();
                                         }))}}));
    tapAt(160, 240);
    EXPECT_EQ(counter(tutorial), "2/3");
    backKey();
    // A few frames into the 400 ms fade, so the overlay is still there to receive the two taps.
    // Without the guard being tested they would move the counter from "2/3" on to "3/3".
    frames(3);
    ASSERT_TRUE(scenes().overlay()) << "still fading";
    tapAt(160, 240);
    tapAt(160, 240);
    EXPECT_EQ(counter(tutorial), "2/3");
    settle();
    EXPECT_FALSE(scenes().overlay());
    EXPECT_TRUE(seen().isNil());
    EXPECT_FALSE(called);
}

TEST_F(Tutorial, WithoutPagesItIsRecordedWhileMadeAndEndsOnTheNextFrame) {
    keepPages(0);
    int calls = 0;
    std::string overlayAtCall;
    scenes().showOverlay(std::string(game::tutorialScreenSceneFile),
                         {.params = Value::record({{"callback", Value(vl::Function([&](const vl::Args&) {
                                                        ++calls;
                                                        // The overlay's name is taken at the moment of the
                                                        // call, which shows that the tutorial is still up
                                                        // when its callback runs.
                                                        overlayAtCall = scenes().overlayName();
                                                        return Value();
                                                    }))}}),
                          .isModal = true});
    frames(1);  // made and shown in this frame's scene stage
    EXPECT_EQ(seen(), Value(true)) << "recorded as it was made";
    EXPECT_EQ(calls, 0) << "not while it is being made";
    // The end is put off by a frame, so the callback meets a finished overlay and may itself
    // change what is shown.
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(overlayAtCall, std::string(game::tutorialScreenSceneFile));

    // Without a callback it closes itself.
    scenes().hideOverlay();
    settle();
    show();
    settle();
    EXPECT_FALSE(scenes().overlay());
}

TEST_F(Tutorial, OpenedFromThePauseItEndsOnThePauseAndTheBackKeyOnlyClosesIt) {
    keepPages(1);
    // The tutorial takes the pause's place as the current overlay; it is not stacked above it. The
    // assertions inside leave this lambda alone, not the test around it.
    auto openFromPause = [&] {
        scenes().showOverlay(std::string(game::pauseScreenSceneFile), {.isModal = true});
        settle();
        auto pause = std::dynamic_pointer_cast<game::ScreenPause>(scenes().overlay());
        ASSERT_TRUE(pause);
        pause->tutorialButtonEvent();
        settle();
        ASSERT_EQ(scenes().overlayName(), std::string(game::tutorialScreenSceneFile));
    };
    openFromPause();
    // With a single page the first tap is also the last, so the tutorial ends here and the pause
    // returns in its place.
    tapAt(160, 240);
    settle();
    EXPECT_EQ(scenes().overlayName(), std::string(game::pauseScreenSceneFile));
    EXPECT_EQ(seen(), Value(true));

    // The pause that came back is closed first, so that the second round starts from no overlay,
    // like the first.
    scenes().hideOverlay();
    settle();
    openFromPause();
    // The back key skips the way back to the pause: no overlay is left at all.
    backKey();
    settle();
    EXPECT_FALSE(scenes().overlay());
}

TEST_F(Tutorial, TheHomeOpenerShowsItOverHomeWhichGetsItsBackKeyAgain) {
    keepPages(2);
    auto home = current<game::ScreenHome>();
    const Value view(std::static_pointer_cast<vl::Object>(home->view()));
    // Called with no arguments, so this opener does not depend on being given the view.
    view.get("tutorialButtonEvent").call();
    settle();
    ASSERT_EQ(scenes().overlayName(), std::string(game::tutorialScreenSceneFile));
    auto& ui = app().get<engine::NativeUi>();
    // Two pages, two taps: the first turns to page two and the second ends the tutorial.
    tapAt(160, 240);
    tapAt(160, 240);
    settle();
    EXPECT_FALSE(scenes().overlay());
    // The key was the overlay's while the tutorial was up. One alert now shows that home answers
    // it again, and that it does so once.
    backKey();
    EXPECT_EQ(ui.alertCount(), 1u) << "home's confirm-exit is back";
}


}  // namespace
