/*
 * Turns a small table of parts into one configuration per tile, all on the same sheet, and stores
 * them under the pair of type and part. The constructor is the only writer of that map; create
 * looks up the pair and makes a new sprite from what it finds.
 */
#include "game/Sprites/SpritePlatform.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/SlotModule.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

using namespace sprites;

SpritePlatform::SpritePlatform(engine::App& app) : app_(app) {
    setSequenceGlobals(app, {kSequencePlatformIdle, kSequencePlatformBreak, kSequencePlatformBreakFast});
    auto [sheet, info] = vl::newImageSheet(app, std::string(gameResourcesFolder) + "Platforms-sheet.png",
                                           std::string(modules::assets::ScreenGame::PlatformsSheet));
    // Each part's frame names and the number of its intact stage.
    struct Part {
        const char* part;
        const char* format;
        // The corners count their stages from 1 and the middles from 0, so the start is kept per
        // part.
        int first;
    };
    const Part parts[] = {{"left", "wood_corner_left%d", 1},
                          {"right", "wood_corner_right%d", 1},
                          {"middle1", "wood_middle1_%d", 0},
                          {"middle2", "wood_middle2_%d", 0},
                          {"middle3", "wood_middle3_%d", 0}};
    for (const Part& p : parts) {
        // Both ends are included, which gives the four names used below: "left" yields 1 to 4 and
        // "middle1" yields 0 to 3, with stage[0] intact in either case.
        const auto stage = vl::numberedImageNames(p.format, p.first, p.first + 3);
        // Both breaking sequences spend 100 ms on an entry. The slow one has six entries and so
        // holds stage[1] for 300 ms; its two passes last 1200 ms against 800 ms for the fast one.
        tiles_.emplace(std::make_pair(std::string(kPlatformTypeFullBreak), std::string(p.part)),
                       SpriteConfiguration{
                           sheet,
                           info,
                           {namedSequence(*info, kSequencePlatformIdle, {stage[0]}, 0, 1),
                            namedSequence(*info, kSequencePlatformBreak,
                                          {stage[0], stage[1], stage[1], stage[1], stage[2], stage[3]}, 600, 2),
                            namedSequence(*info, kSequencePlatformBreakFast, stage, 400, 2)}});
    }
}

engine::SpritePtr SpritePlatform::create(const Params& params) {
    auto it = tiles_.find({params.type, params.part});
    // Type and part must both match exactly; a miss raises before the iterator is used.
    if (it == tiles_.end())
        programmingError("SpritePlatform", "new", "no tile " + params.part + " of platform type " + params.type);
    return makeSprite(app_, it->second.imageSheet, it->second.sequenceData, "SpritePlatform", "new");
}

VL_REGISTER_MODULE(modules::Sprites::SpritePlatform, slotModule<SpritePlatform>);

}  // namespace game
