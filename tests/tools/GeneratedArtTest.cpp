// The sprite sheets the build draws: every sheet's three data files and images against the
// frame lists the game's code relies on (names, numbers, base sizes, content sizes), the
// geometry of the packing at every resolution, and the pictures themselves.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/render/Picture.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using nlohmann::json;

std::string assetRoot() { return SKYHOPPER_ASSET_DIR; }

// One frame as a test expects it: its name and its size in pixels at the base resolution.
struct Expected {
    std::string name;
    int w, h;
};

// "name WxH, name WxH, ...", where a name may carry a range of numbers: "smoke01..03" stands
// for smoke01, smoke02 and smoke03, "wood_middle1_0..3" for wood_middle1_0 to wood_middle1_3.
std::vector<Expected> frames(const std::string& text) {
    std::vector<Expected> out;
    std::stringstream in(text);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        // Reading with >> skips the space after the comma and splits the name from the size, so
        // neither may contain a space.
        std::stringstream e(entry);
        std::string name, size;
        e >> name >> size;
        const auto x = size.find('x');
        const int w = std::stoi(size.substr(0, x)), h = std::stoi(size.substr(x + 1));
        const auto dots = name.find("..");
        if (dots == std::string::npos) {
            out.push_back({name, w, h});
            continue;
        }
        // Walks back from the dots over the digits of the first number. In "wood_middle1_0..3" it
        // stops after the last underscore, so the stem is "wood_middle1_" and the earlier 1 stays
        // part of the name.
        std::size_t digitsAt = dots;
        while (digitsAt > 0 && std::isdigit(static_cast<unsigned char>(name[digitsAt - 1]))) --digitsAt;
        const std::string stem = name.substr(0, digitsAt), first = name.substr(digitsAt, dots - digitsAt);
        const int from = std::stoi(first), to = std::stoi(name.substr(dots + 2));
        for (int n = from; n <= to; ++n) {
            // Numbers are padded to the width of the first one as written: "star_01..10" gives
            // star_01 to star_10, while "coin1..5" gets no zeros. The whole range shares one size.
            std::string digits = std::to_string(n);
            while (digits.size() < first.size()) digits = "0" + digits;
            out.push_back({stem + digits, w, h});
        }
    }
    return out;
}

// How a sheet's frames get their numbers: sorted by name, byte by byte, or in the order of the
// list. The list of an AsListed sheet must therefore not be reordered, while that of a ByteOrder
// sheet may be grouped freely.
enum class Numbering { ByteOrder, AsListed };

// What one sheet must contain. The content size and the frame sizes are those of the base
// resolution; the tests multiply them by the factor of a larger one.
struct SheetCase {
    std::string module;  // the base data module
    int contentW, contentH;
    std::string frameList;
    Numbering numbering = Numbering::ByteOrder;
};

// Builds the frame list shared by the hero sheets. The prefix p goes before all names but the hurt
// frame, which is passed whole, and the marker. The hurt frame takes the run size. For "normal_"
// the list expands to 11 frames: six andando, then parado, caindo, normal_dano01, bola and
// progressbar_you.
std::string heroFrames(const std::string& p, const std::string& run, const std::string& standing,
                       const std::string& stand, const std::string& fall, const std::string& hurt,
                       const std::string& marker) {
    return p + "andando01..06 " + run + ", " + p + standing + " " + stand + ", " + p + "caindo " + fall + ", " + hurt +
           " " + run + ", " + p + "bola 52x52, progressbar_you " + marker;
}

