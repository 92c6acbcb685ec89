// The seven sheets of the menu screens. Frames are numbered in the order listed here, which is
// the order the menus know them by (byte order of the names but for the Shop sheet's hero
// icons).
#include "tools/art/Sheets.hpp"
#include "tools/art/paint/Painters.hpp"

namespace art {

namespace {

using namespace paint;

// The order of the entries sets the frame numbers, so a new frame goes in at its sorted place. '0'
// sorts before '_', which is why back02 comes ahead of back_sky.
SheetDef backgroundSheet() {
    return {"assets/General", "Background", 524, 383,
            {
                {"back02", 188, 278, ruinCorner(), {}},
                {"back_sky", 20, 358, skyStrip(), {}},
                {"bot_back", 70, 102, floorStrip(), {}},
                {"cloud01", 152, 69, cloud(0), {}},
                {"cloud02", 144, 52, cloud(1), {}},
                {"cloud03", 108, 47, cloud(2), {}},
                {"statue", 312, 287, statue(), {}},
            },
            {}, {}};
}

// Builds the list in three steps: four icon buttons and six style buttons in two states each, then
// three single panels, 8 + 12 + 3 = 23 frames. Since the position in the vector is the frame's
// number, the blocks and the rows inside them have to stay in this order.
SheetDef generalSheet() {
    std::vector<FrameDef> frames;
    // The stem only names the frame and the Icon picks the drawing, so one can change without the
    // other: bt_facebook is drawn with Icon::Share.
    const std::pair<const char*, Icon> icons[] = {{"bt_facebook", Icon::Share},
                                                  {"bt_gamecenter", Icon::Trophy},
                                                  {"bt_moregames", Icon::MoreGames},
                                                  {"bt_options", Icon::Gear}};
    // false comes first because "_notpressed" sorts before "_pressed".
    for (const auto& [stem, icon] : icons)
        for (bool pressed : {false, true})
            frames.push_back({std::string(stem) + (pressed ? "_pressed" : "_notpressed"), 63, 62,
                              iconButton(icon, pressed), {}});
    // One button in both its states: stem of the name, frame size, fill colour, and the flag
    // handed to pillButton as its last argument.
    struct Style {
        const char* stem;
        int w, h;
        const char* colour;
        bool round;
    };
    // bt_style10 stands before bt_style1 on purpose: the full names compare as "bt_style10_..."
    // and "bt_style1_...", and '0' is a lower byte than '_'. Sorting these rows by number would
    // renumber the frames.
    const Style styles[] = {
        {"bt_style10", 64, 65, pal::orange, true}, {"bt_style1", 135, 79, pal::green, false},
        {"bt_style2", 195, 59, pal::orange, false}, {"bt_style3", 100, 59, pal::blue, false},
        {"bt_style5", 100, 59, pal::green, false}, {"bt_style6", 99, 59, pal::red, false},
    };
    for (const auto& s : styles)
        for (bool pressed : {false, true})
            frames.push_back({std::string(s.stem) + (pressed ? "_pressed" : "_notpressed"), s.w, s.h,
                              pillButton(s.colour, pressed, s.round), {}});
    frames.push_back({"header_bg", 180, 53, headerRibbon(), {}});
    frames.push_back({"holder_bg_highscore", 171, 124, holderPanel(pal::blue), {}});
    frames.push_back({"holder_bg_score", 260, 78, holderPanel(pal::orange), {}});
    return {"assets/General", "General", 468, 406, std::move(frames), {}, {}};
}

SheetDef tilesSheet() {
    // Gives the eight border and corner pieces one shared size of 52 x 52. The FrameDef type is
    // spelled out because a lambda cannot deduce its return type from a bare braced list.
    auto piece = [](const char* name, BoxPiece p) { return FrameDef{name, 52, 52, boxPiece(p), {}}; };
    return {"assets/General", "Tiles", 242, 171,
            {
                piece("box_border_bottom", BoxPiece::Bottom),
                piece("box_border_left", BoxPiece::Left),
                piece("box_border_right", BoxPiece::Right),
                piece("box_border_top", BoxPiece::Top),
                piece("box_corner_botleft", BoxPiece::BottomLeft),
                piece("box_corner_botright", BoxPiece::BottomRight),
                piece("box_corner_topleft", BoxPiece::TopLeft),
                piece("box_corner_topright", BoxPiece::TopRight),
                {"box_title", 180, 53, titlePlate(), {}},
                {"lobby_back", 32, 50, lobbyStrip(0), {}},
                {"lobby_back2", 32, 50, lobbyStrip(1), {}},
            },
            {}, {}};
}

// holder_bg_highscore is also a frame of the General sheet, there 171 x 124 and drawn as a panel.
// A frame name is therefore unique only together with its sheet.
SheetDef gameOverSheet() {
    return {"assets/ScreenGameOver", "GameOver", 512, 256,
            {
                {"holder_bg_highscore", 165, 48, pillButton(pal::blue, false), {}},
                {"mascotballoon01", 85, 81, speechBalloon(), {}},
                {"mascotgameend_amazing", 109, 154, mascot(0), {}},
                {"mascotgameend_good", 109, 154, mascot(1), {}},
                {"mascotgameend_ok", 109, 154, mascot(2), {}},
                {"newhighscore01", 72, 77, newBadge(), {}},
            },
            {}, {}};
}

// Side by side the frames take 310 + 310 + 309 = 929 of the 933 units, which leaves exactly two
// gaps of 2. Widening one by a single unit would force the packer down to a smaller gap.
SheetDef homeSheet() {
    return {"assets/ScreenHome", "Home", 933, 293,
            {
                {"bt_play_notpressed", 310, 291, playButton(false), {}},
                {"bt_play_pressed", 310, 291, playButton(true), {}},
                {"game_title", 309, 180, gameTitle(), {}},
            },
            {}, {}};
}

// join() puts the hand-written runs and the numbered series into one list, so the position over
// all the runs gives the frame number. Among the hero icons pixie stands before nimbo, against
// byte order, and must stay there. Their names also differ from the Hero values: bill draws Zuvi,
// pixie Roruv and voz Badger.
SheetDef shopSheet() {
    // Draws the coin packs that series() numbers. The fifth pack is listed by hand with
    // coinPack(4) because its frame is 117 wide, not 103.
    auto pack = [](int i) { return coinPack(i); };
    return {"assets/ScreenShop", "Shop", 503, 376,
            join({
                {
                    {"bt_tab_notpressed", 96, 47, tabButton(false), {}},
                    {"bt_tab_pressed", 96, 47, tabButton(true), {}},
                    {"highlight_itemgot", 107, 107, shineRays(), {}},
                    {"holder_bg_amount", 66, 92, amountHolder(), {}},
                    {"icon_allchars", 108, 84, allHeroes(), {}},
                    {"icon_char_bat", 68, 83, heroIcon(Hero::Bat), {}},
                    {"icon_char_bill", 47, 58, heroIcon(Hero::Zuvi), {}},
                    {"icon_char_pixie", 47, 69, heroIcon(Hero::Roruv), {}},
                    {"icon_char_nimbo", 47, 68, heroIcon(Hero::Nimbo), {}},
                    {"icon_char_nimboboia", 47, 68, heroIcon(Hero::Floater), {}},
                    {"icon_char_voz", 56, 65, heroIcon(Hero::Badger), {}},
                    {"icon_cornucopia", 72, 67, powerUpIcon(PowerUp::Cornucopia), {}},
                    {"icon_facebook", 103, 102, giftIcon(), {}},
                    {"icon_hourglass", 72, 67, powerUpIcon(PowerUp::Hourglass), {}},
                    {"icon_magnet", 72, 67, powerUpIcon(PowerUp::Magnet), {}},
                    {"icon_noads", 103, 102, noAdsIcon(), {}},
                },
                series("icon_packcoin", 1, 4, 1, "", 103, 102, pack),
                {
                    {"icon_packcoin5", 117, 102, coinPack(4), {}},
                    {"icon_pie", 72, 67, powerUpIcon(PowerUp::Pie), {}},
                    {"icon_revive", 103, 102, reviveIcon(), {}},
                    {"icon_shield", 72, 67, powerUpIcon(PowerUp::Shield), {}},
                    {"upgrade_bullet_off", 25, 25, upgradeBullet(false), {}},
                    {"upgrade_bullet_on", 25, 25, upgradeBullet(true), {}},
                },
            }),
            {}, {}};
}

SheetDef tutorialSheet() {
    // The kept part of a trimmed page: its size, then the place of its top left corner on the full
    // page.
    struct Page {
        int w, h, x, y;
    };
    // In base units, on a page of 260 x 286. Each entry has y + h = 286 (27 + 259 in the first),
    // so the kept part reaches the page's bottom edge; a changed height needs its y changed too.
    constexpr Page pages[] = {{246, 259, 6, 27},  {238, 286, 14, 0}, {238, 286, 14, 0},
                              {238, 274, 14, 12}, {238, 285, 14, 1}, {238, 283, 15, 3}};
    std::vector<FrameDef> frames;
    // The bound must match the number of entries in pages. Names count from 1 while tutorialPage
    // counts from 0.
    for (int i = 0; i < 6; ++i)
        frames.push_back({"tutorial_" + std::to_string(i + 1), pages[i].w, pages[i].h, tutorialPage(i),
                          std::array<int, 2>{pages[i].x, pages[i].y}});
    SheetDef s{"assets/ScreenTutorial", "Tutorial", 496, 858, std::move(frames), {}, {}};
    // The full page per resolution, in the order base, "-ipad", "-ipadhd". The last is 1039 x
    // 1143, not four times the base (1040 x 1144), so it has to be listed and cannot be computed.
    s.pageSizes = std::array<std::array<int, 2>, 3>{{{260, 286}, {520, 572}, {1039, 1143}}};
    return s;
}

}  // namespace

std::vector<SheetDef> menuSheets() {
    return {backgroundSheet(), generalSheet(), tilesSheet(), gameOverSheet(),
            homeSheet(),       shopSheet(),    tutorialSheet()};
}

}  // namespace art
