// VLStyle's buttons, border frames, boxes, headers, holders, page markers and the level bar on
// the game's own art (the General, Tiles and Shop sheets the build draws, the life bar's mask):
// their geometry cases, the factories' precedences, state buttons, table and scroll views, the level
// bar's timings, queue and sounds on the virtual clock, and a golden picture of a panel made of
// them, tests/data/golden/style-controls.png. Regenerate it after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_vllibrary --gtest_filter='StyleControls.*'
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/audio/AudioBackend.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/render/Picture.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/SoundFiles.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/StyleArt.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScrollList.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLStateButton.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTable.hpp"

namespace {

using testing_support::errorOf;
using vl::Value;
using namespace vl::VLStyle;

using testing_support::barBuilder;
using testing_support::color;
using testing_support::frameOf;

// An App whose default style sheet names the game's art.
struct Styled {
    // Holds the App and, through t.dir, the folder the sound tests write their files to. Tests
    // reach the App as *s.t.
    testing_support::TestApp t;
    Styled() {
        t->console().capture();
        testing_support::installGameSheets(*t);
        // Text styles are keyed by number because the other styles name them that way: the header
        // takes 1, the holder 2 and the level bar 3. Renumbering one here means changing those
        // references too.
        Value text = Value::table();
        text.set(1, Value::record({{"font", "cartwheel"}, {"size", 24}, {"color", color(1, 1, 1)}}));
        text.set(2, Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(0.45, 0.25, 0.1)}}));
        Value buttons = Value::table();
        auto pill = [](const char* stem, const char* align) {
            Value b = testing_support::gameButtonStyle(stem);
            // Both styles get the same label offset and differ in alignment, left for 1 and center
            // for 2. The button tests use that difference to tell whether an alignment came from
            // the style, the caller or a state.
            b.set("labelYOffset", -3);
            b.set("labelAlign", align);
            return b;
        };
        buttons.set(1, pill("bt_style1", "left"));
        buttons.set(2, pill("bt_style2", "center"));
        Value border = Value::table();
        border.set(1, testing_support::gameBorderStyle());
        Value box = Value::table();
        box.set(1, Value::record({{"color", color(1, 0.965, 0.886)},
                                  {"inset", Value::record({{"left", 14}, {"top", 14}, {"right", 14}, {"bottom", 14}})},
                                  {"border", 1}}));
        // Gives only the left inset on purpose: the box test checks that the sides left out are
        // written back into this table as 0.
        box.set(2, Value::record({{"color", color(0, 0, 0)}, {"inset", Value::record({{"left", 10}})}}));
        Value header = Value::table();
        header.set(1, Value::record({{"image", frameOf("General", "Tiles", "box_title")}, {"text", 1}, {"yOffset", -2}}));
        Value holder = Value::table();
        // The label is anchored at its right edge (anchorX 1), which is what lets a longer value
        // grow leftwards in the holder test.
        holder.set(1, Value::record({{"image", frameOf("General", "General", "holder_bg_score")},
                                     {"text", 2},
                                     {"anchorX", 1},
                                     {"xOffset", 100},
                                     {"yOffset", -4}}));
        Value marker = Value::table();
        marker.set(1, Value::record({{"defaultImage", frameOf("ScreenShop", "Shop", "upgrade_bullet_off")},
                                     {"overImage", frameOf("ScreenShop", "Shop", "upgrade_bullet_on")}}));
        // White lettering with a dark shadow below it, and the life bar's mask over a fill of its size.
        text.set(3, Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(1, 1, 1)}, {"shadowStyle", 4},
                                   {"shadowOffset", Value::record({{"x", 0}, {"y", 2}})}}));
        // The shadow of text style 3, which names it by number through shadowStyle. It is a full
        // text style of its own, with the same font and size so that the two layers line up.
        text.set(4, Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(0.1, 0.2, 0.45)}}));
        Value levelBar = Value::table();
        // The track is 204 by 28 and the fill 200 by 24, so a centred fill leaves a rim of 2 on
        // every side. The fill's width has to agree with kMinX, which hides it by moving it 200 to
        // the left.
        levelBar.set(1, Value::record({{"text", 3},
                                       {"background", barBuilder(204, 28, true)},
                                       {"fill", barBuilder(200, 24, false)},
                                       {"mask", "assets/General/mask_life_bar"}}));
        Value tableView = Value::table();
        tableView.set(1, Value::record({{"orientation", "horizontal"}}));
        // An orientation the table view factory does not build. It is here so that a test can ask
        // for style 2 and get nothing back.
        tableView.set(2, Value::record({{"orientation", "diagonal"}}));
        // The style ids used in the tests are looked up in this global, so it is set last, once
        // every table above is filled, and before a test calls a factory.
        vl::setGlobal(*t, "configVLStyle",
                      Value::record({{"text", text}, {"buttons", buttons}, {"border", border}, {"box", box},
                                     {"header", header}, {"holder", holder}, {"pageMarker", marker}, {"levelBar", levelBar},
                                     {"tableView", tableView}, {"cell", Value::record({{1, Value::record({{"boxStyle", 1}})}})}}));
    }
};