// The table is a local static, built on the first call, so the test registration below can use it
// without depending on the order in which globals are set up.
const std::vector<SheetCase>& sheetCases() {
    static const std::vector<SheetCase> cases = {
        // The game scene.
        {"assets.ScreenGame.Nimbo-sheet", 202, 255,
         heroFrames("normal_", "66x66", "parado", "66x66", "66x93", "normal_dano01", "20x24")},
        {"assets.ScreenGame.Roruv-sheet", 245, 208,
         heroFrames("pixie_", "56x69", "parada", "66x66", "66x93", "pixie_dano", "25x25")},
        {"assets.ScreenGame.Floater-sheet", 236, 178,
         heroFrames("boia_", "55x58", "parado", "66x66", "66x93", "boia_dano01", "20x24")},
        {"assets.ScreenGame.Zuvi-sheet", 190, 222,
         heroFrames("bill_", "62x55", "parado", "62x55", "62x84", "bill_dano", "25x25")},
        {"assets.ScreenGame.Badger-sheet", 202, 255,
         heroFrames("voz_", "66x66", "parado", "66x66", "66x93", "voz_dano", "25x25")},
        {"assets.ScreenGame.Bat-sheet", 479, 157,
         heroFrames("bat_", "90x77", "parado", "60x72", "90x103", "bat_dano01", "25x25")},
        {"assets.ScreenGame.Blocks-sheet", 256, 218,
         "bobcat_rock 54x62, enemy_snake 52x48, smoke01..03 84x82, spike1..5 68x66"},
        {"assets.ScreenGame.Coins-sheet", 128, 64, "seed01..06 15x18"},
        {"assets.ScreenGame.Game-sheet", 572, 484,
         "background_ingame 142x142, bt_continue_notpressed 216x143, bt_continue_pressed 216x143, "
         "bt_pause_notpressed 95x52, bt_pause_pressed 95x52, bt_start_notpressed 114x118, bt_start_pressed 114x118, "
         "hud_border_top 30x45, hud_corner_topleft 119x53, hud_corner_topright 119x53, ingametutorial_tilt 234x178, "
         "line_highscore 384x27, line_lastscore 384x27, popup_gameover 212x37, popup_newhighscore 244x97, "
         "progressbar 25x178"},
        {"assets.ScreenGame.Items-sheet", 454, 512,
         "coin1..5 43x43, cornucopia 43x43, hourglass 43x43, magnet 43x43, pie 43x43, shield 43x43, "
         "explosion1..3 114x124, golden_watermelon1..6 86x49, magnetic_animation1..3 98x95, sparkle1..6 108x95, "
         "star2_01..10 25x26, star3_01..10 25x26, star_01..10 25x26"},
        {"assets.ScreenGame.Platforms-sheet", 186, 235,
         "ice_corner_left 24x32, ice_corner_right 26x32, ice_middle1..3 34x32, rock_corner_left 24x24, "
         "rock_corner_right 26x24, rock_middle1..3 34x24, wood_corner_left1..4 34x40, wood_corner_right1..4 34x40, "
         "wood_middle1_0..3 34x40, wood_middle2_0..3 34x40, wood_middle3_0..3 34x40"},
        // The menus, numbered as listed.
        {"assets.General.Background-sheet", 524, 383,
         "back02 188x278, back_sky 20x358, bot_back 70x102, cloud01 152x69, cloud02 144x52, cloud03 108x47, "
         "statue 312x287",
         Numbering::AsListed},
        {"assets.General.General-sheet", 468, 406,
         "bt_facebook_notpressed 63x62, bt_facebook_pressed 63x62, bt_gamecenter_notpressed 63x62, "
         "bt_gamecenter_pressed 63x62, bt_moregames_notpressed 63x62, bt_moregames_pressed 63x62, "
         "bt_options_notpressed 63x62, bt_options_pressed 63x62, bt_style10_notpressed 64x65, "
         "bt_style10_pressed 64x65, bt_style1_notpressed 135x79, bt_style1_pressed 135x79, "
         "bt_style2_notpressed 195x59, bt_style2_pressed 195x59, bt_style3_notpressed 100x59, "
         "bt_style3_pressed 100x59, bt_style5_notpressed 100x59, bt_style5_pressed 100x59, "
         "bt_style6_notpressed 99x59, bt_style6_pressed 99x59, header_bg 180x53, holder_bg_highscore 171x124, "
         "holder_bg_score 260x78",
         Numbering::AsListed},
        {"assets.General.Tiles-sheet", 242, 171,
         "box_border_bottom 52x52, box_border_left 52x52, box_border_right 52x52, box_border_top 52x52, "
         "box_corner_botleft 52x52, box_corner_botright 52x52, box_corner_topleft 52x52, box_corner_topright 52x52, "
         "box_title 180x53, lobby_back 32x50, lobby_back2 32x50",
         Numbering::AsListed},
        {"assets.ScreenGameOver.GameOver-sheet", 512, 256,
         "holder_bg_highscore 165x48, mascotballoon01 85x81, mascotgameend_amazing 109x154, "
         "mascotgameend_good 109x154, mascotgameend_ok 109x154, newhighscore01 72x77",
         Numbering::AsListed},
        {"assets.ScreenHome.Home-sheet", 933, 293,
         "bt_play_notpressed 310x291, bt_play_pressed 310x291, game_title 309x180", Numbering::AsListed},
        {"assets.ScreenShop.Shop-sheet", 503, 376,
         "bt_tab_notpressed 96x47, bt_tab_pressed 96x47, highlight_itemgot 107x107, holder_bg_amount 66x92, "
         "icon_allchars 108x84, icon_char_bat 68x83, icon_char_bill 47x58, icon_char_pixie 47x69, "
         "icon_char_nimbo 47x68, icon_char_nimboboia 47x68, icon_char_voz 56x65, icon_cornucopia 72x67, "
         "icon_facebook 103x102, icon_hourglass 72x67, icon_magnet 72x67, icon_noads 103x102, "
         "icon_packcoin1..4 103x102, icon_packcoin5 117x102, icon_pie 72x67, icon_revive 103x102, "
         "icon_shield 72x67, upgrade_bullet_off 25x25, upgrade_bullet_on 25x25",
         Numbering::AsListed},
        {"assets.ScreenTutorial.Tutorial-sheet", 496, 858,
         "tutorial_1 246x259, tutorial_2 238x286, tutorial_3 238x286, tutorial_4 238x274, tutorial_5 238x285, "
         "tutorial_6 238x283",
         Numbering::AsListed},
        // The library's contents.
        {"vllibrary.VLAssets.VLContentFeedback.VLContentFeedback-sheet", 444, 184,
         "box_rating 314x184, bt_vellorlong_notpressed 110x38, bt_vellorlong_pressed 110x38, "
         "bt_vellorshort_notpressed 86x38, bt_vellorshort_pressed 86x38, ratingstar_off 40x40, ratingstar_on 40x40"},
        {"vllibrary.VLAssets.VLContentLoading.VLContentLoading-sheet", 86, 110, "loading1..4 86x26"},
        {"vllibrary.VLAssets.VLContentParentalGate.VLContentParentalGate-sheet", 62, 254,
         "bt_closesimple_notpressed 36x38, bt_closesimple_pressed 36x38, bt_number_notpressed 38x38, "
         "bt_number_pressed 38x38, calculatorback 16x20, holder_result 46x32, vellorpop_logo 58x56"},
        {"vllibrary.VLAssets.VLContentParentalGate.VLContentParentalGateTiles-sheet", 190, 64,
         "box_vellor_left 32x30, box_vellor_top 30x32, box_vellor_topleft 32x32, boxheaderbig_center 32x56, "
         "boxheaderbig_left 32x56"},
        {"vllibrary.VLAssets.VLContentRating.VLContentRatingTiles-sheet", 100, 118,
         "box_vellorsimple_center 44x114, box_vellorsimple_left 46x114"},
        {"vllibrary.VLAssets.VLContentYearPicker.VLContentYearPicker-sheet", 374, 124,
         "bt_miniarrow_notpressed 26x24, bt_miniarrow_pressed 26x24, bt_vellorlong_notpressed 110x38, "
         "bt_vellorlong_pressed 110x38, vellorpop_logo 58x56, wheel_base 98x120, wheel_top 98x120"},
        {"vllibrary.VLAssets.VLContentYearPicker.VLContentYearPickerTiles-sheet", 190, 64,
         "box_vellor_left 32x30, box_vellor_top 30x32, box_vellor_topleft 32x32, boxheaderbig_center 32x56, "
         "boxheaderbig_left 32x56"},
    };
    return cases;
}

