// Texts: the font-name table, measuring without a video device, wrapping and alignment.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/display/Text.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace engine;
using testing_support::TestApp;

TEST(Text, FontNamesMapToDebianFonts) {
    TestApp t;
    auto& fonts = t->get<Fonts>();
    const std::string comic = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    EXPECT_EQ(fonts.fileFor("cartwheel"), comic);
    EXPECT_EQ(fonts.fileFor("VLkomikatitle"), comic);
    EXPECT_EQ(fonts.fileFor(Fonts::kSystemFont), dejavu);
    EXPECT_EQ(fonts.fileFor("Helvetica"), dejavu);
    EXPECT_EQ(fonts.fileFor("HelveticaNeue-Bold"), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    EXPECT_EQ(fonts.fileFor("NoSuchFont"), dejavu);
    // A font file of that name in the resources, with or without its extension.
    testing_support::TempDir resources;
    AppOptions options;
    options.resourceDir = resources.path();
    TestApp withFont(options);
    const std::string own = resources.file("OwnFont.ttf");
    std::filesystem::copy_file(dejavu, own);
    EXPECT_EQ(withFont->get<Fonts>().fileFor("OwnFont"), own);
    EXPECT_EQ(withFont->get<Fonts>().fileFor("OwnFont.ttf"), own);
}

TEST(Text, MeasuresWrapsAndAligns) {
    TestApp t;
    auto one = Text::create(*t, {.text = "Hello", .font = "cartwheel", .fontSize = 20});
    ASSERT_EQ(one->lines().size(), 1u);
    EXPECT_GT(one->width(), 20);
    EXPECT_LT(one->width(), 100);
    EXPECT_GT(one->height(), 19);
    EXPECT_DOUBLE_EQ(one->height(), one->lineHeight());
    const double w20 = one->width();
    one->setFontSize(40);
    EXPECT_NEAR(one->width(), 2 * w20, 0.2 * w20);
    one->setText("Hello\nworld, again");
    ASSERT_EQ(one->lines().size(), 2u);
    EXPECT_EQ(one->lines()[1].text, "world, again");
    EXPECT_DOUBLE_EQ(one->width(), one->lines()[1].width);  // the widest line

    auto wrapped = Text::create(*t, {.text = "the quick brown fox jumps over the lazy dog",
                                     .fontSize = 14, .width = 100, .align = "center"});
    EXPECT_GT(wrapped->lines().size(), 2u);
    EXPECT_DOUBLE_EQ(wrapped->width(), 100);
    std::string joined;
    for (const auto& l : wrapped->lines()) {
        EXPECT_LE(l.width, 100);
        joined += (joined.empty() ? "" : " ") + l.text;
    }
    EXPECT_EQ(joined, "the quick brown fox jumps over the lazy dog");
    EXPECT_DOUBLE_EQ(wrapped->height(), wrapped->lineHeight() * static_cast<double>(wrapped->lines().size()));
    // Centred lines inside the 100-unit box around the anchor.
    const auto& first = wrapped->lines()[0];
    EXPECT_NEAR(wrapped->lineOrigin(0).x, -50 + (100 - first.width) / 2, 1e-9);
    EXPECT_NEAR(wrapped->lineOrigin(1).y - wrapped->lineOrigin(0).y, wrapped->lineHeight(), 1e-9);
    wrapped->setAlign("right");
    EXPECT_NEAR(wrapped->lineOrigin(0).x, 50 - first.width, 1e-9);

    // A word wider than the box is cut; a fixed height is kept.
    auto cut = Text::create(*t, {.text = "Supercalifragilistic", .fontSize = 14, .width = 40, .height = 30});
    EXPECT_GT(cut->lines().size(), 1u);
    for (const auto& l : cut->lines()) EXPECT_LE(l.width, 40);
    EXPECT_DOUBLE_EQ(cut->height(), 30);
    auto empty = Text::create(*t, {});
    EXPECT_DOUBLE_EQ(empty->width(), 0);
    EXPECT_GT(empty->height(), 0);  // one empty line

    // In a box, runs of spaces part words and go; an empty paragraph is an empty line.
    auto spaced = Text::create(*t, {.text = "  two   words \n\n   ", .fontSize = 14, .width = 200});
    ASSERT_EQ(spaced->lines().size(), 3u);
    EXPECT_EQ(spaced->lines()[0].text, "two words");
    EXPECT_EQ(spaced->lines()[1].text, "");
    EXPECT_EQ(spaced->lines()[2].text, "");
}

}  // namespace
