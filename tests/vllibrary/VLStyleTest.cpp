// The style sheet and its lookup, the styled texts and their counting, and the image factories.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Text.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using testing_support::errorOf;
using testing_support::TestApp;
using vl::Value;

// Exercises style lookup, text construction and counting, and the image factories against one
// small sheet that is stored in a global before each fixture test. Styles are resolved from ids,
// inline records or builders, and the factories then build display objects whose geometry, colours
// and error messages are compared exactly. Several tests repeat the same work through dynamic
// records to show that defaults are written back into the caller's record. Counting tests advance
// the runtime frame by frame, so their timing follows the virtual clock.
constexpr const char* kLoadingImage = "vllibrary/VLAssets/VLContentLoading/VLContentLoading-sheet.png";

Value color(double r, double g, double b, double a = 1) { return Value::array({r, g, b, a}); }

// Text styles 1, 5, 5.1, "Default", a shadowed 2 (two offsets) and 3 whose shadow id is missing.
Value smallSheet() {
    // Each size or colour differs where a test must tell styles apart, so changing a number here
    // shifts expectations further down. Style 1 is the one used when a text names no style.
    Value text = Value::table();
    text.set(1, Value::record({{"font", "cartwheel"}, {"size", 20}, {"color", color(1, 1, 1)}}));
    text.set(5, Value::record({{"size", 10}, {"color", color(1, 0, 0)}}));
    text.set(5.1, Value::record({{"size", 11}, {"color", color(0, 1, 0)}}));
    text.set("Default", Value::record({{"size", 12}, {"color", color(0, 0, 1)}}));
    // Style 2 points at style 9 for its shadow colour and gives two offsets, (1, 2) and (0, 4), so
    // it yields two shadows.
    text.set(2, Value::record({{"size", 16}, {"color", color(1, 1, 0)}, {"shadowStyle", 9},
                               {"shadowOffset", Value::array({Value::record({{"x", 1}, {"y", 2}}),
                                                              Value::record({{"x", 0}, {"y", 4}})})}}));
    text.set(9, Value::record({{"size", 16}, {"color", color(0, 0, 0, 0.5)}}));
    // Id 77 is deliberately absent from this category, which drives the warning path for shadows
    // instead of the error path for main styles.
    text.set(3, Value::record({{"size", 16}, {"color", color(1, 1, 1)}, {"shadowStyle", 77},
                               {"shadowOffset", Value::record({{"x", 1}})}}));
    Value background = Value::table();
    background.set(1, Value::record({{"color", color(0, 0, 0)}, {"width", 50}, {"height", 40}}));
    // Background 2 has a colour but no width or height, so a size must come from the caller.
    background.set(2, Value::record({{"color", color(0, 0, 0)}}));
    return Value::record({{"text", text}, {"background", background}});
}

// The members depend on their order: `t` must be constructed first because `style` and `console`
// are references obtained through it.
struct StyleFixture : ::testing::Test {
    TestApp t;
    vl::StyleModule& style = t->get<vl::StyleModule>();
    engine::Console& console = t->console();
    // The global has to be in place before a test body performs its first lookup, since that
    // lookup fixes the default sheet. Capturing starts here too, so tests can compare warnings as
    // text.
    void SetUp() override {
        console.capture();
        vl::setGlobal(*t, "configVLStyle", smallSheet());
    }
};

using StyleLookup = StyleFixture;

TEST_F(StyleLookup, IdsNamedInlineAndBuiltStyles) {
    // A nil sheet selects the default one, so this returns the "text" category of the sheet stored
    // by SetUp.
    const Value text = style.getStyleSheet(Value(), "text");
    struct Case {
        const char* what;
        vl::StyleRef ref;
        double size;
    };
    // The sizes are all different, so the size alone proves which style was found. Ids 5 and 5.1
    // must give 10 and 11; truncating the fractional id would give 10 twice.
    const Case cases[] = {
        {"a whole id", 5, 10},
        {"a fractional id is another style", 5.1, 11},
        {"a named style", "Default", 12},
        {"an inline record", Value::record({{"size", 30}}), 30},
        {"a C++ builder", std::function<Value()>([] { return Value::record({{"size", 31}}); }), 31},
        {"a dynamic builder", vl::functionValue(*t, "test", "builder", [] { return Value::record({{"size", 32}}); }), 32},
    };
    // The builders run inside getStyle, which hands back the record they return just as it does a
    // stored style.
    for (const Case& c : cases) EXPECT_EQ(style.getStyle(c.ref, text, "newText").get("size").asNumber(), c.size) << c.what;
}