// The data file of a data module: its path with "/" for the dots, and ".json".
std::string dataFile(const std::string& module, const std::string& suffix = "") {
    // "assets.ScreenGame.Coins-sheet" with the suffix "-ipad" becomes
    // assets/ScreenGame/Coins-sheet-ipad.json under the asset root. The suffix is added after the
    // replacement, so it is taken as it is.
    std::string p = module;
    std::replace(p.begin(), p.end(), '.', '/');
    return assetRoot() + "/" + p + suffix + ".json";
}

// Maps a module name as dataFile does, but to the image, so a sheet's picture is expected beside
// its data file.
std::string imageFile(const std::string& module, const std::string& suffix = "") {
    std::string p = module;
    std::replace(p.begin(), p.end(), '.', '/');
    return assetRoot() + "/" + p + suffix + ".png";
}

// Two kinds of failure come back differently: a file that cannot be opened gives nullopt, and text
// that is not JSON gives a discarded value, because parsing runs with exceptions off. Callers have
// to check for both before they index the result.
std::optional<json> readJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    return json::parse(in, nullptr, false);
}

// One resolution: the ending its files carry and its scale against the base.
struct Res {
    const char* suffix;
    int factor;
};
// The order matters. The base must come first, since the padding test learns from it what to ask
// of the others, and other tests index their own tables of sizes by the same position.
constexpr Res kRes[] = {{"", 1}, {"-ipad", 2}, {"-ipadhd", 4}};

// A frame's place in its sheet image, in pixels from the top left. The right and bottom ends, x +
// w and y + h, are the first pixels outside.
struct FrameRect {
    int x, y, w, h;
};

// Keeps the order of the file, so element i is the frame with the number i + 1 in frameIndex.
std::vector<FrameRect> rectsOf(const json& data) {
    std::vector<FrameRect> out;
    for (const auto& f : data["sheet"]["frames"])
        out.push_back({f["x"].get<int>(), f["y"].get<int>(), f["width"].get<int>(), f["height"].get<int>()});
    return out;
}

// GoogleTest finds this overload by the parameter's type and uses it to show a failing case by its
// module name.
void PrintTo(const SheetCase& c, std::ostream* out) { *out << c.module; }

// The Coins sheet has its own frame sizes at the larger resolutions and a margin round its frames,
// so two of the tests treat it apart.
bool isCoins(const SheetCase& c) { return c.module == "assets.ScreenGame.Coins-sheet"; }

// Has no state of its own; it ties the tests below to a SheetCase parameter, and each test loads
// the files it needs.
class SheetData : public ::testing::TestWithParam<SheetCase> {};

// Checks the base data file against the table: as many frames as listed, numbered from 1 without
// gaps in the expected order, with the listed sizes.
TEST_P(SheetData, NamesNumbersAndBaseSizesAreTheListedOnes) {
    const SheetCase& c = GetParam();
    std::vector<Expected> expected = frames(c.frameList);
    // In byte order digits come before the underscore and the underscore before small letters, so
    // star2_01 and star3_01 precede star_01.
    if (c.numbering == Numbering::ByteOrder)
        std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) { return a.name < b.name; });
    auto data = readJson(dataFile(c.module));
    ASSERT_TRUE(data && !data->is_discarded()) << dataFile(c.module);
    const json& index = (*data)["frameIndex"];
    const auto rects = rectsOf(*data);
    // The two counts must stop the test when they are wrong, because the loop below uses one index
    // for both lists.
    ASSERT_EQ(rects.size(), expected.size());
    ASSERT_EQ(index.size(), expected.size()) << "one index entry per frame";
    EXPECT_EQ((*data)["sheet"]["sheetContentWidth"], c.contentW);
    EXPECT_EQ((*data)["sheet"]["sheetContentHeight"], c.contentH);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        // Has to be an ASSERT: indexing a const JSON object with a key it lacks is undefined.
        ASSERT_TRUE(index.contains(e.name)) << e.name;
        EXPECT_EQ(index[e.name].get<std::size_t>(), i + 1) << e.name;
        EXPECT_EQ(rects[i].w, e.w) << e.name;
        EXPECT_EQ(rects[i].h, e.h) << e.name;
        // Names keep to small letters, digits and the underscore.
        EXPECT_EQ(e.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << e.name;
    }
}

