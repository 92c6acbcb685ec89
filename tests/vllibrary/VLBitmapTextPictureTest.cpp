// A title screen drawn with the library's bitmap font "VLkomikatitle" (a tinted title with one
// letter coloured on its own, a wrapped centred line) and two legacy buttons (one embossed and
// idle, one shown pressed), drawn headless and kept as the golden picture
// tests/data/golden/bitmap-text-screen.png. Regenerate it after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_vllibrary --gtest_filter='BitmapTextScreen.*'
#include <gtest/gtest.h>

#include <string>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/render/Picture.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLBitmapText.hpp"
#include "vllibrary/VLUI.hpp"

namespace {

// Builds one fixed scene on a 320 by 480 stage, back to front, then renders it once and compares
// the result with a stored picture. The sky goes in first because later objects are drawn over it,
// followed by the two texts and the two buttons. Each button state gets a newly made pill, whose
// corner radius of 27 is half its height of 54, so the ends are full half circles. Any change to a
// size, colour, position or insertion order here can change the picture.
engine::DisplayObjectPtr pill(engine::Color top, engine::Color bottom) {
    auto r = engine::RoundedRect::create(184, 54, 27);
    r->setFill(engine::Gradient{bottom, top, "up"});
    r->setStrokeColor(0x2B / 255.0, 0x1B / 255.0, 0x17 / 255.0);
    r->setStrokeWidth(3);
    return r;
}

TEST(BitmapTextScreen, ABitmapFontTitleAndLegacyButtons) {
    testing_support::TestApp t;
    t->console().capture();
    auto& stage = *t->get<engine::Display>().stage();
    auto sky = engine::Rect::create(320, 480);
    sky->setFill(engine::Gradient{{0x7E / 255.0, 0xC8 / 255.0, 0xF2 / 255.0, 1}, {0xCF / 255.0, 0xEF / 255.0, 1, 1}, "up"});
    // With its centre at (160, 240) the 320 by 480 rectangle covers the stage exactly.
    sky->setPosition(160, 240);
    stage.insert(sky);

    auto& texts = t->get<vl::VLBitmapText>();
    // The font must be loaded before the texts are made, since a text in a font that can't be
    // loaded becomes an ordinary text.
    ASSERT_TRUE(texts.loadFont("VLkomikatitle", "vllibrary/VLAssets/Fonts/"));
    const engine::Color gold{1, 0.83, 0.28, 1}, red{0.89, 0.28, 0.24, 1};
    // Character positions start at 1, so the red entry belongs to the "S".
    auto title = texts.newText({.text = "Skyhopper", .x = 160, .y = 80, .font = "VLkomikatitle", .fontSize = 40,
                                .align = "center", .colorForCharacter = {{1, red}}});
    auto titleString = std::dynamic_pointer_cast<vl::BitmapString>(title);
    ASSERT_TRUE(titleString);
    // Colouring the whole string leaves characters with a colour of their own alone: the "S" stays
    // red and the rest turns gold.
    titleString->setFillColor(gold);
    stage.insert(title);
    // A width of 260 centred on 160 lets the lines run from 30 to 290, and words that would pass
    // that width move down.
    auto line = texts.newText({.text = "Jump from cloud to cloud and catch the golden seeds!", .x = 160, .y = 170,
                               .width = 260, .font = "VLkomikatitle", .fontSize = 24, .align = "center"});
    ASSERT_TRUE(std::dynamic_pointer_cast<vl::BitmapString>(line));
    stage.insert(line);

    auto& ui = t->get<vl::VLUIModule>();
    const engine::Color orange{1, 0.6, 0.12, 1}, darkOrange{0.85, 0.42, 0.05, 1};
    const engine::Color green{0.36, 0.76, 0.21, 1}, darkGreen{0.2, 0.55, 0.12, 1};
    // The label colour is given in channels from 0 to 255, unlike the pill colours, which run from
    // 0 to 1.
    auto play = ui.newButton({.defaultSrc = {.object = pill(orange, darkOrange)},
                              .overSrc = {.object = pill(darkOrange, darkOrange)},
                              .text = "PLAY",
                              .font = "cartwheel",
                              .size = 28,
                              .textColor = {255, 255, 255, 255},
                              .emboss = true,
                              .x = 160,
                              .y = 300});
    stage.insert(play);
    auto shop = ui.newButton({.defaultSrc = {.object = pill(green, darkGreen)},
                              .overSrc = {.object = pill(darkGreen, darkGreen)},
                              .text = "SHOP",
                              .font = "cartwheel",
                              .size = 28,
                              .textColor = {255, 244, 200, 255},
                              .emboss = true,
                              .offsetY = 1,
                              .x = 160,
                              .y = 380});
    // Sets the pressed look without a touch, so the picture shows the over pill here and the
    // default one on the other button. It has to come before the render.
    shop->setPressed(true);
    stage.insert(shop);

    engine::PictureRenderer renderer(*t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const engine::Picture picture = renderer.render();
    std::string message;
    // The comparison allows a tolerance of 0.01 and fills message, which is printed if the
    // pictures differ.
    EXPECT_TRUE(testing_support::matchesGolden(picture, "bitmap-text-screen", 0.01, &message)) << message;
}

}  // namespace