// Covers two layers: the button itself, whose size comes from its frame when the caller gives
// none, and getButtonParamsForStyle, which turns a style into plain options with the image name
// resolved to a frame number.
TEST(StyleControls, ButtonsTakeTheirSizeFromTheReleasedFrameAndTheCallerWins) {
    Styled s;
    int released = 0;
    auto plain = newButton(*s.t, {.onRelease = [&](const engine::widget::ButtonEvent&) { ++released; }});
    EXPECT_EQ(plain->id(), "bt");
    EXPECT_EQ(plain->getLabel(), "");
    EXPECT_DOUBLE_EQ(plain->x(), 0);
    EXPECT_DOUBLE_EQ(plain->lookWidth(), 135);
    EXPECT_DOUBLE_EQ(plain->lookHeight(), 79);
    // Style 1 asks for a left label, yet the label sits at the middle of the 135 wide frame, 67.5.
    // Alignment has to come from the caller, as the next button shows.
    EXPECT_DOUBLE_EQ(plain->labelObject()->x(), 135 / 2.0) << "a style's labelAlign is not newButton's";
    auto sized = newButton(*s.t, {.label = "GO", .width = 200, .height = 90, .labelAlign = "left"});
    // The label's x is its centre, so taking off half its width gives its left edge. With
    // labelAlign left that edge lies 10 in from the button's own left edge.
    EXPECT_DOUBLE_EQ(sized->labelObject()->x() - sized->labelObject()->width() / 2, 10);

    // Asks for the options alone, without making a button. Style 2 has no width of its own in the
    // sheet built above, and the 195 here comes with its art.
    const Value options = s.t->get<vl::StyleModule>().getButtonParamsForStyle(2, {});
    EXPECT_EQ(options.get("width"), Value(195));
    EXPECT_EQ(options.get("font"), Value("cartwheel")) << "every key of the style reaches the button";
    EXPECT_TRUE(options.get("defaultFrame").isNumber());
    // A style may also be passed as a table instead of an id. The message ends with the image name
    // that was not found, on a line of its own.
    EXPECT_EQ(errorOf([&] {
                  Value bad = frameOf("General", "General", "");
                  bad.set("defaultImage", "bt_nothing");
                  bad.set("overImage", "bt_style1_pressed");
                  (void)s.t->get<vl::StyleModule>().getButtonParamsForStyle(Value(bad), {});
              }),
              "ERROR : VLStyle : Cant find button image frame\nbt_nothing");
}

// Goes through the module value and a record, as a dynamic caller would, because the point is what
// the call leaves behind in that record.
TEST(StyleControls, StateButtonsTakeTheirStylesLabelBoxAndWriteTheOptionsIntoTheRecord) {
    Styled s;
    const Value style = vl::require(*s.t, std::string(vl::modules::VLStyle.full()));
    // Three cases side by side: a style's alignment with none in the state, a style's against the
    // state's own, and a state with neither style nor state value that brings only its label
    // width.
    Value record = Value::record({{"states", Value::array({Value::record({{"state", true}, {"label", "ON"}, {"style", 1}}),
                                                           Value::record({{"state", false}, {"label", "OFF"}, {"style", 2},
                                                                          {"labelAlign", "right"}}),
                                                           Value::record({{"label", "?"}, {"labelWidth", 40}})})},
                                  {"initialState", false},
                                  {"x", 100},
                                  {"y", 50}});
    const Value made = style.get("newStateButton").call({record});
    auto button = made.asObjectOf<vl::StateButton>();
    ASSERT_TRUE(button);
    // The initial state is matched by its value: false picks the second entry, although the first
    // one in the list is true.
    EXPECT_EQ(button->currentState(), Value(false));
    EXPECT_DOUBLE_EQ(button->x(), 100);
    EXPECT_DOUBLE_EQ(button->y(), 50);
    // The caller's record holds the widget options of the states afterwards.
    const Value states = record.get("states");
    ASSERT_TRUE(states.isTable());
    EXPECT_EQ(states.get(1).get("label"), Value("ON"));
    EXPECT_EQ(states.get(1).get("labelAlign"), Value("left"));
    EXPECT_EQ(states.get(2).get("labelAlign"), Value("center")) << "the style's alignment wins over the state's";
    EXPECT_EQ(states.get(3).get("labelWidth"), Value(40)) << "the state's box where the style gives none";
    // The id was not in the state given above. It is the default id of a button, which shows that
    // the whole set of options was written back and not just the label keys.
    EXPECT_EQ(states.get(1).get("id"), Value("bt"));
    // buttons() counts from 0 while the record's states count from 1, so index 1 here is the same
    // state as states.get(2).
    EXPECT_EQ(button->buttons()[1]->getLabel(), "OFF");
}