// Checks that a frame number means the same frame at all three resolutions, and that positions and
// sizes scale exactly. A frame at x 10 in the base must lie at 20 and 40 in the other two.
TEST_P(SheetData, TwinsHoldTheSameFramesAtTwiceAndFourTimesTheBase) {
    const SheetCase& c = GetParam();
    auto base = readJson(dataFile(c.module));
    ASSERT_TRUE(base && !base->is_discarded());
    const auto baseRects = rectsOf(*base);
    // The Coins sheet is packed anew at every resolution, 4 pixels around every frame.
    const FrameRect coinSizes[] = {{0, 0, 15, 18}, {0, 0, 30, 37}, {0, 0, 59, 73}};
    // Starts at 1 because entry 0 is the base itself.
    for (int r = 1; r < 3; ++r) {
        const Res& res = kRes[r];
        auto twin = readJson(dataFile(c.module, res.suffix));
        ASSERT_TRUE(twin && !twin->is_discarded()) << dataFile(c.module, res.suffix);
        EXPECT_EQ((*twin)["frameIndex"], (*base)["frameIndex"]) << res.suffix;
        EXPECT_EQ((*twin)["sheet"]["sheetContentWidth"], c.contentW * res.factor) << res.suffix;
        EXPECT_EQ((*twin)["sheet"]["sheetContentHeight"], c.contentH * res.factor) << res.suffix;
        const auto rects = rectsOf(*twin);
        ASSERT_EQ(rects.size(), baseRects.size());
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // Sizes come from the table here, since they are not exact multiples: four times 15x18
            // would be 60x72, but 59x73 is expected. Positions are not compared, as the packing
            // differs.
            if (isCoins(c)) {
                EXPECT_EQ(rects[i].w, coinSizes[r].w);
                EXPECT_EQ(rects[i].h, coinSizes[r].h);
                continue;
            }
            EXPECT_EQ(rects[i].x, baseRects[i].x * res.factor) << i << res.suffix;
            EXPECT_EQ(rects[i].y, baseRects[i].y * res.factor) << i << res.suffix;
            EXPECT_EQ(rects[i].w, baseRects[i].w * res.factor) << i << res.suffix;
            EXPECT_EQ(rects[i].h, baseRects[i].h * res.factor) << i << res.suffix;
        }
    }
}

// Checks the image against its data at each resolution: same size, frames inside it and clear of
// one another, and none of them blank.
TEST_P(SheetData, FramesLieApartInsideTheirImageAndShowSomething) {
    const SheetCase& c = GetParam();
    for (const Res& res : kRes) {
        auto data = readJson(dataFile(c.module, res.suffix));
        ASSERT_TRUE(data && !data->is_discarded());
        std::string error;
        auto picture = engine::readPicture(imageFile(c.module, res.suffix), &error);
        ASSERT_TRUE(picture) << imageFile(c.module, res.suffix) << ": " << error;
        EXPECT_EQ(picture->width, (*data)["sheet"]["sheetContentWidth"].get<int>()) << res.suffix;
        EXPECT_EQ(picture->height, (*data)["sheet"]["sheetContentHeight"].get<int>()) << res.suffix;
        const auto rects = rectsOf(*data);
        // With a margin of 0 frames may touch but not overlap; the Coins sheet must keep 4 pixels
        // free between frames and along the border.
        const int margin = isCoins(c) ? 4 : 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const FrameRect& a = rects[i];
            EXPECT_TRUE(a.x >= margin && a.y >= margin && a.x + a.w + margin <= picture->width &&
                        a.y + a.h + margin <= picture->height)
                << "frame " << i + 1 << res.suffix;
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const FrameRect& b = rects[j];
                // Two rectangles are apart when one ends before the other begins along either
                // axis. With no margin, a frame at x 0 with width 24 and one at x 24 pass, since
                // 24 <= 24.
                const bool apart = a.x + a.w + margin <= b.x || b.x + b.w + margin <= a.x ||
                                   a.y + a.h + margin <= b.y || b.y + b.h + margin <= a.y;
                EXPECT_TRUE(apart) << "frames " << i + 1 << " and " << j + 1 << res.suffix;
            }
            // Something to see: at least 1 % of the frame at half opacity or more.
            int shown = 0;
            // The bounds check above is an EXPECT and lets the test go on, so the loops also stop
            // at the picture's right and bottom edges.
            for (int y = a.y; y < a.y + a.h && y < picture->height; ++y)
                for (int x = a.x; x < a.x + a.w && x < picture->width; ++x)
                    if (picture->at(x, y)[3] >= 128) ++shown;
            // Multiplying by 100 keeps this in whole numbers: a 15x18 frame has 270 pixels, so 2
            // shown pixels fail (200) and 3 pass (300).
            EXPECT_GE(shown * 100, a.w * a.h) << "frame " << i + 1 << res.suffix << " is (nearly) empty";
        }
    }
}

