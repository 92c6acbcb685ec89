// The table view, a text field and a timed button on the game's own style sheet and art, drawn
// headless and kept as the golden picture tests/data/golden/peripheral-controls.png: a panel of
// high scores whose rows are the table view's (score plates of the General sheet), a name field
// drawn on a plate, and a PLAY button half way through its cool-down, its fill rising in the
// loading bar's window below it. Regenerate after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='PeripheralControlsPicture.*'
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/TextFields.hpp"
#include "engine/render/Picture.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenBackgroundBuilder.hpp"
#include "game/VLStyleConfig.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTableView.hpp"
#include "vllibrary/VLTextField/VLTextField.hpp"
#include "vllibrary/VLTimedButton.hpp"

namespace {

using vl::Value;

// The game's dark-brown label styles: a name and a figure.
constexpr int kTextRowName = 14;
constexpr double kTextRowScore = 5.1;

vl::ImageParams generalFrame(const char* name) {
    return {.imageSheet = std::string(game::generalResourcesFolder) + "General-sheet.png",
            .sheetInfo = Value(std::string(game::modules::assets::General::GeneralSheet.full())),
            .name = name};
}

// The General sheet's orange score plate scaled to `width` x `height`.
engine::DisplayObjectPtr scorePlate(engine::App& app, double width, double height) {
    auto image = vl::VLStyle::newImage(app, generalFrame("holder_bg_score"));
    image->setScale(width / image->width(), height / image->height());
    return image;
}

// A high-score row: an orange score plate across the panel, the rank and the hero on its left,
// the score on its right, in the game's dark-brown label styles.
engine::DisplayObjectPtr scoreRow(engine::App& app, const Value& entry) {
    auto row = engine::Group::create();
    auto image = scorePlate(app, 256, 40);
    image->setPosition(160, 24);
    row->insert(image);
    row->insert(vl::VLStyle::newText(app, {.style = kTextRowName,
                                           .label = entry.get("rank").toString() + ". " + entry.get("hero").toString(),
                                           .x = 48, .y = 24, .anchorX = 0.0}));
    row->insert(vl::VLStyle::newText(app, {.style = kTextRowScore, .label = entry.get("score").toString(), .x = 272,
                                           .y = 24, .anchorX = 1.0}));
    return row;
}

TEST(PeripheralControlsPicture, AHighScoreTableANameFieldAndACoolingButton) {
    testing_support::TestApp t{engine::AppOptions{.seed = 7}};
    t->get<engine::Console>().capture();
    t->put<engine::TextFields>(std::make_shared<engine::TextFieldsDouble>(*t));
    (void)t->get<game::VLStyleConfig>();  // the game's style sheet as the default
    auto& stage = *t->get<engine::Display>().stage();
    auto background = t->get<game::ScreenBackgroundBuilder>().build(false);
    background->setPosition(160, 240);
    stage.insert(background);

    stage.insert(vl::VLStyle::newBox(*t, {.style = game::style::kBoxPanel, .x = 160, .y = 170, .width = 296, .height = 256}));
    stage.insert(vl::VLStyle::newHeader(*t, {.style = game::style::kHeaderTitle, .label = "HIGH SCORES", .x = 160, .y = 56}));
    vl::TableView::Options rows;
    for (const auto& [rank, hero, score] : {std::tuple{1, "NIMBO", "12480"}, std::tuple{2, "PIXIE", "9735"},
                                            std::tuple{3, "BADGER", "6120"}, std::tuple{4, "BAT", "2450"}})
        rows.data.push_back(Value::record({{"rank", rank}, {"hero", hero}, {"score", score}}));
    rows.callback = [&t](const Value& entry) { return scoreRow(*t, entry); };
    rows.top = 92;
    rows.bottom = 480 - 292;
    rows.rowSize = 48;
    stage.insert(t->get<vl::TableViewModule>().newList(std::move(rows)));

    stage.insert(vl::VLStyle::newText(*t, {.style = game::style::kTextOptionLabel, .label = "YOUR NAME", .x = 160, .y = 314}));
    vl::ImageParams plate{.builder = [&t] { return scorePlate(*t, 200, 40); }};
    vl::TextFieldParams name{.x = 160, .y = 350, .group = t->get<engine::Display>().stage(),
                             .backgroundImageParams = plate, .width = 180, .size = 20,
                             .font = "cartwheel", .color = {0.27, 0.16, 0.07, 1}, .text = "NIMBO", .maxLength = 12};
    auto field = vl::VLTextField::create(*t, std::move(name));
    field->gameObject_start();

    vl::VLTimedButton::Options o;
    o.enabledButtonParams = {.style = game::style::kButtonMenu, .label = "PLAY"};
    o.disabledButtonParams = {.style = game::style::kButtonMenu, .label = "WAIT"};
    o.fillImage.builder = [] {
        auto fill = engine::RoundedRect::create(240, 20, 10);
        fill->setFill(engine::Gradient{{0.27, 0.6, 0.1, 1}, {0.6, 0.88, 0.28, 1}, "up"});
        return fill;
    };
    o.fillMask = std::string(game::generalResourcesFolder) + "mask_loading_bar";
    o.fillInitialOffsetY = 0;
    o.fillFinalOffsetY = 0;
    o.fillOffsetY = 46;
    o.orientation = {1, 0};
    auto track = engine::RoundedRect::create(244, 24, 12);
    track->setFillColor(0.24, 0.13, 0.05);
    track->setStrokeColor(1, 0.95, 0.85);
    track->setStrokeWidth(2);
    track->setPosition(160, 410 + 46);
    auto button = vl::VLTimedButton::create(*t, std::move(o));
    button->setPosition(160, 410);
    stage.insert(track);
    stage.insert(button);
    button->delay();
    t->runtime().advanceTime(500);

    engine::PictureRenderer renderer(*t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), "peripheral-controls", 0.02, &message)) << message;
}

}  // namespace