TEST_F(StyleLookup, MessagesNameTheFunctionAndTheId) {
    const Value text = style.getStyleSheet(Value(), "text");
    struct Case {
        vl::StyleRef ref;
        const char* fn;
        std::string error;
    };
    // The function name passed to getStyle becomes part of the message. A numeric id is printed
    // bare and a string id in quotes, while a builder returning a non-table has its own wording
    // because there is no id to report.
    const Case cases[] = {
        {{}, "newText", "ERROR : VLStyle : newText - Trying to apply a style with ID nil"},
        {42, "newText", "ERROR : VLStyle : newText - Style ID 42 gave rise to non-table style nil"},
        {"Title", "newHeader", "ERROR : VLStyle : newHeader - Style ID \"Title\" gave rise to non-table style nil"},
        {std::function<Value()>([] { return Value(7); }), "newBox",
         "ERROR : VLStyle : newBox - Style builder function returned 7 instead of a table!"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { style.getStyle(c.ref, text, c.fn); }), c.error);
    // Allowing nothing: an absent reference is quiet, a missing id warns.
    EXPECT_TRUE(style.getStyle({}, text, "newText (shadow)", true).isNil());
    // This check must come before the next lookup, which does write a warning.
    EXPECT_TRUE(console.lines().empty());
    EXPECT_TRUE(style.getStyle("x", text, "newText (shadow)", true).isNil());
    // Taking the lines also compares the whole list, so a second or extra warning would fail the
    // test.
    EXPECT_EQ(console.take(),
              std::vector<std::string>{"WARNING : VLStyle : newText (shadow) - Style Id \"x\" gave rise to non-table style nil"});
    // A gradient by id under a sheet without that category.
    EXPECT_EQ(errorOf([&] { style.newGradient({.style = 1}); }),
              "ERROR : VLStyle : newGradient - Style ID 1 gave rise to non-table style nil");
    // An inline record needs no category in the sheet, so the gradient that failed by id succeeds
    // here. With no style at all it succeeds as well.
    EXPECT_TRUE(style.newGradient({.style = Value::record({{"orientation", "down"}})}));
    EXPECT_TRUE(style.newGradient({}));
}

TEST_F(StyleLookup, SheetsByRecordAndTheDefaultSheet) {
    const Value own = Value::record({{"text", Value::record({{1, Value::record({{"size", 44}})}})}});
    // The sheet passed in wins over the default one: id 1 has size 20 in the default sheet and 44
    // in this one.
    EXPECT_EQ(style.getStyle(1, style.getStyleSheet(own, "text"), "newText").get("size").asNumber(), 44);
    // The middle of the message contains the printed sheet, so only its start and its end are
    // compared. A result of 0 from rfind with position 0 means that the message begins with the
    // prefix.
    EXPECT_EQ(errorOf([&] { style.getStyleSheet(own, "box"); }).rfind("ERROR : VLStyle : getStyleSheet - style sheet ", 0), 0u);
    EXPECT_TRUE(errorOf([&] { style.getStyleSheet(own, "box"); }).ends_with(" has no field box"));
    // The first lookup fixed the default sheet; a later change of the global does not reach it.
    const Value first = style.defaultStyleSheet();
    vl::setGlobal(*t, "configVLStyle", own);
    EXPECT_EQ(style.defaultStyleSheet(), first);
    // An explicit configuration replaces the sheet even after the first lookup has fixed it,
    // unlike a change of the global.
    style.configureDefaultStyleSheet(own);
    EXPECT_EQ(style.defaultStyleSheet(), own);
    EXPECT_EQ(errorOf([&] { style.configureDefaultStyleSheet(Value(3)); }),
              "ERROR : VLStyle : configureDefaultStyleSheet - expected a table or a path, got 3 instead");
    EXPECT_EQ(style.defaultStyleSheet(), own) << "a failed configuration keeps the sheet";
}

