// The run's head-up display: where its parts stand, the progress toward the best score, the
// new-high-score popup on the virtual clock (its timing, pausing, hiding) and the pause button.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Hud.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using testing_support::TestApp;

// The points that one platform adds. Against a best score of 1000, which is 533.67 points, fifteen
// platforms make 525.6 and sixteen make 560.64.
constexpr double kPointsPerPlatform = 35.04;

// The app comes first and the pause connection last, so on destruction the connection goes before
// the counter that its callback writes to and before the app.
struct HudTest : ::testing::Test {
    TestApp t;
    int pauses = 0;
    engine::ScopedConnection pauseCount;

    void SetUp() override {
        t->console().capture();
        t->get<game::VLStyleConfig>();
        // Counts each pause posted by anyone, so a test that posts one itself raises the count as
        // well.
        pauseCount = vl::defaultNotificationCentre(*t)->registerCallback(
            std::string(game::kPauseNotification), vl::Value(vl::Function([this](const vl::Args&) {
                ++pauses;
                return vl::Value();
            })));
    }
    // No best and a best of 0 are different cases: the first records nothing, the second stores a
    // real score of zero. The score is stored before the HUD is created, so that the HUD finds it.
    std::shared_ptr<game::Hud> make(std::optional<double> best, std::function<bool()> dying = {}) {
        if (best) {
            const vl::Value config =
                vl::require(*t, vl::configModule(*t, vl::modules::VLConfig::VLHighScoresManagerConfig));
            vl::HighScoresManager(*t, config).addScoreToCategory(std::string(game::kHighScoreCategoryDistance), *best);
        }
        auto hud = game::Hud::create(*t, {.heroIsDying = std::move(dying)});
        t->get<engine::Display>().stage()->insert(hud);
        return hud;
    }
    void post(std::string_view signal, vl::Args payload = {}) {
        vl::defaultNotificationCentre(*t)->notify(std::string(signal), payload);
    }
    // The score of `platforms` platforms, as the run posts it.
    void platforms(int n) {
        const double points = n * kPointsPerPlatform;
        // The payload is the shown score followed by the raw points. Three platforms give 105.12
        // points, and 105.12 to the power 1.1, rounded down, shows as 167.
        post(game::kScoreChangedNotification, {std::floor(std::pow(points, 1.1)), points});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) t->runtime().runFrame(engine::Runtime::kFrameMs);
    }
    bool playing(const vl::SoundInfoPtr& sound) {
        auto& audio = t->get<vl::VLAudio>();
        // Channels are numbered from 1, so the last one is included.
        for (int c = 1; c <= engine::Audio::kChannels; ++c)
            if (audio.soundOn(c) == sound) return true;
        return false;
    }
    static std::string textOf(const engine::DisplayObjectPtr& o) {
        auto text = std::dynamic_pointer_cast<engine::Text>(o);
        // An object that is not a text gives a marker string, so the comparison fails with a
        // readable message and no null pointer is followed.
        return text ? text->text() : "(not a text)";
    }
};