// Style ids for table views lead to a vl scroll list, or to a null pointer when the orientation is
// not supported, so callers have to check the result. Scroll views are the plain widget, with the
// style's settings applied.
TEST(StyleControls, TableViewsAreScrollListsOfTheirStyleAndScrollViewsTheWidgets) {
    Styled s;
    // Every item is the same 100 by 60 rectangle. The two numbers passed in are ignored, since the
    // test only counts the items.
    auto cell = [](double, double) -> engine::DisplayObjectPtr { return engine::Rect::create(100, 60); };
    Value record = Value::record({{"style", 1}, {"numItems", 3}, {"itemCallback", vl::functionValue(*s.t, "test", "cell", cell)},
                                  {"x", 160}, {"y", 240}});
    auto list = s.t->get<vl::StyleModule>().newTableView(record);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->itemsGroup()->axis(), vl::ScrollAxis::Horizontal);
    // The record said x, and the list reads centerX. The factory writes the new key into the
    // caller's own table, so a record used twice carries the keys of its first use.
    EXPECT_EQ(record.get("centerX"), Value(160)) << "the caller's record becomes the list's options";
    EXPECT_EQ(list->getItems().size(), 3u);
    // A style of another orientation makes nothing.
    EXPECT_EQ(s.t->get<vl::StyleModule>().newTableView(Value::record({{"style", 2}})), nullptr);
    // Cell styles are looked up the same way, by id in the sheet's cell table, and come back as a
    // table to read from.
    EXPECT_EQ(s.t->get<vl::StyleModule>().getCellStyle(1, {}).get("boxStyle"), Value(1));

    auto view = s.t->get<vl::StyleModule>().newScrollView({.style = Value::record({{"hideBackground", true}}), .top = 40,
                                                           .left = 10, .width = 300, .height = 200, .scrollHeight = 600});
    EXPECT_DOUBLE_EQ(view->x(), 10);
    EXPECT_DOUBLE_EQ(view->y(), 40);
    EXPECT_FALSE(view->background()->isVisible());
    // The content is 600 high in a window of 200, so it can move up by at most 600 - 200 = 400.
    // The request for -1000 stops at -400.
    view->scrollToPosition(0, -1000);
    EXPECT_DOUBLE_EQ(view->getContentPosition().y, -400) << "held to the content's size";
}

// The border is centred on its own origin, so a 220 by 300 frame runs from -110 to 110 and from
// -150 to 150. The positions below are counted from those edges.
TEST(StyleControls, BorderEdgesStretchBetweenTheirInsetsAndCornersKeepTheirSize) {
    Styled s;
    auto frame = newBorder(*s.t, {.x = 0, .y = 0, .width = 220, .height = 300});
    ASSERT_EQ(frame->numChildren(), 9u);
    // The children are found by index, so this test depends on the insertion order: the four edges
    // follow child 0, then come the four corners. Another order in the factory would break these
    // lines first.
    const auto top = frame->child(1), left = frame->child(3), topLeft = frame->child(5), bottomRight = frame->child(7);
    // The corners take 52 at either end: 220 - 2 * 52 = 116 is left for the top edge, and 300 - 2
    // * 52 = 196 for the left one.
    EXPECT_NEAR(top->contentWidth(), 116, 1e-9);
    EXPECT_NEAR(top->x(), 0, 1e-9);
    EXPECT_NEAR(top->y(), -150 + top->contentHeight() / 2, 1e-9);
    EXPECT_NEAR(left->contentHeight(), 196, 1e-9);
    // A corner is 52 wide and placed by its centre, so it lies 26 in from the outer edge: -110 +
    // 26 = -84.
    EXPECT_NEAR(topLeft->x(), -110 + 26, 1e-9);
    EXPECT_NEAR(bottomRight->y(), 150 - 26, 1e-9);
    EXPECT_NEAR(frame->contentWidth(), 220, 1e-9);
    // Narrower than the horizontal insets: no horizontal edges, the corners still drawn.
    auto narrow = newBorder(*s.t, {.width = 100, .height = 300});
    // A width of 100 is less than the 104 the two corners' insets need, so the top and bottom
    // edges are left out. What remains is child 0, two vertical edges and four corners, 7 in all.
    EXPECT_EQ(narrow->numChildren(), 1u + 2 + 4);
}

