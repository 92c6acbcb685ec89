#pragma once
// SkinsManager: the registry of skins (module "SkinsManager", app.get<SkinsManager>()). A skin
// is an image sheet, its sheet data and the sprite sequences built for it, configured under a
// skin type and a skin id; of each type at most one skin is loaded at a time. The game has the
// one type kSkinTypeHero, one skin per hero (game/Sprites/SpriteHero.hpp configures them).
//
// Loading a skin takes its image sheet through vl::newImageSheet (shared per image path), so a
// sheet still held elsewhere is reused; the sequences are built once per load, by the skin's
// callback. Unloading forgets the loaded skin; sprites made from it keep drawing.
//
// Texts stand for the skin types and ids; an empty one counts as absent (the assertions below).
// Failures that are not assertions print one console line whose parts are separated by tabs and
// then raise a vl::Error with an empty message, or go on after a warning.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Sprite.hpp"
#include "vllibrary/VLSheetInfo.hpp"

namespace engine {
class App;
}

namespace game {

// Builds a skin's sequences from its loaded sheet data.
using SkinSequences = std::function<std::vector<engine::SpriteSequence>(const vl::SheetInfo&)>;

struct SkinConfiguration {
    std::string skinType, skinId;
    std::string imageSheetFile;  // the base image, resource directory
    std::string sheetInfoPath;   // the base sheet-data module
    SkinSequences sequenceData;
};

// A loaded skin: what loadSkin and getSkin give.
struct LoadedSkin {
    engine::ImageSheetPtr imageSheet;
    vl::SheetInfoPtr sheetInfo;
    std::vector<engine::SpriteSequence> sequenceData;  // what the callback returned
    std::string skinType, skinId;
};
using LoadedSkinPtr = std::shared_ptr<const LoadedSkin>;

class SkinsManager : public vl::Object {
public:
    explicit SkinsManager(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "SkinsManager"; }

    // Registers or replaces the configuration of (skinType, skinId). Assertions "ERROR :
    // SkinsManager : configureSkin : argument skinType is nil" (likewise skinId), "... argument
    // imageSheetFile is not a string" (likewise sheetInfoPath, for an empty one) and "...
    // argument sequenceData is not a function".
    void configureSkin(std::string_view skinType, std::string_view skinId, std::string_view imageSheetFile,
                       std::string_view sheetInfoPath, SkinSequences sequenceData);
    // Removes a configuration; a loaded skin stays. Warns "WARNING : SkinsManager :
    // unconfigureSkin : inexistent skin type\t<type>" or "... inexistent skin id\t<id>\tfor skin
    // type\t<type>" and changes nothing when there is none.
    void unconfigureSkin(std::string_view skinType, std::string_view skinId);

    // Loads the configured skin (type, id) unless it is the loaded one, which comes back as it
    // is: same sheet, same sequences, no new call of the callback. The second form configures
    // the skin first when it is not configured (and ignores the extra arguments when it is).
    // A skin that is not configured, without usable extra arguments, prints "ERROR :
    // SkinsManager : loadSkin : skin\t<type>\t<id>\tis not configured" and raises.
    LoadedSkinPtr loadSkin(std::string_view skinType, std::string_view skinId);
    LoadedSkinPtr loadSkin(std::string_view skinType, std::string_view skinId, std::string_view imageSheetFile,
                           std::string_view sheetInfoPath, SkinSequences sequenceData);
    // Forgets the loaded skin of the type; "WARNING : SkinsManager : unloadSkin : skin
    // type\t<type>\tis not loaded" when there is none.
    void unloadSkin(std::string_view skinType);
    // The loaded skin of the type; with an id, that skin, loaded first when it is not the loaded
    // one. Without an id and nothing loaded: prints "ERROR : SkinsManager : getSkin : no loaded
    // skin for skinType\t<type>" and raises.
    LoadedSkinPtr getSkin(std::string_view skinType, std::optional<std::string_view> skinId = std::nullopt);

    // skin type -> skin id -> configuration.
    using SkinsData = std::map<std::string, std::map<std::string, SkinConfiguration, std::less<>>, std::less<>>;
    const SkinsData& skinsData() const { return skinsData_; }
    // The loaded skin of a type, or nullptr.
    LoadedSkinPtr loadedSkin(std::string_view skinType) const;
    // The configuration of (type, id), or nullptr.
    const SkinConfiguration* configuration(std::string_view skinType, std::string_view skinId) const;

private:
    [[noreturn]] void fail(const std::string& line) const;
    LoadedSkinPtr load(const SkinConfiguration& configuration);

    engine::App& app_;
    SkinsData skinsData_;
    std::map<std::string, LoadedSkinPtr, std::less<>> loadedSkins_;
};

}  // namespace game
