// The earlier style factories, reached by their versioned name over the game's own art: the
// plain name keeping the current module, the twenty-six operations, the default sheet's rule for
// a missing category, texts placed by their reference point without translation, the level bar's
// initial fill of no length and its queue after stop(), the border, box and page-marker numbers,
// and a picture of a small scene of legacy buttons, frames, a holder and a level bar (written to
// the file that SKYHOPPER_LEGACY_SHOT names, when it is set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/widget/Button.hpp"
#include "engine/render/Picture.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/StyleArt.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"
#include "vllibrary/old/VLStyle-v1.hpp"

namespace {

using testing_support::barBuilder;
using testing_support::color;
using testing_support::errorOf;
using testing_support::frameOf;
using vl::Value;

// The game's art in a legacy sheet: texts, two pill buttons, a framed box, a holder whose value
// keeps its right edge, page markers and a level bar.
Value legacySheet() {
    // The keys are the style numbers that other entries and the tests refer to: the holder names
    // text 2, the level bar text 3, and the tests ask for 3 and 5 directly. Renumbering an entry
    // means changing those places too.
    Value text = Value::table();
    text.set(1, Value::record({{"font", "cartwheel"}, {"size", 24}, {"color", color(1, 1, 1)}}));
    text.set(2, Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(0.45, 0.25, 0.1)}}));
    text.set(3, Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(1, 1, 1)}, {"shadowStyle", 4},
                               {"shadowOffset", Value::record({{"x", 0}, {"y", 2}})}}));
    text.set(4, Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(0.1, 0.2, 0.45)}}));
    // Shadow style 77 is meant to stay undefined: the text test asks for this style and expects a
    // warning that names 77, so the table must not gain an entry under that key.
    text.set(5, Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(1, 1, 1)}, {"shadowStyle", 77}}));
    Value buttons = Value::table();
    buttons.set(1, testing_support::gameButtonStyle("bt_style1"));
    buttons.set(2, testing_support::gameButtonStyle("bt_style2"));
    Value border = Value::table();
    border.set(1, testing_support::gameBorderStyle());
    Value box = Value::table();
    box.set(1, Value::record({{"color", color(1, 0.965, 0.886)},
                              {"inset", Value::record({{"left", 14}, {"top", 14}, {"right", 14}, {"bottom", 14}})},
                              {"border", 1}}));
    // The insets differ from side to side so that a swapped pair shows in the numbers. For a box
    // of 100 by 80 they leave 100 - 10 - 0 = 90 by 80 - 20 - 0 = 60, which FramesKeepTheirNumbers
    // checks.
    box.set(2, Value::record({{"color", color(0, 0, 0)},
                              {"inset", Value::record({{"left", 10}, {"top", 20}, {"right", 0}, {"bottom", 0}})}}));
    Value holder = Value::table();
    holder.set(1, Value::record({{"image", frameOf("General", "General", "holder_bg_score")},
                                 {"text", 2},
                                 {"referencePoint", "referencePointCenterRight"},
                                 {"xOffset", 100},
                                 {"yOffset", -4}}));
    Value marker = Value::table();
    marker.set(1, Value::record({{"defaultImage", frameOf("ScreenShop", "Shop", "upgrade_bullet_off")},
                                 {"overImage", frameOf("ScreenShop", "Shop", "upgrade_bullet_on")}}));
    Value levelBar = Value::table();
    // The fill is 200 wide, the same as the distance between minX and maxX in both level bar
    // tests, so one percent moves it by 2.
    levelBar.set(1, Value::record({{"text", 3},
                                   {"background", barBuilder(204, 28, true)},
                                   {"fill", barBuilder(200, 24, false)},
                                   {"mask", "assets/General/mask_life_bar"}}));
    Value gradient = Value::table();
    gradient.set(1, Value::record({{"initialColor", color(0.1, 0.2, 0.5)}, {"finalColor", color(0.5, 0.8, 1)},
                                   {"orientation", "up"}}));
    // The header category is present but empty. Left out, newHeader would stop at the missing
    // category, and the test that expects its complaint about the background image would see
    // another error.
    return Value::record({{"text", text},       {"buttons", buttons}, {"border", border},
                          {"box", box},         {"holder", holder},   {"pageMarker", marker},
                          {"levelBar", levelBar}, {"gradient", gradient}, {"header", Value::table()}});
}

