// The widget button: every look pressed, dragged out and back, released inside and outside and
// disabled; the onEvent-only path with its "cancelled" end; labels placed, relabelled, coloured
// and scaled per look; tints; extra content; the nine-slice layout at small sizes; the fades of
// the flat theme; the button's own errors; and the global `widget` that loading VLStyle binds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/widget/Button.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"
#include "vllibrary/widgetLibrary/widget.hpp"

namespace {

using engine::TouchPhase;
using engine::widget::Button;
using engine::widget::ButtonEvent;
using engine::widget::ButtonOptions;
using testing_support::errorOf;
using vl::Value;

// The app is declared first because the stage's initializer reads from it. Each test, and each
// look in a loop, builds its own Screen so that calls and touch counts start empty.
struct Screen {
    testing_support::TestApp t;
    engine::StagePtr stage = t->get<engine::Display>().stage();
    std::vector<std::string> calls;  // "press", "drag in", "drag out", "release", "event <phase>"
    int beneath = 0;                 // touches the object under the buttons heard

    Screen() {
        t->console().capture();
        // Centred on (160, 240), the floor fills 320 x 480 and counts what gets past a button. It
        // goes on the stage first, so buttons added later lie above it.
        auto floor = engine::Rect::create(320, 480);
        floor->setPosition(160, 240);
        (void)floor->addEventListener("touch", [this](const Value&) { return ++beneath, true; });
        stage->insert(floor);
    }
    void touch(TouchPhase phase, double x, double y, engine::TouchId id = 1) {
        // A queued touch is delivered by the next frame, so every call costs one frame, which
        // matters to tests that time a fade. Keeping the default id makes successive calls phases
        // of one touch.
        t->get<engine::TouchInput>().queue(phase, id, x, y);
        t->runtime().advanceFrames(1);
    }
    // The callbacks that record what they hear.
    ButtonOptions recording(ButtonOptions o) {
        o.onPress = [this](const ButtonEvent&) { calls.push_back("press"); };
        // The drag event must carry withinBounds, as it is dereferenced without a check.
        o.onDrag = [this](const ButtonEvent& e) { calls.push_back(*e.withinBounds ? "drag in" : "drag out"); };
        o.onRelease = [this](const ButtonEvent& e) {
            calls.push_back(std::string("release ") + engine::touchPhaseName(e.phase));
        };
        return o;
    }
    engine::widget::ButtonPtr add(ButtonOptions o, double x = 160, double y = 240) {
        // Any x and y in the options are overwritten here. Tests that place a button by left and
        // top call Button::create themselves.
        o.x = x;
        o.y = y;
        auto b = Button::create(*t, std::move(o));
        stage->insert(b);
        return b;
    }
    vl::ImageSheetWithInfo sheet(const char* module) {
        // The image is expected beside its data file under the same name. Exactly five characters
        // are cut off the end, so the data file needs an extension of that length, dot included;
        // on a path shorter than five, replace would throw.
        std::string image = vl::sheetDataFile(module);
        image.replace(image.size() - 5, 5, ".png");
        return vl::newImageSheet(*t, image, vl::readSheetInfo(*t, module));
    }
    double frame(const vl::ImageSheetWithInfo& s, const char* name) {
        // The name must exist in the sheet, since the index is dereferenced unchecked. Frames are
        // passed as double, the form the options take.
        return static_cast<double>(*s.sheetInfo->getFrameIndex(name));
    }
    std::string png(const char* name, int w, int h, std::uint32_t colour) {
        const std::string path = t.dir.file(name);
        EXPECT_TRUE(testing_support::writePng(path, w, h, std::vector<std::uint32_t>(w * h, colour)));
        return path;
    }
};

// One look of each kind, about 100 x 60 and centred on (160, 240).
struct Look {
    const char* name;
    Button::Mode mode;
    // The options are made per Screen because sheets and image files belong to that Screen's app
    // and directory.
    std::function<ButtonOptions(Screen&)> options;
};

// The order is relied on: other tests take the nine-slice look as looks()[1].
std::vector<Look> looks() {
    return {
        {"two-frame", Button::Mode::TwoFrame,
         [](Screen& s) {
             auto g = s.sheet("assets.General.General-sheet");
             return ButtonOptions{.label = "PLAY", .sheet = g.imageSheet, .defaultFrame = s.frame(g, "bt_style3_notpressed"),
                                  .overFrame = s.frame(g, "bt_style3_pressed")};
         }},
        {"nine-slice", Button::Mode::NineSlice,
         [](Screen& s) {
             auto g = s.sheet("assets.General.Tiles-sheet");
             // At 120 x 110 the button is large enough to show its middle column and its middle
             // row; smaller sizes drop them.
             ButtonOptions o{.width = 120, .height = 110, .label = "BOX", .sheet = g.imageSheet};
             // The pieces run row by row from the top left, so 1 is the top middle, 3 the left
             // middle and 4 the centre, which borrows the top border's picture.
             const char* names[] = {"box_corner_topleft", "box_border_top",   "box_corner_topright",
                                    "box_border_left",    "box_border_top",   "box_border_right",
                                    "box_corner_botleft", "box_border_bottom", "box_corner_botright"};
             // Both states get the same frames, so a press changes the sequence of the pieces but
             // not their picture. That is why the tests check the sequence name.
             for (std::size_t i = 0; i < 9; ++i) o.nineFrame(i, false) = o.nineFrame(i, true) = s.frame(g, names[i]);
             return o;
         }},
        {"image files", Button::Mode::ImageFile,
         [](Screen& s) {
             return ButtonOptions{.label = "GO",
                                  .defaultFile = s.png("up.png", 100, 60, 0x3080ffff),
                                  .overFile = s.png("down.png", 100, 60, 0x2050c0ff)};
         }},
        {"vector", Button::Mode::Vector,
         [](Screen&) {
             return ButtonOptions{.width = 100, .height = 60, .label = "OK", .shape = "roundedRect",
                                  .fillColor = engine::widget::ButtonColors{engine::Color{0, 0.6, 0, 1}, engine::Color{0, 0.3, 0, 1}}};
         }},
        {"label only", Button::Mode::Text,
         [](Screen&) { return ButtonOptions{.label = "TEXT BUTTON", .fontSize = 30, .textOnly = true}; }},
    };
}

TEST(WidgetButton, EveryLookPressesDragsOutAndBackAndReleasesOnce) {
    for (const Look& look : looks()) {
        SCOPED_TRACE(look.name);
        Screen s;
        // All looks cover (160, 240), so one set of touch points serves every one of them.
        auto b = s.add(s.recording(look.options(s)));
        ASSERT_EQ(b->mode(), look.mode);
        const auto bounds = b->contentBounds();
        EXPECT_NEAR((bounds.xMin + bounds.xMax) / 2, 160, 0.5) << "x names the centre of the look";
        s.touch(TouchPhase::Began, 160, 240);
        EXPECT_TRUE(b->isPressed());
        EXPECT_TRUE(b->hasFocus());
        // The point (10, 10) lies far outside a look of about 100 x 60 around the centre, but
        // still on the floor, which would count the touch if the button had not captured it.
        s.touch(TouchPhase::Moved, 10, 10);  // out
        EXPECT_FALSE(b->isPressed());
        s.touch(TouchPhase::Moved, 162, 242);  // back in
        EXPECT_TRUE(b->isPressed());
        s.touch(TouchPhase::Ended, 162, 242);
        EXPECT_FALSE(b->isPressed());
        EXPECT_FALSE(b->hasFocus());
        // Each crossing of the edge gives one drag call, and the end inside gives one release
        // carrying the touch's own phase.
        EXPECT_EQ(s.calls, (std::vector<std::string>{"press", "drag out", "drag in", "release ended"}));
        EXPECT_EQ(s.beneath, 0) << "nothing beneath the button hears its touches";

        // Released outside: back to default, no release.
        s.calls.clear();
        s.touch(TouchPhase::Began, 160, 240);
        s.touch(TouchPhase::Moved, 10, 10);
        s.touch(TouchPhase::Ended, 10, 10);
        EXPECT_FALSE(b->isPressed());
        EXPECT_EQ(s.calls, (std::vector<std::string>{"press", "drag out"}));
        EXPECT_EQ(s.beneath, 0) << "the captured touch stays with the button outside it";

        // Disabled: nothing changes, nothing is called, nothing beneath hears it.
        s.calls.clear();
        // A disabled button still takes its touches; it just does nothing with them. If it let
        // them through, the floor would count them.
        b->setEnabled(false);
        s.touch(TouchPhase::Began, 160, 240);
        s.touch(TouchPhase::Ended, 160, 240);
        EXPECT_FALSE(b->isPressed());
        EXPECT_TRUE(s.calls.empty());
        EXPECT_EQ(s.beneath, 0);

        // A touch that began elsewhere and ends on the button calls nothing.
        b->setEnabled(true);
        s.touch(TouchPhase::Began, 10, 10);
        // Without a began phase on the button there is no press, so moving onto it is not a drag
        // and ending there is not a release.
        s.touch(TouchPhase::Moved, 160, 240);
        s.touch(TouchPhase::Ended, 160, 240);
        EXPECT_TRUE(s.calls.empty());
    }
}

TEST(WidgetButton, LooksSwitchTheirPressedPartsAndTakeTints) {
    for (const Look& look : looks()) {
        SCOPED_TRACE(look.name);
        Screen s;
        auto b = s.add(look.options(s));
        // The touch is held through the whole switch, so each case sees the pressed look; it ends
        // only before the second check of the label.
        s.touch(TouchPhase::Began, 160, 240);
        switch (look.mode) {
            case Button::Mode::TwoFrame:
                // The view's real type depends on the mode, so this cast holds only for the
                // two-frame look.
                EXPECT_EQ(static_cast<engine::Sprite&>(*b->view()).sequence(), "over");
                break;
            case Button::Mode::NineSlice:
                for (const auto& p : b->pieces()) EXPECT_EQ(p->sequence(), "over");
                break;
            case Button::Mode::ImageFile:
                // This look keeps two images and swaps their visibility; the others change a
                // single object in place.
                EXPECT_FALSE(b->view()->isVisible());
                EXPECT_TRUE(b->overImage()->isVisible());
                break;
            case Button::Mode::Vector:
                EXPECT_EQ(std::get<engine::Color>(b->view()->fill()), (engine::Color{0, 0.3, 0, 1}));
                break;
            // The label-only look has no other part to switch; its label is checked below along
            // with the rest.
            default:
                break;
        }
        // The label is white while pressed and black again after.
        auto* label = dynamic_cast<engine::Text*>(b->labelObject().get());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::get<engine::Color>(label->fill()), (engine::Color{1, 1, 1, 1}));
        s.touch(TouchPhase::Ended, 160, 240);
        EXPECT_EQ(std::get<engine::Color>(label->fill()), (engine::Color{0, 0, 0, 1}));

        b->setFillColor({1, 0, 0, 1});
        // The tint lands on a different object per look: the pieces for nine-slice, of which the
        // centre one is checked, the label for label only, and the view for the rest.
        const engine::DisplayObject& tinted = look.mode == Button::Mode::NineSlice ? *b->pieces()[4]
                                              : look.mode == Button::Mode::Text  ? *b->labelObject()
                                                                                  : *b->view();
        EXPECT_EQ(std::get<engine::Color>(tinted.fill()), (engine::Color{1, 0, 0, 1}));
    }
}

