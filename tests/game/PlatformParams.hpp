#pragma once
// The parameter set of a platform as the generator makes it (18 tiles of 34 x 24, standing at
// x 160, y 300), with the given type and holes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/Screens/ScreenGame/Platform.hpp"

namespace shaft_tests {

inline game::PlatformParams generatedPlatform(std::string_view type, std::vector<game::Hole> holes) {
    game::PlatformParams p;
    p.type = std::string(type);
    p.tiles = 18;
    p.tileWidth = 34;
    p.tileHeight = 24;
    p.holes = std::move(holes);
    p.tileOffset = game::TileOffset{};
    p.x = 160;
    p.y = 300;
    return p;
}

}  // namespace shaft_tests
