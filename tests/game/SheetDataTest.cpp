// The sprite-sheet data modules of the game's screens and the library's contents, read through
// the module loader from what the build generated: frame numbers by the byte order of the
// names, the three records of every sheet, names a sheet lacks, and which image the engine
// takes for a screen.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Letterbox.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "game/ModuleNames.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace {

using testing_support::TestApp;
using vl::SheetInfo;
using vl::SheetInfoPtr;
namespace gameAssets = game::modules::assets;
namespace screenGame = game::modules::assets::ScreenGame;

SheetInfoPtr load(engine::App& app, engine::ModuleId module) {
    return vl::require(app, module).asObjectOf<SheetInfo>();
}

// The frame names in frame-number order.
std::vector<std::string> namesInOrder(const SheetInfo& info) {
    std::vector<std::string> names(info.frameCount());
    for (const auto& [name, number] : info.frameIndex()) names[number - 1] = name;
    return names;
}

TEST(GameSheetData, ItemsFramesAreNumberedByTheBytesOfTheirNames) {
    TestApp t;
    auto items = load(*t, screenGame::ItemsSheet);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->frameCount(), 58u);
    // Digits sort before "_", and "_" before lower-case letters.
    const std::pair<const char*, std::size_t> numbers[] = {
        {"coin1", 1},  {"cornucopia", 6}, {"explosion1", 7}, {"hourglass", 16}, {"magnet", 17}, {"pie", 21},
        {"shield", 22}, {"star2_01", 29}, {"star3_01", 39},  {"star_01", 49},   {"star_10", 58}};
    for (const auto& [name, n] : numbers) EXPECT_EQ(items->getFrameIndex(name), n) << name;
}

TEST(GameSheetData, HeroFramesAreNumberedByTheBytesOfTheirNames) {
    TestApp t;
    struct Hero {
        engine::ModuleId module;
        std::vector<std::pair<std::string, std::size_t>> numbers;
    };
    const Hero heroes[] = {
        {screenGame::NimboSheet,
         {{"normal_andando01", 1}, {"normal_andando06", 6}, {"normal_bola", 7}, {"normal_caindo", 8},
          {"normal_dano01", 9}, {"normal_parado", 10}, {"progressbar_you", 11}}},
        {screenGame::RoruvSheet, {{"pixie_dano", 9}, {"pixie_parada", 10}, {"progressbar_you", 11}}},
        {screenGame::FloaterSheet, {{"boia_bola", 7}, {"boia_dano01", 9}, {"progressbar_you", 11}}},
        {screenGame::ZuviSheet, {{"bill_andando01", 1}, {"bill_dano", 9}, {"progressbar_you", 11}}},
        // "progressbar_you" sorts before "voz_": the marker comes first.
        {screenGame::BadgerSheet, {{"progressbar_you", 1}, {"voz_andando01", 2}, {"voz_parado", 11}}},
        {screenGame::BatSheet, {{"bat_caindo", 8}, {"bat_dano01", 9}, {"bat_parado", 10}}},
    };
    for (const Hero& h : heroes) {
        auto info = load(*t, h.module);
        ASSERT_TRUE(info) << h.module.full();
        EXPECT_EQ(info->frameCount(), 11u) << h.module.full();
        for (const auto& [name, n] : h.numbers) EXPECT_EQ(info->getFrameIndex(name), n) << h.module.full() << " " << name;
    }
}

TEST(GameSheetData, GameSceneAndContentSheetsNumberTheirFramesInByteOrder) {
    TestApp t;
    std::vector<engine::ModuleId> byteOrdered;
    for (const vl::SheetModules& s : gameAssets::kSheets)
        if (s.base.full().starts_with("assets.ScreenGame.")) byteOrdered.push_back(s.base);
    for (const vl::SheetModules& s : vl::modules::VLAssets::kSheets) byteOrdered.push_back(s.base);
    EXPECT_EQ(byteOrdered.size(), 11u + 7u);
    for (engine::ModuleId module : byteOrdered) {
        auto info = load(*t, module);
        ASSERT_TRUE(info) << module.full();
        const auto names = namesInOrder(*info);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << module.full();
    }
}

