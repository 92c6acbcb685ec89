#pragma once
// Turns the sheet tables into files: packs each sheet, writes one SVG per resolution (every
// frame a nested, clipped viewport at its place; a trimmed frame shows its kept part of the
// page), renders it 1:1 with rsvg-convert, pads each frame with its own edge pixels into half
// the free space round it (Pack.hpp) and writes the sheet data beside the image. Packing is
// done once in base content units; the "-ipad" and "-ipadhd" layouts are the base rectangles
// times 2 and 4. A sheet with its own packing (the Coins sheet) is packed anew per resolution
// in rows, with its own frame sizes and 4 pixels round each frame.
//
// Files of a sheet Name in folder F (relative to the asset root):
//   F/Name-sheet.png, F/Name-sheet-ipad.png, F/Name-sheet-ipadhd.png   the images
//   F/Name-sheet.json, F/Name-sheet-ipad.json, F/Name-sheet-ipadhd.json the sheet data
// so a sheet-data module path maps to its file by turning every "." into "/" and adding
// ".json": "assets.ScreenGame.Items-sheet" -> "assets/ScreenGame/Items-sheet.json".
#include <functional>
#include <string>
#include <vector>

#include "tools/art/Pack.hpp"
#include "tools/art/Sheets.hpp"

namespace art {

// Where the frames of one resolution of a sheet lie, in that image's pixels.
struct Layout {
    int imageWidth = 0, imageHeight = 0;
    std::vector<Rect> rects;  // same order as the sheet's frames
};

// The three layouts of a sheet (base, "-ipad", "-ipadhd"); throws when the frames do not fit.
std::vector<Layout> layoutSheet(const SheetDef& sheet);

// The sheet data record of one resolution as JSON text.
std::string sheetJson(const SheetDef& sheet, const Layout& layout, int resolution);

// The SVG of one frame's art: its defs and shapes in content units. `id` makes the
// gradient ids unique within a file.
std::string frameArt(const FrameDef& frame, const std::string& id, int width, int height);

// An SVG nested viewport at (x, y) of size w x h showing the view box (vx, vy, vw, vh).
std::string viewport(double x, double y, double w, double h, double vx, double vy, double vw, double vh,
                     const std::string& content);

// A whole SVG document of w x h pixels with the given view box width and height.
std::string document(double w, double h, double viewW, double viewH, const std::string& content,
                     const std::string& background = {});

// Runs `jobs` on up to `threads` threads; false when any job returned false.
bool runParallel(const std::vector<std::function<bool()>>& jobs, unsigned threads);

struct Options {
    std::string rsvg = "rsvg-convert";
    std::string outDir;   // the asset root
    std::string workDir;  // the SVG sources
    unsigned threads = 8;
    std::string only;  // when set: just the sheet of this name
};

// Writes a file through a temporary beside it; throws on failure.
void writeFile(const std::string& path, const std::string& text);
// Renders an SVG file to a PNG file (through a temporary beside it).
bool renderSvg(const Options& options, const std::string& svgPath, const std::string& pngPath);

// Every sheet and single image; false when something failed (reported on stderr).
bool generateAll(const Options& options);

// Contact sheets of every sheet and mock-ups of the game and home screens, as PNGs in `dir`.
bool writePreviews(const Options& options, const std::string& dir);

}  // namespace art