TEST_F(HudTest, ThePartsStandWhereTheScreenNeedsThem) {
    auto hud = make(1000.0);
    // The counters are anchored at their right end, half way down.
    struct Case {
        engine::DisplayObjectPtr part;
        double x, y;
    };
    // The right edge is measured, not x, because it is the edge that has to stay put while a
    // growing number spreads to the left.
    for (const Case& c : {Case{hud->scoreText(), 82, 18}, Case{hud->coinText(), 320 - 32, 18}}) {
        const engine::Bounds b = c.part->contentBounds();
        EXPECT_NEAR(b.xMax, c.x, 0.5);
        EXPECT_NEAR((b.yMin + b.yMax) / 2, c.y, 0.5);
        EXPECT_EQ(textOf(c.part), "0");
    }
    ASSERT_TRUE(hud->progressBar());
    EXPECT_DOUBLE_EQ(hud->progressBar()->x(), 320 - 15);
    EXPECT_DOUBLE_EQ(hud->progressBar()->y(), 155);
    EXPECT_DOUBLE_EQ(hud->pauseButton()->x(), 160);
    EXPECT_DOUBLE_EQ(hud->pauseButton()->y(), 26);
    EXPECT_DOUBLE_EQ(hud->highScoreImage()->x(), 160);
    EXPECT_DOUBLE_EQ(hud->highScoreImage()->y(), 240);
    EXPECT_FALSE(hud->highScoreImage()->isVisible());
    // The frame spans the top of the screen.
    const engine::Bounds frame = hud->border()->contentBounds();
    EXPECT_NEAR(frame.xMin, 0, 1e-9);
    EXPECT_NEAR(frame.xMax, 320, 1e-9);
    EXPECT_NEAR(frame.yMin, 0, 1e-9);
    // Drawing order: frame, counters, bar, popup, pause button.
    EXPECT_EQ(hud->child(0), hud->border());
    // Only the two ends of the drawing order are checked: the frame lies under everything and the
    // pause button over everything.
    EXPECT_EQ(hud->child(hud->numChildren() - 1), hud->pauseButton());

    post(game::kCoinsChangedNotification, {12});
    platforms(3);
    EXPECT_EQ(textOf(hud->coinText()), "12");
    EXPECT_EQ(textOf(hud->scoreText()), std::to_string(static_cast<int>(std::floor(std::pow(3 * kPointsPerPlatform, 1.1)))));
}

TEST_F(HudTest, WithoutABestScoreThereIsNoBarAndNoPopup) {
    auto hud = make(std::nullopt);
    EXPECT_FALSE(hud->progressBar());
    EXPECT_FALSE(hud->highScore());
    // Forty platforms are 1401.6 points, well past the best used in the other tests, so it is the
    // missing best score that keeps the popup away.
    platforms(40);
    frames(5);
    EXPECT_FALSE(hud->highScoreImage()->isVisible());
    EXPECT_NE(textOf(hud->scoreText()), "0");
}

TEST_F(HudTest, TheSixteenthPlatformBeatsABestOfAThousand) {
    auto hud = make(1000.0);
    ASSERT_TRUE(hud->highScore());
    // The best score is turned back into points, since the bar compares points: 1000 to the power
    // 1/1.1 is about 533.67.
    EXPECT_NEAR(*hud->highScore(), 533.67, 0.01);
    platforms(15);
    // 525.6 of 533.67 points is about 98.5 percent, just short of the popup.
    EXPECT_NEAR(hud->progressBar()->getValue(), 100 * 15 * kPointsPerPlatform / *hud->highScore(), 1e-6);
    EXPECT_FALSE(hud->highScoreImage()->isVisible());
    platforms(16);
    // 560.64 points would be about 105 percent, so the bar is held at 100.
    EXPECT_DOUBLE_EQ(hud->progressBar()->getValue(), 100);
    EXPECT_TRUE(hud->highScoreImage()->isVisible());
    EXPECT_TRUE(playing(t->get<game::VLAudioConfig>().kSFXHighscore));

    // 200 ms growing, ten 80 ms turns, 200 ms shrinking: 1.2 s, and each of the twelve steps
    // starts in the frame after the one before ended.
    const auto& image = hud->highScoreImage();
    frames(6);  // 100 ms
    // Half way through the 200 ms of growing, so the scale must lie strictly between its ends.
    EXPECT_GT(image->xScale(), 0.01);
    EXPECT_LT(image->xScale(), 1.2);
    frames(12);  // 300 ms: shaking
    EXPECT_NEAR(image->xScale(), 1, 1e-9);
    EXPECT_NE(image->rotation(), 0);
    // Starts from the 18 frames already run. The limit of 200 stops the loop if the popup never
    // hides, and the time check below then fails.
    int shown = 18;
    while (image->isVisible() && shown < 200) frames(1), ++shown;
    EXPECT_GE(shown * engine::Runtime::kFrameMs, 1200);
    // The slack of 26 frames, about 433 ms, covers what is lost when one step ends inside a frame
    // and the next starts in a later one.
    EXPECT_LE(shown * engine::Runtime::kFrameMs, 1200 + 13 * 2 * engine::Runtime::kFrameMs);
    EXPECT_FALSE(image->isVisible());
    EXPECT_NEAR(image->rotation(), -2, 1e-9) << "the tenth turn ends at -2";

    // Further platforms keep the bar full and play no second popup; a restart's 0 empties it.
    platforms(20);
    EXPECT_FALSE(image->isVisible());
    // A restart posts zero for both values, and the bar has to follow the points back down.
    post(game::kScoreChangedNotification, {0, 0});
    EXPECT_NEAR(hud->progressBar()->getValue(), 0, 1e-9);
}