TEST_F(StyleLookup, DynamicCallsCompleteTheCallersRecordWithFreshDefaults) {
    // The module is reached by its full name as dynamic code would reach it, so these calls pass
    // records instead of parameter structs.
    const Value module = vl::require(*t, std::string(vl::modules::VLStyle.full()));
    const Value first = Value::record({{"label", "PLAY"}});
    const Value text = module.get("newText").call({first});
    ASSERT_TRUE(vl::objectOf<engine::Text>(text));
    // The caller gave only a label. The remaining fields were written into that same record, which
    // is why they can be read from `first` after the call.
    EXPECT_EQ(first.get("style").asNumber(), 1);
    EXPECT_EQ(first.get("x").asNumber(), 0);
    EXPECT_EQ(first.get("anchorX").asNumber(), 0.5);
    EXPECT_EQ(first.get("anchorY").asNumber(), 0.5);
    // Tiled image records: a completed `image` record is the caller's own, never shared.
    const Value a = Value::record({{"width", 30}, {"image", Value::record({{"name", kLoadingImage}, {"width", 10}, {"height", 10}})}});
    // The second record has equal contents but its own nested `image` record, so a link between
    // the two could only come from the defaults being filled in.
    const Value b = Value::record({{"width", 30}, {"image", Value::record({{"name", kLoadingImage}, {"width", 10}, {"height", 10}})}});
    module.get("newTiledImage").call({a});
    module.get("newTiledImage").call({b});
    EXPECT_EQ(a.get("image").get("rotation").asNumber(), 0) << "the nested record is completed too";
    // Writing 45 into the first record would show up in the second if both had received one shared
    // default record.
    a.get("image").set("rotation", 45);
    EXPECT_EQ(b.get("image").get("rotation").asNumber(), 0);
    EXPECT_EQ(a.get("tileOffsetX").asNumber(), 0);
}

using StyledTexts = StyleFixture;

TEST_F(StyledTexts, PlainTextsTakeTheStyleAnchorAndPosition) {
    // No style is given, so style 1 applies: font "cartwheel" at size 20.
    auto text = std::dynamic_pointer_cast<engine::Text>(vl::VLStyle::newText(*t, {.label = "PLAY"}));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->font(), "cartwheel");
    EXPECT_EQ(text->fontSize(), 20);
    // The centre of the bounds lies at 0 because the default anchor is 0.5 and the default x is 0.
    // The tolerance absorbs rounding in the halved width.
    EXPECT_NEAR(text->contentBounds().xMin + text->contentBounds().width() / 2, 0, 1e-9);
    // The reference point takes precedence over the explicit anchorX of 0: centre right means
    // anchors 1 and 0.5. The position stays at x 10, so only the anchor is affected.
    auto right = vl::VLStyle::newText(*t, {.style = 5.1, .label = "x", .x = 10, .referencePoint = Value("referencePointCenterRight"), .anchorX = 0});
    EXPECT_EQ(right->anchorX(), 1);
    EXPECT_EQ(right->anchorY(), 0.5);
    EXPECT_EQ(right->x(), 10);
    EXPECT_EQ(std::get<engine::Color>(right->fill()), (engine::Color{0, 1, 0, 1}));
    // A shadow id the category lacks warns, and the text has no shadow.
    auto lone = vl::VLStyle::newText(*t, {.style = 3, .label = "x"});
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::Text>(lone));
    EXPECT_EQ(console.take(),
              std::vector<std::string>{"WARNING : VLStyle : newText (shadow) - Style Id 77 gave rise to non-table style nil"});
}

TEST_F(StyledTexts, ShadowsFollowTheirOffsetsBehindTheMainText) {
    auto shadowed = std::dynamic_pointer_cast<vl::ShadowText>(vl::VLStyle::newText(*t, {.style = 2, .label = "GO"}));
    ASSERT_TRUE(shadowed);
    ASSERT_EQ(shadowed->textShadows().size(), 2u);
    EXPECT_EQ(shadowed->child(2), shadowed->main()) << "the main text is in front";
    EXPECT_EQ(shadowed->child(0), shadowed->shadow()) << "the last offset's shadow is at the back";
    // The shadow positions are compared relative to the main text, so the test does not depend on
    // where the main text sits inside its group.
    const double mainX = shadowed->main()->x(), mainY = shadowed->main()->y();
    EXPECT_EQ(shadowed->textShadows()[0]->x() - mainX, 1);
    EXPECT_EQ(shadowed->textShadows()[0]->y() - mainY, 2);
    EXPECT_EQ(shadowed->textShadows()[1]->y() - mainY, 4);
    // The shadows take their fill from style 9, half-transparent black, and not from the yellow of
    // style 2.
    for (const auto& s : shadowed->textShadows())
        EXPECT_EQ(std::get<engine::Color>(s->fill()), (engine::Color{0, 0, 0, 0.5}));
    // A write through the dynamic face must reach the main text and the shadow alike, otherwise
    // the shadow would keep showing "GO".
    Value(std::static_pointer_cast<vl::Object>(shadowed)).set("text", "GONE");
    EXPECT_EQ(shadowed->main()->text(), "GONE");
    EXPECT_EQ(shadowed->shadow()->text(), "GONE");

    struct Case {
        Value offsets;
        std::vector<vl::TextOffset> expected;
    };
    // A single record gives one offset and an array gives one per entry, in order. A missing
    // coordinate counts as 0, so {x = 2} becomes (2, 0), and an empty table gives no offsets.
    const Case cases[] = {
        {Value::record({{"x", 0}, {"y", 0}}), {{0, 0}}},
        {Value::record({{"x", 2}}), {{2, 0}}},
        {Value::array({Value::record({{"y", 1}}), Value::record({{"x", 3}})}), {{0, 1}, {3, 0}}},
        {Value::table(), {}},
    };
    for (const Case& c : cases) {
        const auto got = vl::textOffsets(c.offsets, {});
        // The sizes are asserted first because the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.expected[i].x);
            EXPECT_EQ(got[i].y, c.expected[i].y);
        }
    }
}

