// Pictures for looking at the art: one contact sheet per sprite sheet (every frame at twice
// its size with its name) and mock-ups of the game, home and popup screens put together from
// the frames as the screens place them.
#include <algorithm>
#include <iostream>
#include <map>
#include <stdexcept>

#include "tools/art/Generate.hpp"

namespace art {

namespace {

std::vector<SheetDef> everySheet() {
    std::vector<SheetDef> sheets;
    // The elements of a braced list are const, so list is a copy, and the sheets are moved out of
    // that copy.
    for (auto list : {gameSheets(), menuSheets(), contentSheets()})
        for (auto& s : list) sheets.push_back(std::move(s));
    return sheets;
}

// y is the text's baseline, not its top. The text goes into the SVG unescaped, so it must not
// contain characters such as & or <.
std::string label(double x, double y, const std::string& text) {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) +
           "\" font-family=\"DejaVu Sans\" font-size=\"11\" fill=\"#FFFFFF\">" + text + "</text>\n";
}

// Every frame of a sheet at `zoom` in rows, each over a lighter cell with its number and name.
std::string contactSheet(const SheetDef& sheet, double zoom) {
    const double maxWidth = 1400, pad = 10, labelH = 16;
    double x = pad, y = pad, rowH = 0, width = 0;
    std::string body;
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        const FrameDef& f = sheet.frames[i];
        // A cell is at least 90 wide to leave room for the name: upgrade_bullet_on is 25 wide, 50
        // at zoom 2, and still gets 90. The height includes the line for the label.
        const double w = std::max(f.width * zoom, 90.0), h = f.height * zoom + labelH;
        // The x > pad test keeps a frame wider than the whole row where it is, instead of moving
        // it down and leaving an empty row behind.
        if (x + w > maxWidth && x > pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        body += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(f.width * zoom) + "\" height=\"" +
                num(f.height * zoom) + "\" fill=\"#8FA5B6\"/>\n";
        // A prefix per frame, so that the gradient ids of different frames do not clash in the one
        // SVG.
        const std::string id = "p" + std::to_string(i + 1);
        // The art of a trimmed frame is drawn for the whole page, so the view box is moved to the
        // kept part. For tutorial_1 that is a window of 246 x 259 at (6, 27) on the 260 x 286
        // page. Entry 0 is the base resolution, which matches the units of the frame sizes.
        if (f.trimOffset && sheet.pageSizes) {
            const auto& page = (*sheet.pageSizes)[0];
            body += viewport(x, y, f.width * zoom, f.height * zoom, (*f.trimOffset)[0], (*f.trimOffset)[1], f.width,
                             f.height, frameArt(f, id, page[0], page[1]));
        } else {
            body += viewport(x, y, f.width * zoom, f.height * zoom, 0, 0, f.width, f.height,
                             frameArt(f, id, f.width, f.height));
        }
        body += label(x, y + f.height * zoom + 12, std::to_string(i + 1) + " " + f.name);
        x += w + pad;
        rowH = std::max(rowH, h);
        // x already includes the pad after the cell, so the widest row ends with its right margin.
        width = std::max(width, x);
    }
    const double height = y + rowH + pad;
    // Pixel size and view box are equal because the zoom is already in the coordinates.
    return document(width, height, width, height, body, "#5D7283");
}

// Frames by sheet and name, for the mock-ups.
class Art {
public:
    // Keeps pointers into the given sheets, so these must outlive the Art object and their frame
    // vectors must not change. Keys look like "General/header_bg"; the sheet name is needed
    // because different sheets share frame names.
    explicit Art(const std::vector<SheetDef>& sheets) {
        for (const auto& s : sheets)
            for (const auto& f : s.frames) frames_[s.name + "/" + f.name] = &f;
    }
    // The frame at (x, y) in content units, optionally mirrored or scaled about its centre.
    std::string at(const std::string& key, double x, double y, bool mirror = false, double s = 1) {
        auto it = frames_.find(key);
        // A misspelt or renamed frame stops the preview with its key in the message, rather than
        // leaving a hole in the picture.
        if (it == frames_.end()) throw std::runtime_error("no frame " + key);
        const FrameDef& f = *it->second;
        // The counter gives each drawing its own id prefix, even when the same frame is drawn many
        // times in one mock-up.
        std::string v = viewport(x, y, f.width, f.height, 0, 0, f.width, f.height,
                                 frameArt(f, "m" + std::to_string(++count_), f.width, f.height));
        if (mirror || s != 1) {
            // SVG applies the transforms from right to left: the frame's centre goes to the
            // origin, is scaled there (negative in x for a mirror image) and goes back, so the
            // centre stays where it was.
            const double cx = x + f.width / 2.0, cy = y + f.height / 2.0;
            return "<g transform=\"" + translate(cx, cy) + " " + scale(mirror ? -s : s, s) + " " + translate(-cx, -cy) +
                   "\">" + v + "</g>";
        }
        return v;
    }
    const FrameDef& frame(const std::string& key) const { return *frames_.at(key); }

private:
    std::map<std::string, const FrameDef*> frames_;
    int count_ = 0;
};

std::string gameMockup(Art& a) {
    std::string s;
    // Tiles of 142 need three columns and four rows to cover 320 x 480, as 284 and 426 fall short;
    // the view box cuts off the rest. They come first because later elements paint over earlier
    // ones.
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 3; ++tx) s += a.at("Game/background_ingame", tx * 142, ty * 142);
    // Platforms: rock, ice and wood in their breaking stages.
    auto platform = [&](const std::string& m, double x, double y, int middles, const std::string& tail) {
        // Wood names carry extra suffixes: "wood_corner_left1" and "wood_middle1_0", where rock
        // has "rock_corner_left" and "rock_middle1". tail is used for wood only.
        const FrameDef& left = a.frame("Platforms/" + m + "_corner_left" + (m == "wood" ? "1" : ""));
        s += a.at("Platforms/" + m + "_corner_left" + (m == "wood" ? "1" : ""), x, y);
        x += left.width;
        for (int i = 0; i < middles; ++i) {
            // Goes round the three middle pieces: 1, 2, 3, then 1 again.
            const std::string name = m + "_middle" + std::to_string(i % 3 + 1) + (m == "wood" ? "_" + tail : "");
            s += a.at("Platforms/" + name, x, y);
            x += 34;
        }
        s += a.at("Platforms/" + m + "_corner_right" + (m == "wood" ? "1" : ""), x, y);
    };
    platform("rock", 30, 400, 4, "");
    platform("ice", 150, 300, 3, "");
    platform("wood", 20, 200, 1, "0");
    // Set by hand because each piece shows a different stage, which platform() cannot do with its
    // single tail. The x values keep its step of 34: 112, 146, 180, 214.
    s += a.at("Platforms/wood_middle2_1", 112, 200) + a.at("Platforms/wood_middle3_2", 146, 200) +
         a.at("Platforms/wood_middle1_3", 180, 200) + a.at("Platforms/wood_corner_right4", 214, 200);
    s += a.at("Nimbo/normal_parado", 70, 334) + a.at("Roruv/pixie_andando03", 190, 231, true);
    s += a.at("Zuvi/bill_andando02", 45, 145) + a.at("Badger/voz_caindo", 250, 120);
    s += a.at("Floater/boia_andando01", 240, 342) + a.at("Bat/bat_andando04", 120, 90);
    for (int i = 0; i < 5; ++i) s += a.at("Items/coin" + std::to_string(i + 1), 140 + i * 30, 250);
    s += a.at("Items/magnet", 40, 250) + a.at("Items/shield", 90, 250) + a.at("Items/pie", 240, 150) +
         a.at("Items/hourglass", 190, 150) + a.at("Items/cornucopia", 140, 150);
    s += a.at("Blocks/bobcat_rock", 170, 338) + a.at("Blocks/enemy_snake", 262, 252) + a.at("Blocks/spike5", 95, 134);
    s += a.at("Game/line_highscore", -64, 460);
    // HUD.
    for (double x = 119; x < 201; x += 30) s += a.at("Game/hud_border_top", x, 0);
    s += a.at("Game/hud_corner_topleft", 0, 0) + a.at("Game/hud_corner_topright", 201, 0);
    s += a.at("Game/bt_pause_notpressed", 112.5, 0);
    s += a.at("Game/progressbar", 292.5, 66) + a.at("Nimbo/progressbar_you", 295, 120);
    s += "<text x=\"82\" y=\"24\" font-family=\"Comic Neue\" font-weight=\"bold\" font-size=\"18\" text-anchor=\"end\" "
         "fill=\"#FFFFFF\" stroke=\"#2B1B17\" stroke-width=\"3\" paint-order=\"stroke\">1055</text>";
    s += "<text x=\"288\" y=\"24\" font-family=\"Comic Neue\" font-weight=\"bold\" font-size=\"18\" text-anchor=\"end\" "
         "fill=\"#FFFFFF\" stroke=\"#2B1B17\" stroke-width=\"3\" paint-order=\"stroke\">42</text>";
    s += a.at("Game/popup_newhighscore", 38, 60);
    return s;
}