// The inset moves only the background. The border keeps the full width and the centre of the box,
// whatever the inset is.
TEST(StyleControls, ABoxInsetsItsBackgroundAndFramesItsWholeSize) {
    Styled s;
    Value style = Value::record({{"color", color(1, 0, 0)},
                                 {"inset", Value::record({{"left", 10}, {"right", 20}, {"top", 5}, {"bottom", 15}})},
                                 {"border", 1}});
    auto box = newBox(*s.t, {.style = Value(style), .x = 0, .y = 0, .width = 240, .height = 200});
    // Width 240 - 10 - 20 = 210 and height 200 - 5 - 15 = 180. Uneven insets also shift the centre
    // by half their difference: (10 - 20) / 2 = -5 across and (5 - 15) / 2 = -5 down.
    EXPECT_NEAR(box->background()->width(), 210, 1e-9);
    EXPECT_NEAR(box->background()->height(), 180, 1e-9);
    EXPECT_NEAR(box->background()->x(), -5, 1e-9);
    EXPECT_NEAR(box->background()->y(), -5, 1e-9);
    ASSERT_TRUE(box->border());
    EXPECT_NEAR(box->border()->contentWidth(), 240, 1e-9);
    EXPECT_NEAR(box->border()->x(), 0, 1e-9);
    // A partial inset gains its other sides in the sheet itself.
    (void)newBox(*s.t, {.style = 2, .width = 50, .height = 50});
    // Read back from the global after the call, since the completed inset has to show up in the
    // shared sheet and not only in the box just made.
    const Value inset = vl::global(*s.t, "configVLStyle").get("box").get(2).get("inset");
    EXPECT_EQ(inset.get("top"), Value(0));
    EXPECT_EQ(inset.get("bottom"), Value(0));
    // A box of another sheet finds its border and background by name in that sheet.
    const Value sheet = Value::record(
        {{"box", Value::record({{"Panel", Value::record({{"background", "Clear"}, {"border", "Thin"}})}})},
         {"background", Value::record({{"Clear", Value::record({{"color", color(0, 0, 0)}})}})},
         {"border", Value::record({{"Thin", vl::global(*s.t, "configVLStyle").get("border").get(1)}})}});
    // Here the style and its parts are keyed by name instead of number. The background named Clear
    // has no inset, so it fills the whole 120, the same as the border.
    auto own = newBox(*s.t, {.style = "Panel", .styleSheet = sheet, .x = 0, .y = 0, .width = 120, .height = 80});
    ASSERT_TRUE(own->border());
    EXPECT_NEAR(own->border()->contentWidth(), 120, 1e-9);
    EXPECT_NEAR(own->background()->width(), 120, 1e-9);
}

TEST(StyleControls, AHeaderCentresItsLabelAndAHolderKeepsItsAnchoredEdge) {
    Styled s;
    auto header = newHeader(*s.t, {.style = 1, .label = "OPTIONS", .x = 160, .y = 100});
    const auto bounds = header->contentBounds();
    // The middle of the drawn bounds is checked and not x alone, so a label sticking out to one
    // side would be noticed.
    EXPECT_NEAR((bounds.xMin + bounds.xMax) / 2, 160, 1e-6);
    header->setText("PAUSE");
    // The cast to plain Text holds because text style 1 has no shadowStyle. A header style with a
    // shadow would need the handling found in labelOf.
    EXPECT_EQ(static_cast<engine::Text&>(*header->label()).text(), "PAUSE");
    EXPECT_NEAR(header->label()->y(), -2, 1e-9);

    auto holder = newHolder(*s.t, {.label = "12", .x = 160, .y = 300});
    // The right edge is measured with the short value first and compared after the change.
    // Comparing x would not prove it, as x is only where the anchor sits.
    const double right = holder->label()->contentBounds().xMax;
    holder->setValue("123456");
    EXPECT_NEAR(holder->label()->contentBounds().xMax, right, 1e-6);
    EXPECT_GT(holder->label()->width(), 40) << "the longer value grew to the left";
}

TEST(StyleControls, PageMarkerDotsAndTheCurrentOne) {
    Styled s;
    auto marker = newPageMarker(*s.t, {.pageNumber = 3, .x = 160, .y = 400});
    ASSERT_EQ(marker->markers().size(), 3u);
    // Dots stand 10 apart, starting at 0 inside the group. With three dots the middle one is at
    // 10, and the group is shifted so that this dot lands on the requested x.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(marker->markers()[i]->x(), 10.0 * i);
    EXPECT_NEAR(marker->markers()[1]->localToContent(0, 0).x, 160, 1e-9) << "centred on the middle dot";
    // Indices count from 1: the third dot is at (3 - 1) * 10 = 20. After the out-of-range requests
    // 0 and 4 below, the marker is still on that last dot.
    marker->setIndex(3);
    EXPECT_DOUBLE_EQ(marker->currentMarker()->x(), 20);
    marker->setIndex(0);
    marker->setIndex(4);
    EXPECT_DOUBLE_EQ(marker->currentMarker()->x(), 20);
    auto none = newPageMarker(*s.t, {});
    EXPECT_EQ(none->numChildren(), 1u);
    // The lower bound less half the marker's height is the marker's centre. With no position given
    // it falls at 480, the height of the stage.
    EXPECT_NEAR(none->contentBounds().yMax - none->currentMarker()->contentHeight() / 2, 480, 1e-6) << "the bottom edge";
}