TEST(WidgetButton, OnEventAloneHearsEveryPhaseAndAnEndOutsideIsCancelled) {
    Screen s;
    std::vector<std::string> phases;
    // The drag callback is set to show that it stays silent beside onEvent: no drag entry appears
    // in the expected list.
    auto b = s.add({.width = 100, .height = 60, .shape = "rect", .onDrag = [&](const ButtonEvent&) { phases.push_back("drag"); },
                    .onEvent = [&](const ButtonEvent& e) { phases.push_back(engine::touchPhaseName(e.phase)); }});
    s.touch(TouchPhase::Began, 160, 240);
    s.touch(TouchPhase::Moved, 10, 10);
    s.touch(TouchPhase::Ended, 10, 10);
    // The touch really ended, but outside the button, so onEvent hears cancelled in place of
    // ended. The move outside is still reported as moved.
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "cancelled"}));

    // With onPress or onRelease beside it, onEvent is never called, nor are they.
    Screen both;
    int heard = 0;
    both.add({.width = 100, .height = 60, .shape = "rect", .onPress = [&](const ButtonEvent&) { ++heard; },
              .onEvent = [&](const ButtonEvent&) { ++heard; }});
    // A whole press and release inside the button would call both callbacks if either path were
    // active.
    both.touch(TouchPhase::Began, 160, 240);
    both.touch(TouchPhase::Ended, 160, 240);
    EXPECT_EQ(heard, 0);
}

