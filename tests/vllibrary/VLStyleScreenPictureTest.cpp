// A small screen built only with the style factories, drawn headless and kept as the golden
// picture tests/data/golden/style-screen.png: a gradient behind everything, texts of three
// styles, a shadowed title, a score counting on the virtual clock (caught mid-count), a tiled
// strip and a trimmed frame. Regenerate it after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_vllibrary --gtest_filter='StyleScreen.*'
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/render/Picture.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using vl::Value;

// Packs a pixel as 0xRRGGBBAA, so rgba(90, 40, 30) is 0x5A281EFF. The parts are made unsigned
// before the shift because a red of 128 or more would not fit a signed int. Nothing is masked, so
// each part must be within 0 to 255.
std::uint32_t rgba(int r, int g, int b, int a = 255) {
    return static_cast<std::uint32_t>(r) << 24 | static_cast<std::uint32_t>(g) << 16 | static_cast<std::uint32_t>(b) << 8 |
           static_cast<std::uint32_t>(a);
}

Value color(double r, double g, double b, double a = 1) { return Value::array({r, g, b, a}); }

TEST(StyleScreen, AScreenOfStyledTextsAndImages) {
    testing_support::TestApp t;
    t->console().capture();
    // Art: a 20 x 20 brick tile, and a sheet whose one frame (a 40 x 40 disc) was trimmed out of a
    // 64 x 64 page.
    std::vector<std::uint32_t> brick(20 * 20);
    // The dark joint is drawn on the left and top sides only, 2 pixels wide. Repeated tiles then
    // show single joints and not double ones.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            brick[y * 20 + x] = (x < 2 || y < 2) ? rgba(90, 40, 30) : rgba(200, 110, 60);
    ASSERT_TRUE(testing_support::writePng(t.dir.file("brick.png"), 20, 20, brick));
    std::vector<std::uint32_t> disc(40 * 40);
    // Distances are measured from pixel centres, hence the 0.5. In row 20, pixel 0 is about 19.5
    // from the middle and stays clear, while pixel 1 is about 18.5 away and is filled.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            disc[y * 40 + x] = std::hypot(x + 0.5 - 20, y + 0.5 - 20) < 19 ? rgba(250, 210, 40) : rgba(0, 0, 0, 0);
    ASSERT_TRUE(testing_support::writePng(t.dir.file("disc.png"), 40, 40, disc));
    // The offsets of 12 put the 40 wide frame in the middle of its 64 wide page: (64 - 40) / 2 =
    // 12.
    auto info = vl::SheetInfo::fromJson(
        R"({"sheet":{"frames":[{"x":0,"y":0,"width":40,"height":40,"sourceX":12,"sourceY":12,"sourceWidth":64,"sourceHeight":64}],)"
        R"("sheetContentWidth":40,"sheetContentHeight":40},"frameIndex":{"coin":1}})",
        "coin");

    Value text = Value::table();
    text.set(1, Value::record({{"font", "cartwheel"}, {"size", 22}, {"color", color(1, 1, 1)}}));
    text.set(5, Value::record({{"size", 16}, {"color", color(1, 0.85, 0.3)}}));
    // A style keyed by a name in the same table as the numbered ones, to draw a text through each
    // kind of key.
    text.set("Default", Value::record({{"font", "VLkomikatitle"}, {"size", 18}, {"color", color(0.5, 1, 0.6)}}));
    text.set(2, Value::record({{"font", "cartwheel"}, {"size", 36}, {"color", color(1, 0.95, 0.4)}, {"shadowStyle", 9},
                               {"shadowOffset", Value::record({{"x", 3}, {"y", 3}})}}));
    // The shadow layer of style 2, which names it by number. Its alpha of 0.8 lets the gradient
    // show through.
    text.set(9, Value::record({{"font", "cartwheel"}, {"size", 36}, {"color", color(0.1, 0.1, 0.3, 0.8)}}));
    Value gradient = Value::table();
    gradient.set(1, Value::record({{"initialColor", color(0.1, 0.2, 0.5)}, {"finalColor", color(0.5, 0.8, 1)}, {"orientation", "up"}}));
    vl::setGlobal(*t, "configVLStyle", Value::record({{"text", text}, {"gradient", gradient}}));

    auto& stage = *t->get<engine::Display>().stage();
    // Positions an object and adds it to the stage on top of those already there, so the gradient
    // has to be placed first.
    auto place = [&](engine::DisplayObjectPtr o, double x, double y) {
        o->setX(x);
        o->setY(y);
        stage.insert(o);
        return o;
    };
    using namespace vl::VLStyle;
    place(newGradient(*t, {.style = 1}), 160, 240);
    place(newText(*t, {.style = 2, .label = "SKY"}), 160, 60);
    place(newText(*t, {.label = "Play"}), 160, 130);
    place(newText(*t, {.style = 5, .label = "Options"}), 160, 170);
    // With anchorX 0 the x of 40 is the text's left edge, where the other texts are centred on
    // 160.
    place(newText(*t, {.style = "Default", .label = "Shop", .anchorX = 0}), 40, 210);
    auto score = newUpdatableText(*t, {.style = 1, .value = 0, .stringFormat = "%05d"});
    place(score, 160, 270);
    // The loop below stops at the first frame at or past 500 ms, before the count has reached
    // 1000. The virtual clock makes it the same frame, and so the same number, in every run.
    score->setValue(1000, 1000, 20);
    while (t->runtime().now() < 500) t->runtime().runFrame(engine::Runtime::kFrameMs);
    // At 20 by 20 a tile, the strip of 300 by 40 has room for 15 across and 2 down.
    place(newTiledImage(*t, {.image = {.name = t.dir.file("brick.png"), .width = 20, .height = 20},
                             .tileOffsetX = -1, .width = 300, .height = 40}),
          160, 440);
    // The Value is given a pointer to a non-const SheetInfo, hence the cast.
    auto coin = newImage(*t, {.imageSheet = t.dir.file("disc.png"), .sheetInfo = Value(std::const_pointer_cast<vl::SheetInfo>(info)),
                              .name = "coin"});
    place(coin, 160, 350);

    // Together with the next check this makes sure that the count has begun and not ended, so a
    // wrong clock is reported as such and not just as a picture that differs.
    EXPECT_NE(score->text(), "00000");
    EXPECT_NE(score->text(), "01000") << "caught mid-count";
    engine::PictureRenderer renderer(*t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const engine::Picture picture = renderer.render();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(picture, "style-screen", 0.01, &message)) << message;
}

}  // namespace
