/*
 * Prepares the sequences of each effect in the constructor and looks them up by key in create.
 * Only image paths, sheet data and sequences are stored, not the image sheets, so create asks for
 * the sheet again before it calls makeSprite.
 */
#include "game/Sprites/SpriteEffects.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/SlotModule.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

using namespace sprites;

namespace {
std::string shieldKey(int id) { return std::string(kShieldEffect) + std::to_string(id); }
}  // namespace

SpriteEffects::SpriteEffects(engine::App& app) : app_(app) {
    setSequenceGlobals(app, {kEffectLoopSequence});
    const std::string items = std::string(gameResourcesFolder) + "Items-sheet.png";
    const std::string blocks = std::string(gameResourcesFolder) + "Blocks-sheet.png";
    // Only the sheet data is kept; this reference to the image sheet ends with the statement.
    const vl::SheetInfoPtr itemsInfo =
        vl::newImageSheet(app, items, std::string(modules::assets::ScreenGame::ItemsSheet)).sheetInfo;
    const vl::SheetInfoPtr blocksInfo =
        vl::newImageSheet(app, blocks, std::string(modules::assets::ScreenGame::BlocksSheet)).sheetInfo;
    // Frame numbers start at 1, and a loop count of 0 repeats without end.
    auto loop = [](const vl::SheetInfo& info, const char* format, int last, double time, int loopCount) {
        return std::vector<engine::SpriteSequence>{
            numberedSequence(info, kEffectLoopSequence, format, 1, last, time, loopCount)};
    };
    effects_[std::string(kMagneticEffect)] = {items, itemsInfo, loop(*itemsInfo, "magnetic_animation%d", 3, 600, 0)};
    // Ordered by shield id, so id 1 takes "star3_%02d" at index 0 and id 3 takes "star_%02d" at
    // index 2.
    const char* stars[] = {"star3_%02d", "star2_%02d", "star_%02d"};
    for (int id = 1; id <= 3; ++id)
        effects_[shieldKey(id)] = {items, itemsInfo, loop(*itemsInfo, stars[id - 1], 10, 600, 0)};
    effects_[std::string(kSmokeEffect)] = {blocks, blocksInfo, loop(*blocksInfo, "smoke%02d", 3, 300, 2)};
}

engine::SpritePtr SpriteEffects::create(const Params& params) {
    const bool shield = params.type == kShieldEffect;
    // These two checks make the id present exactly when the type is the shield, which the
    // dereference in the lookup below needs.
    if (shield && !params.id) programmingError("SpriteEffects", "new", "the shield needs an id");
    if (!shield && params.id) programmingError("SpriteEffects", "new", params.type + " takes no id");
    auto it = effects_.find(shield ? shieldKey(*params.id) : params.type);
    // An id outside 1 to 3 has no key: 4 is reported as "no shield id 4".
    if (it == effects_.end())
        programmingError("SpriteEffects", "new",
                         shield ? "no shield id " + std::to_string(*params.id) : "no effect type " + params.type);
    const Effect& e = it->second;
    const auto sheet = vl::newImageSheet(app_, e.imagePath, e.sheetInfo).imageSheet;
    return makeSprite(app_, sheet, e.sequenceData, "SpriteEffects", "new");
}

VL_REGISTER_MODULE(modules::Sprites::SpriteEffects, slotModule<SpriteEffects>);

}  // namespace game