// One app with the legacy module loaded in it. The module's value is declared after the app, so it
// is released first when the fixture goes.
struct Legacy {
    testing_support::TestApp t;
    Value style;
    // The sheet goes into the global before the module is required, so it is there from the moment
    // the module loads. A nil sheet leaves the global unset. The console is captured first, so
    // that warnings raised during the set-up are kept as well.
    explicit Legacy(Value sheet = legacySheet()) {
        t->console().capture();
        testing_support::installGameSheets(*t);
        if (!sheet.isNil()) vl::setGlobal(*t, "configVLStyle", sheet);
        style = vl::require(*t, "VLStyle-v1");
    }
    // Each operation takes a single record. The default argument is evaluated anew at each call,
    // so defaults that an operation writes into the record can't leak into the next call.
    Value call(const char* op, Value params = Value::table()) { return style.get(op).call({params}); }
    // For results whose own type the test needs. The callers check the pointer before they use it,
    // as an object of another type is not expected to convert.
    template <class T>
    std::shared_ptr<T> make(const char* op, Value params = Value::table()) {
        return call(op, params).asObjectOf<T>();
    }
    // Runs one frame of the given length. Passing the milliseconds lets a test stop just before or
    // just after the end of a fill.
    void frame(double ms = engine::Runtime::kFrameMs) { t->runtime().runFrame(ms); }
};

// Loads the module by its versioned name and by both forms of the plain one, the constant and the
// string, in one app. The type of the object behind each value tells the two modules apart.
TEST(VLStyleV1, OnlyTheVersionedNameLoadsItsTwentySixOperations) {
    Legacy s;
    ASSERT_TRUE(vl::objectOf<vl::StyleModuleV1>(s.style));
    EXPECT_FALSE(vl::objectOf<vl::StyleModuleV1>(vl::require(*s.t, vl::modules::VLStyle)));
    EXPECT_FALSE(vl::objectOf<vl::StyleModuleV1>(vl::require(*s.t, "VLStyle")));
    for (const char* op :
         {"configureDefaultStyleSheet", "newText", "newMultilineText", "newAlignedText", "newUpdatableText", "getImageSize",
          "newImage", "newTiledImage", "newTiledSprite", "newGradient", "newBackgroundImage", "newBackground",
          "newParallax", "newBorder", "getButtonParamsForStyle", "newButton", "newStateButton", "newHeader",
          "newScrollView", "newBox", "newHolder", "newLevelBar", "newTableView", "newPageMarker", "getCellStyle",
          "newStateImage"})
        EXPECT_FALSE(s.style.get(op).isNil()) << op;
    for (const char* later : {"newLineSpacedText", "newTiledTexturedImage"})
        EXPECT_TRUE(s.style.get(later).isNil()) << later << " came after this version";
    EXPECT_FALSE(vl::global(*s.t, "widget").get("newButton").isNil()) << "loading sets the global widget";
}

// The sheet holds a gradient category and no text, while the style comes as a complete record that
// needs nothing from the sheet. The old rule fails all the same, which is what sets it apart from
// the current module.
TEST(VLStyleV1, TheDefaultSheetMustHoldTheCategoryEvenForAStyleRecord) {
    Legacy s(Value::record({{"gradient", Value::table()}}));
    const Value inlineStyle = Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(1, 1, 1)}});
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the message begins with this text. The end of the message is checked on its own below, which
    // leaves the part between them open.
    EXPECT_EQ(errorOf([&] { s.call("newText", Value::record({{"style", inlineStyle}})); }).rfind(
                  "ERROR : VLStyle : getStyleSheet - default style sheet ", 0),
              0u);
    EXPECT_NE(errorOf([&] { s.call("newText", Value::record({{"style", inlineStyle}})); })
                  .find("has the value nil in the field text, expected a table instead"),
              std::string::npos);
    // The current module builds the same text from the record alone.
    EXPECT_TRUE(vl::require(*s.t, vl::modules::VLStyle).get("newText").call({Value::record({{"style", inlineStyle}})}).isObject());
    // A sheet given by the caller still needs only its own category.
    EXPECT_TRUE(s.call("newText", Value::record({{"style", inlineStyle}, {"styleSheet", legacySheet()}})).isObject());
}