// GoogleTest wants test names that are unique and without dots or dashes. The last part of the
// module is kept and stripped, so "assets.ScreenGame.Coins-sheet" gives "Coinssheet"; a new sheet
// needs a last part that differs from the others.
std::string caseName(const ::testing::TestParamInfo<SheetCase>& info) {
    std::string m = info.param.module;
    m = m.substr(m.rfind('.') + 1);
    m.erase(std::remove_if(m.begin(), m.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }),
            m.end());
    return m;
}

// Packed frames are padded with their own edge pixels: where a frame's nearest neighbour is at
// least two pixels away, the pixel just outside each of its edges repeats the edge's pixel, so a
// scaled sheet filtered across a frame's edge reads the frame's colours there, not a
// transparent gap or a neighbour (the faint lines round nine-slice pieces at 1.5x).
TEST_P(SheetData, FramesArePaddedWithTheirOwnEdgePixels) {
    const SheetCase& c = GetParam();
    // Carried over from the base resolution to the larger ones in this loop.
    bool packedEdgeToEdge = false;
    for (const Res& res : kRes) {
        bool touching = false;
        auto data = readJson(dataFile(c.module, res.suffix));
        ASSERT_TRUE(data && !data->is_discarded());
        auto picture = engine::readPicture(imageFile(c.module, res.suffix));
        ASSERT_TRUE(picture);
        const auto rects = rectsOf(*data);
        int padded = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const FrameRect& a = rects[i];
            // Starts far above any real distance, so a frame without neighbours counts as having
            // room.
            int apart = 1 << 20;
            for (std::size_t j = 0; j < rects.size(); ++j) {
                if (i == j) continue;
                const FrameRect& b = rects[j];
                // The largest of the four signed gaps is the distance between two frames, and it
                // is negative when they overlap. If a ends at x 24 and b starts at x 26 in the
                // same row, the result is 2. For diagonal neighbours the wider of the two gaps
                // counts, as that alone keeps their borders apart.
                apart = std::min(apart, std::max(std::max(b.x - (a.x + a.w), a.x - (b.x + b.w)),
                                                 std::max(b.y - (a.y + a.h), a.y - (b.y + b.h))));
            }
            touching = touching || apart < 1;
            // A gap of one pixel cannot hold a border pixel for both neighbours, so such frames
            // are left out.
            if (apart < 2) continue;
            ++padded;
            int wrong = 0;
            auto same = [&](int x, int y, int ex, int ey) {
                // A frame at the image's border has no pixel beyond it to compare.
                if (x < 0 || y < 0 || x >= picture->width || y >= picture->height) return;
                // Compares all four channels, so a transparent pixel beside an opaque edge counts
                // as wrong.
                wrong += picture->at(x, y) != picture->at(ex, ey);
            };
            // The four pixels diagonally off the corners are not looked at.
            for (int x = a.x; x < a.x + a.w; ++x) {
                same(x, a.y - 1, x, a.y);
                same(x, a.y + a.h, x, a.y + a.h - 1);
            }
            for (int y = a.y; y < a.y + a.h; ++y) {
                same(a.x - 1, y, a.x, y);
                same(a.x + a.w, y, a.x + a.w - 1, y);
            }
            EXPECT_EQ(wrong, 0) << c.module << res.suffix << " frame " << i + 1;
        }
        // At the twins' sizes every frame has the room, but in a sheet whose frames had to be
        // packed edge to edge.
        if (res.factor > 1 && !packedEdgeToEdge) {
            EXPECT_EQ(padded, static_cast<int>(rects.size())) << c.module << res.suffix;
        }
        // Touching frames in the base excuse the larger sizes from the full count, but frames
        // there that do have room are still checked.
        if (res.factor == 1) packedEdgeToEdge = touching;
    }
}

// Runs each TEST_P above once per entry of the table; caseName supplies the last part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(AllSheets, SheetData, ::testing::ValuesIn(sheetCases()), caseName);

// Pins some numbers as literals, apart from the sorting in the table test. They follow from the
// group sizes: five coins put cornucopia at 6, three explosions from 7 and six golden_watermelon
// frames lead to hourglass at 16.
TEST(GeneratedSheets, ItemsNumbersFollowTheNamesByteByByte) {
    auto data = readJson(dataFile("assets.ScreenGame.Items-sheet"));
    ASSERT_TRUE(data && !data->is_discarded());
    const std::pair<const char*, int> numbers[] = {{"coin1", 1},   {"cornucopia", 6}, {"explosion1", 7},
                                                   {"hourglass", 16}, {"magnet", 17}, {"pie", 21},
                                                   {"shield", 22}, {"star2_01", 29},  {"star3_01", 39},
                                                   {"star_01", 49}, {"star_10", 58}};
    for (const auto& [name, n] : numbers) EXPECT_EQ((*data)["frameIndex"][name], n) << name;
    // The explosion frames end at 3, so a fourth name would shift the numbers after it.
    EXPECT_FALSE((*data)["frameIndex"].contains("explosion4"));
}