TEST(WidgetButton, ACancelledTouchInsideReleasesAndLoseFocusEndsAPress) {
    Screen s;
    auto b = s.add(s.recording({.width = 100, .height = 60, .shape = "rect"}));
    s.touch(TouchPhase::Began, 160, 240);
    // The position decides, not the phase: a cancelled touch inside the button still calls
    // onRelease, and the event tells the two apart.
    s.touch(TouchPhase::Cancelled, 160, 240);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"press", "release cancelled"}));

    s.calls.clear();
    s.touch(TouchPhase::Began, 160, 240);
    b->loseFocus();
    EXPECT_FALSE(b->isPressed());
    // With the focus gone the rest of the touch means nothing to the button, so neither the move
    // nor the end adds a call.
    s.touch(TouchPhase::Moved, 161, 240);
    s.touch(TouchPhase::Ended, 161, 240);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"press"}));

    // Disabled during a press: the pressed look and the capture stay; a release after it is
    // enabled again ends it.
    s.calls.clear();
    s.touch(TouchPhase::Began, 160, 240);
    b->setEnabled(false);
    // While disabled the button ignores the move outside, so it stays pressed and no drag out is
    // recorded.
    s.touch(TouchPhase::Moved, 10, 10);
    EXPECT_TRUE(b->isPressed());
    b->setEnabled(true);
    s.touch(TouchPhase::Ended, 160, 240);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(s.calls, (std::vector<std::string>{"press", "release ended"}));
    EXPECT_EQ(s.beneath, 0);
}