TEST_F(StyledTexts, LineSpacedTextsReuseTheirLines) {
    // The label mixes "\r\n" with "\n". Splitting gives "one", an empty line and "two", and no
    // carriage return may remain in the first line.
    auto lines = vl::VLStyle::newLineSpacedText(*t, {.label = "one\r\n\ntwo"});
    ASSERT_EQ(lines->lines().size(), 2u) << "the empty line is dropped";
    // The lambda looks the line up again at each call, so it stays valid when setText adds lines
    // to the list.
    auto text = [&](std::size_t i) { return std::dynamic_pointer_cast<engine::Text>(lines->lines()[i]); };
    EXPECT_EQ(text(0)->text(), "one");
    EXPECT_EQ(text(1)->text(), "two");
    // The distance of 20 matches the font size of style 1, which applies because no style was
    // named. Three lines later span twice that, 40.
    EXPECT_EQ(text(1)->y() - text(0)->y(), 20);
    lines->setText("only");
    // Shortening the text keeps the surplus line object, emptied and hidden, for later use. The
    // list therefore does not shrink.
    EXPECT_EQ(lines->lines().size(), 2u);
    EXPECT_FALSE(text(1)->isVisible());
    EXPECT_EQ(text(1)->text(), "");
    // Three lines need the hidden second line and one new one. The reused line must become visible
    // again as well as take its new text.
    lines->setText("a\nb\nc");
    ASSERT_EQ(lines->lines().size(), 3u);
    EXPECT_TRUE(text(1)->isVisible());
    EXPECT_EQ(text(1)->text(), "b");
    EXPECT_EQ(text(2)->y() - text(0)->y(), 40);
    // The colour must also reach the third line, which was added after construction.
    lines->setFillColor({1, 0, 0, 1});
    EXPECT_EQ(std::get<engine::Color>(text(2)->fill()), (engine::Color{1, 0, 0, 1}));
}

// `ms` is an absolute clock time, not a duration. Whole frames are run, so the clock can end up to
// a frame past it, and a time already reached runs nothing. The small tolerance prevents an extra
// frame caused by rounding in the summed frame times.
void runTo(engine::App& app, double ms) {
    while (app.runtime().now() < ms - 1e-6) app.runtime().runFrame(engine::Runtime::kFrameMs);
}