// Writes the sizes out instead of multiplying by the factors in kRes, so a wrong factor there
// would show: 572 * 4 = 2288 and 484 * 4 = 1936.
TEST(GeneratedSheets, GameTwinsMeasureTwiceAndFourTimesTheBase) {
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
        {"", {572, 484}}, {"-ipad", {1144, 968}}, {"-ipadhd", {2288, 1936}}};
    for (const auto& [suffix, size] : sizes) {
        auto data = readJson(dataFile("assets.ScreenGame.Game-sheet", suffix));
        ASSERT_TRUE(data && !data->is_discarded()) << suffix;
        EXPECT_EQ((*data)["sheet"]["sheetContentWidth"], size.first) << suffix;
        EXPECT_EQ((*data)["sheet"]["sheetContentHeight"], size.second) << suffix;
    }
}

// Checks the trimming data: sourceX and sourceY give the place of the kept part in its page,
// sourceWidth and sourceHeight the size of the whole page.
TEST(GeneratedSheets, TutorialPagesAreTrimmedOutOfTheirPage) {
    struct Trim {
        int x, y;
    };
    // Offsets are given at the base resolution and multiplied by the factor, one entry per page in
    // frame order.
    const Trim offsets[] = {{6, 27}, {14, 0}, {14, 0}, {14, 12}, {14, 1}, {15, 3}};
    // Full page sizes are listed for each resolution, because the last is 1039x1143 and not the
    // exact 1040x1144.
    const std::pair<int, int> pages[] = {{260, 286}, {520, 572}, {1039, 1143}};
    for (int r = 0; r < 3; ++r) {
        auto data = readJson(dataFile("assets.ScreenTutorial.Tutorial-sheet", kRes[r].suffix));
        ASSERT_TRUE(data && !data->is_discarded());
        const json& fs = (*data)["sheet"]["frames"];
        ASSERT_EQ(fs.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            const json& f = fs[static_cast<std::size_t>(i)];
            const int k = kRes[r].factor;
            EXPECT_EQ(f["sourceX"], offsets[i].x * k) << i;
            EXPECT_EQ(f["sourceY"], offsets[i].y * k) << i;
            EXPECT_EQ(f["sourceWidth"], pages[r].first) << i;
            EXPECT_EQ(f["sourceHeight"], pages[r].second) << i;
            // The kept part lies inside the page (the largest one grazes the "-ipadhd" page edge
            // by its rounding).
            EXPECT_LE(f["sourceX"].get<int>() + f["width"].get<int>(), 260 * k) << i;
            // The first page shows why the limit is 286 * k: its part ends at 27 + 259 = 286,
            // which at factor 4 is 1144, one more than the listed page height.
            EXPECT_LE(f["sourceY"].get<int>() + f["height"].get<int>(), 286 * k) << i;
        }
    }
    // No other sheet has trimmed frames.
    for (const SheetCase& c : sheetCases()) {
        if (c.module == "assets.ScreenTutorial.Tutorial-sheet") continue;
        auto data = readJson(dataFile(c.module));
        ASSERT_TRUE(data && !data->is_discarded());
        // The presence of sourceX is taken as the mark of a trimmed frame. The base data files
        // alone are looked at here.
        for (const auto& f : (*data)["sheet"]["frames"]) EXPECT_FALSE(f.contains("sourceX")) << c.module;
    }
}

}  // namespace