TEST(VLStyleV1, TextsArePlacedByTheirReferencePointAndNeverTranslated) {
    Legacy s;
    // The record has no y on purpose: the factory fills in 0 in this very record, which is read
    // back further down. With the centre-right point at x = 100 the text extends to the left of
    // 100 and lies evenly above and below y = 0.
    Value params = Value::record({{"label", "SCORE"}, {"x", 100}, {"referencePoint", "referencePointCenterRight"},
                                  {"localize", true}});
    auto text = s.make<engine::DisplayObject>("newText", params);
    ASSERT_TRUE(text);
    const engine::Bounds b = text->contentBounds();
    EXPECT_NEAR(b.xMax, 100, 1e-6) << "the right edge's midpoint at x = 100";
    EXPECT_NEAR((b.yMin + b.yMax) / 2, 0, 1e-6);
    EXPECT_EQ(static_cast<engine::Text&>(*text).text(), "SCORE") << "the label shows as given";
    EXPECT_EQ(params.get("y"), Value(0)) << "the caller's record holds the defaults";
    // A missing text style raises an error, whereas a missing shadow style, tried next, only logs
    // a warning. That second call is made outside errorOf, so an error there would fail the test.
    EXPECT_EQ(errorOf([&] { s.call("newText", Value::record({{"style", 42}})); }),
              "ERROR : VLStyle : newText - Style ID 42 gave rise to non-table style nil");
    s.call("newText", Value::record({{"style", 5}, {"label", "x"}}));
    EXPECT_TRUE(s.t->console().contains("WARNING : VLStyle : newText (shadow) - Style Id 77 gave rise to non-table style nil"));
}

// With minX 0 and maxX 200 the fill stands at twice the percentage: 40 gives 80, 50 gives 100 and
// 10 gives 20. The initial fill counts as running until a frame has passed, although it has no
// length.
TEST(VLStyleV1, ANewLevelBarFillsToItsInitialPercentOnTheNextFrame) {
    Legacy s;
    auto bar = s.make<vl::LevelBar>("newLevelBar", Value::record({{"initialPercent", 40}, {"minX", 0}, {"maxX", 200}}));
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(bar->fill()->x(), 0) << "right after creation";
    EXPECT_TRUE(bar->isBusy());
    // The bar is still busy with its initial fill here, so this request goes into the action
    // buffer. Running a frame before it would start it at once and leave the buffer empty.
    bar->setPercentComplete(50);
    EXPECT_EQ(bar->actionBuffer().size(), 1u) << "a request before the next frame waits";
    s.frame();
    EXPECT_DOUBLE_EQ(bar->fill()->x(), 80) << "40 % from the next frame";
    EXPECT_TRUE(bar->isBusy()) << "the waiting 50 % runs: 10 points, 120 ms";
    // 119 ms leave the fill of 120 ms one millisecond short. The 2 ms that follow bring the total
    // to 121, so the two checks enclose the end of the fill from both sides.
    s.frame(119);
    EXPECT_TRUE(bar->isBusy());
    s.frame(2);
    EXPECT_DOUBLE_EQ(bar->fill()->x(), 100);
    EXPECT_FALSE(bar->isBusy());

    // Stopped mid-fill, the bar takes requests again rather than queueing them for good.
    bar->setPercentComplete(90);
    s.frame(100);
    bar->stop();
    EXPECT_FALSE(bar->isBusy());
    // An empty buffer together with a busy bar shows that the request started at once. If stop()
    // left the bar marked as busy, the request would be queued behind a fill that no longer runs.
    bar->setPercentComplete(10);
    EXPECT_TRUE(bar->actionBuffer().empty());
    EXPECT_TRUE(bar->isBusy());
    // Ten frames of the default length are enough for the fill to arrive at 10 %, which is x = 20.
    for (int i = 0; i < 10; ++i) s.frame();
    EXPECT_DOUBLE_EQ(bar->fill()->x(), 20);
}

TEST(VLStyleV1, FramesKeepTheirNumbers) {
    Legacy s;
    // Around its centre the box spans -50 to 50 and -40 to 40. Insets of 10 on the left and 20 at
    // the top leave -40 to 50 and -20 to 40, so the background's centre lies at (5, 10).
    auto box = s.make<vl::Box>("newBox", Value::record({{"style", 2}, {"x", 0}, {"y", 0}, {"width", 100}, {"height", 80}}));
    ASSERT_TRUE(box && box->background());
    EXPECT_DOUBLE_EQ(box->background()->contentWidth(), 90);
    EXPECT_DOUBLE_EQ(box->background()->contentHeight(), 60);
    const engine::Bounds bg = box->background()->contentBounds();
    EXPECT_NEAR((bg.xMin + bg.xMax) / 2, 5, 1e-6);
    EXPECT_NEAR((bg.yMin + bg.yMax) / 2, 10, 1e-6);

    // Without a position or reference point the gradient has its top left corner at the origin,
    // unlike the box above, which is laid out around its centre.
    auto gradient = s.make<engine::DisplayObject>("newGradient", Value::record({{"width", 120}, {"height", 60}}));
    ASSERT_TRUE(gradient);
    const engine::Bounds g = gradient->contentBounds();
    EXPECT_NEAR(g.xMin, 0, 1e-6);
    EXPECT_NEAR(g.yMin, 0, 1e-6);
    EXPECT_NEAR(g.xMax, 120, 1e-6);
    EXPECT_NEAR(g.yMax, 60, 1e-6);

    auto marker = s.make<vl::PageMarker>("newPageMarker", Value::record({{"pageNumber", 3}}));
    ASSERT_TRUE(marker);
    ASSERT_EQ(marker->markers().size(), 3u);
    // With no offset given the markers stand 10 apart, at 0, 10 and 20. The vector counts from 0
    // while setIndex counts from 1, so index 3 below belongs to the marker at 20.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(marker->markers()[i]->x(), 10 * i);
    // An index of 4 among three pages is out of range. The current marker then stands at the first
    // position instead of a fourth one at 30.
    marker->setIndex(4);
    EXPECT_DOUBLE_EQ(marker->currentMarker()->x(), 0);
    marker->setIndex(3);
    EXPECT_DOUBLE_EQ(marker->currentMarker()->x(), 20);

    // The prefix includes the line break, so it fixes the whole first line of the message and
    // leaves open whatever comes after it.
    EXPECT_EQ(errorOf([&] { s.call("newHeader"); }).rfind("ERROR : VLStyle : newHeader - Cant find header background image\n", 0),
              0u)
        << "the inline default style has no background";
}