std::string homeMockup(Art& a) {
    std::string s;
    for (double x = 0; x < 320; x += 20) s += a.at("Background/back_sky", x, 0);
    // The sky strip is 358 high, so this fills the remaining 122 units down to 480.
    s += "<rect y=\"358\" width=\"320\" height=\"122\" fill=\"#CFEFFF\"/>";
    s += a.at("Background/cloud01", 190, 60) + a.at("Background/cloud02", -30, 150) + a.at("Background/cloud03", 220, 230);
    // Five copies of the 70 wide strip, the last running past 320. With its height of 102 at y =
    // 378 it ends at 480.
    for (double x = 0; x < 320; x += 70) s += a.at("Background/bot_back", x, 378);
    // The mirrored copy balances the first: one begins 40 units left of the screen, the other ends
    // at 172 + 188 = 360, 40 units right of it.
    s += a.at("Background/back02", -40, 202) + a.at("Background/back02", 172, 202, true);
    s += a.at("Home/game_title", 5, 10);
    // Scaling keeps the centre at x = 5 + 310 / 2 = 160, the middle of the screen, while the width
    // shrinks to about 192.
    s += a.at("Home/bt_play_notpressed", 5, 150, false, 0.62);
    s += a.at("General/bt_options_notpressed", 10, 410) + a.at("General/bt_gamecenter_notpressed", 86, 410);
    s += a.at("General/bt_moregames_notpressed", 171, 410) + a.at("General/bt_facebook_notpressed", 247, 410);
    return s;
}

