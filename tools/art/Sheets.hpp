#pragma once
// What the art generator makes: the sprite sheets (frame names, base sizes in content units,
// content sizes, folders) and the single images beside them. The tables live in
// GameSheets.cpp, MenuSheets.cpp and ContentSheets.cpp; the painters in tools/art/paint (one
// file per family; seamless pieces such as the shaft wall, the floor strip and platform middles
// draw what crosses an edge again one period over, or run past the edges).
//
// Folders, relative to the asset root: assets/ScreenGame, assets/General (Background, General,
// Tiles), assets/ScreenGameOver, assets/ScreenHome, assets/ScreenShop, assets/ScreenTutorial and
// vllibrary/VLAssets/<content> (with the year picker's tiles). Single images: the launch images
// Default*.png at the root, the year wheel's masks, and the game's masks (grey levels, white
// shows) at the three resolutions: assets/ScreenGame/mask_frozen.png (320 x 480, frost round a
// clear middle) and, without an extension as the bars name them, assets/General/mask_life_bar
// (200 x 24) and mask_loading_bar (240 x 20), assets/ScreenShop/mask_shop_list.png (292 x 264, the
// shop panel's inside); the shop's image-file buttons assets/ScreenShop/bt_store_notpressed.png,
// bt_store_pressed.png (100 x 59) and bt_checkbox_off.png, bt_checkbox_on.png (58 x 58), each with
// its twins. Data files: the sample particle definition
// assets/Particles/VLSampleSparks.json beside its glow texture particle_spark.png (64 x 64).
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/art/Svg.hpp"

namespace art {

// Draws one frame into a Frame of the frame's base size (or, for trimmed frames, of the
// untrimmed page size).
using Painter = std::function<void(Frame&)>;

struct FrameDef {
    std::string name;
    int width = 0, height = 0;  // base size of the stored pixels, content units
    Painter paint;
    // Trimmed frames: where the stored pixels lie inside the untrimmed page.
    std::optional<std::array<int, 2>> trimOffset;
};

// One resolution of a sheet that is packed anew at every resolution with its own frame size
// and a margin around every frame, in that resolution's pixels.
struct OwnPacking {
    int frameWidth, frameHeight, contentWidth, contentHeight, margin;
};

struct SheetDef {
    std::string folder;  // relative to the asset root, "/"-separated: "assets/ScreenGame"
    std::string name;    // "Items": files "Items-sheet.png", "Items-sheet.json", ...
    int contentWidth = 0, contentHeight = 0;
    std::vector<FrameDef> frames;  // in frame-number order
    // Trimmed sheets: the untrimmed page size at the base, "-ipad" and "-ipadhd" resolution.
    std::optional<std::array<std::array<int, 2>, 3>> pageSizes;
    // Sheets packed anew per resolution (base, "-ipad", "-ipadhd").
    std::optional<std::array<OwnPacking, 3>> ownPacking;
};

// A single image (launch images, masks): drawn in content units at a pixel size.
struct ImageDef {
    std::string path;  // relative to the asset root
    int contentWidth, contentHeight, pixelWidth, pixelHeight;
    Painter paint;
};

// A data file written beside the art (the sample particle definition).
struct DataFile {
    std::string path;  // relative to the asset root
    std::string text;
};

// The resolutions: file suffix and pixels per content unit.
struct Resolution {
    const char* suffix;
    int factor;
};
inline constexpr std::array<Resolution, 3> kResolutions{{{"", 1}, {"-ipad", 2}, {"-ipadhd", 4}}};

std::vector<SheetDef> gameSheets();
std::vector<SheetDef> menuSheets();
std::vector<SheetDef> contentSheets();
std::vector<ImageDef> singleImages();
std::vector<DataFile> dataFiles();

// Table helpers.
// The frames sorted byte-wise by name (the numbering of sheets whose frames follow their names).
std::vector<FrameDef> byName(std::vector<FrameDef> frames);
// `count` frames "<stem><n><tail>" for n = first.., n printed with `digits` digits, each
// painted by paint(i) with i = 0..count-1.
std::vector<FrameDef> series(const std::string& stem, int first, int count, int digits, const std::string& tail,
                             int width, int height, const std::function<Painter(int)>& paint);
// Concatenation of frame lists.
std::vector<FrameDef> join(std::initializer_list<std::vector<FrameDef>> parts);

}  // namespace art
