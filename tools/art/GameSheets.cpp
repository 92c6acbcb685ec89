// The eleven sheets of the game scene, in assets/ScreenGame: frame names and base sizes as the
// game's code asks for them. Frames are numbered by byte-wise order of their names.
#include <algorithm>

#include "tools/art/Sheets.hpp"
#include "tools/art/paint/Painters.hpp"

namespace art {

// Sorts by std::string comparison, which goes byte by byte, so a digit comes before an underscore
// and an underscore before a lower-case letter: "star2_01" precedes "star_01". The resulting
// position is the frame's number, since sheetJson writes index i as i + 1; adding or renaming a
// frame therefore shifts the numbers of those sorted after it. The sort is not stable, so names
// within a sheet should be distinct.
std::vector<FrameDef> byName(std::vector<FrameDef> frames) {
    std::sort(frames.begin(), frames.end(), [](const FrameDef& a, const FrameDef& b) { return a.name < b.name; });
    return frames;
}

// Builds numbered frames of one size. The name counts from first, but paint gets the zero-based
// step: with first 1, "smoke01" is painted by smoke(0). The value digits is a minimum width,
// filled with leading zeros, so 10 frames at width 2 run from 01 to 10. The padding keeps byName
// in numeric order; unpadded, "10" would sort before "2".
std::vector<FrameDef> series(const std::string& stem, int first, int count, int digits, const std::string& tail,
                             int width, int height, const std::function<Painter(int)>& paint) {
    std::vector<FrameDef> out;
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(first + i);
        while (static_cast<int>(n.size()) < digits) n = "0" + n;
        out.push_back({stem + n + tail, width, height, paint(i), {}});
    }
    return out;
}

