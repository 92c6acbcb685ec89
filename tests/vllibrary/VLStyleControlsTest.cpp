// VLStyle's buttons, border frames, boxes, headers, holders and page markers on the game's own
// art (the General, Tiles and Shop sheets the build draws): their geometry cases, the factories'
// precedences, the absent scroll containers, and a golden picture of a panel made of them,
// tests/data/golden/style-controls.png. Regenerate it after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_vllibrary --gtest_filter='StyleControls.*'
#include <gtest/gtest.h>

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/render/Picture.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using testing_support::errorOf;
using vl::Value;
using namespace vl::VLStyle;

Value color(double r, double g, double b, double a = 1) { return Value::array({r, g, b, a}); }

Value frameOf(const char* folder, const char* sheet, const char* name) {
    return Value::record({{"imageSheet", std::string("assets/") + folder + "/" + sheet + "-sheet.png"},
                          {"sheetInfo", std::string("assets.") + folder + "." + sheet + "-sheet"},
                          {"name", name}});
}

// An App whose default style sheet names the game's art.
struct Styled {
    testing_support::TestApp t;
    Styled() {
        t->get<engine::Console>().capture();
        for (const char* module : {"assets.General.General-sheet", "assets.General.Tiles-sheet", "assets.ScreenShop.Shop-sheet"})
            t->modules().installFactory(module, [name = std::string(module)](engine::App& app) {
                return Value(std::static_pointer_cast<vl::Object>(vl::readSheetInfo(app, name)));
            });
        Value text = Value::table();
        text.set(1, Value::record({{"font", "cartwheel"}, {"size", 24}, {"color", color(1, 1, 1)}}));
        text.set(2, Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(0.45, 0.25, 0.1)}}));
        Value buttons = Value::table();
        auto pill = [](const char* stem, const char* align) {
            Value b = frameOf("General", "General", "");
            b.set("name", Value());
            b.set("defaultImage", std::string(stem) + "_notpressed");
            b.set("overImage", std::string(stem) + "_pressed");
            b.set("font", "cartwheel");
            b.set("fontSize", 26);
            b.set("labelColor", Value::record({{"default", color(1, 1, 1)}, {"over", color(1, 0.95, 0.7)}}));
            b.set("labelYOffset", -3);
            b.set("labelAlign", align);
            return b;
        };
        buttons.set(1, pill("bt_style1", "left"));
        buttons.set(2, pill("bt_style2", "center"));
        Value piece = [](const char* name, std::initializer_list<std::pair<Value, Value>> extra) {
            Value r = Value::record(extra);
            r.set("image", frameOf("General", "Tiles", name));
            return r;
        }("box_border_top", {});
        auto edge = [](const char* name, const char* a, const char* b) {
            return Value::record({{"scaled", true}, {"image", frameOf("General", "Tiles", name)}, {a, 52}, {b, 52}});
        };
        auto corner = [](const char* name) { return Value::record({{"image", frameOf("General", "Tiles", name)}}); };
        (void)piece;
        Value border = Value::table();
        border.set(1, Value::record({{"topBorder", edge("box_border_top", "insetLeft", "insetRight")},
                                     {"bottomBorder", edge("box_border_bottom", "insetLeft", "insetRight")},
                                     {"leftBorder", edge("box_border_left", "insetTop", "insetBottom")},
                                     {"rightBorder", edge("box_border_right", "insetTop", "insetBottom")},
                                     {"topLeftCorner", corner("box_corner_topleft")},
                                     {"topRightCorner", corner("box_corner_topright")},
                                     {"bottomRightCorner", corner("box_corner_botright")},
                                     {"bottomLeftCorner", corner("box_corner_botleft")}}));
        Value box = Value::table();
        box.set(1, Value::record({{"color", color(1, 0.965, 0.886)},
                                  {"inset", Value::record({{"left", 14}, {"top", 14}, {"right", 14}, {"bottom", 14}})},
                                  {"border", 1}}));
        box.set(2, Value::record({{"color", color(0, 0, 0)}, {"inset", Value::record({{"left", 10}})}}));
        Value header = Value::table();
        header.set(1, Value::record({{"image", frameOf("General", "Tiles", "box_title")}, {"text", 1}, {"yOffset", -2}}));
        Value holder = Value::table();
        holder.set(1, Value::record({{"image", frameOf("General", "General", "holder_bg_score")},
                                     {"text", 2},
                                     {"anchorX", 1},
                                     {"xOffset", 100},
                                     {"yOffset", -4}}));
        Value marker = Value::table();
        marker.set(1, Value::record({{"defaultImage", frameOf("ScreenShop", "Shop", "upgrade_bullet_off")},
                                     {"overImage", frameOf("ScreenShop", "Shop", "upgrade_bullet_on")}}));
        Value tableView = Value::table();
        tableView.set(1, Value::record({{"orientation", "horizontal"}}));
        tableView.set(2, Value::record({{"orientation", "diagonal"}}));
        vl::setGlobal(*t, "configVLStyle",
                      Value::record({{"text", text}, {"buttons", buttons}, {"border", border}, {"box", box},
                                     {"header", header}, {"holder", holder}, {"pageMarker", marker},
                                     {"tableView", tableView}, {"cell", Value::record({{1, Value::record({{"boxStyle", 1}})}})}}));
    }
};

