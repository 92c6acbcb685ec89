#pragma once
// SpriteEffects (module "Sprites.SpriteEffects", app.get<SpriteEffects>()): the magnet's aura
// and the shield's stars (Items sheet) and the smoke (Blocks sheet), each with the one sequence
// kEffectLoopSequence:
//   kMagneticEffect            "magnetic_animation1".."3" in 600 ms, endless
//   kShieldEffect, id 1, 2, 3  "star3_01".."10", "star2_01".."10", "star_01".."10" in 600 ms,
//                              endless (the id is the number of shield layers left)
//   kSmokeEffect               "smoke01".."03" in 300 ms, two passes
// It keeps the image paths and sheet data from its load and takes the image sheet through
// vl::newImageSheet on every call, so an effect's sheet lives while its sprites do.
#include <map>
#include <optional>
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

inline constexpr std::string_view kEffectLoopSequence = "kEffectLoopSequence";

class SpriteEffects : public vl::Object {
public:
    struct Params {
        std::string type{kMagneticEffect};
        std::optional<int> id;  // the shield's 1 to 3; only the shield has one
    };

    explicit SpriteEffects(engine::App& app);
    std::string typeName() const override { return "SpriteEffects"; }

    // A new sprite of the effect. An unknown type, an id for another effect than the shield,
    // the shield without an id or with another than 1 to 3 raise "ERROR : SpriteEffects : new -
    // ...".
    engine::SpritePtr create(const Params& params);
    engine::SpritePtr create() { return create(Params{}); }

private:
    struct Effect {
        std::string imagePath;
        vl::SheetInfoPtr sheetInfo;
        std::vector<engine::SpriteSequence> sequenceData;
    };
    engine::App& app_;
    // By type, and by "kShieldEffect<id>" for the shield.
    std::map<std::string, Effect, std::less<>> effects_;
};

}  // namespace game
