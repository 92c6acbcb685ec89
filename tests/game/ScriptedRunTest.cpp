// A whole run, scripted frame by frame: the game booted headless with a fixed seed straight into
// the game scene, the start button touched, the device tilted on a schedule, until the run ends
// and the scene changes to the game-over screen. The test checks the run's states in order, the
// score and the coins against what the run controller counted, the game-over notification's
// payload and its timing, and the params of the scene change; a second run of the same script
// must end in the same state (hashed, and compared with tests/data/golden/scripted-run.hash, which
// Debug and Release builds both reach).
//
// After an intended change to what a run does, regenerate the stored hash with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='ScriptedRun.*'
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/RunSteering.hpp"
#include "game/Screens/ScreenGame/ScreenGame.hpp"
#include "game/main.hpp"
#include "tests/game/ScriptedRun.hpp"
#include "tests/support/GoldenHash.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLNotification.hpp"

namespace {

using scripted_run::ScriptedRun;
using vl::Value;
namespace g = game;

std::string num(double v) { return vl::formatNumber(v); }

void dumpTree(const engine::DisplayObject& o, int depth, std::ostringstream& out) {
    out << std::string(static_cast<std::size_t>(depth), ' ') << engine::kindName(o.kind()) << " " << num(o.x()) << ","
        << num(o.y()) << " r" << num(o.rotation()) << " a" << num(o.alpha()) << (o.isVisible() ? "" : " hidden");
    if (const auto* text = dynamic_cast<const engine::Text*>(&o)) out << " \"" << text->text() << "\"";
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&o)) out << " " << sprite->sequence() << ":" << sprite->frame();
    out << "\n";
    if (o.kind() == engine::DisplayObject::Kind::Group)
        for (const auto& child : static_cast<const engine::Group&>(o).children()) dumpTree(*child, depth + 1, out);
}

std::string finalState(ScriptedRun& run) {
    std::ostringstream out;
    out << "frame " << run.app().runtime().frameCount() << "\n";
    for (const auto& c : run.changes) out << c.frame << " " << c.state << "\n";
    out << "score " << run.finalScore << " coins " << run.finalCoins << "\n";
    dumpTree(*run.app().get<engine::Display>().stage(), 0, out);
    return out.str();
}

TEST(ScriptedRun, FromTheStartButtonToTheGameOverScreen) {
    ScriptedRun run;
    run.play();
    ASSERT_TRUE(run.gameOverParams.isTable()) << "the run did not reach the game-over screen by frame "
                                              << run.app().runtime().frameCount();
    // The states in order: Initial, Started by the start button, the death with continue
    // credits offers the continue, which runs out, then Ended.
    std::vector<std::string> states;
    for (const auto& c : run.changes) states.push_back(c.state);
    const std::vector<std::string> expected = {std::string(g::kGameStateInitial), std::string(g::kGameStateStarted),
                                               std::string(g::kGameStateContinue), std::string(g::kGameStateEnded)};
    EXPECT_EQ(states, expected);
    ASSERT_EQ(run.changes.size(), 4u);
    // The touch goes down after frame 30 and up after 31: the release starts the run in frame 32.
    EXPECT_EQ(run.changes[1].frame, ScriptedRun::kStartFrame + 2);
    // The offer counts 3, 2, 1, 0 a second apart and ends on 0: Ended three seconds after.
    EXPECT_EQ(run.changes[3].frame - run.changes[2].frame, 180u);
    EXPECT_EQ(run.continueLabels, (std::vector<std::string>{"3", "2", "1", "0"}));
    // No continue was bought.
    EXPECT_EQ(run.app().get<vl::VLCredits>().getCredits(std::string(g::kCreditContinue)), 3);

    // Score and coins: the score is floor(points ^ 1.1) of 35.04 a passed platform.
    EXPECT_GT(run.platformsPassed, 0);
    EXPECT_EQ(run.finalScore, g::run::scoreOf(run.platformsPassed * 35.04));
    EXPECT_EQ(run.app().get<vl::VLCredits>().getCredits(std::string(g::kCreditCoins)), run.finalCoins);

    // The notification: 1250 ms (75 frames) after Ended, with (score, high scores, coins).
    ASSERT_EQ(run.gameOverPayloads.size(), 1u);
    EXPECT_EQ(run.gameOverFrame - run.changes[3].frame, 75u);
    const vl::Args& payload = run.gameOverPayloads.front();
    ASSERT_EQ(payload.size(), 4u);  // the centre, then the payload
    EXPECT_EQ(payload[1], Value(run.finalScore));
    ASSERT_TRUE(payload[2].isTable());
    EXPECT_EQ(payload[2][1], Value(run.finalScore));  // the first run ever is the best
    EXPECT_EQ(payload[3], Value(run.finalCoins));

    // The scene change: a cross-fade of 500 ms to the game-over screen with its params.
    EXPECT_EQ(run.app().get<engine::SceneManager>().currentSceneName(), g::gameOverScreenSceneFile);
    EXPECT_EQ(run.gameOverParams["totalScore"], Value(run.finalScore));
    EXPECT_EQ(run.gameOverParams["highScore"], Value(run.finalScore));
    EXPECT_EQ(run.gameOverParams["coins"], Value(run.finalCoins));
}

TEST(ScriptedRun, TheSameScriptEndsInTheSameState) {
    ScriptedRun first, second;
    first.play();
    second.play();
    const std::string a = finalState(first), b = finalState(second);
    EXPECT_EQ(a, b);
    std::string message;
    EXPECT_TRUE(testing_support::matchesGoldenHash(a, "scripted-run", &message)) << message;
}

}  // namespace
