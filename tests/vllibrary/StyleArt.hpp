#pragma once
// Art for the style factories' tests: frames of the game's own sheets by folder, sheet and frame
// name, colours as the sheets write them, a pill button and a box border of the Tiles sheet, and the rounded bars a level-bar style's image
// builders make.
#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLSheetInfo.hpp"

namespace testing_support {

inline vl::Value color(double r, double g, double b, double a = 1) { return vl::Value::array({r, g, b, a}); }

inline vl::Value frameOf(const char* folder, const char* sheet, const char* name) {
    return vl::Value::record({{"imageSheet", std::string("assets/") + folder + "/" + sheet + "-sheet.png"},
                              {"sheetInfo", std::string("assets.") + folder + "." + sheet + "-sheet"},
                              {"name", name}});
}

// A rounded bar, as a style's image builder makes it: a dark outlined track or a green fill.
inline vl::Value barBuilder(double width, double height, bool track) {
    return vl::Value(vl::Function([=](const vl::Args&) {
        auto bar = engine::RoundedRect::create(width, height, height / 2);
        if (track) {
            bar->setFillColor(0.12, 0.2, 0.42);
            bar->setStrokeColor(1, 1, 1);
            bar->setStrokeWidth(2);
        } else {
            bar->setFill(engine::Gradient{{0.25, 0.62, 0.12, 1}, {0.62, 0.9, 0.3, 1}, "up"});
        }
        return vl::Value(std::static_pointer_cast<vl::Object>(bar));
    }));
}

// A pill button of the General sheet: the frames "<stem>_notpressed" and "<stem>_pressed", a
// white label turning pale yellow while pressed.
inline vl::Value gameButtonStyle(const char* stem) {
    vl::Value b = frameOf("General", "General", "");
    b.set("name", vl::Value());
    b.set("defaultImage", std::string(stem) + "_notpressed");
    b.set("overImage", std::string(stem) + "_pressed");
    b.set("font", "cartwheel");
    b.set("fontSize", 26);
    b.set("labelColor", vl::Value::record({{"default", color(1, 1, 1)}, {"over", color(1, 0.95, 0.7)}}));
    return b;
}

// A framed box's border of the game's Tiles sheet: edges stretched between 52-unit insets and
// the four corners at their own size.
inline vl::Value gameBorderStyle() {
    auto edge = [](const char* name, const char* a, const char* b) {
        return vl::Value::record({{"scaled", true}, {"image", frameOf("General", "Tiles", name)}, {a, 52}, {b, 52}});
    };
    auto corner = [](const char* name) { return vl::Value::record({{"image", frameOf("General", "Tiles", name)}}); };
    return vl::Value::record({{"topBorder", edge("box_border_top", "insetLeft", "insetRight")},
                              {"bottomBorder", edge("box_border_bottom", "insetLeft", "insetRight")},
                              {"leftBorder", edge("box_border_left", "insetTop", "insetBottom")},
                              {"rightBorder", edge("box_border_right", "insetTop", "insetBottom")},
                              {"topLeftCorner", corner("box_corner_topleft")},
                              {"topRightCorner", corner("box_corner_topright")},
                              {"bottomRightCorner", corner("box_corner_botright")},
                              {"bottomLeftCorner", corner("box_corner_botleft")}});
}

// Makes the sheet-data modules of the game's General, Tiles and Shop sheets loadable by name.
inline void installGameSheets(engine::App& app) {
    for (const char* module : {"assets.General.General-sheet", "assets.General.Tiles-sheet", "assets.ScreenShop.Shop-sheet"})
        app.modules().installFactory(module, [name = std::string(module)](engine::App& a) {
            return vl::Value(std::static_pointer_cast<vl::Object>(vl::readSheetInfo(a, name)));
        });
}

}  // namespace testing_support