// ---- the level bar ----

// A fill of 200 that slides in from the left under the mask: hidden at -200, whole at 0.
constexpr double kMinX = -200, kMaxX = 0;

// Reads the shown text for both kinds of label: a plain Text, or a ShadowText whose lettering is
// its main() part. The second cast is unchecked, so the label must be one of these two.
std::string labelOf(const vl::LevelBar& bar) {
    const auto& label = *bar.levelTextLabel();
    if (auto* plain = dynamic_cast<const engine::Text*>(&label)) return plain->text();
    return static_cast<const engine::Text&>(*static_cast<const vl::ShadowText&>(label).main()).text();
}

// An App of the styled sheet whose audio runs on the silent back end, and a bar in it.
struct LevelRig : Styled {
    std::shared_ptr<vl::LevelBar> bar;
    // The base class has set the style sheet by the time this body runs, which newLevelBar needs.
    // The default parameters give only the two ends of the fill's path and leave the rest to the
    // factory.
    explicit LevelRig(vl::LevelBarParams p = {.minX = kMinX, .maxX = kMaxX}) {
        // Put in place before the bar is made and before a sound is played, so that everything
        // that follows uses the silent back end.
        t->put<engine::Audio>(std::make_shared<engine::Audio>(*t, std::make_unique<engine::NullAudioBackend>()));
        bar = newLevelBar(*t, p);
    }
    vl::SoundInfoPtr sound(const std::string& name) {
        // Five seconds is longer than any fill that carries a sound in these tests, so a sound
        // that has gone quiet was stopped by the bar and did not simply run out.
        return vl::makeSound({.file = testing_support::writeWavMs(t.dir.file(name + ".wav"), 5000)});
    }
    // The channel that plays the record now, 0 when none does.
    int channelOf(const vl::SoundInfoPtr& s) {
        // Both conditions count: the channel has to be assigned to this very record, compared by
        // pointer, and has to be playing. Channels start at 1, which leaves 0 free to mean none.
        for (int c = 1; c <= 32; ++c)
            if (t->get<vl::VLAudio>().soundOn(c) == s && t->get<engine::Audio>().isChannelPlaying(c)) return c;
        return 0;
    }
    // Runs a single frame that is delta milliseconds long. A test can therefore jump straight to
    // the moment it wants to look at without waiting for real time.
    void ms(double delta) { t->runtime().runFrame(delta); }
    double fillX() const { return bar->fill()->x(); }
};

TEST(StyleControls, ALevelBarShowsItsLevelAndFillsAtTwelveMillisecondsAPoint) {
    LevelRig r;
    auto& bar = *r.bar;
    EXPECT_EQ(labelOf(bar), "LEVEL 01");
    EXPECT_EQ(bar.levelString(12), "LEVEL 12");
    // With no initial percent the bar is at 0, and the fill stands one full width to the left,
    // outside the mask.
    EXPECT_DOUBLE_EQ(r.fillX(), kMinX);
    EXPECT_FALSE(bar.isBusy());
    EXPECT_EQ(bar.currentPercent(), 0.0);
    // The label ends at the origin; the bar begins xOffset to its right, yOffset above its middle.
    const auto& label = *bar.levelTextLabel();
    EXPECT_DOUBLE_EQ(label.anchorX(), 1);
    EXPECT_DOUBLE_EQ(label.x(), 0);
    const auto& background = *bar.child(1);
    EXPECT_NEAR(background.x() - background.contentWidth() / 2, 5, 1e-9);
    EXPECT_NEAR(background.y(), -3, 1e-9);
    EXPECT_NEAR(bar.child(2)->x(), background.x(), 1e-9) << "the masked fill lies on the background";

    // 50 % from 0 % is 600 ms, linear; the bar stays where it stands meanwhile.
    const engine::Point origin = bar.localToContent(background.x(), background.y());
    bar.setPercentComplete(50);
    EXPECT_TRUE(bar.isBusy());
    r.ms(300);
    // Half of the 600 ms gives 25 %, and each percent is 2 units of the 200: -200 + 25 * 2 = -150.
    // The next two steps check the end to the millisecond, still busy at 599 and done at 600.
    EXPECT_NEAR(r.fillX(), -150, 1e-6);
    EXPECT_NEAR(bar.localToContent(background.x(), background.y()).x, origin.x, 1e-9);
    r.ms(299);
    EXPECT_TRUE(bar.isBusy());
    r.ms(1);
    EXPECT_DOUBLE_EQ(r.fillX(), -100);
    EXPECT_FALSE(bar.isBusy());
    // A fall takes no time: it arrives at the next frame.
    bar.setPercentComplete(20);
    r.ms(1);
    // 20 % is -200 + 20 * 2 = -160.
    EXPECT_DOUBLE_EQ(r.fillX(), -160);

    // A label of another width keeps its right end.
    const double right = label.contentBounds().xMax;
    // The format pads to two digits and does not cut, so 123 is written in full and makes the
    // label wider.
    bar.setLevelString(123);
    EXPECT_EQ(labelOf(bar), "LEVEL 123");
    EXPECT_NEAR(label.contentBounds().xMax, right, 1e-6);

    // Another format and a start level and percent.
    LevelRig other({.levelStringFormat = "LV.%d", .initialLevel = 7, .initialPercent = 25, .minX = kMinX, .maxX = kMaxX});
    EXPECT_EQ(labelOf(*other.bar), "LV.7");
    // The initial percent is set directly: -200 + 25 * 2 = -150 before a frame has run, with the
    // bar not busy.
    EXPECT_DOUBLE_EQ(other.fillX(), -150);
    EXPECT_FALSE(other.bar->isBusy());
}