// The scene of the notes' screenshot: a framed box holding a title, a holder with a score, two
// pill buttons (one held down), page markers and a level bar caught mid-fill.
TEST(VLStyleV1, ASceneOfLegacyButtonsFramesAndALevelBar) {
    Legacy s;
    auto& stage = *s.t->get<engine::Display>().stage();
    // Puts an object on the stage and hands it back for later use. It uses EXPECT and a plain test
    // of the pointer because the ASSERT macros return without a value, which a lambda with a
    // result doesn't allow.
    auto put = [&](const Value& v) {
        auto o = v.asObjectOf<engine::DisplayObject>();
        EXPECT_TRUE(o);
        if (o) stage.insert(o);
        return o;
    };
    put(s.call("newGradient"));
    put(s.call("newBox", Value::record({{"x", 160}, {"y", 200}, {"width", 280}, {"height", 250}})));
    put(s.call("newText", Value::record({{"style", 3}, {"label", "LEGACY"}, {"x", 160}, {"y", 110}})));
    auto holder = s.make<vl::Holder>("newHolder", Value::record({{"label", "0"}, {"x", 160}, {"y", 165}}));
    ASSERT_TRUE(holder);
    stage.insert(holder);
    // Set after creation, so the picture shows a holder whose value has grown from one digit to
    // five.
    holder->setValue("12345");
    put(s.call("newButton", Value::record({{"label", "PLAY"}, {"x", 160}, {"y", 225}})));
    auto held = put(s.call("newButton", Value::record({{"style", 2}, {"label", "SHOP"}, {"x", 160}, {"y", 285}})));
    put(s.call("newPageMarker", Value::record({{"pageNumber", 3}, {"xOffset", 28}, {"x", 160}, {"y", 350}})));
    // Here the range ends at 0, so the fill slides in from the left by its own width: 20 % stands
    // at -200 + 40 = -160, and 70 % at -200 + 140 = -60.
    auto bar = s.make<vl::LevelBar>("newLevelBar", Value::record({{"x", 155}, {"y", 420}, {"minX", -200}, {"maxX", 0},
                                                                   {"initialLevel", 7}, {"initialPercent", 20}}));
    ASSERT_TRUE(bar);
    stage.insert(bar);
    // This frame completes the initial fill. Without it the request for 70 % would be queued, and
    // the 300 ms below would not all belong to its fill.
    s.frame();
    bar->setPercentComplete(70);
    s.frame(300);
    EXPECT_TRUE(bar->isBusy()) << "caught mid-fill";
    // A finger holds the second button down.
    ASSERT_TRUE(held);
    // The point is the centre of the second button, so the two must be moved together. The touch
    // is never ended, which keeps the button down while the picture is drawn.
    s.t->get<engine::TouchInput>().touchBegan(1, 160, 285);
    s.t->runtime().advanceFrames(2);
    // The cast checks nothing at run time. It relies on newButton returning a widget button, so
    // another kind of object would have to be excluded before this line.
    EXPECT_TRUE(std::static_pointer_cast<engine::widget::Button>(held)->isPressed());

    engine::PictureRenderer renderer(*s.t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    // The test only asks that a picture comes out with some width; its content is not compared
    // with anything. The file is for looking at and is written only when the variable is set.
    const engine::Picture picture = renderer.render();
    EXPECT_GT(picture.width, 0);
    if (const char* file = std::getenv("SKYHOPPER_LEGACY_SHOT")) {
        EXPECT_TRUE(engine::writePng(picture, file));
    }
}

}  // namespace