TEST_F(StyledTexts, UpdatableTextsCountOnTheVirtualClock) {
    auto counter = vl::VLStyle::newUpdatableText(*t, {.value = 5});
    EXPECT_EQ(counter->text(), "5");
    int completions = 0;
    const double start = t->runtime().now();
    double doneAt = -1;
    // Counting from 5 to 105 in 1000 ms with a step every 20 ms makes 50 steps of 2 each.
    counter->setValue(100 + 5, 1000, 20, [&] {
        ++completions;
        doneAt = t->runtime().now();
    });
    EXPECT_EQ(counter->text(), "7") << "the first step shows at once";
    std::vector<std::string> shown{counter->text()};
    // The limit of 5000 ms ends the loop if the completion never comes, so a failure shows up as a
    // failed check and not as a hang.
    while (completions == 0 && t->runtime().now() < start + 5000) {
        t->runtime().runFrame(engine::Runtime::kFrameMs);
        // Frames and steps do not coincide, so a text is recorded only when it differs from the
        // last one.
        if (shown.back() != counter->text()) shown.push_back(counter->text());
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(counter->text(), "105");
    EXPECT_EQ(counter->value(), 105);
    // The values run 7, 9, up to 103, which makes 49, and then 105.
    EXPECT_EQ(shown.size(), 50u) << "49 intermediate values and the target";
    // The first step falls at 0 ms, so the fiftieth falls at 49 * 20 = 980 ms and not at 1000. The
    // upper bound allows one frame, because a due timer has to wait for the next frame.
    EXPECT_GE(doneAt - start, 980 - 1e-6);
    EXPECT_LE(doneAt - start, 980 + engine::Runtime::kFrameMs) << "a tick's cadence, although timers fire on frames";
    // No time: at once, synchronously; the same number: nothing at all.
    counter->setValue(3, 0, 20, [&] { ++completions; });
    EXPECT_EQ(counter->text(), "3");
    // The callback has run before setValue returned, since no frame was advanced in between.
    EXPECT_EQ(completions, 2);
    // The counter already stands at 3, so neither a count nor its completion follows, and the
    // total stays at 2.
    counter->setValue(3, 1000, 20, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    // A new count during a count goes on from where the first stood; the first never completes.
    bool firstDone = false;
    counter->setValue(103, 1000, 20, [&] { firstDone = true; });
    runTo(*t, t->runtime().now() + 200);
    // The value is read in mid-count, so the next target is derived from it. That target lies
    // below it and makes the new count run downwards.
    const double reached = counter->value();
    EXPECT_GT(reached, 3);
    counter->setValue(reached - 10, 100, 20);
    // 2000 ms is longer than the 1000 ms of the replaced count, so its completion would have been
    // seen had it still been running.
    runTo(*t, t->runtime().now() + 2000);
    EXPECT_FALSE(firstDone);
    EXPECT_DOUBLE_EQ(counter->value(), reached - 10);
}

TEST_F(StyledTexts, APausedCountResumesWhereItStood) {
    auto counter = vl::VLStyle::newUpdatableText(*t, {});
    counter->setValue(100, 1000, 20);
    // The times in this test are absolute: 200 ms of counting, a pause until 5200, then the rest.
    runTo(*t, 200);
    counter->pause();
    const std::string held = counter->text();
    // The pause lasts far longer than the whole 1000 ms count. A count measured by plain clock
    // time would jump to its end on resuming.
    runTo(*t, 5200);
    EXPECT_EQ(counter->text(), held) << "nothing steps while paused";
    counter->resume();
    runTo(*t, 5400);
    EXPECT_GT(counter->value(), std::stod(held));
    // Only about 400 of the 1000 ms have been counted by now, so the target must not have been
    // reached.
    EXPECT_LT(counter->value(), 100);
    // By 6300 the count has had 1100 ms since resuming, more than the whole duration, so it must
    // be finished.
    runTo(*t, 6300);
    EXPECT_EQ(counter->text(), "100");
}

TEST(NumberFormats, OneNumericConversionOrARefusal) {
    struct Ok {
        const char* format;
        double value;
        const char* shown;
    };
    // Integer conversions cut towards zero, so -7.9 shows as -7 and not -8. The value 2.25 is
    // exact in binary and lies halfway, so one decimal rounds to the even digit, 2.2, and "%%"
    // prints one percent sign.
    const Ok good[] = {{"%d", 7.9, "7"}, {"%d", -7.9, "-7"}, {"%03d pts", 5, "005 pts"}, {"%.1f%%", 2.25, "2.2%"},
                       {"x%i", 12, "x12"}};
    for (const Ok& c : good) EXPECT_EQ(vl::NumberFormat(c.format)(c.value), c.shown) << c.format;
    // A format needs exactly one numeric conversion: none, two, a string, "%n", an unfinished "%"
    // and an excessive width are all refused when the format is constructed, before a number is
    // given.
    for (const char* bad : {"%s", "%d %d", "plain", "%", "%n", "%d%s", "%999999d"})
        EXPECT_EQ(errorOf([&] { vl::NumberFormat{bad}; }).rfind("ERROR : VLText : stringFormat - ", 0), 0u) << bad;
}

using ImageFactories = StyleFixture;

TEST_F(ImageFactories, TiledImagesCoverTheirAreaAndRefuseNegativeSteps) {
    const vl::ImageParams tile{.name = kLoadingImage, .width = 30, .height = 10};
    struct Case {
        vl::TiledImageParams p;
        std::size_t tiles;
        double width;
    };
    // Tiles are 30 by 10. A width of 100 needs 4 tiles, spanning 120 with constrainScale and
    // fitted to 100 without it. With an offset of -1 the step is 29, so three tiles reach only 88
    // of 90 and a fourth is added. The last area takes 2 columns by 3 rows.
    const Case cases[] = {
        {{.image = tile, .width = 100, .constrainScale = true}, 4, 120},
        {{.image = tile, .width = 100}, 4, 100},
        {{.image = tile, .tileOffsetX = -1, .width = 90, .height = 10, .horizontalTiles = 3}, 4, 90},
        {{.image = tile, .width = 60, .height = 25, .constrainScale = true}, 6, 60},
    };
    for (const Case& c : cases) {
        auto tiled = vl::VLStyle::newTiledImage(*t, c.p);
        EXPECT_EQ(tiled->images().size(), c.tiles);
        EXPECT_NEAR(tiled->contentBounds().width(), c.width, 1e-9);
    }
    // Every second tile is mirrored by a negative x scale, starting with the tile at index 1.
    auto mirrored = vl::VLStyle::newTiledImage(*t, {.image = tile, .width = 100, .mirrorHorizontally = true});
    EXPECT_EQ(mirrored->images()[0]->xScale(), 1);
    EXPECT_EQ(mirrored->images()[1]->xScale(), -1);
    // An offset of -30 on a width of 30 gives a step of 0, which is refused like a negative one
    // because such tiles would never cover the area.
    EXPECT_EQ(errorOf([&] { vl::VLStyle::newTiledImage(*t, {.image = tile, .tileOffsetX = -30, .width = 100}); }),
              "ERROR: Style : addNewHorizontalLine - tileOffsetX + tile width is negative");
    // Which function is named in the message depends on the area: a height alone builds a vertical
    // line, a width alone a horizontal one, and both together a block.
    EXPECT_EQ(errorOf([&] { vl::VLStyle::newTiledImage(*t, {.image = tile, .tileOffsetY = -40, .height = 100}); }),
              "ERROR: Style : addNewVerticalLine - tileOffsetY + tile height is negative");
    EXPECT_EQ(errorOf([&] { vl::VLStyle::newTiledImage(*t, {.image = tile, .tileOffsetY = -10, .width = 10, .height = 100}); }),
              "ERROR: Style : addNewBlock - tileOffsetY + line height is negative");
    // The inner failure is appended to the outer message on a second line, so the missing file's
    // name stays visible.
    EXPECT_EQ(errorOf([&] { vl::VLStyle::newTiledImage(*t, {.image = {.name = "no-such.png", .width = 1, .height = 1}, .width = 10}); }),
              "ERROR : Style : addNewHorizontalLine - invalid tile image\nERROR : VLStyle : newImage - cant find image no-such.png");
}

TEST_F(ImageFactories, ImagesFromSheetsFilesBuildersAndNothing) {
    const Value data = Value::record({});
    auto info = vl::SheetInfo::fromJson(
        R"({"sheet":{"frames":[{"x":0,"y":0,"width":10,"height":10,"sourceX":1,"sourceY":2,"sourceWidth":12,"sourceHeight":14}],)"
        R"("sheetContentWidth":30,"sheetContentHeight":10},"frameIndex":{"t":1}})",
        "trim");
    // The parsed info is const, and the cast is needed to wrap it in a Value as a dynamic object.
    const Value infoValue(std::const_pointer_cast<vl::SheetInfo>(info));
    // A sheet pair wins over a size; the frame is trimmed.
    auto trimmed = style.newImage({.imageSheet = std::string(kLoadingImage), .sheetInfo = infoValue, .name = "t", .width = 99, .height = 99});
    ASSERT_TRUE(std::dynamic_pointer_cast<vl::TrimmedImage>(trimmed));
    // The object itself has the trimmed frame's width of 10, while its dynamic "width" reports the
    // untrimmed 12 from sourceWidth.
    EXPECT_EQ(trimmed->width(), 10);
    EXPECT_EQ(Value(std::static_pointer_cast<vl::Object>(trimmed)).get("width").asNumber(), 12);
    // The size comes from the sheet info alone, so no image file is named, and it is the untrimmed
    // 12 by 14.
    auto size = style.getImageSize({.sheetInfo = infoValue, .name = "t"});
    ASSERT_TRUE(size);
    EXPECT_EQ(size->first, 12);
    EXPECT_EQ(size->second, 14);
    // A name missing from the frame index is an error, whereas a bare name without sheet or size
    // only warns and returns null.
    EXPECT_EQ(errorOf([&] { style.newImage({.imageSheet = std::string(kLoadingImage), .sheetInfo = infoValue, .name = "u"}); }),
              "ERROR : VLStyle : newImage - cant find image u");
    EXPECT_EQ(style.newImage({.name = "just-a-name"}), nullptr);
    EXPECT_EQ(console.take(), std::vector<std::string>{"WARNING : VLStyle : newImage - could not create image \"just-a-name\""});
    auto made = engine::Group::create();
    EXPECT_EQ(style.newImage({.rotation = 30, .builder = [&] { return made; }}), made);
    EXPECT_EQ(made->rotation(), 0) << "a builder's result is returned unchanged";
    // Backgrounds: a colour style with its own size, and none without one.
    auto rect = style.newBackground({});
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width(), 50);
    EXPECT_EQ(style.newBackground({.style = 2}), nullptr);
    // Style 2 lacks a size, so the caller's 5 by 6 makes the background possible.
    EXPECT_EQ(style.newBackground({.style = 2, .width = 5, .height = 6})->height(), 6);
}

TEST_F(ImageFactories, TexturedImagesRepeatPerTileAndRestoreTheWrapModes) {
    auto info = vl::SheetInfo::fromJson(
        R"({"sheet":{"frames":[{"x":0,"y":0,"width":10,"height":10},{"x":10,"y":0,"width":8,"height":8,"sourceX":1,"sourceY":1,"sourceWidth":20,"sourceHeight":16}],)"
        R"("sheetContentWidth":30,"sheetContentHeight":10},"frameIndex":{"plain":1,"wide":2}})",
        "textures");
    // "wide" is the second frame: 8 by 8 in the sheet, 20 by 16 untrimmed.
    const vl::ImageParams pair{.imageSheet = std::string(kLoadingImage),
                               .sheetInfo = Value(std::const_pointer_cast<vl::SheetInfo>(info)), .name = "wide"};
    auto& display = t->get<engine::Display>();
    // Sizes default to the named frame's untrimmed size; the texture is the first frame.
    auto rect = style.newTiledTexturedImage({.image = pair, .width = 80});
    EXPECT_EQ(rect->width(), 80);
    // Only a width was given, so the height falls back to the untrimmed 16 and not to the trimmed
    // 8.
    EXPECT_EQ(rect->height(), 16);
    const auto& fill = std::get<engine::ImageFill>(rect->fill());
    // The fill scale is tile size over rectangle size: 20 / 80 = 0.25 repeats the texture four
    // times across, and 16 / 16 = 1 shows it once down.
    EXPECT_DOUBLE_EQ(fill.scaleX, 20.0 / 80);
    EXPECT_DOUBLE_EQ(fill.scaleY, 1);
    EXPECT_EQ(fill.wrapX, engine::WrapMode::Repeat);
    // The wrap mode is a display-wide default. The fill keeps Repeat, but the default must be back
    // at ClampToEdge or later textures would repeat as well.
    EXPECT_EQ(display.textureWrapX(), engine::WrapMode::ClampToEdge);
    const vl::ImageParams file{.name = kLoadingImage};
    // A plain file has no frame to take sizes from, so both dimensions and then both tile
    // dimensions must be given. The first call also asks for another wrap mode, so the last check
    // can show that a refusal leaves no trace.
    EXPECT_EQ(errorOf([&] { style.newTiledTexturedImage({.image = file, .width = 5, .xTextureWrapMode = "mirroredRepeat"}); }),
              "ERROR : VLStyle : newTiledTexturedImage - missing width or height fields");
    EXPECT_EQ(errorOf([&] { style.newTiledTexturedImage({.image = file, .width = 5, .height = 5}); }),
              "ERROR : VLStyle : newTiledTexturedImage - missing tileWidth or tileHeight fields");
    EXPECT_EQ(display.textureWrapX(), engine::WrapMode::ClampToEdge) << "a refusal leaves the defaults as they were";
}

TEST_F(ImageFactories, TiledSpritesPlayTogether) {
    engine::ImageSheetOptions options;
    // Two frames of 10 by 10 lie side by side; the sequences refer to them as 1 and 2, counting
    // from one.
    options.frames = {{0, 0, 10, 10}, {10, 0, 10, 10}};
    auto sheet = engine::ImageSheet::create(*t, kLoadingImage, options);
    ASSERT_TRUE(sheet);
    auto strip = style.newTiledSprite({.imageSheet = sheet,
                                       .sequenceData = {{.name = "spin", .frames = {1, 2}, .time = 100},
                                                        {.name = "still", .frames = {2}}},
                                       .sequenceName = "spin", .width = 35});
    // A width of 35 with tiles of 10 needs 4 sprites. The assertion also guards the later access
    // to index 3.
    ASSERT_EQ(strip->images().size(), 4u);
    strip->play();
    for (const auto& tile : strip->images()) {
        auto sprite = std::dynamic_pointer_cast<engine::Sprite>(tile);
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->isPlaying());
        EXPECT_EQ(sprite->sequence(), "spin");
    }
    // The last tile is checked, so switching only the first sprite of the strip would not be
    // enough.
    strip->setSequence("still");
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Sprite>(strip->images()[3])->sequence(), "still");
}