TEST(StyleControls, ButtonsTakeTheirSizeFromTheReleasedFrameAndTheCallerWins) {
    Styled s;
    int released = 0;
    auto plain = newButton(*s.t, {.onRelease = [&](const engine::widget::ButtonEvent&) { ++released; }});
    EXPECT_EQ(plain->id(), "bt");
    EXPECT_EQ(plain->getLabel(), "");
    EXPECT_DOUBLE_EQ(plain->x(), 0);
    EXPECT_DOUBLE_EQ(plain->lookWidth(), 135);
    EXPECT_DOUBLE_EQ(plain->lookHeight(), 79);
    EXPECT_DOUBLE_EQ(plain->labelObject()->x(), 135 / 2.0) << "a style's labelAlign is not newButton's";
    auto sized = newButton(*s.t, {.label = "GO", .width = 200, .height = 90, .labelAlign = "left"});
    EXPECT_DOUBLE_EQ(sized->labelObject()->x() - sized->labelObject()->width() / 2, 10);

    const Value options = s.t->get<vl::StyleModule>().getButtonParamsForStyle(2, {});
    EXPECT_EQ(options.get("width"), Value(195));
    EXPECT_EQ(options.get("font"), Value("cartwheel")) << "every key of the style reaches the button";
    EXPECT_TRUE(options.get("defaultFrame").isNumber());
    EXPECT_EQ(errorOf([&] {
                  Value bad = frameOf("General", "General", "");
                  bad.set("defaultImage", "bt_nothing");
                  bad.set("overImage", "bt_style1_pressed");
                  (void)s.t->get<vl::StyleModule>().getButtonParamsForStyle(Value(bad), {});
              }),
              "ERROR : VLStyle : Cant find button image frame\nbt_nothing");
}

TEST(StyleControls, StateButtonsAndListsReportTheirMissingControls) {
    Styled s;
    const Value style = vl::global(*s.t, "VLStyle");
    Value record = Value::record({{"states", Value::array({Value::record({{"state", true}, {"label", "ON"}}),
                                                           Value::record({{"state", false}, {"label", "OFF"}})})},
                                  {"initialState", false}});
    const std::string error = errorOf([&] { (void)s.t->get<vl::StyleModule>().newStateButton(vl::fromValue<vl::StateButtonParams>(record)); });
    EXPECT_NE(error.find("newStateButton - this build has no state button"), std::string::npos) << error;
    EXPECT_NE(errorOf([&] { (void)s.t->get<vl::StyleModule>().newTableView(Value::record({{"style", 1}})); })
                  .find("newTableView - this build has no scroll list"),
              std::string::npos);
    EXPECT_TRUE(s.t->get<vl::StyleModule>().newTableView(Value::record({{"style", 2}})).isNil());
    EXPECT_EQ(s.t->get<vl::StyleModule>().getCellStyle(1, {}).get("boxStyle"), Value(1));
    (void)style;
}

TEST(StyleControls, BorderEdgesStretchBetweenTheirInsetsAndCornersKeepTheirSize) {
    Styled s;
    auto frame = newBorder(*s.t, {.x = 0, .y = 0, .width = 220, .height = 300});
    ASSERT_EQ(frame->numChildren(), 9u);
    const auto top = frame->child(1), left = frame->child(3), topLeft = frame->child(5), bottomRight = frame->child(7);
    EXPECT_NEAR(top->contentWidth(), 116, 1e-9);
    EXPECT_NEAR(top->x(), 0, 1e-9);
    EXPECT_NEAR(top->y(), -150 + top->contentHeight() / 2, 1e-9);
    EXPECT_NEAR(left->contentHeight(), 196, 1e-9);
    EXPECT_NEAR(topLeft->x(), -110 + 26, 1e-9);
    EXPECT_NEAR(bottomRight->y(), 150 - 26, 1e-9);
    EXPECT_NEAR(frame->contentWidth(), 220, 1e-9);
    // Narrower than the horizontal insets: no horizontal edges, the corners still drawn.
    auto narrow = newBorder(*s.t, {.width = 100, .height = 300});
    EXPECT_EQ(narrow->numChildren(), 1u + 2 + 4);
}

