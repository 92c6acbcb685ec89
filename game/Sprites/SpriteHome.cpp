/*
 * The constructor prepares one image sheet and one sequence configuration, and newHero makes each
 * sprite from that stored pair, so a further mascot needs no new sheet.
 */
#include "game/Sprites/SpriteHome.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/SlotModule.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

using namespace sprites;

SpriteHome::SpriteHome(engine::App& app) : app_(app) {
    setSequenceGlobals(app, {kHomeHeroRunSequence});
    auto [sheet, info] = vl::newImageSheet(app, std::string(homeResourcesFolder) + "Home-sheet.png",
                                           std::string(modules::assets::ScreenHome::HomeSheet));
    // Numbers 1 to 4 through %02d give four names, each shown for 100 of the 400 ms; the final 0
    // means endless.
    hero_ = {sheet, info, {numberedSequence(*info, kHomeHeroRunSequence, "game_titlemascot%02d", 1, 4, 400, 0)}};
}

engine::SpritePtr SpriteHome::newHero() {
    return makeSprite(app_, hero_.imageSheet, hero_.sequenceData, "SpriteHome", "newHero");
}

VL_REGISTER_MODULE(modules::Sprites::SpriteHome, slotModule<SpriteHome>);

}  // namespace game