TEST_F(ImageFactories, StateImagesShowTheFrameOfTheirState) {
    auto info = vl::SheetInfo::fromJson(
        R"({"sheet":{"frames":[{"x":0,"y":0,"width":10,"height":10},{"x":10,"y":0,"width":10,"height":10}],)"
        R"("sheetContentWidth":30,"sheetContentHeight":10},"frameIndex":{"on":1,"off":2}})",
        "states");
    auto image = style.newStateImage({.imageSheet = std::string(kLoadingImage),
                                      .sheetInfo = Value(std::const_pointer_cast<vl::SheetInfo>(info)),
                                      .states = {{Value(true), "on"}, {Value(false), "off"}},
                                      .initialState = Value(true)});
    // The states keep the order in which they were given. Each one's sequence is named after the
    // state's value as text, not after the frame, hence "true" and not "on".
    ASSERT_EQ(image->stateToSequenceKey().size(), 2u);
    EXPECT_EQ(image->stateToSequenceKey()[0].second, "true");
    EXPECT_EQ(image->stateToSequenceKey()[1].second, "false");
    EXPECT_EQ(image->sprite()->sheetFrame(), 1u);
    // Setting the state switches the sprite to the sequence "false", whose frame "off" is number 2
    // in the sheet.
    image->setImageState(Value(false));
    EXPECT_EQ(image->imageState(), Value(false));
    EXPECT_EQ(image->sprite()->sequence(), "false");
    EXPECT_EQ(image->sprite()->sheetFrame(), 2u);
}