// The twins of every sheet hold the same names under the same numbers, at exactly twice and
// four times the base content size; their rectangles are the base ones times 2 and 4 but in
// the sheets packed anew per resolution (Coins, and GameOver, which may be).
TEST(GameSheetData, TheThreeRecordsOfEverySheetAgree) {
    TestApp t;
    std::vector<vl::SheetModules> sheets(std::begin(gameAssets::kSheets), std::end(gameAssets::kSheets));
    sheets.insert(sheets.end(), std::begin(vl::modules::VLAssets::kSheets), std::end(vl::modules::VLAssets::kSheets));
    for (const vl::SheetModules& s : sheets) {
        auto base = load(*t, s.base);
        ASSERT_TRUE(base) << s.base.full();
        const bool ownPacking =
            s.base == screenGame::CoinsSheet || s.base == gameAssets::ScreenGameOver::GameOverSheet;
        const std::pair<engine::ModuleId, int> twins[] = {{s.ipad, 2}, {s.ipadhd, 4}};
        for (const auto& [module, factor] : twins) {
            auto twin = load(*t, module);
            ASSERT_TRUE(twin) << module.full();
            EXPECT_EQ(twin->frameIndex(), base->frameIndex()) << module.full();
            EXPECT_EQ(twin->sheetContentWidth(), base->sheetContentWidth() * factor) << module.full();
            EXPECT_EQ(twin->sheetContentHeight(), base->sheetContentHeight() * factor) << module.full();
            if (ownPacking) continue;
            for (std::size_t n = 1; n <= base->frameCount(); ++n) {
                const engine::SheetFrame &b = *base->frame(n), &f = *twin->frame(n);
                EXPECT_TRUE(f.x == b.x * factor && f.y == b.y * factor && f.width == b.width * factor &&
                            f.height == b.height * factor)
                    << module.full() << " frame " << n;
            }
        }
    }
}

TEST(GameSheetData, NamesASheetLacksGiveNoFrame) {
    TestApp t;
    auto items = load(*t, screenGame::ItemsSheet);
    auto home = load(*t, gameAssets::ScreenHome::HomeSheet);
    ASSERT_TRUE(items && home);
    // Three explosion frames only; the home sheet has no mascot.
    EXPECT_EQ(items->getFrameIndex("explosion3"), 9u);
    EXPECT_EQ(items->getFrameIndex("explosion4"), std::nullopt);
    EXPECT_EQ(vl::frameIndexesFromImageSheetByFormat(*items, "explosion%d", 1, 4), (std::vector<std::size_t>{7, 8, 9}));
    EXPECT_EQ(items->getFrameIndex("Coin1"), std::nullopt);
    EXPECT_EQ(home->getFrameIndex("game_titlemascot01"), std::nullopt);
    EXPECT_TRUE(t->console().lines().empty());
    // One name, two sheets, two different frames.
    auto general = load(*t, gameAssets::General::GeneralSheet);
    auto gameOver = load(*t, gameAssets::ScreenGameOver::GameOverSheet);
    ASSERT_TRUE(general && gameOver);
    const engine::SheetFrame* a = general->frame(*general->getFrameIndex("holder_bg_highscore"));
    const engine::SheetFrame* b = gameOver->frame(*gameOver->getFrameIndex("holder_bg_highscore"));
    EXPECT_EQ(std::make_pair(a->width, a->height), std::make_pair(171.0, 124.0));
    EXPECT_EQ(std::make_pair(b->width, b->height), std::make_pair(165.0, 48.0));
}

// The screen's pixel size picks the image: its content scale is the smaller of width / 320 and
// height / 480; "-ipadhd" from 4, "-ipad" from 1.5. Frames keep their base size in content
// units on every screen.
TEST(GameSheetData, TheImageFollowsTheScreensContentScale) {
    struct Screen {
        int width, height;
        const char* suffix;
        int factor;
    };
    const Screen screens[] = {{320, 480, "", 1},          {640, 960, "-ipad", 2},      {768, 1024, "-ipad", 2},
                              {1080, 1920, "-ipad", 2},    {1536, 2048, "-ipadhd", 4}};
    struct Frame {
        engine::ModuleId module;
        const char* image;
        const char* name;
        double width, height;
    };
    const Frame frames[] = {
        {screenGame::NimboSheet, "assets/ScreenGame/Nimbo-sheet", "normal_parado", 66, 66},
        {screenGame::PlatformsSheet, "assets/ScreenGame/Platforms-sheet", "wood_middle2_1", 34, 40},
    };
    for (const Screen& s : screens) {
        TestApp t;
        t->get<engine::Display>().setPixelScale(engine::Letterbox::fit(s.width, s.height).scale);
        for (const Frame& f : frames) {
            auto info = load(*t, f.module);
            ASSERT_TRUE(info);
            auto sheet = engine::ImageSheet::create(*t, std::string(f.image) + ".png", info->getSheet());
            ASSERT_TRUE(sheet) << f.image;
            const std::string want = std::string(f.image) + s.suffix + ".png";
            EXPECT_TRUE(sheet->texture()->path().ends_with(want)) << sheet->texture()->path() << " for " << s.width;
            EXPECT_EQ(sheet->texture()->pixelWidth(), info->sheetContentWidth() * s.factor);
            const std::size_t n = *info->getFrameIndex(f.name);
            auto image = engine::Image::fromFrame(sheet, n);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width(), f.width) << f.name << " at " << s.width;
            EXPECT_EQ(image->height(), f.height) << f.name << " at " << s.width;
            EXPECT_EQ(sheet->textureRect(n).width, f.width * s.factor) << f.name << " at " << s.width;
        }
    }
}

}  // namespace