// The first request starts at once because the bar is idle, so only the two after it wait in the
// buffer. The log shows when each hook ran, the list of frames what a player would have seen.
TEST(StyleControls, LevelBarRequestsMadeWhileFillingPlayInTheOrderMade) {
    LevelRig r;
    auto& bar = *r.bar;
    std::vector<std::string> log;
    // The callback writes down the label as it is at that moment, which proves that the new level
    // is already shown when the caller is told.
    bar.levelUp({.level = 2, .callback = [&] { log.push_back("up 2 " + labelOf(bar)); },
                 .onStart = [&] { log.push_back("start 2"); }});
    bar.levelUp(3, [&] { log.push_back("up 3 " + labelOf(bar)); });
    bar.setPercentComplete({.percent = 30, .onStart = [&] { log.push_back("start 30"); }});
    EXPECT_EQ(bar.actionBuffer().size(), 2u);
    // What the bar shows after each frame, repeats left out: full, empty, or moving between.
    std::vector<std::string> shown;
    // The three fills take 1200, 1200 and 360 ms at 12 ms a point. 400 frames at 60 a second cover
    // about 6.7 seconds, well past the end of the queue.
    for (int frame = 0; frame < 400; ++frame) {
        r.ms(1000.0 / 60);
        const double x = r.fillX();
        // Exact comparison works because a fill lands on its target value and not near it. 30 % is
        // -200 + 30 * 2 = -140.
        const std::string where = x == kMaxX ? "full" : x == kMinX ? "empty" : x == -140 ? "30" : "moving";
        const std::string now = labelOf(bar) + " " + where;
        if (shown.empty() || shown.back() != now) shown.push_back(now);
    }
    // Each level-up shows a full bar with the new level, then an empty one, and only then moves
    // again. Skipping one of these frames would make the change of level hard to see.
    EXPECT_EQ(shown, (std::vector<std::string>{"LEVEL 01 moving", "LEVEL 02 full", "LEVEL 02 empty", "LEVEL 02 moving",
                                               "LEVEL 03 full", "LEVEL 03 empty", "LEVEL 03 moving", "LEVEL 03 30"}));
    EXPECT_EQ(log, (std::vector<std::string>{"start 2", "up 2 LEVEL 02", "up 3 LEVEL 03", "start 30"}));
    EXPECT_FALSE(bar.isBusy());
    EXPECT_TRUE(bar.actionBuffer().empty());
    EXPECT_EQ(bar.currentPercent(), 30.0);

    // The queue is the caller's too: an action added waits for the next arrival without a callback.
    int ran = 0;
    bar.addCallbackToActionBuffer([&] { ++ran; });
    // Taking an action hands it over without running it and removes it from the queue. The second
    // take at the end therefore returns an empty function.
    auto taken = bar.getCallbackFromActionBuffer();
    ASSERT_TRUE(taken);
    taken();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(bar.getCallbackFromActionBuffer());
}

