/*
 * Turns frame names into sequences and sequences into sprites for the factories. numberedSequence
 * expands its format to names and goes through namedSequence, which looks up the frame indexes;
 * makeSprite then refuses a sequence left without frames.
 */
#include "game/Sprites/SpriteFactory.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game::sprites {

engine::SpriteSequence namedSequence(const vl::SheetInfo& sheet, std::string_view name,
                                     const std::vector<std::string>& names, double time, int loopCount) {
    return {.name = std::string(name),
            .frames = vl::frameIndexesFromImageSheetByName(sheet, names),
            .time = time,
            .loopCount = loopCount,
            .loopDirection = "forward"};
}

engine::SpriteSequence numberedSequence(const vl::SheetInfo& sheet, std::string_view name, std::string_view format,
                                        int first, int last, double time, int loopCount) {
    // With "smoke%02d", 1 and 3 the names are "smoke01", "smoke02" and "smoke03", both ends
    // included.
    return namedSequence(sheet, name, vl::numberedImageNames(format, first, last), time, loopCount);
}

engine::SpritePtr makeSprite(engine::App& app, const engine::ImageSheetPtr& sheet,
                             const std::vector<engine::SpriteSequence>& sequences, std::string_view factory,
                             std::string_view function) {
    // One empty sequence is enough to refuse the whole sprite, so callers must expect a null
    // result. A sequence that lost only some of its names still passes.
    for (const engine::SpriteSequence& s : sequences) {
        if (s.frames.empty()) {
            app.console().print("WARNING : " + std::string(factory) + " : " + std::string(function) +
                                " - the sequence " + s.name + " has no frames");
            return nullptr;
        }
    }
    return vl::newSprite(app, sheet, sequences);
}

void setSequenceGlobals(engine::App& app, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) vl::setGlobal(app, name, vl::Value(name));
}

// Throws without printing, unlike the warning in makeSprite.
void programmingError(std::string_view factory, std::string_view function, const std::string& problem) {
    throw vl::Error("ERROR : " + std::string(factory) + " : " + std::string(function) + " - " + problem);
}

}  // namespace game::sprites