// Appends the parts in the order given. The frames are copied, because the elements of an
// initializer_list are const and can't be moved from.
std::vector<FrameDef> join(std::initializer_list<std::vector<FrameDef>> parts) {
    std::vector<FrameDef> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

namespace {

using namespace paint;

constexpr const char* kGameFolder = "assets/ScreenGame";

struct Size {
    int w, h;
};

// One hero sheet: the eleven roles under the hero's prefix.
struct HeroSheet {
    // Becomes the stem of the output files and the name that the only option is compared with; the
    // frame names are built from prefix instead.
    const char* sheet;
    Hero hero;
    const char* prefix;
    const char* standing;  // name of the standing frame after the prefix
    const char* hurt;      // full name of the hurt frame
    // The hurt frame shares the run size, and content is the base area that all eleven frames must
    // fit, or layoutSheet throws.
    Size run, stand, fall, marker, content;
};

// The prefix and the ending of the standing frame follow no common rule ("parado" but "parada",
// "_dano" but "_dano01"), so each row spells them out. A change of frame size must still leave
// room in the last pair, the content size.
constexpr HeroSheet kHeroSheets[] = {
    {"Nimbo", Hero::Nimbo, "normal_", "parado", "normal_dano01", {66, 66}, {66, 66}, {66, 93}, {20, 24}, {202, 255}},
    {"Roruv", Hero::Roruv, "pixie_", "parada", "pixie_dano", {56, 69}, {66, 66}, {66, 93}, {25, 25}, {245, 208}},
    {"Floater", Hero::Floater, "boia_", "parado", "boia_dano01", {55, 58}, {66, 66}, {66, 93}, {20, 24}, {236, 178}},
    {"Zuvi", Hero::Zuvi, "bill_", "parado", "bill_dano", {62, 55}, {62, 55}, {62, 84}, {25, 25}, {190, 222}},
    {"Badger", Hero::Badger, "voz_", "parado", "voz_dano", {66, 66}, {66, 66}, {66, 93}, {25, 25}, {202, 255}},
    {"Bat", Hero::Bat, "bat_", "parado", "bat_dano01", {90, 77}, {60, 72}, {90, 103}, {25, 25}, {479, 157}},
};

// Joins six running frames and five single ones. The marker's name has no prefix, so
// "progressbar_you" occurs in each hero sheet with that hero's own art and size. The lambda
// captures the hero by value and gets run steps 0 to 5.
SheetDef heroSheet(const HeroSheet& h) {
    const std::string p = h.prefix;
    const Hero who = h.hero;
    auto frames = join({
        series(p + "andando", 1, 6, 2, "", h.run.w, h.run.h, [who](int i) { return hero(who, Pose::Run, i); }),
        {{p + h.standing, h.stand.w, h.stand.h, hero(who, Pose::Stand), {}},
         {p + "caindo", h.fall.w, h.fall.h, hero(who, Pose::Fall), {}},
         {h.hurt, h.run.w, h.run.h, hero(who, Pose::Hurt), {}},
         {p + "bola", 52, 52, hero(who, Pose::Ball), {}},
         {"progressbar_you", h.marker.w, h.marker.h, hero(who, Pose::Marker), {}}},
    });
    return {kGameFolder, h.sheet, h.content.w, h.content.h, byName(std::move(frames)), {}, {}};
}

// Ten frames in all; smoke and spikes are passed as functions, so series can ask them for steps 0
// to 2 and 0 to 4.
SheetDef blocksSheet() {
    return {kGameFolder, "Blocks", 256, 218,
            byName(join({
                {{"bobcat_rock", 54, 62, boulder(), {}}, {"enemy_snake", 52, 48, snake(), {}}},
                series("smoke", 1, 3, 2, "", 84, 82, smoke),
                series("spike", 1, 5, 1, "", 68, 66, spikes),
            })),
            {}, {}};
}

// The larger seeds are not exact multiples of the base: 15 x 18 is followed by 30 x 37, not 30 x
// 36, and then by 59 x 73. Scaling one base layout would miss those sizes, so each resolution has
// its own packing entry.
SheetDef coinsSheet() {
    SheetDef s{kGameFolder, "Coins", 128, 64, byName(series("seed", 1, 6, 2, "", 15, 18, seed)), {}, {}};
    // One entry for each resolution, in the order of kResolutions: frame width and height, image
    // width and height, margin. generateAll reads three layouts per sheet, so the number of
    // entries must stay in step with it.
    s.ownPacking = std::array<OwnPacking, 3>{{{15, 18, 128, 64, 4}, {30, 37, 256, 128, 4}, {59, 73, 512, 256, 4}}};
    return s;
}

// The order of this list is free, since byName sorts it. The boolean picks the variant of a shared
// painter: pressed or not, right or left corner, high score or last score.
SheetDef gameSheet() {
    return {kGameFolder, "Game", 572, 484,
            byName({
                {"background_ingame", 142, 142, stoneTile(), {}},
                {"bt_continue_notpressed", 216, 143, continueButton(false), {}},
                {"bt_continue_pressed", 216, 143, continueButton(true), {}},
                {"bt_pause_notpressed", 95, 52, pauseButton(false), {}},
                {"bt_pause_pressed", 95, 52, pauseButton(true), {}},
                {"bt_start_notpressed", 114, 118, startButton(false), {}},
                {"bt_start_pressed", 114, 118, startButton(true), {}},
                {"hud_border_top", 30, 45, hudTop(), {}},
                {"hud_corner_topleft", 119, 53, hudCorner(false), {}},
                {"hud_corner_topright", 119, 53, hudCorner(true), {}},
                {"ingametutorial_tilt", 234, 178, tiltHint(), {}},
                {"line_highscore", 384, 27, scoreLine(true), {}},
                {"line_lastscore", 384, 27, scoreLine(false), {}},
                {"popup_gameover", 212, 37, gameOverBanner(), {}},
                {"popup_newhighscore", 244, 97, newHighScoreBanner(), {}},
                {"progressbar", 25, 178, progressBar(), {}},
            }),
            {}, {}};
}

SheetDef itemsSheet() {
    // The single icons share the 43 x 43 size of the coin frames. The painter is taken by value
    // and moved into the frame, which spares a second copy.
    auto icon = [](const char* name, Painter p) { return FrameDef{name, 43, 43, std::move(p), {}}; };
    return {kGameFolder, "Items", 454, 512,
            byName(join({
                series("coin", 1, 5, 1, "", 43, 43, coin),
                {icon("cornucopia", cornucopia()), icon("hourglass", hourglass()), icon("magnet", magnet()),
                 icon("pie", pie()), icon("shield", shield())},
                series("explosion", 1, 3, 1, "", 114, 124, explosion),
                series("golden_watermelon", 1, 6, 1, "", 86, 49, goldenMelon),
                series("magnetic_animation", 1, 3, 1, "", 98, 95, magnetRings),
                series("sparkle", 1, 6, 1, "", 108, 95, sparkle),
                series("star2_", 1, 10, 2, "", 25, 26, [](int i) { return orbitStar(1, i); }),
                series("star3_", 1, 10, 2, "", 25, 26, [](int i) { return orbitStar(2, i); }),
                series("star_", 1, 10, 2, "", 25, 26, [](int i) { return orbitStar(0, i); }),
            })),
            {}, {}};
}

// Ice and rock get two corners and three middles each, and wood gets two corners and three middles
// for each of four stages: 30 frames.
SheetDef platformsSheet() {
    // The stage defaults to 0, so the ice and rock calls leave it out; only wood passes one.
    auto t = [](const std::string& name, int w, int h, Material m, TilePart part, int variant, int stage = 0) {
        return FrameDef{name, w, h, tile(m, part, variant, stage), {}};
    };
    std::vector<FrameDef> frames = {
        t("ice_corner_left", 24, 32, Material::Ice, TilePart::Left, 0),
        t("ice_corner_right", 26, 32, Material::Ice, TilePart::Right, 0),
        t("rock_corner_left", 24, 24, Material::Rock, TilePart::Left, 0),
        t("rock_corner_right", 26, 24, Material::Rock, TilePart::Right, 0),
    };
    // Names count the middle variants from 1 while tile counts from 0, so "ice_middle1" is variant
    // 0.
    for (int v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v + 1);
        frames.push_back(t("ice_middle" + n, 34, 32, Material::Ice, TilePart::Middle, v));
        frames.push_back(t("rock_middle" + n, 34, 24, Material::Rock, TilePart::Middle, v));
    }
    // The two kinds of wood name number the stage differently: corners write stage + 1, middles
    // write the stage itself after the variant. Stage 2 thus gives "wood_corner_left3" and
    // "wood_middle1_2". Keep both forms when touching this loop, because the names are the lookup
    // keys in the sheet's frameIndex.
    for (int stage = 0; stage < 4; ++stage) {
        const std::string n = std::to_string(stage + 1);
        frames.push_back(t("wood_corner_left" + n, 34, 40, Material::Wood, TilePart::Left, 0, stage));
        frames.push_back(t("wood_corner_right" + n, 34, 40, Material::Wood, TilePart::Right, 0, stage));
        for (int v = 0; v < 3; ++v)
            frames.push_back(t("wood_middle" + std::to_string(v + 1) + "_" + std::to_string(stage), 34, 40,
                               Material::Wood, TilePart::Middle, v, stage));
    }
    return {kGameFolder, "Platforms", 186, 235, byName(std::move(frames)), {}, {}};
}

}  // namespace

// Six hero sheets and five shared ones. The order here only sets the order of the jobs; frame
// numbers depend on the sorting inside each sheet.
std::vector<SheetDef> gameSheets() {
    std::vector<SheetDef> out;
    for (const auto& h : kHeroSheets) out.push_back(heroSheet(h));
    out.push_back(blocksSheet());
    out.push_back(coinsSheet());
    out.push_back(gameSheet());
    out.push_back(itemsSheet());
    out.push_back(platformsSheet());
    return out;
}

}  // namespace art
