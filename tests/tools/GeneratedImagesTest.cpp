// The generated pictures against kept ones (two sheets, with a tolerance for the renderer), the
// mask images outside the sheets, and the contact sheets for looking at the art.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/render/Picture.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"

namespace {

std::string asset(const std::string& path) { return std::string(SKYHOPPER_ASSET_DIR) + "/" + path; }

// The look of the game, kept: a change to the art shows here and is regenerated on purpose
// (SKYHOPPER_UPDATE_GOLDEN=1). At most 2 % of the pixels may differ by more than 24 levels,
// which leaves room for another version of the SVG renderer.
TEST(GeneratedImages, TwoSheetsLookAsKept) {
    const std::pair<const char*, const char*> sheets[] = {{"assets/ScreenGame/Items-sheet.png", "sheet-Items"},
                                                          {"assets/ScreenGame/Nimbo-sheet-ipad.png", "sheet-Nimbo-ipad"}};
    for (const auto& [file, golden] : sheets) {
        std::string error;
        auto picture = engine::readPicture(asset(file), &error);
        ASSERT_TRUE(picture) << file << ": " << error;
        std::string message;
        EXPECT_TRUE(testing_support::matchesGolden(*picture, golden, 0.02, &message)) << message;
    }
}

// Grey levels: white shows the masked object, black hides it.
int brightness(const engine::Picture& p, int x, int y) {
    const auto c = p.at(x, y);
    return (c[0] + c[1] + c[2]) / 3;
}

TEST(GeneratedImages, MasksAtEveryResolution) {
    struct Mask {
        const char* file;  // the base file, as the game names it
        const char* extension;
        int w, h;
    };
    const Mask masks[] = {{"assets/ScreenGame/mask_frozen", ".png", 320, 480},
                          {"assets/General/mask_life_bar", "", 200, 24},
                          {"assets/General/mask_loading_bar", "", 240, 20},
                          {"assets/ScreenShop/mask_shop_list", ".png", 292, 264}};
    const std::pair<const char*, int> resolutions[] = {{"", 1}, {"-ipad", 2}, {"-ipadhd", 4}};
    for (const Mask& m : masks) {
        for (const auto& [suffix, k] : resolutions) {
            const std::string file = asset(std::string(m.file) + suffix + m.extension);
            std::string error;
            auto p = engine::readPicture(file, &error);
            ASSERT_TRUE(p) << file << ": " << error;
            EXPECT_EQ(p->width, m.w * k) << file;
            EXPECT_EQ(p->height, m.h * k) << file;
            const int centre = brightness(*p, p->width / 2, p->height / 2);
            if (std::string(m.file).ends_with("frozen")) {
                // Clear in the middle of the screen, frosted at its edges.
                EXPECT_LT(centre, 10) << file;
                EXPECT_GT(brightness(*p, 0, p->height / 2), 150) << file;
            } else {
                // The bar's (the panel's) middle shows, its corner is hidden.
                EXPECT_GT(centre, 245) << file;
                EXPECT_LT(brightness(*p, 0, 0), 10) << file;
            }
        }
        // The engine takes the mask as the game names it, at the same size in content units on
        // every screen.
        for (const double pixelScale : {1.0, 2.0, 4.0}) {
            testing_support::TestApp t;
            t->get<engine::Display>().setPixelScale(pixelScale);
            auto mask = engine::Mask::create(*t, std::string(m.file) + m.extension);
            ASSERT_TRUE(mask) << m.file;
            EXPECT_EQ(mask->width(), m.w) << m.file << " at " << pixelScale;
            EXPECT_EQ(mask->height(), m.h) << m.file << " at " << pixelScale;
            EXPECT_EQ(mask->texture()->artScale(), pixelScale) << m.file;
        }
    }
}

// tools/contact-sheets: a picture of every sheet with its frames' numbers and names.
TEST(GeneratedImages, ContactSheetsOfEverySheet) {
    testing_support::TempDir dir;
    auto child = testing_support::Child::start(
        {SKYHOPPER_ARTGEN, "--preview", dir.file("out"), "--rsvg", SKYHOPPER_RSVG, "--jobs", "4"});
    ASSERT_TRUE(child);
    ASSERT_EQ(child->wait(), 0);
    const char* sheets[] = {"Nimbo", "Roruv", "Floater", "Zuvi", "Badger", "Bat", "Blocks", "Coins", "Game",
                            "Items", "Platforms", "Background", "General", "Tiles", "GameOver", "Home", "Shop",
                            "Tutorial", "VLContentFeedback", "VLContentLoading", "VLContentParentalGate",
                            "VLContentParentalGateTiles", "VLContentRatingTiles", "VLContentYearPicker",
                            "VLContentYearPickerTiles"};
    for (const char* sheet : sheets) {
        const std::string file = dir.file("out/sheet_" + std::string(sheet) + ".png");
        auto p = engine::readPicture(file);
        ASSERT_TRUE(p) << file;
        EXPECT_GT(p->width, 100) << file;
    }
}

}  // namespace
