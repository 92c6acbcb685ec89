#pragma once
// SpriteHero (module "Sprites.SpriteHero", app.get<SpriteHero>()): the hero's sprite, drawn from
// the loaded hero skin. Loading it configures one skin of type kSkinTypeHero per hero, in the
// order of heroSkins(), each from its sheet in the game scene's folder, and sets the sequence
// names as globals. A skin's five sequences are built when the skin loads:
//   kHeroIdleSequence  standing, time 0, once
//   kHeroRunSequence   the six run frames in 400 ms, endless
//   kHeroFallSequence  falling, time 0, once
//   kHeroHitSequence   hit, time 0, once
//   kHeroBallSequence  ball, time 0, once
#include <array>
#include <string_view>

#include "engine/Value.hpp"
#include "engine/display/Sprite.hpp"
#include "game/SkinsManager.hpp"

namespace engine {
class App;
}

namespace game {

inline constexpr std::string_view kHeroIdleSequence = "kHeroIdleSequence";
inline constexpr std::string_view kHeroRunSequence = "kHeroRunSequence";
inline constexpr std::string_view kHeroHitSequence = "kHeroHitSequence";
inline constexpr std::string_view kHeroFallSequence = "kHeroFallSequence";
inline constexpr std::string_view kHeroBallSequence = "kHeroBallSequence";

// One hero's skin (its id is kSkinIdHero's for the type): its sheet (Name-sheet.png and
// "assets.ScreenGame.Name-sheet") and the frame names of its roles.
struct HeroSkin {
    std::string_view heroType, sheet;
    std::string_view standing, runFormat, falling, hit, ball;
};

class SpriteHero : public vl::Object {
public:
    explicit SpriteHero(engine::App& app);
    std::string typeName() const override { return "SpriteHero"; }

    // The six heroes, in the order their skins are configured.
    static const std::array<HeroSkin, 6>& heroSkins();

    // A new sprite of the loaded hero skin (getSkin(kSkinTypeHero), which fails when none is
    // loaded), on its idle sequence, not playing.
    engine::SpritePtr create();

    // Loads the skin of a hero type as saved in the settings. A type that is no hero's, or
    // whose skin is not configured, plays as kHeroTypeNimbo after "WARNING : SpriteHero :
    // loadHeroSkin : unknown hero type\t<type>\tplays as\tkHeroTypeNimbo" (or "... hero type
    // without a skin\t<type>..."): saved data never stops the game.
    LoadedSkinPtr loadHeroSkin(std::string_view heroType);

private:
    engine::App& app_;
    SkinsManager& skins_;
};

}  // namespace game
