/*
 * Keeps two maps, the configurations by skin type and id and the loaded skins by type, and fills
 * the second from the first on demand. Both forms of loadSkin, and getSkin when it has to switch
 * skins, end in load, which takes the image sheet, runs the configuration's callback on the sheet
 * data and stores the result under the type in place of the earlier skin. A configuration must
 * exist before its skin can load, but removing or replacing it leaves an already loaded skin as it
 * was.
 */
#include "game/SkinsManager.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/SlotModule.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

namespace {

constexpr std::string_view kPrefix = "ERROR : SkinsManager : ";

// The text travels in the exception and nothing is printed here, the reverse of fail: an empty
// type given to getSkin throws "ERROR : SkinsManager : getSkin : argument skinType is nil".
void check(bool ok, std::string_view function, std::string_view problem) {
    if (!ok) throw vl::Error(std::string(kPrefix) + std::string(function) + " : argument " + std::string(problem));
}

// A tab goes in only once the line has text, so an empty first part leaves no leading tab, while a
// later empty part still shows: "a", "", "b" gives a, two tabs, b.
std::string tabbed(std::initializer_list<std::string_view> parts) {
    std::string line;
    for (std::string_view p : parts) {
        if (!line.empty()) line += '\t';
        line += p;
    }
    return line;
}

}  // namespace

// The line must be printed before the throw, because the exception carries no text. Callers rely
// on this never returning: loadSkin dereferences its pointer right after the check.
void SkinsManager::fail(const std::string& line) const {
    app_.console().print(line);
    throw vl::Error("");
}

void SkinsManager::configureSkin(std::string_view skinType, std::string_view skinId, std::string_view imageSheetFile,
                                 std::string_view sheetInfoPath, SkinSequences sequenceData) {
    check(!skinType.empty(), "configureSkin", "skinType is nil");
    check(!skinId.empty(), "configureSkin", "skinId is nil");
    check(!imageSheetFile.empty(), "configureSkin", "imageSheetFile is not a string");
    check(!sheetInfoPath.empty(), "configureSkin", "sheetInfoPath is not a string");
    check(static_cast<bool>(sequenceData), "configureSkin", "sequenceData is not a function");
    // Reached only when every argument has passed, so a rejected call adds no empty type to the
    // map.
    auto& ofType = skinsData_[std::string(skinType)];
    // If this id is the loaded skin, load keeps returning the old one because it compares ids
    // only; the new record takes effect after unloadSkin or after another skin of the type has
    // been loaded.
    ofType.insert_or_assign(std::string(skinId),
                            SkinConfiguration{std::string(skinType), std::string(skinId), std::string(imageSheetFile),
                                              std::string(sheetInfoPath), std::move(sequenceData)});
}

void SkinsManager::unconfigureSkin(std::string_view skinType, std::string_view skinId) {
    check(!skinType.empty(), "unconfigureSkin", "skinType is nil");
    check(!skinId.empty(), "unconfigureSkin", "skinId is nil");
    auto type = skinsData_.find(skinType);
    if (type == skinsData_.end()) {
        app_.console().print(tabbed({"WARNING : SkinsManager : unconfigureSkin : inexistent skin type", skinType}));
        return;
    }
    auto id = type->second.find(skinId);
    if (id == type->second.end()) {
        app_.console().print(tabbed(
            {"WARNING : SkinsManager : unconfigureSkin : inexistent skin id", skinId, "for skin type", skinType}));
        return;
    }
    // The type's inner map stays even when this was its last id, so a repeated call warns about
    // the id and not about the type.
    type->second.erase(id);
}

// The pointer refers into skinsData_: unconfigureSkin on the same pair leaves it dangling, and
// configureSkin overwrites the record behind it.
const SkinConfiguration* SkinsManager::configuration(std::string_view skinType, std::string_view skinId) const {
    auto type = skinsData_.find(skinType);
    if (type == skinsData_.end()) return nullptr;
    auto id = type->second.find(skinId);
    return id == type->second.end() ? nullptr : &id->second;
}

