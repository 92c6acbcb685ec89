/*
 * Builds the configuration of each item type once, in the constructor, and the create methods then
 * make sprites from these stored configurations. The item types share one sheet and one collect
 * sequence and differ in the sequence placed before it. After construction the map is only read,
 * so create is a lookup by type followed by makeSprite, while the overlay is kept apart from the
 * map and cannot be asked for by type.
 */
#include "game/Sprites/SpriteItem.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/SlotModule.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

using namespace sprites;

SpriteItem::SpriteItem(engine::App& app) : app_(app) {
    setSequenceGlobals(app, {kItemIdleSequence, kItemCollectSequence, kSparkleOverlaySequence});
    // The one sequence global whose value is not its name.
    vl::setGlobal(app, "kItemRotateSequence", vl::Value(kItemRotateSequence));
    auto [sheet, info] = vl::newImageSheet(app, std::string(gameResourcesFolder) + "Items-sheet.png",
                                           std::string(modules::assets::ScreenGame::ItemsSheet));
    // "explosion%d" from 1 to 4: the sheet has three.
    const engine::SpriteSequence collect = numberedSequence(*info, kItemCollectSequence, "explosion%d", 1, 4, 300, 1);
    // Adds one type with its own sequence ahead of a copy of collect. The sheet and info are
    // captured by name with initializers because they are structured bindings, which a lambda
    // cannot capture directly before C++20.
    auto item = [&, &sheet = sheet, &info = info](std::string_view type, engine::SpriteSequence first) {
        items_.emplace(std::string(type), SpriteConfiguration{sheet, info, {std::move(first), collect}});
    };
    // Six entries share 700 ms, about 117 ms each, so repeating "coin1" three times holds that
    // face for about 350 ms of a turn.
    item(kCoinType1,
         namedSequence(*info, kItemRotateSequence, {"coin1", "coin1", "coin1", "coin2", "coin3", "coin5"}, 700, 0));
    item(kCoinType2, numberedSequence(*info, kItemRotateSequence, "golden_watermelon%d", 1, 5, 800, 0));
    // Pairs each power-up type with its single frame, whose name often differs from the type: the
    // smasher shows "pie" and the freeze "hourglass".
    const std::pair<std::string_view, const char*> powerUps[] = {{kPowerUpMagnetic, "magnet"},
                                                                 {kPowerUpSmasher, "pie"},
                                                                 {kPowerUpFreeze, "hourglass"},
                                                                 {kPowerUpShield, "shield"},
                                                                 {kPowerUpCoinsRain, "cornucopia"}};
    // A still picture needs no period, hence time 0 and one pass.
    for (const auto& [type, frame] : powerUps) item(type, namedSequence(*info, kItemIdleSequence, {frame}, 0, 1));
    overlay_ = {sheet, info, {numberedSequence(*info, kSparkleOverlaySequence, "sparkle%d", 1, 6, 500, 0)}};
    // Pickups first appear in the middle of a run: their frames are resolved now, with the
    // sheet, so that the sprite clock has them when the first of each type is made.
    for (const auto& [type, c] : items_) (void)engine::Sprite::create(app_, c.imageSheet, c.sequenceData);
    (void)engine::Sprite::create(app_, overlay_.imageSheet, overlay_.sequenceData);
}

// The map's transparent comparison lets a string_view be looked up without building a string. The
// returned pointer refers into the map, so it holds as long as this object lives.
const SpriteConfiguration* SpriteItem::configuration(std::string_view type) const {
    auto it = items_.find(type);
    return it == items_.end() ? nullptr : &it->second;
}

// An unknown type has to raise here, since c is dereferenced on the next line.
engine::SpritePtr SpriteItem::create(std::string_view type) {
    const SpriteConfiguration* c = configuration(type);
    if (!c) programmingError("SpriteItem", "new", "no item type " + std::string(type));
    return makeSprite(app_, c->imageSheet, c->sequenceData, "SpriteItem", "new");
}

engine::SpritePtr SpriteItem::newOverlay() {
    return makeSprite(app_, overlay_.imageSheet, overlay_.sequenceData, "SpriteItem", "newOverlay");
}

VL_REGISTER_MODULE(modules::Sprites::SpriteItem, slotModule<SpriteItem>);

}  // namespace game