TEST(StyleControls, LevelBarSoundsPlayWhileFillingPauseWithTheBarAndLeaveTheListWhenStopped) {
    LevelRig r;
    auto& bar = *r.bar;
    auto& audio = r.t->get<engine::Audio>();
    const auto filling = r.sound("filling"), full = r.sound("full");
    bar.levelUp({.level = 2, .sound = full, .barSound = filling, .soundVolume = 0.8, .barSoundVolume = 0.4});
    // Looked up without running a frame, since the fill's sound starts together with the request
    // when the bar is idle. The channel number is kept to check the same channel through pause and
    // resume.
    const int channel = r.channelOf(filling);
    ASSERT_NE(channel, 0);
    EXPECT_NEAR(audio.getVolume(channel), 0.4, 1e-9);
    EXPECT_EQ(bar.sounds(), std::vector<vl::SoundInfoPtr>{filling});
    // A level-up from 0 % takes 100 * 12 = 1200 ms, so 600 ms is exactly half way.
    r.ms(600);
    const double halfway = r.fillX();
    EXPECT_NEAR(halfway, -100, 1e-6);
    // Paused, the fill and its sound hold; resumed, both go on.
    bar.pause();
    r.ms(500);
    EXPECT_DOUBLE_EQ(r.fillX(), halfway);
    EXPECT_TRUE(audio.isChannelPaused(channel));
    bar.resume();
    EXPECT_FALSE(audio.isChannelPaused(channel));
    // The 500 ms spent paused do not count: another 600 ms are still needed to complete the 1200.
    r.ms(600);
    // Full: the bar sound stops and leaves the list, the level-up sound plays at its volume.
    EXPECT_EQ(labelOf(bar), "LEVEL 02");
    EXPECT_EQ(r.channelOf(filling), 0);
    EXPECT_TRUE(bar.sounds().empty()) << "the list holds only the sounds of running fills";
    const int fullChannel = r.channelOf(full);
    ASSERT_NE(fullChannel, 0);
    EXPECT_NEAR(audio.getVolume(fullChannel), 0.8, 1e-9);

    // A not-animated fill has nothing to accompany: it plays no sound.
    bar.setPercentComplete({.percent = 10, .sound = filling, .notAnimated = true});
    EXPECT_EQ(r.channelOf(filling), 0);
    EXPECT_TRUE(bar.sounds().empty());
}

TEST(StyleControls, ALevelBarMovesOnAfterStopAndAfterAFillWithACallback) {
    LevelRig r;
    auto& bar = *r.bar;
    // A fill with a callback: the request that waited behind it still plays.
    int called = 0;
    bar.setPercentComplete(40, [&] { ++called; });
    bar.setPercentComplete(80);
    // 40 points take 480 ms. In the frame that ends this fill the callback runs and the waiting
    // request starts, so the bar is busy again at once. That one covers another 40 points in the
    // same time.
    r.ms(480);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(bar.isBusy()) << "the waiting fill began";
    r.ms(480);
    EXPECT_DOUBLE_EQ(r.fillX(), bar.fillXFor(80));
    EXPECT_FALSE(bar.isBusy());

    // stop: the fill ends where it stands, its sound with it, the waiting requests are dropped.
    const auto filling = r.sound("filling");
    int upCalled = 0;
    bar.setPercentComplete({.percent = 100, .sound = filling});
    bar.levelUp(5, [&] { ++upCalled; });
    r.ms(120);
    bar.stop();
    const double stoppedAt = r.fillX();
    // From 80 to 100 would take 240 ms. Stopped after 120, the fill stands half way, at 90 %.
    EXPECT_NEAR(stoppedAt, bar.fillXFor(90), 1e-6);
    EXPECT_FALSE(bar.isBusy());
    EXPECT_TRUE(bar.actionBuffer().empty());
    EXPECT_TRUE(bar.sounds().empty());
    EXPECT_EQ(r.channelOf(filling), 0);
    // Much longer than the rest of the fill and the dropped level-up would need together. An
    // unmoved fill, an uncalled callback and the old label show that nothing was left running.
    r.ms(2000);
    EXPECT_DOUBLE_EQ(r.fillX(), stoppedAt);
    EXPECT_EQ(upCalled, 0);
    EXPECT_EQ(labelOf(bar), "LEVEL 01");
    // The next request plays at once, timed from where the fill stood.
    bar.setPercentComplete(95);
    EXPECT_TRUE(bar.isBusy());
    // From 90 to 95 is 5 * 12 = 60 ms. Had the bar counted from the target of the stopped fill,
    // 100, this would have been a fall and not a timed rise.
    r.ms(60);
    EXPECT_DOUBLE_EQ(r.fillX(), bar.fillXFor(95));
    EXPECT_FALSE(bar.isBusy());
}

TEST(StyleControls, ALevelBarNamesTheImageItCannotMake) {
    struct Case {
        const char* key;
        Value image;
        std::string error;
    };
    // One failure of each kind: a key that is absent, a builder that throws and an image file that
    // does not exist. The last line of the message is nil, the builder's own text or the path in
    // quotes.
    const Case cases[] = {
        {"background", Value(), "ERROR : VLStyle : newLevelBar - Cant find level bar background\nnil"},
        {"fill", Value(vl::Function([](const vl::Args&) -> Value { throw vl::Error("no art"); })),
         "ERROR : VLStyle : newLevelBar - Cant find level bar fill\nno art"},
        {"mask", Value("assets/General/no_such_mask"),
         "ERROR : VLStyle : newLevelBar - Cant find level bar mask\n\"assets/General/no_such_mask\""},
    };
    for (const Case& c : cases) {
        Styled s;
        // The copy keeps the change out of the style in the global sheet. A shallow one is enough
        // because only a top-level key is replaced.
        Value style = vl::VLTable::shallowcopy(vl::global(*s.t, "configVLStyle").get("levelBar").get(1));
        style.set(c.key, c.image);
        EXPECT_EQ(errorOf([&] { (void)newLevelBar(*s.t, {.style = style}); }), c.error) << c.key;
    }
    Styled s;
    EXPECT_EQ(errorOf([&] { (void)newLevelBar(*s.t, {.style = 9}); }),
              "ERROR : VLStyle : newLevelBar - Style ID 9 gave rise to non-table style nil");
}

