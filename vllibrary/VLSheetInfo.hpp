#pragma once
// SheetInfo: the data of one sprite sheet at one resolution, as the art generator writes it
// beside each image ("<folder>/<Name>-sheet.json" beside "<folder>/<Name>-sheet.png"): the frame
// rectangles in pixels of that image (numbered from 1), the image's content size, and the index
// from frame name to frame number.
//
// A sheet-data module ("assets.ScreenGame.Items-sheet") has a SheetInfo as its value: its data
// file is the module name with every "." turned into "/" and ".json" added, read once from the
// resource directory when the module loads, and shared read-only by everyone who loads the
// module (sheetDataModule below). Callers name the base module; its "-ipad" and "-ipadhd" twins
// are modules too, but only tests and tools read them.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "engine/Value.hpp"
#include "engine/display/Image.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace engine {
class App;
}

namespace vl {

class SheetInfo : public Object {
public:
    using FrameIndex = std::map<std::string, std::size_t, std::less<>>;

    // Reads sheet data {"sheet": {"frames": [{x, y, width, height[, sourceX, sourceY,
    // sourceWidth, sourceHeight]}, ...], "sheetContentWidth", "sheetContentHeight"},
    // "frameIndex": {name: number}}. Every number is whole and not negative, every frame has a
    // size and lies inside the content size, the four trimmed-frame fields come all or none,
    // and the index names each frame number exactly once. Anything else raises vl::Error
    // "ERROR : SheetInfo : <what> - <what is wrong>".
    static std::shared_ptr<SheetInfo> fromJson(std::string_view text, std::string_view what);

    std::string typeName() const override { return "sheetInfo"; }

    // The sheet description the engine's image sheet is made from (frames and content size).
    const engine::ImageSheetOptions& getSheet() const { return sheet_; }
    // The frame number of `name`; nothing when the sheet has no frame of that name.
    std::optional<std::size_t> getFrameIndex(std::string_view name) const;
    const FrameIndex& frameIndex() const { return frameIndex_; }

    std::size_t frameCount() const { return sheet_.frames.size(); }
    // Frame `number` (from 1); nullptr outside 1..frameCount().
    const engine::SheetFrame* frame(std::size_t number) const;
    int sheetContentWidth() const { return contentWidth_; }
    int sheetContentHeight() const { return contentHeight_; }

private:
    SheetInfo() = default;
    engine::ImageSheetOptions sheet_;
    FrameIndex frameIndex_;
    int contentWidth_ = 0, contentHeight_ = 0;
};

using SheetInfoPtr = std::shared_ptr<const SheetInfo>;


// The data file of a sheet-data module, relative to the resource directory:
// "assets.ScreenGame.Items-sheet" -> "assets/ScreenGame/Items-sheet.json".
std::string sheetDataFile(std::string_view moduleName);

// Reads the data of the sheet-data module `moduleName` from the App's resource directory;
// raises vl::Error when the file is missing or malformed, naming the module and the file.
std::shared_ptr<SheetInfo> readSheetInfo(engine::App& app, std::string_view moduleName);

// The factory of a sheet-data module: its value is the SheetInfo read from its data file.
engine::ModuleFactory sheetDataModule(engine::ModuleId module);

// Registers the sheet-data modules of a table of sheets (all three resolutions of each), at
// static-initialisation time: `static const vl::SheetRegistration kSheets(table);`.
struct SheetRegistration {
    explicit SheetRegistration(std::span<const SheetModules> sheets);
};

}  // namespace vl
