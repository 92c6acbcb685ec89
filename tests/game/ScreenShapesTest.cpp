// The game's screens in windows of other shapes than the design's, headless: the display's
// letterbox is set as the window driver sets it for the game (showing at most the full-screen
// art's 384 x 512 units around the content) and a "resize" follows, as it does in the window.
// Whatever a screen puts at an edge stays on the stage at every shape, also when the screen was
// built in another shape than the one it is seen in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/Events.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Screens/ScreenGame/Hud.hpp"
#include "game/Screens/ScreenGame/ScreenGame.hpp"
#include "game/Screens/ScreenHome/ScreenHome.hpp"
#include "game/Screens/ScreenPause/ScreenPause.hpp"
#include "game/Screens/ScreenShop/ScreenTabShop.hpp"
#include "game/config.hpp"
#include "tests/game/BootedGame.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace {

struct ScreenShapes : game_testing::BootedGame {
    // The window driver's fit of a window of that many points, then its "resize".
    void resize(double width, double height) {
        app->get<engine::Display>().setLetterbox(engine::Letterbox::fit(
            width, height, 320, 480, game::kEngineConfig.bgWidth, game::kEngineConfig.bgHeight));
        app->runtime().queueEvent(engine::makeEvent("resize"));
        app->runtime().advanceFrames(1);
    }
    // Every shown child of `group` but `except` stands on the screen the window shows: the
    // middle of its box does (a text's box may be wider than its words).
    void expectOnStage(const engine::Group& group, const engine::DisplayObjectPtr& except = nullptr) {
        const engine::Letterbox& l = app->get<engine::Display>().letterbox();
        const double left = l.visibleLeft(), top = l.visibleTop();
        const double right = left + l.visibleWidth, bottom = top + l.visibleHeight;
        for (const auto& child : group.children()) {
            if (child == except || !child->isVisible()) continue;
            const engine::Bounds b = child->contentBounds();
            const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom)
                << child->typeName() << " at " << b.xMin << ".." << b.xMax << " x " << b.yMin << ".." << b.yMax
                << " off " << left << ".." << right << " x " << top << ".." << bottom;
        }
    }
};

// The report's road: the window widened to 800 x 500 on home, PLAY, the window back to its own
// shape; then taller than the design, and the shop built wide and seen narrow.
TEST_F(ScreenShapes, EdgeItemsStayOnTheStageAtEveryWindowShape) {
    auto home = current<game::ScreenHome>();
    ASSERT_TRUE(home);
    resize(800, 500);
    EXPECT_DOUBLE_EQ(vl::screenGeometry(*app).screenWidth, 384) << "the window shows the art's width, no more";
    expectOnStage(*home->view(), home->background());
    tap(home->button("btPlay"));
    auto run = current<game::ScreenGame>();
    ASSERT_TRUE(run) << "the first play goes into a run";
    const auto hud = run->hud();
    ASSERT_TRUE(hud);
    {
        SCOPED_TRACE("the run begun in the wide window");
        expectOnStage(*hud);
    }
    struct Shape {
        double width, height;
    };
    for (const Shape s : {Shape{480, 720}, Shape{480, 1080}, Shape{900, 720}, Shape{480, 720}}) {
        SCOPED_TRACE(testing::Message() << "the window at " << s.width << " x " << s.height);
        resize(s.width, s.height);
        expectOnStage(*hud);
        const vl::ScreenGeometry g = vl::screenGeometry(*app);
        // The counters stand where a run begun in this shape puts them.
        EXPECT_DOUBLE_EQ(hud->scoreText()->x(), g.screenLeft + 82);
        EXPECT_DOUBLE_EQ(hud->coinText()->x(), g.screenRight - 32);
        EXPECT_DOUBLE_EQ(hud->coinText()->y(), g.screenTop + 18);
        EXPECT_DOUBLE_EQ(hud->border()->contentBounds().xMax - hud->border()->contentBounds().xMin, g.screenWidth);
    }

    // The pause overlay's EXIT leads to the shop, built wide; then the window goes back.
    resize(800, 500);
    tapAt(160, vl::screenGeometry(*app).screenTop + 26);
    settle();
    auto pause = std::dynamic_pointer_cast<game::ScreenPause>(scenes().overlay());
    ASSERT_TRUE(pause) << "the HUD's pause button shows the pause overlay";
    tap(pause->button("btBack"));
    auto shop = current<game::ScreenTabShop>();
    ASSERT_TRUE(shop);
    for (const Shape s : {Shape{800, 500}, Shape{480, 720}, Shape{480, 1080}}) {
        SCOPED_TRACE(testing::Message() << "the shop at " << s.width << " x " << s.height);
        resize(s.width, s.height);
        expectOnStage(*shop->view(), shop->background());
    }
}

}  // namespace
