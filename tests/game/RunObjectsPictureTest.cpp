// The run's objects as the player sees them: the hero with the magnet's aura on a platform,
// coins, the golden watermelon and the power-ups above it, and a rock, a snake and spikes in
// mid-stab on the platform below, over the game's background (kept as a golden picture).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Picture.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Block.hpp"
#include "game/Screens/ScreenGame/Hero.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/MagneticEffect.hpp"
#include "tests/game/RunObjectsRig.hpp"
#include "tests/support/PictureCompare.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace {

using namespace game;

TEST(RunObjectsPicture, HeroPickupsAndObstaclesOnTheirPlatforms) {
    run_objects::Rig rig;
    engine::App& app = *rig.t;
    rig.t->get<engine::PhysicsWorld>().pause();  // a still picture: nothing falls
    auto sheet = [&](const char* image, const engine::ModuleId& data) {
        return vl::newImageSheet(app, std::string(gameResourcesFolder) + image, std::string(data));
    };
    auto game = sheet("Game-sheet.png", modules::assets::ScreenGame::GameSheet);
    auto platforms = sheet("Platforms-sheet.png", modules::assets::ScreenGame::PlatformsSheet);
    auto place = [&](const engine::DisplayObjectPtr& o, double x, double y) {
        o->setPosition(x, y);
        rig.camera->insert(o);
        return o;
    };
    auto background = vl::imageFromImageSheet(app, game.imageSheet, *game.sheetInfo, std::string("background_ingame"));
    ASSERT_TRUE(background);
    background->setScale(vl::fillProportion(320, 480, background->width(), background->height()),
                         vl::fillProportion(320, 480, background->width(), background->height()));
    place(background, 160, 240);
    // Two rock platforms of 34-unit tiles, their tops at y 200 and 380.
    auto platform = [&](double left, int tiles, double top) {
        for (int i = 0; i < tiles; ++i) {
            const std::string frame = i == 0           ? "rock_corner_left"
                                      : i == tiles - 1 ? "rock_corner_right"
                                                       : "rock_middle" + std::to_string(1 + i % 3);
            auto tile = vl::imageFromImageSheet(app, platforms.imageSheet, *platforms.sheetInfo, frame);
            ASSERT_TRUE(tile) << frame;
            place(tile, left + 17 + 34 * i, top + tile->height() / 2);
        }
    };
    platform(40, 7, 200);
    platform(0, 10, 380);

    auto hero = Hero::create(app);
    place(hero, 100, 167);
    auto magnet = MagneticEffect::create(app);
    place(magnet, 100, 167);
    magnet->activate();
    const char* powerUps[] = {"kPowerUpMagnetic", "kPowerUpShield", "kPowerUpSmasher"};
    std::vector<std::shared_ptr<Item>> coins;
    for (int i = 0; i < 3; ++i) {
        coins.push_back(Item::create(app, {.type = std::string(kCoinType1)}));
        place(coins.back(), 160 + 40 * i, 170);
    }
    for (int i = 0; i < 3; ++i) place(Item::create(app, {.type = powerUps[i]}), 60 + 110 * i, 90);
    auto melon = Item::create(app, {.type = std::string(kCoinType2)});
    place(melon, 0, 290);
    auto rock = Block::create(app, {.type = std::string(kObstacleTypeBobcat)});
    place(rock, 60, 380 - 39);
    rock->resetState();
    auto snake = Block::create(app, {.type = std::string(kObstacleTypeSnake)});
    place(snake, 170, 380 - 39);
    snake->resetState();
    auto spikes = Block::create(app, {.type = std::string(kObstacleTypeSpikes), .timeToMenace = 100, .timeToStab = 100,
                                      .timeToRetract = 500});
    place(spikes, 260, 380 - 20);
    spikes->setYScale(0.97);
    spikes->resetState();
    // The spear out, the watermelon half way across.
    for (int i = 0; i < 120 && spikes->state() != kObstacleStateUp; ++i) rig.frames(1);
    ASSERT_EQ(spikes->state(), kObstacleStateUp);
    while (melon->x() < 115) rig.frames(1);

    // The coins face the player, each at its own point of the spin.
    for (std::size_t i = 0; i < coins.size(); ++i) coins[i]->sprite->setFrame(1 + i);

    engine::PictureRenderer renderer(app);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const engine::Picture picture = renderer.render();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(picture, "run-objects", 0.02, &message)) << message;
}

}  // namespace