namespace {

// A frame of one of a sheet's images, by name.
struct FramePixels {
    // The frame carries its own copy of the whole sheet image, so it stays usable after the
    // SheetPixels it came from is gone.
    engine::Picture picture;
    FrameRect rect;
    // Coordinates count from the frame's top left corner. They are not checked against the frame,
    // so a value past its size reads the sheet around it.
    std::array<std::uint8_t, 4> at(int x, int y) const { return picture.at(rect.x + x, rect.y + y); }
};

// Loads one sheet's data and image together and hands out frames by name. A failed load is kept
// and not reported by the constructor, so ok() must be checked before frame() is called.
class SheetPixels {
public:
    // The default is the resolution with 2 pixels to a unit, which the pixel limits in the tests
    // below assume.
    explicit SheetPixels(const std::string& module, const std::string& suffix = "-ipad") {
        data_ = readJson(dataFile(module, suffix));
        picture_ = engine::readPicture(imageFile(module, suffix));
    }
    bool ok() const { return data_ && !data_->is_discarded() && picture_; }
    FramePixels frame(const std::string& name) const {
        // frameIndex counts from 1 and the array from 0, hence the n - 1 below. The name has to
        // exist in the sheet.
        const std::size_t n = (*data_)["frameIndex"][name].get<std::size_t>();
        const json& f = (*data_)["sheet"]["frames"][n - 1];
        return {*picture_, {f["x"].get<int>(), f["y"].get<int>(), f["width"].get<int>(), f["height"].get<int>()}};
    }

private:
    std::optional<json> data_;
    std::optional<engine::Picture> picture_;
};

// Mean difference of red, green and blue on the scale 0 to 255, without alpha: (10, 20, 30)
// against (13, 20, 36) gives (3 + 0 + 6) / 3 = 3.
double colourStep(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b) {
    double d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(static_cast<int>(a[c]) - static_cast<int>(b[c]));
    return d / 3;
}

// Judges the seam by the tile's own texture: the jump from the last line back to the first may not
// stand out from the usual jump between neighbours. The loop does this for columns, then for rows.
TEST(GeneratedPictures, ShaftWallRepeatsWithoutSeams) {
    SheetPixels game("assets.ScreenGame.Game-sheet");
    ASSERT_TRUE(game.ok());
    const FramePixels tile = game.frame("background_ingame");
    const int w = tile.rect.w, h = tile.rect.h;
    for (const bool across : {true, false}) {
        // Mean step between neighbouring lines inside the tile, and across the wrap.
        const int lines = across ? w : h, length = across ? h : w;
        // Mean colour step between lines a and b, which are columns when across is true and rows
        // otherwise.
        auto step = [&](int a, int b) {
            double sum = 0;
            for (int i = 0; i < length; ++i)
                sum += across ? colourStep(tile.at(a, i), tile.at(b, i)) : colourStep(tile.at(i, a), tile.at(i, b));
            return sum / length;
        };
        double inside = 0;
        for (int l = 0; l + 1 < lines; ++l) inside += step(l, l + 1);
        // A tile of n lines has n - 1 steps between neighbours; the step across the wrap is kept
        // out of this mean.
        inside /= lines - 1;
        const double wrap = step(lines - 1, 0);
        // With a mean inner step of 1.5 the seam may reach 6.5. The added 2 leaves some room for a
        // nearly flat tile, where three times the mean would be close to nothing.
        EXPECT_LE(wrap, 3 * inside + 2) << (across ? "left and right edges" : "top and bottom edges") << " do not meet";
        // Fully opaque, so nothing shows through between repeats.
        for (int i = 0; i < lines; i += 7) EXPECT_EQ((across ? tile.at(i, 0) : tile.at(0, i))[3], 255);
    }
}

// Compares the outlines of tiles that can stand side by side, not their colours, so a platform's
// top and bottom run on without a notch.
TEST(GeneratedPictures, PlatformTilesJoinEdgeToEdge) {
    SheetPixels platforms("assets.ScreenGame.Platforms-sheet");
    ASSERT_TRUE(platforms.ok());
    // Which pixels of an edge column are solid.
    auto edge = [](const FramePixels& f, bool right) {
        // One flag per pixel row, top to bottom, set at half opacity or more, which ignores faint
        // antialiasing.
        std::vector<bool> solid;
        for (int y = 0; y < f.rect.h; ++y) solid.push_back(f.at(right ? f.rect.w - 1 : 0, y)[3] >= 128);
        return solid;
    };
    // The tiles that one platform style is put together from.
    struct Row {
        std::string left;
        std::vector<std::string> middles;
        std::string right;
    };
    const Row rows[] = {
        {"rock_corner_left", {"rock_middle1", "rock_middle2", "rock_middle3"}, "rock_corner_right"},
        {"ice_corner_left", {"ice_middle1", "ice_middle2", "ice_middle3"}, "ice_corner_right"},
        {"wood_corner_left1", {"wood_middle1_0", "wood_middle2_0", "wood_middle3_0"}, "wood_corner_right1"},
        {"wood_corner_left2", {"wood_middle1_1", "wood_middle2_1", "wood_middle3_1"}, "wood_corner_right2"},
    };
    for (const Row& r : rows) {
        // Any tile may stand right of the left end or of any middle, and left of any middle or
        // of the right end: the edges that meet have the same solid rows (two pixels of play).
        std::vector<std::string> leftSides = r.middles, rightSides = r.middles;
        // With three middles and one end, both lists hold four names, so 16 pairs are tried per
        // style, a middle beside itself included.
        leftSides.push_back(r.left);
        rightSides.push_back(r.right);
        for (const auto& a : leftSides) {
            for (const auto& b : rightSides) {
                const auto ea = edge(platforms.frame(a), true), eb = edge(platforms.frame(b), false);
                // Tiles of one style must be equally high, or the row by row comparison below
                // would run past the shorter one.
                ASSERT_EQ(ea.size(), eb.size());
                int differ = 0;
                for (std::size_t y = 0; y < ea.size(); ++y) differ += ea[y] != eb[y];
                EXPECT_LE(differ, 2) << a << " | " << b;
            }
        }
    }
}

// The nine pieces of the boxes' frame (the GET READY and game-over boxes) are cut from one
// drawing: at every resolution a corner's pixels run on across the cut into its edges', and
// each edge, which is stretched along its length, is the same all along it.
TEST(GeneratedPictures, BoxCornersRunOnIntoTheirEdges) {
    // The largest channel difference, alpha included, between one line of a and one line of b.
    // With column set, ax and bx choose the columns and ay and by are unused; otherwise it is the
    // other way round. The length is taken from a, so b must be at least as long.
    auto worst = [](const FramePixels& a, int ax, int ay, const FramePixels& b, int bx, int by, bool column) {
        int d = 0;
        const int n = column ? a.rect.h : a.rect.w;
        for (int i = 0; i < n; ++i) {
            const auto pa = column ? a.at(ax, i) : a.at(i, ay);
            const auto pb = column ? b.at(bx, i) : b.at(i, by);
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(static_cast<int>(pa[c]) - static_cast<int>(pb[c])));
        }
        return d;
    };
    // Two pieces that meet, in the order left to right or top to bottom.
    struct Join {
        const char* first;
        const char* second;
        bool sideBySide;  // the first's last column meets the second's first; else rows, top to bottom
    };
    const Join joins[] = {
        {"box_corner_topleft", "box_border_top", true},     {"box_border_top", "box_corner_topright", true},
        {"box_corner_botleft", "box_border_bottom", true},  {"box_border_bottom", "box_corner_botright", true},
        {"box_corner_topleft", "box_border_left", false},   {"box_border_left", "box_corner_botleft", false},
        {"box_corner_topright", "box_border_right", false}, {"box_border_right", "box_corner_botright", false},
    };
    for (const Res& res : kRes) {
        SheetPixels tiles("assets.General.Tiles-sheet", res.suffix);
        ASSERT_TRUE(tiles.ok());
        for (const Join& j : joins) {
            const FramePixels a = tiles.frame(j.first), b = tiles.frame(j.second);
            // Takes the last line of the first piece and the first line of the second. For pieces
            // 104 pixels wide, as at "-ipad", that is column 103 against column 0.
            const int step = j.sideBySide ? worst(a, a.rect.w - 1, 0, b, 0, 0, true) : worst(a, 0, a.rect.h - 1, b, 0, 0, false);
            // These lines are neighbours in the drawing and not the same line, so a small step of
            // up to 8 out of 255 is allowed.
            EXPECT_LE(step, 8) << j.first << " | " << j.second << " at " << res.factor << "x";
        }
        for (const char* edge : {"box_border_top", "box_border_bottom"}) {
            const FramePixels e = tiles.frame(edge);
            EXPECT_LE(worst(e, 0, 0, e, e.rect.w - 1, 0, true), 8) << edge << " at " << res.factor << "x";
        }
        for (const char* edge : {"box_border_left", "box_border_right"}) {
            const FramePixels e = tiles.frame(edge);
            // The same for the upright edges, where the first row is held against the last.
            EXPECT_LE(worst(e, 0, 0, e, 0, e.rect.h - 1, false), 8) << edge << " at " << res.factor << "x";
        }
    }
}

