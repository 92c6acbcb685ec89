// The economy a player meets, through the real scenes, headless and by touches and tilts only:
// the first runs place no power-up (each needs its first upgrade) and earn a few coins each (the
// device tilted on a schedule; with the test's seed a dozen runs pay for it); RETRY opens
// the shop, where the list is flicked to the magnet and its first upgrade bought with those
// coins; the next run places magnets, and only magnets, and the hero, steered to one on its
// platform (and revived with the continues it has), picks it up and runs with the magnet's aura
// pulling coins: that moment is kept as the golden picture
// tests/data/golden/run-power-up.png. Regenerate it after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='EconomyLoop.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/render/Picture.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/MagneticEffect.hpp"
#include "game/Screens/ScreenGame/ScreenGame.hpp"
#include "game/Screens/ScreenGameOver/ScreenGameOver.hpp"
#include "game/Screens/ScreenHome/ScreenHome.hpp"
#include "game/Screens/ScreenShop/ScreenTabShop.hpp"
#include "game/VLConfig/VLUpgradableItemsConfig.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/SceneDriver.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLUpgradableItems.hpp"

namespace {

namespace g = game;

struct EconomyLoop : ::testing::Test {
    static constexpr int kMaxRunFrames = 60 * 60 * 4;
    testing_support::TempDir dir;
    std::unique_ptr<engine::App> app = std::make_unique<engine::App>(
        engine::AppOptions{.headless = true, .dataDir = dir.file("data"), .seed = 20261227});
    testing_support::SceneDriver driver{*app};

    void SetUp() override {
        app->console().capture();
        g::boot(*app);
        app->get<engine::Accelerometer>().start();
        settle();
    }
    engine::SceneManager& scenes() { return driver.scenes(); }
    void frames(int n) { driver.frames(n); }
    void settle() { driver.settle(); }
    engine::TouchInput& touch() { return app->get<engine::TouchInput>(); }
    void tapAt(double x, double y) { driver.tapAt(x, y); }
    void tap(const engine::DisplayObjectPtr& o) {
        ASSERT_TRUE(driver.tap(o));
        settle();
    }
    // A quick flick to the left: the list steps to the next cell.
    void flickLeft() {
        touch().touchBegan(5, 250, 200);
        frames(1);
        touch().touchMoved(5, 200, 200);
        frames(1);
        touch().touchMoved(5, 150, 200);
        frames(1);
        touch().touchEnded(5, 150, 200);
        frames(12);
    }
    template <class S>
    std::shared_ptr<S> current() {
        return driver.current<S>();
    }
    double coins() { return app->get<vl::VLCredits>().getCredits(std::string(g::kCreditCoins)); }

    // The run's power-ups still lying on its platforms.
    static void powerUps(const engine::DisplayObject& o, std::vector<std::shared_ptr<g::Item>>& out) {
        if (o.kind() != engine::DisplayObject::Kind::Group) return;
        for (const auto& child : static_cast<const engine::Group&>(o).children()) {
            auto item = std::dynamic_pointer_cast<g::Item>(child);
            if (item && g::isPowerUp(item->type)) out.push_back(item);
            powerUps(*child, out);
        }
    }
    // Tilts the device towards a power-up on the hero's platform, as a player aiming at it
    // does; false when there is none.
    bool aimAtPowerUp(g::Game& game) {
        if (!game.hero()) return false;
        std::vector<std::shared_ptr<g::Item>> lying;
        powerUps(*game.cameraGroup(), lying);
        const engine::Bounds hero = game.hero()->contentBounds();
        const double hx = (hero.xMin + hero.xMax) / 2, hy = (hero.yMin + hero.yMax) / 2;
        std::shared_ptr<g::Item> target;
        for (const auto& i : lying) {
            const engine::Bounds b = i->contentBounds();
            // One on the hero's own platform: one further down waits until the hero has
            // found its way down through the holes.
            const double below = (b.yMin + b.yMax) / 2 - hy;
            if (i->isCollected() || below < -20 || below > 60) continue;
            if (!target || b.yMin < target->contentBounds().yMin) target = i;
        }
        if (!target) return false;
        const engine::Bounds b = target->contentBounds();
        const double dx = (b.xMin + b.xMax) / 2 - hx;
        app->get<engine::Accelerometer>().setTiltTarget(std::clamp(dx / 60, -0.6, 0.6));
        return true;
    }

