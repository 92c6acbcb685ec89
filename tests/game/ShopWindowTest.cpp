// The shop in a real window under an X server of the test's own, driven by xdotool's mouse
// through SDL and the desktop input: the game starts on the shop with 500 coins saved, one turn
// of the wheel over the list brings the second hero to the middle, and a click on its coins
// button buys it: the hero is owned, its price is off the balance and the counter, and its
// checkbox stands where the buttons were. Skipped, saying why, only where no X server can be
// started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/App.hpp"
#include "engine/Drivers.hpp"
#include "engine/display/Text.hpp"
#include "engine/platform/Platform.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenShop/ScreenTabShop.hpp"
#include "game/main.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

namespace g = game;

// Content units to the 480 x 720 window's pixels (1.5 a unit, no bars).
int px(double content) { return static_cast<int>(content * 1.5 + 0.5); }

TEST(ProgramWindowShop, AHeroBoughtWithCoinsByMouse) {
    auto x = testing_support::XServer::start();
    if (!x) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): the window is not tested";
    for (const char* tool : {"xdotool", "timeout"}) ASSERT_TRUE(testing_support::onPath(tool)) << tool << " is missing";
    ::setenv("DISPLAY", x->display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    const std::string title = "ShopWindowTest";
    auto xdotool = [&](const std::string& commands) {
        const std::string command = "DISPLAY=" + x->display + " timeout 20 xdotool search --sync --onlyvisible --name '^" +
                                    title + "$' " + commands;
        return std::system(command.c_str());
    };

    testing_support::TempDir dir;
    engine::AppOptions options{.dataDir = dir.file("data"), .seed = 11, .storeKey = "the shop window test's store key"};
    {
        // The player's saved balance, as an earlier session left it.
        engine::App earlier(options);
        earlier.console().capture();
        ASSERT_TRUE(earlier.get<vl::VLTableToDisk>().write(vl::Value::record({{std::string(g::kCreditCoins), 500}}),
                                                          std::string(vl::VLCredits::kFileName)));
    }
    testing_support::TestApp t(options, testing_support::AppMode::Windowed);
    t->console().capture();
    engine::installPlatformServices(*t);
    t->get<g::FirstScene>().name = std::string(g::tabShopScreenSceneFile);
    auto shop = [&] { return std::dynamic_pointer_cast<g::ScreenTabShop>(t->get<engine::SceneManager>().currentScene()); };
    auto focusedCell = [&]() -> std::shared_ptr<g::ShopCell> {
        auto s = shop();
        auto content = s ? s->content() : nullptr;
        return content ? std::dynamic_pointer_cast<g::ShopCell>(content->tableView()->getFocusedItem()) : nullptr;
    };

    std::shared_ptr<g::ShopCell> bought;
    std::optional<std::uint64_t> wheeled, clicked;
    int commandsFailed = 0;
    engine::DriverOptions driver;
    driver.title = title;
    driver.frames = 1800;  // 30 s of real time at most
    driver.suspendOnFocusLoss = false;
    driver.start = [&] {
        g::boot(*t);
        return true;
    };
    driver.afterFrame = [&](std::uint64_t frame) {
        auto& scenes = t->get<engine::SceneManager>();
        const bool still = shop() && !scenes.isTransitioning() && scenes.pendingCount() == 0;
        if (!wheeled && still && frame > 30) {
            // A notch towards the user over the list: the next hero.
            if (xdotool("mousemove --window %1 " + std::to_string(px(160)) + " " + std::to_string(px(240)) + " click 5"))
                ++commandsFailed;
            wheeled = frame;
        }
        if (wheeled && !clicked && frame > *wheeled + 40) {
            auto cell = focusedCell();
            if (cell && cell->titleLabel() == "Roruv" && cell->buyCoinsButton) {
                const engine::Bounds b = cell->buyCoinsButton->contentBounds();
                if (xdotool("mousemove --window %1 " + std::to_string(px((b.xMin + b.xMax) / 2)) + " " +
                            std::to_string(px((b.yMin + b.yMax) / 2)) + " click 1"))
                    ++commandsFailed;
                bought = cell;
            }
            clicked = frame;
        }
        // A second of frames after the click lets SDL hand over both mouse events.
        if (clicked && frame > *clicked + 60) engine::requestExit(*t);
    };
    EXPECT_EQ(engine::runWindow(*t, driver), 0);
    EXPECT_EQ(commandsFailed, 0);
    ASSERT_TRUE(wheeled) << "the shop did not show";
    ASSERT_TRUE(bought) << "the wheel did not bring the second hero to the middle";
    auto& credits = t->get<vl::VLCredits>();
    EXPECT_EQ(credits.getCredits(std::string(g::kCreditHero2)), 100) << "the hero is owned";
    EXPECT_EQ(credits.getCredits(std::string(g::kCreditCoins)), 300);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(shop()->coinCounter())->text(), "300");
    EXPECT_FALSE(bought->buyCoinsButton->isVisible());
    EXPECT_TRUE(bought->checkbox && bought->checkbox->isVisible());
}

}  // namespace