// Contrast as the web's accessibility rules measure it (1 to 21).
double luminance(const std::array<std::uint8_t, 4>& p) {
    // Undoes the sRGB curve, since the weights below apply to linear light. They add up to 1, so
    // white gives 1 and black 0.
    auto lin = [](std::uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}
// The lighter colour always goes on top, so the order of the arguments does not matter. White on
// black gives 1.05 / 0.05 = 21, and equal colours give 1.
double contrast(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What is drawn behind the game's bare numbers lets them read: the continue countdown's white
// digit on the button's round window, and the golden watermelon's "10" (text style 21, the
// yellow 255, 226, 92) on the shaft's wall at least 3:1 (large text) everywhere, and still
// over most of the wall when it has faded to 60 % on its way up.
TEST(GeneratedPictures, TheCountdownAndTheMelonsValueReadOnWhatIsBehindThem) {
    SheetPixels game("assets.ScreenGame.Game-sheet");
    ASSERT_TRUE(game.ok());
    const std::array<std::uint8_t, 4> white{255, 255, 255, 255}, yellow{255, 226, 92, 255};
    // The share of the pixels (within `radius` of (cx, cy), or all) that the text at `alpha`
    // over them contrasts with by `least`.
    auto share = [](const FramePixels& f, const std::array<std::uint8_t, 4>& text, double alpha, double least, double cx,
                    double cy, double radius) {
        int good = 0, all = 0;
        for (int y = 0; y < f.rect.h; ++y)
            for (int x = 0; x < f.rect.w; ++x) {
                // A radius of 0 turns the circle off and takes the whole frame. The added 0.5
                // measures from the middle of a pixel.
                if (radius > 0 && std::hypot(x + 0.5 - cx, y + 0.5 - cy) > radius) continue;
                const auto behind = f.at(x, y);
                // Starts as the text colour and has its three colour channels replaced by the
                // blend. At an alpha of 0.6, a channel of 255 over 55 becomes 0.6 * 255 + 0.4 * 55
                // = 175.
                std::array<std::uint8_t, 4> over = text;
                for (int c = 0; c < 3; ++c)
                    over[c] = static_cast<std::uint8_t>(std::lround(alpha * text[c] + (1 - alpha) * behind[c]));
                ++all;
                // The blended colour is measured against what lies behind it, so fading text loses
                // contrast as it nears the background.
                good += contrast(behind, over) >= least;
            }
        // If no pixel was counted the share is 0, which fails the checks below and avoids a
        // division by zero.
        return all ? static_cast<double>(good) / all : 0.0;
    };
    const FramePixels button = game.frame("bt_continue_notpressed");
    // The window is 31 units round the middle; the digit takes its middle (2 pixels a unit).
    EXPECT_GE(share(button, white, 1, 4.5, button.rect.w / 2.0, button.rect.h / 2.0, 40), 0.9);
    const FramePixels wall = game.frame("background_ingame");
    // The centre arguments are unused with a radius of 0.
    EXPECT_GE(share(wall, yellow, 1, 3, 0, 0, 0), 0.99);
    EXPECT_GE(share(wall, yellow, 0.6, 3, 0, 0, 0), 0.8);
}

}  // namespace
