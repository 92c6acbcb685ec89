// Images, sheets, masks and fills: natural sizes, the art variant chosen by the pixel scale,
// frame rectangles mapped onto higher-resolution art, and one texture per file.
#include <gtest/gtest.h>

#include "engine/Binding.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace engine;
using testing_support::TestApp;
using testing_support::writePng;

// Google Test builds a new fixture for each test, so the temporary directory and the display's
// texture entries start afresh. `display` is initialised through `t`, so `t` has to stay declared
// above it.
struct ImageFixture : ::testing::Test {
    TestApp t;
    Display& display = t->get<Display>();
    std::string file(const std::string& name) { return t.dir.file(name); }
};

TEST_F(ImageFixture, FileImagesAtNaturalOrGivenSizeAndNothingWhenMissing) {
    ASSERT_TRUE(writePng(file("ball.png"), 40, 20));
    auto natural = Image::create(*t, file("ball.png"));
    ASSERT_TRUE(natural);
    EXPECT_DOUBLE_EQ(natural->width(), 40);
    EXPECT_DOUBLE_EQ(natural->height(), 20);
    auto sized = Image::create(*t, file("ball.png"), 10, 12);
    ASSERT_TRUE(sized);
    EXPECT_DOUBLE_EQ(sized->width(), 10);
    // Bounds are centred on the image's origin, so a height of 12 reaches from -6 to 6.
    EXPECT_DOUBLE_EQ(sized->contentBounds().yMax, 6);
    EXPECT_EQ(natural->texture(), sized->texture());  // one texture per file
    EXPECT_EQ(display.textures().size(), 1u);
    // The region joins two units: `source` is in texture pixels and keeps the file's full width of
    // 40, while `dest` is in content units around the centre, so a width of 10 starts at -5.
    auto region = sized->textureRegion();
    ASSERT_TRUE(region);
    EXPECT_DOUBLE_EQ(region->source.width, 40);
    EXPECT_DOUBLE_EQ(region->dest.x, -5);
    EXPECT_DOUBLE_EQ(region->dest.width, 10);

    EXPECT_FALSE(Image::create(*t, file("nothing.png")));
    EXPECT_FALSE(Image::create(*t, file("nothing.png"), 10, 10));
    // A file that exists but cannot be decoded has to fail like a missing one, with an empty
    // result.
    ASSERT_TRUE(Files::writeAtomic(file("garbage.png"), "not an image"));
    EXPECT_FALSE(Image::create(*t, file("garbage.png")));
    EXPECT_FALSE(Mask::create(*t, file("nothing.png")));
}

TEST_F(ImageFixture, ArtVariantFollowsThePixelScale) {
    ASSERT_TRUE(writePng(file("bg.png"), 32, 16));
    ASSERT_TRUE(writePng(file("bg-ipad.png"), 64, 32));
    ASSERT_TRUE(writePng(file("bg-ipadhd.png"), 128, 64));
    ASSERT_TRUE(writePng(file("only.png"), 8, 8));
    struct Case {
        double scale;
        const char* expected;
    };
    // The scales sit on both sides of each switch: 1.49 still takes the base art and 1.5 the
    // `-ipad` file, 3.9 stays there and 4 moves on to `-ipadhd`.
    const Case cases[] = {{1, "bg.png"}, {1.49, "bg.png"}, {1.5, "bg-ipad.png"}, {3.9, "bg-ipad.png"}, {4, "bg-ipadhd.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        // Set before the image is created, because the checks below look at the art a new image
        // picks at the current scale.
        display.setPixelScale(c.scale);
        auto img = Image::create(*t, file("bg.png"));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->texture()->path(), file(c.expected));
        // Every variant shows the same content size.
        EXPECT_DOUBLE_EQ(img->width(), 32);
        EXPECT_DOUBLE_EQ(img->height(), 16);
        // A file without variants falls back to its base art.
        auto only = Image::create(*t, file("only.png"));
        ASSERT_TRUE(only);
        EXPECT_EQ(only->texture()->path(), file("only.png"));
    }
}