TEST(StyleControls, ABoxInsetsItsBackgroundAndFramesItsWholeSize) {
    Styled s;
    Value style = Value::record({{"color", color(1, 0, 0)},
                                 {"inset", Value::record({{"left", 10}, {"right", 20}, {"top", 5}, {"bottom", 15}})},
                                 {"border", 1}});
    auto box = newBox(*s.t, {.style = Value(style), .x = 0, .y = 0, .width = 240, .height = 200});
    EXPECT_NEAR(box->background()->width(), 210, 1e-9);
    EXPECT_NEAR(box->background()->height(), 180, 1e-9);
    EXPECT_NEAR(box->background()->x(), -5, 1e-9);
    EXPECT_NEAR(box->background()->y(), -5, 1e-9);
    ASSERT_TRUE(box->border());
    EXPECT_NEAR(box->border()->contentWidth(), 240, 1e-9);
    EXPECT_NEAR(box->border()->x(), 0, 1e-9);
    // A partial inset gains its other sides in the sheet itself.
    (void)newBox(*s.t, {.style = 2, .width = 50, .height = 50});
    const Value inset = vl::global(*s.t, "configVLStyle").get("box").get(2).get("inset");
    EXPECT_EQ(inset.get("top"), Value(0));
    EXPECT_EQ(inset.get("bottom"), Value(0));
}

TEST(StyleControls, AHeaderCentresItsLabelAndAHolderKeepsItsAnchoredEdge) {
    Styled s;
    auto header = newHeader(*s.t, {.style = 1, .label = "OPTIONS", .x = 160, .y = 100});
    const auto bounds = header->contentBounds();
    EXPECT_NEAR((bounds.xMin + bounds.xMax) / 2, 160, 1e-6);
    header->setText("PAUSE");
    EXPECT_EQ(static_cast<engine::Text&>(*header->label()).text(), "PAUSE");
    EXPECT_NEAR(header->label()->y(), -2, 1e-9);

    auto holder = newHolder(*s.t, {.label = "12", .x = 160, .y = 300});
    const double right = holder->label()->contentBounds().xMax;
    holder->setValue("123456");
    EXPECT_NEAR(holder->label()->contentBounds().xMax, right, 1e-6);
    EXPECT_GT(holder->label()->width(), 40) << "the longer value grew to the left";
}

TEST(StyleControls, PageMarkerDotsAndTheCurrentOne) {
    Styled s;
    auto marker = newPageMarker(*s.t, {.pageNumber = 3, .x = 160, .y = 400});
    ASSERT_EQ(marker->markers().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(marker->markers()[i]->x(), 10.0 * i);
    EXPECT_NEAR(marker->markers()[1]->localToContent(0, 0).x, 160, 1e-9) << "centred on the middle dot";
    marker->setIndex(3);
    EXPECT_DOUBLE_EQ(marker->currentMarker()->x(), 20);
    marker->setIndex(0);
    marker->setIndex(4);
    EXPECT_DOUBLE_EQ(marker->currentMarker()->x(), 20);
    auto none = newPageMarker(*s.t, {});
    EXPECT_EQ(none->numChildren(), 1u);
    EXPECT_NEAR(none->contentBounds().yMax - none->currentMarker()->contentHeight() / 2, 480, 1e-6) << "the bottom edge";
}

TEST(StyleControls, APanelOfButtonsABoxHeaderHolderAndPageDots) {
    Styled s;
    auto& stage = *s.t->get<engine::Display>().stage();
    auto sky = newGradient(*s.t, {.style = Value::record({{"initialColor", color(0.55, 0.8, 1)},
                                                          {"finalColor", color(0.2, 0.45, 0.85)},
                                                          {"orientation", "up"}})});
    sky->setPosition(160, 240);
    stage.insert(sky);
    stage.insert(newBox(*s.t, {.x = 160, .y = 255, .width = 280, .height = 330}));
    stage.insert(newHeader(*s.t, {.style = 1, .label = "OPTIONS", .x = 160, .y = 95}));
    stage.insert(newButton(*s.t, {.style = 2, .label = "PLAY", .x = 160, .y = 175}));
    auto pressed = newButton(*s.t, {.style = 2, .label = "SHOP", .x = 160, .y = 250});
    stage.insert(pressed);
    auto holder = newHolder(*s.t, {.label = "0", .x = 160, .y = 335});
    holder->setValue("12345");
    stage.insert(holder);
    auto dots = newPageMarker(*s.t, {.pageNumber = 4, .x = 160, .y = 395, .xOffset = 28});
    dots->setIndex(2);
    stage.insert(dots);
    // The second button is held down by a finger (the mouse acts the same).
    s.t->get<engine::TouchInput>().touchBegan(1, 160, 250);
    s.t->runtime().advanceFrames(2);
    ASSERT_TRUE(pressed->isPressed());

    engine::PictureRenderer renderer(*s.t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const engine::Picture picture = renderer.render();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(picture, "style-controls", 0.02, &message)) << message;
}

}  // namespace