// The same bar used through values: fields are read by name, and methods are called with the bar
// itself as the first argument.
TEST(StyleControls, ADynamicLevelBarCompletesItsRecordAndTakesRecordRequests) {
    LevelRig r;
    // Only two keys are given. The factory adds its defaults to this same table, so the checks
    // below read the record and not the bar.
    Value record = Value::record({{"minX", kMinX}, {"initialLevel", 4}});
    const Value style = vl::require(*r.t, std::string(vl::modules::VLStyle.full()));
    const Value bar = style.get("newLevelBar").call({record});
    EXPECT_EQ(record.get("levelStringFormat"), Value("LEVEL %02d"));
    EXPECT_EQ(record.get("xOffset"), Value(5));
    EXPECT_EQ(record.get("yOffset"), Value(-3));
    EXPECT_EQ(record.get("style"), Value(1));
    EXPECT_EQ(bar.get("levelString").call({bar, 4}), Value("LEVEL 04"));
    EXPECT_EQ(bar.get("fill").get("minX"), Value(kMinX));
    int called = 0;
    Value request = Value::record({{"percent", 50}, {"callback", vl::Function([&](const vl::Args&) { return ++called, Value(); })}});
    // A request can be a record or, as in the next line, a bare number for the percent. The second
    // one waits, since the first takes 50 * 12 = 600 ms.
    bar.get("setPercentComplete").call({bar, request});
    bar.get("setPercentComplete").call({bar, 10});
    EXPECT_EQ(bar.get("isBusy"), Value(true));
    EXPECT_TRUE(bar.get("actionBuffer").isTable());
    r.ms(600);
    EXPECT_EQ(called, 1);
    // The waiting request is a fall from 50 to 10, which needs no time of its own but does need
    // one more frame to arrive.
    r.ms(1);
    EXPECT_EQ(bar.get("currentPercent"), Value(10));
    EXPECT_EQ(bar.get("isBusy"), Value(false));
    EXPECT_TRUE(bar.get("getCallbackFromActionBuffer").call({bar}).isNil());
}

TEST(StyleControls, APanelOfButtonsABoxHeaderHolderPageDotsAndALevelBar) {
    Styled s;
    auto& stage = *s.t->get<engine::Display>().stage();
    // Inserted first so that it lies behind everything else. The order of the insert calls below
    // is the drawing order.
    auto sky = newGradient(*s.t, {.style = Value::record({{"initialColor", color(0.55, 0.8, 1)},
                                                          {"finalColor", color(0.2, 0.45, 0.85)},
                                                          {"orientation", "up"}})});
    sky->setPosition(160, 240);
    stage.insert(sky);
    stage.insert(newBox(*s.t, {.x = 160, .y = 255, .width = 280, .height = 330}));
    stage.insert(newHeader(*s.t, {.style = 1, .label = "OPTIONS", .x = 160, .y = 95}));
    stage.insert(newButton(*s.t, {.style = 2, .label = "PLAY", .x = 160, .y = 175}));
    // Kept in a variable so that the press can be checked before the picture is taken.
    auto pressed = newButton(*s.t, {.style = 2, .label = "SHOP", .x = 160, .y = 250});
    stage.insert(pressed);
    auto holder = newHolder(*s.t, {.label = "0", .x = 160, .y = 335});
    holder->setValue("12345");
    stage.insert(holder);
    // The player's level over the panel, centred on what shows (the label and the track).
    auto level = newLevelBar(*s.t, {.initialLevel = 3, .initialPercent = 65, .y = 40, .minX = kMinX, .maxX = kMaxX});
    const double shownLeft = level->levelTextLabel()->contentBounds().xMin, shownRight = level->child(1)->contentBounds().xMax;
    // The label lies left of the bar's origin and the track right of it, so x alone would not
    // centre the pair. The bar is moved by the distance from the middle of both to 160.
    level->translate(160 - (shownLeft + shownRight) / 2, 0);
    stage.insert(level);
    auto dots = newPageMarker(*s.t, {.pageNumber = 4, .x = 160, .y = 395, .xOffset = 28});
    dots->setIndex(2);
    stage.insert(dots);
    // The second button is held down by a finger (the mouse acts the same).
    s.t->get<engine::TouchInput>().touchBegan(1, 160, 250);
    s.t->runtime().advanceFrames(2);
    // Checked before drawing, so that a press that did not register fails here with a clear cause
    // and not as a difference in the picture.
    ASSERT_TRUE(pressed->isPressed());

    engine::PictureRenderer renderer(*s.t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const engine::Picture picture = renderer.render();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(picture, "style-controls", 0.02, &message)) << message;
}

}  // namespace
