// Pictures of the scripted run (tests/game/ScriptedRun.hpp) as golden images: the start
// overlay before the start button, the shaft in the middle of the run (also under the freeze's
// frost), the continue offer counting down, and the game-over popup after the death. Regenerate them after an intended change to what a run shows with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='RunPictures.*'
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Picture.hpp"
#include "tests/game/ScriptedRun.hpp"
#include "tests/support/PictureCompare.hpp"

namespace {

using scripted_run::ScriptedRun;

void expectPicture(ScriptedRun& run, const std::string& name) {
    engine::PictureRenderer renderer(run.app());
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), name, 0.02, &message)) << message;
}

TEST(RunPictures, StartOverlayMidRunAndGameOver) {
    ScriptedRun run;
    run.play(20);
    expectPicture(run, "run-start");
    run.play(ScriptedRun::kStartFrame + 600);
    expectPicture(run, "run-middle");
    // The freeze's frost over the shaft, for one picture.
    run.game()->startFreezeSpecial();
    expectPicture(run, "run-frozen");
    run.game()->stopFreezeSpecial();
    // The continue offer counting down: its white number on the button's dark round window.
    while (run.app().runtime().frameCount() < ScriptedRun::kMaxFrames && !run.game()->continueButton()->isVisible())
        run.step();
    if (run.game()->continueButton()->isVisible()) {
        for (int f = 0; f < 20; ++f) run.step();  // the button settled in place
        expectPicture(run, "run-continue");
    }
    // The popup rocks a while after the death and the end of the offer.
    while (run.app().runtime().frameCount() < ScriptedRun::kMaxFrames &&
           (run.changes.empty() || run.changes.back().state != game::kGameStateEnded))
        run.step();
    for (int f = 0; f < 30; ++f) run.step();
    expectPicture(run, "run-game-over");
}

}  // namespace