std::string popupMockup(Art& a) {
    std::string s;
    for (double x = 0; x < 320; x += 20) s += a.at("Background/back_sky", x, 0);
    // 312 wide at x = 4 is centred on 320, and 193 + 287 puts its foot at 480.
    s += a.at("Background/statue", 4, 193);
    for (double x = 0; x < 320; x += 70) s += a.at("Background/bot_back", x, 378);
    // Darkens what has been added so far; the popup's parts come after it and keep their full
    // colours.
    s += "<rect width=\"320\" height=\"480\" fill=\"#000000\" opacity=\"0.6\"/>";
    s += a.at("VLContentFeedback/box_rating", 3, 148);
    // Shows a rating of three out of five: stars 0 to 2 are on, 3 and 4 off.
    for (int i = 0; i < 5; ++i)
        s += a.at(std::string("VLContentFeedback/ratingstar_") + (i < 3 ? "on" : "off"), 60 + i * 42, 210);
    s += a.at("VLContentFeedback/bt_vellorshort_notpressed", 40, 268) +
         a.at("VLContentFeedback/bt_vellorlong_notpressed", 160, 268);
    s += a.at("GameOver/mascotgameend_amazing", 10, 10) + a.at("GameOver/mascotballoon01", 110, 20);
    s += a.at("GameOver/newhighscore01", 230, 40);
    s += a.at("General/bt_style1_notpressed", 20, 380) + a.at("General/bt_style1_pressed", 165, 380);
    return s;
}

}  // namespace

// All SVG text is built here on the calling thread, because Art::at changes its counter. Only
// writing the files and rendering them is left to the parallel jobs.
bool writePreviews(const Options& options, const std::string& dir) {
    const std::vector<SheetDef> sheets = everySheet();
    Art art(sheets);
    std::vector<std::pair<std::string, std::string>> files;  // name, svg
    for (const SheetDef& s : sheets) files.push_back({"sheet_" + s.name, contactSheet(s, 2)});
    // The view box of 320 x 480 on 640 x 960 pixels shows the screen at twice its size, like the
    // contact sheets.
    files.push_back({"mock_game", document(640, 960, 320, 480, gameMockup(art))});
    files.push_back({"mock_home", document(640, 960, 320, 480, homeMockup(art))});
    files.push_back({"mock_popup", document(640, 960, 320, 480, popupMockup(art))});
    std::vector<std::function<bool()>> jobs;
    for (const auto& [name, svg] : files) {
        // Each job owns copies of its name and SVG. options and dir are held by reference, so the
        // jobs must not be kept beyond this call.
        jobs.push_back([&, name = name, svg = svg] {
            const std::string path = options.workDir + "/" + name + ".svg";
            writeFile(path, svg);
            return renderSvg(options, path, dir + "/" + name + ".png");
        });
    }
    const bool ok = runParallel(jobs, options.threads);
    if (ok) std::cout << "previews in " << dir << "\n";
    return ok;
}

}  // namespace art