    // A run from its start button to the game-over screen. Each frame `steer` may tilt the
    // device (when it does not, the tilts follow a schedule: right, level, left, level, each
    // 1.5 s); every power-up the run places is counted by type.
    std::map<std::string, std::set<const g::Item*>> placed;
    std::shared_ptr<g::ScreenGameOver> playRun(const std::function<bool(g::Game&)>& steer) {
        placed.clear();
        auto scene = current<g::ScreenGame>();
        EXPECT_TRUE(scene);
        if (!scene) return nullptr;
        tapAt(160, 309);  // the start button
        auto& tilt = app->get<engine::Accelerometer>();
        for (int f = 0; f < kMaxRunFrames && !current<g::ScreenGameOver>(); ++f) {
            if (auto game = scene->game(); game && game->cameraGroup()) {
                std::vector<std::shared_ptr<g::Item>> items;
                powerUps(*game->cameraGroup(), items);
                for (const auto& i : items) placed[std::string(i->type)].insert(i.get());
                if (!(steer && steer(*game))) {
                    static const double kTilts[] = {0.4, 0, -0.4, 0};
                    if (f % 90 == 0) tilt.setTiltTarget(kTilts[(f / 90) % 4]);
                }
            }
            frames(1);
        }
        settle();
        return current<g::ScreenGameOver>();
    }
};

TEST_F(EconomyLoop, CoinsFromRunsBuyTheMagnetsFirstUpgradeAndTheNextRunPlacesMagnets) {
    auto home = current<g::ScreenHome>();
    ASSERT_TRUE(home);
    tap(home->button("btPlay"));  // the first play goes straight into a run
    auto& items = app->get<vl::VLUpgradableItems>();
    const auto magnet = items.item(g::kUpgradableItemMagnetic);
    const vl::ProductPtr upgrade = app->get<vl::VLProducts>().getProduct(std::string(g::kProductUpgradeMagnet1));
    const double price = upgrade->quantityChargeCredit(std::string(g::kCreditCoins)).value_or(0);
    ASSERT_GT(price, 0);

    // Runs until their coins pay for the upgrade; RETRY leads back to the shop each time.
    std::shared_ptr<g::ScreenTabShop> shop;
    for (int runs = 0; runs < 30 && (runs == 0 || coins() < price); ++runs) {
        if (shop) tap(shop->button("btPlay"));
        auto over = playRun({});
        ASSERT_TRUE(over) << "run " << runs << " ends on the game-over screen";
        EXPECT_TRUE(placed.empty()) << "no power-up before its first upgrade";
        tap(over->button("btNext"));
        shop = current<g::ScreenTabShop>();
        ASSERT_TRUE(shop);
    }
    ASSERT_GE(coins(), price) << "a few runs earn the first upgrade";
    const double before = coins();

    // In the shop: the upgrades tab, flicked along to the magnet, its coins button.
    if (shop->tab() != 2) tap(shop->tabView()->buttons().at(1)->currentStateButton());
    ASSERT_EQ(shop->tab(), 2);
    auto focused = [&] { return std::dynamic_pointer_cast<g::ShopCell>(shop->content()->tableView()->getFocusedItem()); };
    for (int flicks = 0; flicks < 6 && focused() && focused()->itemName != magnet; ++flicks) flickLeft();
    auto cell = focused();
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->itemName, magnet) << "three flicks reach the magnet";
    tap(cell->buyCoinsButton);
    EXPECT_EQ(coins(), before - price);
    EXPECT_EQ(items.getCurrentLevelForItem(magnet)->first, 2);
    EXPECT_EQ(cell->levelIndicator->level(), 1);
    EXPECT_EQ(shop->coinCounter() ? std::dynamic_pointer_cast<engine::Text>(shop->coinCounter())->text() : "",
              std::to_string(static_cast<long long>(before - price)));

    // The next run: magnets, and only magnets, on its platforms; the hero steered to one.
    tap(shop->button("btPlay"));
    auto scene = current<g::ScreenGame>();
    ASSERT_TRUE(scene);
    EXPECT_DOUBLE_EQ(scene->game()->configuration().powerUp(g::kPowerUpMagnetic), 5000);
    bool pictured = false;
    int continues = 0, activeFrames = 0;
    auto steerToMagnet = [&](g::Game& game) {
        // A lost run goes on with a continue while the player has some.
        if (const auto& resume = game.continueButton(); resume && resume->isVisible() && !pictured) {
            const engine::Bounds b = resume->contentBounds();
            touch().touchBegan(6, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
            touch().touchEnded(6, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
            ++continues;
            return true;
        }
        if (game.magneticSensor() && game.magneticSensor()->isActive) {
            // The picture once the aura has grown round the hero, with the hero clear of the
            // screen's sides.
            const engine::Bounds h = game.hero()->contentBounds();
            const double hx = (h.xMin + h.xMax) / 2;
            if (!pictured && ++activeFrames > 40 && hx > 80 && hx < 240) {
                engine::PictureRenderer renderer(*app);
                EXPECT_TRUE(renderer.ok()) << renderer.error();
                std::string message;
                EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), "run-power-up", 0.02, &message)) << message;
                pictured = true;
            }
            return false;
        }
        return !pictured && aimAtPowerUp(game);
    };
    auto over = playRun(steerToMagnet);
    ASSERT_TRUE(over);
    ASSERT_TRUE(placed.count(std::string(g::kPowerUpMagnetic))) << "the upgraded power-up appears";
    EXPECT_EQ(placed.size(), 1u) << "and no other";
    EXPECT_TRUE(pictured) << "the hero picked a magnet up (" << continues << " continues)";
}

}  // namespace
