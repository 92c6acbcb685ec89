/*
 * Registers one skin per row of the hero table with SkinsManager and makes hero sprites from
 * whichever hero skin is loaded. The constructor only configures; sequences are built when
 * loadHeroSkin makes the manager load a skin and call back into heroSequences. A hero skin must be
 * loaded before create is called.
 */
#include "game/Sprites/SpriteHero.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/SlotModule.hpp"
#include "game/Sprites/SpriteFactory.hpp"

namespace game {

namespace {

using namespace sprites;

// Idle comes first because a new sprite starts on its first sequence. Only the run is animated:
// "normal_andando%02d" gives frames 01 to 06, 400 ms a pass, endless.
std::vector<engine::SpriteSequence> heroSequences(const HeroSkin& h, const vl::SheetInfo& sheet) {
    return {
        namedSequence(sheet, kHeroIdleSequence, {std::string(h.standing)}, 0, 1),
        numberedSequence(sheet, kHeroRunSequence, h.runFormat, 1, 6, 400, 0),
        namedSequence(sheet, kHeroFallSequence, {std::string(h.falling)}, 0, 1),
        namedSequence(sheet, kHeroHitSequence, {std::string(h.hit)}, 0, 1),
        namedSequence(sheet, kHeroBallSequence, {std::string(h.ball)}, 0, 1),
    };
}

}  // namespace

// The array is static because the callbacks made in the constructor keep references to its rows
// and run later.
const std::array<HeroSkin, 6>& SpriteHero::heroSkins() {
    static const std::array<HeroSkin, 6> skins = {{
        {kHeroTypeNimbo, "Nimbo", "normal_parado", "normal_andando%02d", "normal_caindo", "normal_dano01",
         "normal_bola"},
        {kHeroTypePixie, "Roruv", "pixie_parada", "pixie_andando%02d", "pixie_caindo", "pixie_dano", "pixie_bola"},
        {kHeroTypeFloater, "Floater", "boia_parado", "boia_andando%02d", "boia_caindo", "boia_dano01",
         "boia_bola"},
        {kHeroTypeBill, "Zuvi", "bill_parado", "bill_andando%02d", "bill_caindo", "bill_dano", "bill_bola"},
        {kHeroTypeBadger, "Badger", "voz_parado", "voz_andando%02d", "voz_caindo", "voz_dano", "voz_bola"},
        {kHeroTypeBat, "Bat", "bat_parado", "bat_andando%02d", "bat_caindo", "bat_dano01", "bat_bola"},
    }};
    return skins;
}

SpriteHero::SpriteHero(engine::App& app) : app_(app), skins_(app.get<SkinsManager>()) {
    setSequenceGlobals(app,
                       {kHeroIdleSequence, kHeroRunSequence, kHeroHitSequence, kHeroFallSequence, kHeroBallSequence});
    for (const HeroSkin& h : heroSkins()) {
        const std::string sheet = std::string(h.sheet) + "-sheet";
        // Each hero type in the table must have a skin id, as the result is dereferenced
        // unchecked. The sheet name gives both paths: "Roruv" becomes "Roruv-sheet.png" for the
        // image and "Roruv-sheet" for the data.
        skins_.configureSkin(kSkinTypeHero, *skinIdForHero(h.heroType),
                             std::string(gameResourcesFolder) + sheet + ".png", std::string(gameResourcesPath) + sheet,
                             [&h](const vl::SheetInfo& info) { return heroSequences(h, info); });
    }
}

engine::SpritePtr SpriteHero::create() {
    // Without an id getSkin takes the loaded hero skin and raises when there is none.
    LoadedSkinPtr skin = skins_.getSkin(kSkinTypeHero);
    return makeSprite(app_, skin->imageSheet, skin->sequenceData, "SpriteHero", "new");
}

LoadedSkinPtr SpriteHero::loadHeroSkin(std::string_view heroType) {
    std::optional<std::string_view> skinId = skinIdForHero(heroType);
    const char* problem = "unknown hero type";
    // Clearing the id sends a known hero whose skin is not configured down the same fallback as an
    // unknown type; only the printed reason differs.
    if (skinId && !skins_.configuration(kSkinTypeHero, *skinId)) {
        problem = "hero type without a skin";
        skinId.reset();
    }
    if (!skinId) {
        app_.console().print("WARNING : SpriteHero : loadHeroSkin : " + std::string(problem) + "\t" +
                             std::string(heroType) + "\tplays as\t" + std::string(kHeroTypeNimbo));
        skinId = skinIdForHero(kHeroTypeNimbo);
    }
    // Replaces the loaded hero skin, so later create calls use this one.
    return skins_.loadSkin(kSkinTypeHero, *skinId);
}

VL_REGISTER_MODULE(modules::Sprites::SpriteHero, slotModule<SpriteHero>);

}  // namespace game
