/*
 * Resolves the sequences of each obstacle type once, in the constructor, and makes sprites from
 * them in create. The configurations share one Blocks sheet and its data, so create only looks up
 * the type and passes the stored parts to makeSprite. The stored pointers keep that sheet alive as
 * long as this object.
 */
#include "game/Sprites/SpriteBlocks.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/SlotModule.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

using namespace sprites;

SpriteBlocks::SpriteBlocks(engine::App& app) : app_(app) {
    setSequenceGlobals(app, {kObstacleSequenceIdle, kObstacleSequenceMenace, kObstacleSequenceStab,
                             kObstacleSequenceUp, kObstacleSequenceRetract});
    auto [sheet, info] = vl::newImageSheet(app, std::string(gameResourcesFolder) + "Blocks-sheet.png",
                                           std::string(modules::assets::ScreenGame::BlocksSheet));
    // Each obstacle sequence plays a single pass, hence the fixed 1.
    auto seq = [&info = *info](std::string_view name, const std::vector<std::string>& frames, double time) {
        return namedSequence(info, name, frames, time, 1);
    };
    const std::pair<std::string_view, const char*> oneFrame[] = {{kObstacleTypeBobcat, "bobcat_rock"},
                                                                 {kObstacleTypeSnake, "enemy_snake"}};
    for (const auto& [type, frame] : oneFrame)
        obstacles_.emplace(type, SpriteConfiguration{sheet, info, {seq(kObstacleSequenceIdle, {frame}, 0)}});
    // Idle must stay first, since a new sprite starts on its first sequence. The others join up by
    // picture: stab ends on "spike5", which up holds and retract starts from, and retract ends on
    // "spike1", the idle picture.
    obstacles_.emplace(kObstacleTypeSpikes,
                       SpriteConfiguration{sheet,
                                           info,
                                           {seq(kObstacleSequenceIdle, {"spike1", "spike1"}, 0),
                                            seq(kObstacleSequenceMenace, {"spike2", "spike3", "spike3"}, 20),
                                            seq(kObstacleSequenceStab, {"spike4", "spike5", "spike5"}, 80),
                                            seq(kObstacleSequenceUp, {"spike5", "spike5"}, 0),
                                            seq(kObstacleSequenceRetract,
                                                {"spike5", "spike4", "spike3", "spike2", "spike1", "spike1"}, 120)}});
}

engine::SpritePtr SpriteBlocks::create(const Params& params) {
    auto it = obstacles_.find(params.type);
    // Does not return, so the iterator is valid below.
    if (it == obstacles_.end()) programmingError("SpriteBlocks", "new", "no obstacle type " + params.type);
    return makeSprite(app_, it->second.imageSheet, it->second.sequenceData, "SpriteBlocks", "new");
}

VL_REGISTER_MODULE(modules::Sprites::SpriteBlocks, slotModule<SpriteBlocks>);

}  // namespace game
