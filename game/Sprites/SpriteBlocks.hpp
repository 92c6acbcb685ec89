#pragma once
// SpriteBlocks (module "Sprites.SpriteBlocks", app.get<SpriteBlocks>()): the obstacles, from the
// Blocks sheet, which it makes when it loads. The bobcat's rock and the snake have one sequence,
// kObstacleSequenceIdle (one frame, time 0, once); the spikes have five, in this order:
//   kObstacleSequenceIdle     "spike1" twice, time 0, once
//   kObstacleSequenceMenace   "spike2", "spike3" twice, 20 ms, once
//   kObstacleSequenceStab     "spike4", "spike5" twice, 80 ms, once
//   kObstacleSequenceUp       "spike5" twice, time 0, once
//   kObstacleSequenceRetract  "spike5" down to "spike1", "spike1" again, 120 ms, once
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

inline constexpr std::string_view kObstacleSequenceIdle = "kObstacleSequenceIdle";
inline constexpr std::string_view kObstacleSequenceMenace = "kObstacleSequenceMenace";
inline constexpr std::string_view kObstacleSequenceStab = "kObstacleSequenceStab";
inline constexpr std::string_view kObstacleSequenceUp = "kObstacleSequenceUp";
inline constexpr std::string_view kObstacleSequenceRetract = "kObstacleSequenceRetract";

class SpriteBlocks : public vl::Object {
public:
    struct Params {
        std::string type{kObstacleTypeBobcat};
    };

    explicit SpriteBlocks(engine::App& app);
    std::string typeName() const override { return "SpriteBlocks"; }

    // A new sprite of the obstacle type; another type raises "ERROR : SpriteBlocks : new - no
    // obstacle type <type>".
    engine::SpritePtr create(const Params& params);
    engine::SpritePtr create() { return create(Params{}); }

private:
    engine::App& app_;
    std::map<std::string, sprites::SpriteConfiguration, std::less<>> obstacles_;
};

}  // namespace game