TEST(WidgetButton, LabelsSitByTheirAlignmentAndKeepTheirSideWhenRelabelled) {
    Screen s;
    // The plate is 200 x 50 with its top left corner at 0, so its centre is (100, 25). Every
    // expected position in the cases follows from these numbers.
    auto png = s.png("plate.png", 200, 50, 0x808080ff);
    struct Case {
        const char* align;
        double xOffset;
    };
    // Left and right labels keep 10 from their side before the offset: 10 + 4 = 14 for the left
    // edge and 200 - 10 - 6 = 184 for the right. The vertical offset gives 25 + 3 = 28.
    for (const Case c : {Case{"center", 0}, Case{"left", 4}, Case{"right", -6}}) {
        SCOPED_TRACE(c.align);
        auto b = Button::create(*s.t, {.left = 0, .top = 0, .label = "Hi",
                                       .labelAlign = c.align, .labelXOffset = c.xOffset, .labelYOffset = 3,
                                       .defaultFile = png});
        const auto& label = *b->labelObject();
        // The edges are worked out from x as the label's centre, read afresh each time because a
        // new text changes the width.
        auto edges = [&] { return std::pair{label.x() - label.width() / 2, label.x() + label.width() / 2}; };
        const std::string align = c.align;
        auto check = [&] {
            const auto [l, r] = edges();
            if (align == "left") EXPECT_DOUBLE_EQ(l, 10 + c.xOffset);
            else if (align == "right") EXPECT_DOUBLE_EQ(r, 190 + c.xOffset);
            else EXPECT_DOUBLE_EQ(label.x(), 100);
            EXPECT_DOUBLE_EQ(label.y(), 28);
        };
        check();
        // The longer text is wider, so x has to move for an aligned label to keep its edge in
        // place. Setting only the text would let it grow to both sides.
        b->setLabel("A much longer label");
        EXPECT_EQ(b->getLabel(), "A much longer label");
        check();
    }
}

