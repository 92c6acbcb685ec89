// What the shaft looks like: the five platform types with their pickups and obstacles placed,
// over a sky, as the golden picture tests/data/golden/shaft-platforms.png. Regenerate it after an
// intended change with
//   SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='ShaftPicture.*'
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/Shapes.hpp"
#include "engine/render/Picture.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Block.hpp"
#include "game/Screens/ScreenGame/GameConfiguration.hpp"
#include "game/Screens/ScreenGame/GameWaves.hpp"
#include "game/Screens/ScreenGame/Platform.hpp"
#include "tests/game/PlatformParams.hpp"
#include "tests/game/RunObjectsRig.hpp"
#include "tests/support/PictureCompare.hpp"

namespace {

using namespace game;

// Builds one platform of each type down the screen, lets the world run briefly, compares the
// rendered stage with the stored picture, then takes the objects apart while the app still lives.
TEST(ShaftPicture, TheFivePlatformTypesWithWhatTheyCarry) {
    run_objects::Rig rig;
    // A fixed seed, set before any platform is made, keeps whatever is drawn at random the same in
    // each run; another seed could call for a new golden picture.
    rig.t->random().seed(11);
    auto economy = std::make_shared<RunEconomy>(*rig.t);
    // Every upgrade reads as level 3, whatever its name, so the picture does not hang on saved
    // progress.
    economy->upgradeLevel = [](std::string_view) { return 3; };
    rig.t->put<RunEconomy>(economy);

    auto sky = engine::Rect::create(320, 480);
    sky->setAnchor(0, 0);
    sky->setFill(engine::Gradient{{0.98, 0.86, 0.62, 1}, {0.42, 0.72, 0.93, 1}, "up"});
    rig.camera->insert(sky);
    // Insertion order is drawing order: the sky lies at the back, then platforms and obstacles,
    // then the pickups in front.
    auto stageGroup = engine::Group::create(), itemsGroup = engine::Group::create();
    rig.camera->insert(stageGroup);
    rig.camera->insert(itemsGroup);

    const WaveRecords& r = WaveRecords::get();
    struct Row {
        std::string_view type;
        std::vector<Hole> holes;
        std::vector<ItemRef> items;
        std::vector<BlockRef> blocks;
        bool noBorders = false;
    };
    const Row rows[] = {
        {kPlatformTypeNormal, {{8, 2}}, {r.coin, r.coin, r.coin}, {r.rock}},
        {kPlatformTypeMoving, {{9, 2}}, {r.coin}, {}},
        {kPlatformTypeIce, {{10, 2}}, {r.magnet, r.coin}, {r.snake}},
        {kPlatformTypeFullBreak, {{7, 2}}, {}, {}},
        {kPlatformTypeHoleBreak, {{9, 2}}, {r.coin}, {r.spikes}, true},
    };
    std::vector<std::shared_ptr<Platform>> platforms;
    // The five rows land at y = 80, 170, 260, 350 and 440, all within the sky's 480 units.
    double y = 80;
    for (const Row& row : rows) {
        PlatformParams p = shaft_tests::generatedPlatform(row.type, row.holes);
        p.y = y;
        p.items = row.items;
        p.blocks = row.blocks;
        p.noBorders = row.noBorders;
        p.speed = 0.1;
        auto platform = Platform::create(*rig.t, p);
        stageGroup->insert(platform);
        platform->resetState();
        platform->addSensor();
        platform->addBlocks(*stageGroup);
        platform->addItems(*itemsGroup);
        // Kept beyond the loop because the cleanup needs each platform again.
        platforms.push_back(platform);
        y += 90;
    }
    rig.frames(30);  // the obstacles settle on their platforms
    engine::PictureRenderer renderer(*rig.t);
    // A failure here leaves the test at once and skips the cleanup, while a picture mismatch below
    // is only recorded and the cleanup still runs.
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const engine::Picture picture = renderer.render();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(picture, "shaft-platforms", 0.01, &message)) << message;

    for (const auto& p : platforms) {
        p->removeItems();
        p->removeBlocks();
    }
    rig.t->get<BlockModule>().clearBlockCaches();
    rig.frames(2);  // the tweens of what was removed let go of it
}

}  // namespace