// The two sprite factories from records: a tiled sprite whose record is completed, and a state
// image whose states come from a map, switched through its dynamic operation.
TEST_F(ImageFactories, SpriteFactoriesFromRecords) {
    engine::ImageSheetOptions options;
    options.frames = {{0, 0, 10, 10}, {10, 0, 10, 10}};
    auto sheet = engine::ImageSheet::create(*t, kLoadingImage, options);
    ASSERT_TRUE(sheet);
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLStyle));
    const Value sheetValue(std::static_pointer_cast<vl::Object>(sheet));
    Value params = Value::record(
        {{"imageSheet", sheetValue},
         {"sequenceData", Value::array({Value::record({{"name", "spin"}, {"frames", Value::array({1, 2})}, {"time", 100}})})},
         {"sequenceName", "spin"},
         {"width", 35}});
    // The record is passed as it is, and the missing tileOffsetX is then found in it as 0.
    Value strip = module.get("newTiledSprite")(params);
    auto tiled = vl::objectOf<vl::TiledImage>(strip);
    ASSERT_TRUE(tiled);
    EXPECT_EQ(tiled->images().size(), 4u);
    EXPECT_EQ(params.get("tileOffsetX"), Value(0));
    // Dynamic operations take the object as their first argument, so the strip is both the source
    // of the function and its argument.
    strip.get("play")(strip);
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::Sprite>(tiled->images()[0])->isPlaying());

    auto info = vl::SheetInfo::fromJson(
        R"({"sheet":{"frames":[{"x":0,"y":0,"width":10,"height":10},{"x":10,"y":0,"width":10,"height":10}],)"
        R"("sheetContentWidth":30,"sheetContentHeight":10},"frameIndex":{"on":1,"off":2}})",
        "states");
    // The keys are real booleans, not the strings "true" and "false", so they compare equal to the
    // states set later.
    Value states = Value::table();
    states.set(true, "on");
    states.set(false, "off");
    Value image = module.get("newStateImage")(Value::record({{"imageSheet", kLoadingImage},
                                                             {"sheetInfo", Value(std::const_pointer_cast<vl::SheetInfo>(info))},
                                                             {"states", states},
                                                             {"initialState", true}}));
    auto stateImage = vl::objectOf<vl::StateImage>(image);
    ASSERT_TRUE(stateImage);
    EXPECT_EQ(image.get("imageState"), Value(true));
    image.get("setImageState")(image, false);
    EXPECT_EQ(stateImage->sprite()->sheetFrame(), 2u);
    // Seen dynamically, the mapping is a table keyed by state, while the C++ accessor gives a list
    // of pairs.
    EXPECT_EQ(image.get("stateToSequenceKey").get(false), Value("false"));
}

}  // namespace