TEST_F(ImageFixture, SheetFramesMapOntoHigherResolutionArt) {
    ASSERT_TRUE(writePng(file("sheet.png"), 64, 32));
    // This art has twice the pixels of the base sheet, while the frames below stay written for a
    // 64 by 32 sheet.
    ASSERT_TRUE(writePng(file("sheet-ipad.png"), 128, 64));
    vl::Value data = vl::decodeJson(R"({"frames": [
        {"x": 0, "y": 0, "width": 16, "height": 16},
        {"x": 16, "y": 0, "width": 20, "height": 10, "sourceX": 2, "sourceY": 3, "sourceWidth": 24, "sourceHeight": 16}
      ], "sheetContentWidth": 64, "sheetContentHeight": 32})");
    const auto options = vl::fromValue<ImageSheetOptions>(data);
    // The options vector counts from 0 but `textureRect` and `fromFrame` count from 1, so
    // `frames[1]` here is frame 2 further down.
    ASSERT_EQ(options.frames.size(), 2u);
    // The second frame carries source fields: its 20 by 10 art was cut from a 24 by 16 original,
    // which is the size `untrimmedWidth` reports. The first has none and counts as untrimmed.
    EXPECT_TRUE(options.frames[1].trimmed());
    EXPECT_DOUBLE_EQ(options.frames[1].untrimmedWidth(), 24);
    EXPECT_EQ(options.frames[1].sourceY, 3.0);
    EXPECT_FALSE(options.frames[0].trimmed());

    auto base = ImageSheet::create(*t, file("sheet.png"), options);
    ASSERT_TRUE(base);
    EXPECT_DOUBLE_EQ(base->textureRect(2).x, 16);
    EXPECT_DOUBLE_EQ(base->textureRect(2).width, 20);

    display.setPixelScale(2);
    auto hi = ImageSheet::create(*t, file("sheet.png"), options);
    ASSERT_TRUE(hi);
    EXPECT_EQ(hi->texture()->path(), file("sheet-ipad.png"));
    const Box r = hi->textureRect(2);
    // Frame 2 is scaled by art width over sheet content width, 128 / 64 = 2: x goes from 16 to 32,
    // width from 20 to 40 and height from 10 to 20.
    EXPECT_DOUBLE_EQ(r.x, 32);
    EXPECT_DOUBLE_EQ(r.width, 40);
    EXPECT_DOUBLE_EQ(r.height, 20);
    // An image rect of a frame has the frame's (trimmed) size in content units.
    auto img = Image::fromFrame(hi, 2);
    ASSERT_TRUE(img);
    EXPECT_DOUBLE_EQ(img->width(), 20);
    EXPECT_DOUBLE_EQ(img->height(), 10);
    EXPECT_EQ(img->frameNumber(), 2u);
    // The image is 20 units wide but samples 40 pixels, which is where the sharper art comes in.
    EXPECT_DOUBLE_EQ(img->textureRegion()->source.width, 40);
    auto sized = Image::fromFrame(hi, 1, 50, 60);
    ASSERT_TRUE(sized);
    EXPECT_DOUBLE_EQ(sized->width(), 50);
    // With two frames the valid numbers are 1 and 2; one below and one above give no image.
    EXPECT_FALSE(Image::fromFrame(hi, 0));
    EXPECT_FALSE(Image::fromFrame(hi, 3));
    // Sheets and images of one file share its texture.
    auto again = ImageSheet::create(*t, file("sheet.png"), options);
    EXPECT_EQ(again->texture(), hi->texture());
    EXPECT_EQ(Image::create(*t, file("sheet.png"))->texture(), hi->texture());
    EXPECT_FALSE(ImageSheet::create(*t, file("missing.png"), options));
}

// Textures are shared through the display but kept alive by their users, so an entry goes away
// with its last holder.
TEST_F(ImageFixture, TextureEntriesLiveWhileHeld) {
    ASSERT_TRUE(writePng(file("a.png"), 4, 4));
    auto first = Image::create(*t, file("a.png"));
    const auto id = first->texture()->id();
    // The temporary image dies at the end of the statement, yet the entry stays because `first`
    // still holds it.
    EXPECT_EQ(Image::create(*t, file("a.png"))->texture()->id(), id);
    first.reset();
    EXPECT_EQ(display.textures().size(), 0u);
    EXPECT_NE(Image::create(*t, file("a.png"))->texture()->id(), id);
}

TEST_F(ImageFixture, MasksAndImageFillsTakeTheirTextures) {
    ASSERT_TRUE(writePng(file("mask.png"), 20, 10));
    auto mask = Mask::create(*t, file("mask.png"));
    ASSERT_TRUE(mask);
    EXPECT_DOUBLE_EQ(mask->width(), 20);
    // Only the horizontal mode is changed, so the fill shows both cases: X takes the display's
    // current setting and Y keeps its default of clamping.
    display.setTextureWrapX(WrapMode::Repeat);
    auto fill = makeImageFill(*t, file("mask.png"));
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->texture, mask->texture());
    EXPECT_EQ(fill->wrapX, WrapMode::Repeat);
    EXPECT_EQ(fill->wrapY, WrapMode::ClampToEdge);
    EXPECT_FALSE(makeImageFill(*t, file("none.png")));
    EXPECT_EQ(wrapModeFromName("mirroredRepeat"), WrapMode::MirroredRepeat);
    // An unknown name gives an empty result instead of falling back to some mode.
    EXPECT_FALSE(wrapModeFromName("sideways"));
}

}  // namespace