TEST(WidgetButton, LabelColourWithoutOverStaysAndAnOverScaleGrowsThePressedLabel) {
    Screen s;
    // Only the default colour is given. The pressed label must then stay red and not turn white,
    // as it does when no label colour is set at all.
    auto b = s.add({.width = 100, .height = 60, .labelColor = engine::widget::ButtonColors{engine::Color{1, 0, 0, 1}, {}},
                    .labelScale = engine::widget::ButtonScales{engine::widget::ButtonScale{}, engine::widget::ButtonScale{1.2, 1.5}},
                    .shape = "rect"});
    s.touch(TouchPhase::Began, 160, 240);
    EXPECT_EQ(std::get<engine::Color>(b->labelObject()->fill()), (engine::Color{1, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(b->labelObject()->xScale(), 1.2);
    EXPECT_DOUBLE_EQ(b->labelObject()->yScale(), 1.5);
    s.touch(TouchPhase::Ended, 160, 240);
    // The release puts the scale back to the default of 1, so repeated presses do not add up.
    EXPECT_DOUBLE_EQ(b->labelObject()->xScale(), 1);
}

TEST(WidgetButton, ExtraContentShowsPerLookAroundTheCentre) {
    Screen s;
    // The two contents differ in size and offset and share one group; the button shows one of them
    // at a time.
    auto normal = engine::Rect::create(10, 10), over = engine::Rect::create(12, 12);
    auto b = s.add({.width = 100, .height = 60, .shape = "rect",
                    .extraContent = engine::widget::ButtonExtraContent{
                        engine::widget::ButtonContent{normal, 30, -5}, engine::widget::ButtonContent{over, 0, 0}, 1}});
    EXPECT_EQ(b->child(0), b->extraContentGroup()) << "zIndex 1 puts it at the bottom";
    // Offsets count from the button's centre: 160 + 30 = 190 across and 240 - 5 = 235 down.
    EXPECT_NEAR(normal->localToContent(0, 0).x, 190, 1e-9);
    EXPECT_NEAR(normal->localToContent(0, 0).y, 235, 1e-9);
    EXPECT_FALSE(over->isVisible());
    s.touch(TouchPhase::Began, 160, 240);
    EXPECT_TRUE(over->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

TEST(WidgetButton, NineSliceDropsItsMiddleColumnAndRowWhenSmallAndCentresALowLabelAt15) {
    Screen s;
    auto base = looks()[1].options(s);
    struct Case {
        double w, h;
        bool middleColumn, middleRow;
    };
    // A width of 90 hides the middle column and a height of 20 the middle row, each on its own, so
    // the four cases cover every combination.
    for (const Case c : {Case{120, 110, true, true}, Case{90, 110, false, true}, Case{120, 20, true, false},
                         Case{90, 20, false, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto o = base;
        o.width = c.w;
        o.height = c.h;
        o.labelYOffset = 2;
        auto b = Button::create(*s.t, o);
        const auto& p = b->pieces();
        // Piece 1 depends on the column alone, piece 3 on the row alone, and the centre piece 4
        // needs both.
        EXPECT_EQ(p[1]->isVisible(), c.middleColumn);
        EXPECT_EQ(p[4]->isVisible(), c.middleColumn && c.middleRow);
        EXPECT_EQ(p[3]->isVisible(), c.middleRow);
        if (c.middleColumn && c.middleRow) {
            // The pieces cover the whole rectangle.
            EXPECT_NEAR(b->width(), c.w, 1e-9);
            EXPECT_NEAR(b->height(), c.h, 1e-9);
        }
        // Below a height of 30 the label is placed as if the button were 30 high: at 20 it sits at
        // 15 + 2 = 17, at 110 it sits at 55 + 2 = 57.
        EXPECT_DOUBLE_EQ(b->labelObject()->y(), std::max(c.h, 30.0) / 2 + 2);
    }
}

TEST(WidgetButton, TheFlatThemeFadesTheLabelIn50Ms) {
    Screen s;
    // The theme is set before the button is created and lives in this app's widget module, so
    // other tests are not affected.
    s.t->get<vl::WidgetModule>().setTheme(Value::record({{"flat", true}}));
    auto b = s.add({.width = 100, .height = 60, .shape = "rect"});
    s.touch(TouchPhase::Began, 160, 240);
    // The touch has already run one frame; three more let the fade finish, which is why the alpha
    // can be compared exactly.
    s.t->runtime().advanceFrames(3);
    EXPECT_DOUBLE_EQ(b->labelObject()->alpha(), 0.5);
    s.touch(TouchPhase::Ended, 160, 240);
    s.t->runtime().advanceFrames(3);
    EXPECT_DOUBLE_EQ(b->labelObject()->alpha(), 1);
}

TEST(WidgetButton, AnIncompleteLookIsRefusedWithTheButtonsOwnError) {
    Screen s;
    auto nine = looks()[1].options(s);
    // Each copy lacks a single field, so the message can only come from that gap.
    auto noWidth = nine, noHeight = nine, noSheet = nine;
    noWidth.width.reset();
    noHeight.height.reset();
    noSheet.sheet.reset();
    struct Case {
        ButtonOptions options;
        const char* message;
    };
    // The message depends on what else is given. A nine-slice look without its sheet gets the
    // general frame message, while a lone defaultFrame is told that the sheet is missing.
    const Case cases[] = {
        {noWidth, "ERROR: widget.newButton: width expected, got nil"},
        {noHeight, "ERROR: widget.newButton: height expected, got nil"},
        {noSheet, "ERROR: widget.newButton: 9 piece frame or default/over frame definition expected, got nil"},
        {ButtonOptions{.defaultFrame = 1}, "ERROR: widget.newButton: sheet definition expected, got nil"},
        {ButtonOptions{.overFrame = 2}, "ERROR: widget.newButton: defaultFrame definition expected, got nil"},
        {ButtonOptions{.overFile = "x.png"}, "ERROR: widget.newButton: defaultFile definition expected, got nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { (void)Button::create(*s.t, c.options); }), c.message);
    // No look at all: an empty group that takes no touches.
    auto empty = s.add({.label = "nothing"});
    EXPECT_EQ(empty->numChildren(), 0u);
    s.touch(TouchPhase::Began, 160, 240);
    EXPECT_EQ(s.beneath, 1);
}

TEST(WidgetButton, LoadingTheStyleModuleBindsTheGlobalWidgetToTheLibrarysControls) {
    Screen s;
    (void)s.t->get<vl::StyleModule>();
    // Loading the style module was enough to bind the global; nothing else in the test sets it.
    const Value widget = vl::global(*s.t, "widget");
    ASSERT_FALSE(widget.isNil());
    int released = 0;
    const Value button = widget.get("newButton").call(
        {Value::record({{"textOnly", true}, {"x", 160}, {"y", 240}, {"label", "Dyn"},
                        {"onRelease", Value(vl::Function([&](const vl::Args& a) {
                             EXPECT_EQ(a[0].get("phase"), Value("ended"));
                             // The event reaches dynamic callers as a record in which target and
                             // button are the same object.
                             EXPECT_EQ(a[0].get("target"), a[0].get("button"));
                             ++released;
                             return Value();
                         }))}})});
    // The dynamic value wraps the real Button, which is needed to put it on the stage and so
    // within reach of touches.
    auto b = vl::objectOf<Button>(button);
    ASSERT_TRUE(b);
    // Methods of a dynamic button take the button itself as their first argument.
    EXPECT_EQ(button.get("getLabel").call({button}), Value("Dyn"));
    EXPECT_EQ(button.get("_widgetType"), Value("button"));
    s.stage->insert(b);
    s.touch(TouchPhase::Began, 160, 240);
    s.touch(TouchPhase::Ended, 160, 240);
    EXPECT_EQ(released, 1);
}

}  // namespace