TEST_F(HudTest, ABestScoreOfZeroFillsTheBarWithoutAPopup) {
    auto hud = make(0.0);
    ASSERT_TRUE(hud->progressBar());
    post(game::kScoreChangedNotification, {0, 0});
    // Zero of zero points can't be worked out as a share, so the bar is simply full. Reaching a
    // best of zero is not celebrated.
    EXPECT_DOUBLE_EQ(hud->progressBar()->getValue(), 100);
    EXPECT_FALSE(hud->highScoreImage()->isVisible());
    EXPECT_FALSE(playing(t->get<game::VLAudioConfig>().kSFXHighscore));
}

TEST_F(HudTest, PausingFreezesThePopupAndRestartOrContinueHidesIt) {
    auto hud = make(1000.0);
    platforms(16);
    // 400 ms in, past the growing and before the shrinking, so the rotation is the value that
    // moves.
    frames(24);  // shaking
    const auto& image = hud->highScoreImage();
    post(game::kPauseNotification);
    const double frozen = image->rotation();
    // Half a second, in which several 80 ms turns would have passed had the pause not held them.
    frames(30);
    EXPECT_EQ(image->rotation(), frozen);
    EXPECT_TRUE(image->isVisible());
    post(game::kResumeNotification);
    frames(2);
    EXPECT_NE(image->rotation(), frozen) << "the turn goes on from where it stood";

    post(game::kContinueNotification);
    EXPECT_FALSE(image->isVisible());
    // Hiding the image is not enough: the transition itself must be gone, or its next steps would
    // go on working on the popup.
    EXPECT_FALSE(hud->transition(vl::Value(game::Hud::kHighScoreTransition)));
    EXPECT_DOUBLE_EQ(hud->progressBar()->getValue(), 100) << "a continue leaves the bar";
    // 1500 ms is longer than the whole popup, so a step left behind would have shown itself.
    frames(90);
    EXPECT_FALSE(image->isVisible());

    // Started directly, because further points don't bring the popup up a second time.
    hud->displayNewHighScoreAnimation();
    frames(4);
    post(game::kRestartNotification);
    EXPECT_FALSE(image->isVisible());
    EXPECT_FALSE(hud->transition(vl::Value(game::Hud::kHighScoreTransition)));
}

TEST_F(HudTest, ThePauseButtonPostsThePauseUnlessTheHeroIsDying) {
    bool dying = true;
    // The flag is captured by reference, so the same HUD sees the hero stop dying when it changes
    // below.
    auto hud = make(std::nullopt, [&dying] { return dying; });
    hud->pauseGame();
    EXPECT_EQ(pauses, 0);
    // A refused pause is silent too: neither the notification nor the button's sound.
    EXPECT_FALSE(playing(t->get<game::VLAudioConfig>().kSFXButtonGeneric));
    dying = false;
    // A press and release on the button itself.
    t->get<engine::TouchInput>().touchBegan(1, 160, 26);
    t->get<engine::TouchInput>().touchEnded(1, 160, 26);
    frames(2);
    // Exactly one: the refused call before added nothing, and a press with its release counts
    // once.
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(playing(t->get<game::VLAudioConfig>().kSFXButtonGeneric));

    hud->removeEventListeners();
    post(game::kCoinsChangedNotification, {5});
    EXPECT_EQ(textOf(hud->coinText()), "0") << "no listening after removeEventListeners";
}

}  // namespace