LoadedSkinPtr SkinsManager::loadedSkin(std::string_view skinType) const {
    auto it = loadedSkins_.find(skinType);
    return it == loadedSkins_.end() ? nullptr : it->second;
}

LoadedSkinPtr SkinsManager::load(const SkinConfiguration& c) {
    if (auto loaded = loadedSkin(c.skinType); loaded && loaded->skinId == c.skinId) return loaded;
    // The sheet and the sequences are made before loadedSkins_ changes, so an exception from
    // either leaves the type's earlier skin loaded.
    auto sheet = vl::newImageSheet(app_, c.imageSheetFile, c.sheetInfoPath);
    auto skin = std::make_shared<LoadedSkin>();
    skin->imageSheet = std::move(sheet.imageSheet);
    skin->sheetInfo = std::move(sheet.sheetInfo);
    // Reads the sheet data through skin, since the local result has just been moved from.
    skin->sequenceData = c.sequenceData(*skin->sheetInfo);
    skin->skinType = c.skinType;
    skin->skinId = c.skinId;
    loadedSkins_.insert_or_assign(c.skinType, skin);
    return skin;
}

LoadedSkinPtr SkinsManager::loadSkin(std::string_view skinType, std::string_view skinId) {
    check(!skinType.empty(), "loadSkin", "skinType is nil");
    check(!skinId.empty(), "loadSkin", "skinId is nil");
    const SkinConfiguration* c = configuration(skinType, skinId);
    if (!c) fail(tabbed({"ERROR : SkinsManager : loadSkin : skin", skinType, skinId, "is not configured"}));
    // A copy: the callback may configure skins, which may move the stored record.
    return load(SkinConfiguration(*c));
}

LoadedSkinPtr SkinsManager::loadSkin(std::string_view skinType, std::string_view skinId,
                                     std::string_view imageSheetFile, std::string_view sheetInfoPath,
                                     SkinSequences sequenceData) {
    check(!skinType.empty(), "loadSkin", "skinType is nil");
    check(!skinId.empty(), "loadSkin", "skinId is nil");
    if (!configuration(skinType, skinId) && !imageSheetFile.empty() && !sheetInfoPath.empty() && sequenceData)
        configureSkin(skinType, skinId, imageSheetFile, sheetInfoPath, std::move(sequenceData));
    // If the pair is still not configured here, the shorter form prints the error and raises.
    return loadSkin(skinType, skinId);
}

void SkinsManager::unloadSkin(std::string_view skinType) {
    check(!skinType.empty(), "unloadSkin", "skinType is nil");
    auto it = loadedSkins_.find(skinType);
    if (it == loadedSkins_.end()) {
        app_.console().print(tabbed({"WARNING : SkinsManager : unloadSkin : skin type", skinType, "is not loaded"}));
        return;
    }
    // Drops only the manager's reference; a LoadedSkinPtr held by a caller stays valid.
    loadedSkins_.erase(it);
}

LoadedSkinPtr SkinsManager::getSkin(std::string_view skinType, std::optional<std::string_view> skinId) {
    check(!skinType.empty(), "getSkin", "skinType is nil");
    LoadedSkinPtr loaded = loadedSkin(skinType);
    // With skin "a" loaded, asking for "b" loads "b" in its place, asking for "a" or giving no id
    // returns "a". An id that is present but empty never matches, so it ends in loadSkin's
    // assertion.
    if (skinId && (!loaded || loaded->skinId != *skinId)) return loadSkin(skinType, *skinId);
    if (!loaded) fail(tabbed({"ERROR : SkinsManager : getSkin : no loaded skin for skinType", skinType}));
    return loaded;
}

VL_REGISTER_MODULE(modules::SkinsManager, slotModule<SkinsManager>);

}  // namespace game
