#pragma once
// What the sprite factories share: a prepared sprite configuration (a sheet, its data and the
// sequences with their frame numbers resolved once, when the factory loads), the sequences built
// from frame names, and the sprite made from a configuration.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/display/Image.hpp"
#include "engine/display/Sprite.hpp"
#include "vllibrary/VLSheetInfo.hpp"

namespace engine {
class App;
}

namespace game::sprites {

struct SpriteConfiguration {
    engine::ImageSheetPtr imageSheet;
    vl::SheetInfoPtr sheetInfo;
    std::vector<engine::SpriteSequence> sequenceData;
};

// A forward sequence of the frames of `names` (names the sheet lacks are left out), `time` ms a
// pass, `loopCount` passes (0 endless).
engine::SpriteSequence namedSequence(const vl::SheetInfo& sheet, std::string_view name,
                                     const std::vector<std::string>& names, double time, int loopCount);
// The same for the names `format` makes of the numbers first..last.
engine::SpriteSequence numberedSequence(const vl::SheetInfo& sheet, std::string_view name, std::string_view format,
                                        int first, int last, double time, int loopCount);

// The sprite of a sheet and its sequences, the first one current. A sequence whose names the
// sheet lacks has no frames and would show another picture: then no sprite is made, and
// "WARNING : <factory> : <function> - the sequence <name> has no frames" is printed.
engine::SpritePtr makeSprite(engine::App& app, const engine::ImageSheetPtr& sheet,
                             const std::vector<engine::SpriteSequence>& sequences, std::string_view factory,
                             std::string_view function);

// Sets the globals of the factory's sequence names, each holding its own name.
void setSequenceGlobals(engine::App& app, std::initializer_list<std::string_view> names);

// Raises "ERROR : <factory> : <function> - <problem>" (a caller's programming error).
[[noreturn]] void programmingError(std::string_view factory, std::string_view function, const std::string& problem);

}  // namespace game::sprites
