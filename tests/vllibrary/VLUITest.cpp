// The older display constructors: how a legacy button looks (its images, its label and emboss
// copies, colours on the 0..255 scale, high-resolution labels), how it follows a touch, and the
// label, paragraph and full-screen image constructors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TouchInput.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLUI.hpp"

namespace {

using vl::LegacyButton;
using vl::Value;

// A 100 x 40 button centred at (160, 240), its images two rectangles.
vl::LegacyButtonParams button(vl::LegacyButtonParams p = {}) {
    // The four fields are set over whatever the caller passed in p. With this size and centre the
    // bounds run from 110 to 210 across and from 220 to 260 down, and the touch tests below pick
    // their points from those edges.
    p.defaultSrc.object = engine::Rect::create(100, 40);
    p.overSrc.object = engine::Rect::create(100, 40);
    p.x = 160;
    p.y = 240;
    return p;
}

// Reads the alpha as a fraction of 1. std::get throws when the fill holds something other than a
// plain colour, so such an object fails the test instead of giving a number.
double alphaOf(const engine::DisplayObjectPtr& o) { return std::get<engine::Color>(o->fill()).a; }

TEST(LegacyButton, LooksOfTheLabelAndItsEmboss) {
    testing_support::TestApp t;
    auto& ui = t->get<vl::VLUIModule>();
    // White and black text are opposite ends: white gets a faint highlight (20 of 255) and a
    // strong shadow (128), black a strong highlight (140) and a faint shadow (20).
    struct Case {
        vl::LegacyColor color;
        double highlightAlpha, shadowAlpha;
    } cases[] = {
        {{255, 255, 255, 255}, 20 / 255.0, 128 / 255.0},
        {{0, 0, 0, 255}, 140 / 255.0, 20 / 255.0},
    };
    for (const auto& c : cases) {
        auto b = ui.newButton(button({.text = "Play", .textColor = c.color, .emboss = true, .offsetX = 2}));
        // Two images come first, then highlight, shadow and text. The indexes used in these tests
        // depend on that order: 0 is the idle image and 1 the pressed one.
        ASSERT_EQ(b->numChildren(), 5u);
        EXPECT_EQ(b->child(2), b->highlight());
        EXPECT_EQ(b->child(3), b->shadow());
        EXPECT_EQ(b->child(4), b->text());
        EXPECT_DOUBLE_EQ(alphaOf(b->highlight()), c.highlightAlpha);
        EXPECT_DOUBLE_EQ(alphaOf(b->shadow()), c.shadowAlpha);
        // The copies are placed relative to the label's own offset of 2: the highlight sits 1.5 to
        // the right of it (3.5) and the shadow 1 to the left (1).
        EXPECT_DOUBLE_EQ(b->highlight()->x(), 3.5);
        EXPECT_DOUBLE_EQ(b->shadow()->x(), 1);
        EXPECT_DOUBLE_EQ(b->text()->x(), 2);
    }
    // Colours on the 0..255 scale reach the engine as fractions.
    auto coloured = ui.newButton(button({.text = "Go", .textColor = {255, 51, 0, 255}}));
    // The green part shows the scaling: 51 / 255 is 0.2, while 255 becomes 1 and 0 stays 0.
    EXPECT_EQ(std::get<engine::Color>(coloured->text()->fill()), (engine::Color{1, 0.2, 0, 1}));
    // Without text there are the two images only, emboss or not; the pressed one hidden.
    auto bare = ui.newButton(button({.emboss = true}));
    EXPECT_EQ(bare->numChildren(), 2u);
    EXPECT_TRUE(bare->child(0)->isVisible());
    EXPECT_FALSE(bare->child(1)->isVisible());
    // Images from files, with their sizes; a missing one is an error.
    ASSERT_TRUE(testing_support::writePng(t.dir.file("idle.png"), 8, 8));
    auto files = ui.newButton({.defaultSrc = {.file = t.dir.file("idle.png"), .width = 80, .height = 30},
                               .overSrc = {.file = t.dir.file("idle.png")},
                               .overAlpha = 0.5,
                               .overScale = 1.1});
    // The size is given for the idle image, and overAlpha and overScale land on child 1, the
    // pressed image.
    EXPECT_DOUBLE_EQ(files->child(0)->width(), 80);
    EXPECT_DOUBLE_EQ(files->child(1)->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(files->child(1)->xScale(), 1.1);
    // The comparison asks for some text other than "no error", so the wording of the message is
    // left open here.
    EXPECT_NE(testing_support::errorOf([&] { ui.newButton({.defaultSrc = {.file = "none.png"}, .overSrc = {}}); }),
              "no error");
}

TEST(LegacyButton, OnAHighResolutionScreenLabelsAreMadeAtTwiceTheSize) {
    testing_support::TestApp t;
    // The scale is set before the button is made, because the label takes its font size and its
    // counter-scale when it is built.
    t->get<engine::Display>().setPixelScale(2);
    auto b = t->get<vl::VLUIModule>().newButton(button({.text = "Play"}));
    auto label = std::dynamic_pointer_cast<engine::Text>(b->text());
    ASSERT_TRUE(label);
    // A font size of 40 drawn at a scale of 0.5 covers the same space as size 20 at full scale, so
    // the label gains pixels without growing on the screen.
    EXPECT_EQ(label->fontSize(), 40);
    EXPECT_DOUBLE_EQ(label->xScale(), 0.5);
    auto l = t->get<vl::VLUIModule>().newLabel({.bounds = std::array<double, 4>{0, 0, 100, 20}, .text = "x"});
    EXPECT_EQ(std::static_pointer_cast<vl::LegacyLabel>(l)->label()->fontSize(), 40);
}

TEST(LegacyButton, FollowsATouchThatLeavesAndComesBack) {
    testing_support::TestApp t;
    auto& stage = *t->get<engine::Display>().stage();
    auto& input = t->get<engine::TouchInput>();
    // Each group of touches is followed by one frame before anything is checked, so that the
    // button has handled them by then.
    auto frame = [&] { t->runtime().advanceFrames(1); };
    int releases = 0;
    std::vector<vl::LegacyButtonEvent> events;
    auto b = t->get<vl::VLUIModule>().newButton(button({.onRelease = [&](const engine::TouchEvent&) {
        ++releases;
        return true;
    }}));
    stage.insert(b);
    // Child 1 is the pressed image, so its visibility alone tells the two looks apart.
    auto shows = [&] { return b->child(1)->isVisible() ? "pressed" : "idle"; };
    input.touchBegan(1, 160, 240);
    frame();
    EXPECT_STREQ(shows(), "pressed");
    EXPECT_TRUE(b->isFocus);
    // 300 lies beyond the right edge at 210, so the idle look returns although the finger is still
    // down. The touch is not over, and moving back in shows the pressed look again.
    input.touchMoved(1, 300, 240);
    frame();
    EXPECT_STREQ(shows(), "idle");
    input.touchMoved(1, 210, 260);  // on the edge: within
    frame();
    EXPECT_STREQ(shows(), "pressed");
    // (200, 250) is inside the bounds, so this end counts as a release. It also gives up the focus
    // taken when the touch began.
    input.touchEnded(1, 200, 250);
    frame();
    EXPECT_STREQ(shows(), "idle");
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(b->isFocus);
    // A second touch begins on the centre and ends far outside before a frame passes. The count
    // must stay at the 1 left by the first touch.
    input.touchBegan(2, 160, 240);
    input.touchEnded(2, 10, 10);
    frame();
    EXPECT_EQ(releases, 1) << "ending outside releases nothing";

    // With onEvent neither onPress nor onRelease runs; x, y from the bounds' top-left.
    int presses = 0;
    // The comma expression counts the call and then returns true, so a press that reached onPress
    // would show up in presses.
    auto e = t->get<vl::VLUIModule>().newButton(button({.onPress = [&](const engine::TouchEvent&) { return ++presses, true; },
                                                        .onEvent = [&](const vl::LegacyButtonEvent& ev) {
                                                            events.push_back(ev);
                                                            return true;
                                                        },
                                                        .id = Value("ok")}));
    // Moving the centre to y = 100 puts the bounds at 80 to 120, clear of the first button, which
    // is still on the stage at 240.
    e->setY(100);
    stage.insert(e);
    input.touchBegan(3, 120, 90);
    input.touchEnded(3, 130, 95);
    frame();
    EXPECT_EQ(presses, 0);
    // Asserted before the elements are read, since indexing an empty vector is undefined.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, "press");
    EXPECT_EQ(events[1].phase, "release");
    // The left edge is 160 - 50 = 110 and the top edge 100 - 20 = 80, so the touch at (120, 90) is
    // reported as (10, 10).
    EXPECT_DOUBLE_EQ(events[0].x, 10);
    EXPECT_DOUBLE_EQ(events[0].y, 10);
    EXPECT_EQ(events[1].id, Value("ok"));

    // An inactive button ignores touches.
    e->isActive = false;
    input.touchBegan(4, 120, 90);
    frame();
    EXPECT_EQ(events.size(), 2u);
}

TEST(LegacyButton, SelectedShowsThePressedImageAndPressingItShowsTheIdleOne) {
    testing_support::TestApp t;
    auto b = t->get<vl::VLUIModule>().newButton(button({.text = "On"}));
    // The pressed image shows when exactly one of selected and pressed is true. Selected alone
    // shows it, selected and pressed together show the idle image, and letting go brings the
    // selected look back.
    b->setSelected(true);
    EXPECT_FALSE(b->child(0)->isVisible());
    EXPECT_TRUE(b->child(1)->isVisible());
    b->setPressed(true);
    EXPECT_TRUE(b->child(0)->isVisible());
    EXPECT_FALSE(b->child(1)->isVisible());
    b->setPressed(false);
    EXPECT_TRUE(b->child(1)->isVisible());
}

TEST(LegacyLabel, PlacedInItsBoundsWithTheShadowFollowingTheText) {
    testing_support::TestApp t;
    auto& ui = t->get<vl::VLUIModule>();
    auto g = ui.newLabel({.bounds = std::array<double, 4>{10, 50, 200, 30}, .text = "Hello", .textColor = {0, 0, 0, 255},
                          .align = "left", .shadow = true, .shadowOffSetY = 2});
    auto label = std::static_pointer_cast<vl::LegacyLabel>(g);
    // With left alignment the text begins at the first bound, 10. The same check after setText
    // proves that a longer text is placed again, since growing about its centre would move the
    // left edge.
    EXPECT_DOUBLE_EQ(label->label()->contentBounds().xMin, 10);
    EXPECT_DOUBLE_EQ(label->shadowText()->y() - label->label()->y(), 2);
    // Black text gets the same faint shadow alpha as the black button label above, 20 of 255.
    EXPECT_DOUBLE_EQ(alphaOf(label->shadowText()), 20 / 255.0);
    label->setText("Hello there");
    EXPECT_DOUBLE_EQ(label->label()->contentBounds().xMin, 10);
    // No horizontal shadow offset was given, so the shadow must share the label's x even after the
    // label has moved to fit its new text.
    EXPECT_DOUBLE_EQ(label->shadowText()->x(), label->label()->x());
    label->setFillColor({255, 0, 0, 255});
    EXPECT_EQ(std::get<engine::Color>(label->label()->fill()), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(ui.newLabel({})->numChildren(), 0u) << "no bounds: an empty group";
}

TEST(LegacyParagraph, WordsFillLinesUpToTheWidth) {
    testing_support::TestApp t;
    auto& ui = t->get<vl::VLUIModule>();
    // "one two" is 7 characters long and fits a width of 7, while adding "three" would not. A
    // newline breaks the line early and the space after it is dropped, but a double space inside a
    // line is kept. Each expected line ends in a space.
    struct Case {
        std::string text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 7, {"one two ", "three "}},
        {"one \n two", 20, {"one ", "two "}},
        {"a  b", 20, {"a  b "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = ui.newParagraph(c.text, c.width, {.size = 10, .lineHeight = 1.5});
        std::vector<std::string> lines;
        std::string joined;
        for (const auto& child : p->children()) {
            lines.push_back(std::static_pointer_cast<engine::Text>(child)->text());
            joined += lines.back();
        }
        EXPECT_EQ(lines, c.lines);
        // The paragraph's text is its lines put together, trailing spaces included and without the
        // newline that caused a break.
        EXPECT_EQ(p->text, joined);
        // The first line already sits one line height down: 10 * 1.5 = 15, not 0.
        EXPECT_DOUBLE_EQ(p->child(0)->y(), 15);
    }
}

TEST(LegacyImage, TheFullScreenImageIsChosenByDevice) {
    testing_support::TestApp t;
    // Both files exist, so the choice between them rests on the platform and not on which one can
    // be found.
    ASSERT_TRUE(testing_support::writePng(t.dir.file("bg_960x540.png"), 8, 8));
    ASSERT_TRUE(testing_support::writePng(t.dir.file("bg.png"), 8, 8));
    auto group = engine::Group::create();
    auto& ui = t->get<vl::VLUIModule>();
    const std::string file = t.dir.file("bg.png");
    // The device's file name has its suffix just before ".png", so the first dot of the path must
    // be the one that starts the extension, four characters from the end.
    ASSERT_EQ(file.find('.'), file.size() - 4) << "the test's folder has no dot";
    auto plain = ui.newImageAllRect(group, file, 320, 480);
    ASSERT_TRUE(plain);
    EXPECT_DOUBLE_EQ(plain->width(), 320);
    // Set between the two calls, so the same arguments give the plain file first and the suffixed
    // one second. The platform is therefore read on each call.
    vl::setGlobal(*t, "platform", Value::record({{"android", true}}));
    auto android = std::dynamic_pointer_cast<engine::Image>(ui.newImageAllRect(group, file, 320, 480));
    ASSERT_TRUE(android) << "bg_960x540.png";
    // The file itself is 8 x 8, so 540 comes from the size the image is made for and not from its
    // pixels. The scale brings that width down to the 320 asked for.
    EXPECT_DOUBLE_EQ(android->xScale(), 320.0 / 540);
    EXPECT_EQ(group->numChildren(), 2u);
    EXPECT_DOUBLE_EQ(android->x(), 160);
}

TEST(VLUIModule, TheDynamicFaceBuildsButtonsFromRecords) {
    testing_support::TestApp t;
    t->modules().load(std::string(vl::modules::VLUI));
    Value ui = vl::global(*t, "VLUI");
    ASSERT_TRUE(ui.isObject());
    Value released;
    // The record stands in for the parameter struct: rectangles are passed as objects, the colour
    // as a list of four numbers. The 5 given as onRelease is not callable, and the button must
    // still be built.
    Value b = ui.get("newButton")(Value::record({{"defaultSrc", Value(std::static_pointer_cast<vl::Object>(engine::Rect::create(50, 20)))},
                                                 {"overSrc", Value(std::static_pointer_cast<vl::Object>(engine::Rect::create(50, 20)))},
                                                 {"text", "Ok"},
                                                 {"textColor", Value::array({0, 255, 0, 255})},
                                                 {"onRelease", 5}}));
    auto button = b.asObjectOf<LegacyButton>();
    ASSERT_TRUE(button);
    EXPECT_EQ(std::get<engine::Color>(button->text()->fill()), (engine::Color{0, 1, 0, 1}));
    // Methods on the dynamic face take the object itself as their first argument.
    b.get("setSelected")(b, true);
    EXPECT_TRUE(button->isSelected);
    // The second argument names the global and the first becomes its value.
    ui.get("registerGlobalFont")("cartwheel", "kTitleFont");
    EXPECT_EQ(vl::global(*t, "kTitleFont").stringOr(""), "cartwheel");
}

}  // namespace
