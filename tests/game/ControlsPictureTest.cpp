// The library's controls on the game's own style sheet and art, drawn headless and kept as the
// golden picture tests/data/golden/controls.png: the shop's three tabs over its panel (the middle
// one selected), an upgrade card with its level indicator and a labelled life bar, and a radio
// group of three below. Regenerate after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='ControlsPicture.*'
#include <gtest/gtest.h>

#include <string>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/render/Picture.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenBackgroundBuilder.hpp"
#include "game/VLStyleConfig.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLLevelIndicator.hpp"
#include "vllibrary/VLLifeBar.hpp"
#include "vllibrary/VLRadioButtons.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTabView.hpp"

namespace {

using vl::Value;

vl::ImageParams shopFrame(const char* name) {
    return {.imageSheet = std::string(game::shopResourcesFolder) + "Shop-sheet.png",
            .sheetInfo = Value(std::string(game::modules::assets::ScreenShop::ShopSheet.full())),
            .name = name};
}

// The life bar's track and fill, drawn as the game's other bars are: a dark outlined track and
// a green fill lit from above.
vl::ImageParams barPart(double width, double height, bool track) {
    vl::ImageParams p;
    p.builder = [width, height, track]() -> engine::DisplayObjectPtr {
        auto bar = engine::RoundedRect::create(width, height, height / 2);
        if (track) {
            bar->setFillColor(0.24, 0.13, 0.05);
            bar->setStrokeColor(1, 0.95, 0.85);
            bar->setStrokeWidth(2);
        } else {
            bar->setFill(engine::Gradient{{0.27, 0.6, 0.1, 1}, {0.6, 0.88, 0.28, 1}, "up"});
        }
        return bar;
    };
    return p;
}

// An upgrade card: the card, its title, the power-up's picture, its level and a labelled bar.
engine::GroupPtr upgradeCard(engine::App& app) {
    auto card = engine::Group::create();
    card->insert(vl::VLStyle::newBox(app, {.style = 4, .x = 0, .y = 0, .width = 236, .height = 208}));
    card->insert(vl::VLStyle::newHeader(app, {.style = 3, .label = "MAGNET", .x = 0, .y = -90}));
    auto picture = vl::VLStyle::newImage(app, shopFrame("icon_magnet"));
    picture->setPosition(0, -30);
    card->insert(picture);
    std::vector<vl::LevelMarkerImages> bullets(4, {shopFrame("upgrade_bullet_off"), shopFrame("upgrade_bullet_on")});
    auto level = vl::LevelIndicator::create(app, {.levels = bullets, .offset = {.x = 30}, .initialLevel = 2});
    level->setPosition(-45, 30);
    card->insert(level);
    auto bar = vl::LifeBar::createLabeled(app, {.backgroundImage = barPart(184, 24, true),
                                                .fillImages = {barPart(180, 20, false)},
                                                .initialValue = 150,
                                                .barValue = 250,
                                                .totalValue = 250,
                                                .maskScale = {0.75, 1},  // the loading bar's mask, 180 wide
                                                .labelStyle = 15});
    bar->setPosition(0, 70);
    card->insert(bar);
    return card;
}

TEST(ControlsPicture, TabsAnUpgradeCardWithItsLevelAndBarAndARadioGroup) {
    testing_support::TestApp t{engine::AppOptions{.seed = 7}};
    t->get<engine::Console>().capture();
    (void)t->get<game::VLStyleConfig>();  // the game's style sheet as the default
    auto& stage = *t->get<engine::Display>().stage();
    auto background = t->get<game::ScreenBackgroundBuilder>().build(false);
    background->setPosition(160, 240);
    stage.insert(background);
    stage.insert(vl::VLStyle::newBox(*t, {.style = game::style::kBoxShopPanel, .x = 160, .y = 230, .width = 320, .height = 292}));

    vl::TabViewOptions tabs{.buttonViewParams = {.x = 12, .y = 36}, .contentViewParams = {.x = 42, .y = 107},
                            .buttonOffset = {4, 0}, .initialContentIndex = 2};
    for (const char* label : {"CHARS", "UPGRADE", "SHOP"})
        tabs.buttons.push_back(
            {.label = label, .defaultStyle = game::style::kButtonTab, .selectedStyle = game::style::kButtonTabSelected});
    tabs.contentCallback = [&t](double index) -> engine::DisplayObjectPtr {
        if (index != 2) return nullptr;
        auto content = engine::Group::create();
        auto card = upgradeCard(*t);
        card->setPosition(118, 104);
        content->insert(card);
        return content;
    };
    stage.insert(vl::TabView::create(*t, std::move(tabs)));

    vl::RadioButtonsOptions radios{.buttonOffset = {104, 0}, .initialIndex = 2};
    for (const char* label : {"EASY", "NORMAL", "HARD"})
        radios.buttonsParams.push_back({{.style = 5, .label = label}, {.style = 3, .label = label}});
    auto group = vl::RadioButtons::create(*t, std::move(radios));
    group->setPosition(56, 420);
    stage.insert(group);
    t->runtime().advanceFrames(2);

    engine::PictureRenderer renderer(*t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), "controls", 0.02, &message)) << message;
}

}  // namespace
