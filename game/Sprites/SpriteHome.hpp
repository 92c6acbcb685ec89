#pragma once
// SpriteHome (module "Sprites.SpriteHome", app.get<SpriteHome>()): a running mascot for the
// home screen, from the Home sheet, which it makes when it loads; the one sequence
// kHomeHeroRunSequence is "game_titlemascot01".."04" in 400 ms, endless. The home sheet of
// this build has no such frames and nothing loads this module: newHero then makes no sprite
// (with the factories' warning) rather than one that shows another picture.
#include <string>
#include <string_view>

#include "engine/Value.hpp"
#include "engine/display/Sprite.hpp"
#include "game/Sprites/SpriteFactory.hpp"

namespace engine {
class App;
}

namespace game {

inline constexpr std::string_view kHomeHeroRunSequence = "kHomeHeroRunSequence";

class SpriteHome : public vl::Object {
public:
    explicit SpriteHome(engine::App& app);
    std::string typeName() const override { return "SpriteHome"; }

    // A new mascot sprite, or nullptr when the sheet lacks its frames.
    engine::SpritePtr newHero();
    const sprites::SpriteConfiguration& configuration() const { return hero_; }

private:
    engine::App& app_;
    sprites::SpriteConfiguration hero_;
};

}  // namespace game
