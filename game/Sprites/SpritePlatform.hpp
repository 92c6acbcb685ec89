#pragma once
// SpritePlatform (module "Sprites.SpritePlatform", app.get<SpritePlatform>()): the breakable
// wooden tiles, from the Platforms sheet, which it makes when it loads. The one platform type
// kPlatformTypeFullBreak has five parts ("left", "middle1", "middle2", "middle3", "right");
// each part's sprite has three sequences over its four stages (intact, then three of breaking):
//   kSequencePlatformIdle       the intact frame, time 0, once
//   kSequencePlatformBreak      intact, the second stage three times, the third, the fourth;
//                               600 ms, two passes
//   kSequencePlatformBreakFast  the four stages in 400 ms, two passes
#include <map>
#include <string>
#include <string_view>

#include "engine/Value.hpp"
#include "engine/display/Sprite.hpp"
#include "game/Constants.hpp"
#include "game/Sprites/SpriteFactory.hpp"

namespace engine {
class App;
}

namespace game {

inline constexpr std::string_view kSequencePlatformIdle = "kSequencePlatformIdle";
inline constexpr std::string_view kSequencePlatformBreak = "kSequencePlatformBreak";
inline constexpr std::string_view kSequencePlatformBreakFast = "kSequencePlatformBreakFast";

class SpritePlatform : public vl::Object {
public:
    struct Params {
        std::string type{kPlatformTypeFullBreak};
        std::string part{"middle1"};
    };

    explicit SpritePlatform(engine::App& app);
    std::string typeName() const override { return "SpritePlatform"; }

    // A new tile of the type and part; another raises "ERROR : SpritePlatform : new - no tile
    // <part> of platform type <type>".
    engine::SpritePtr create(const Params& params);
    engine::SpritePtr create() { return create(Params{}); }

private:
    engine::App& app_;
    // By type and part.
    std::map<std::pair<std::string, std::string>, sprites::SpriteConfiguration> tiles_;
};

}  // namespace game
