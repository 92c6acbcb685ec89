#pragma once
// VLUtil's image sheets: loading sheet data, making and sharing the engine's image sheets, frame
// numbers by name or numbered name, and sprites.
//
// Image sheets are shared per image path: the App's ImageSheetCache hands out the sheet made
// for a path for as long as something else holds it, and makes it again afterwards. The key is
// the path alone, so two requests for one path with different data share the first sheet and
// its frames.
//
// These are C++ functions only for now (no globals of the same name yet).
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/display/Image.hpp"
#include "engine/display/Sprite.hpp"
#include "vllibrary/VLSheetInfo.hpp"

namespace engine {
class App;
}

namespace vl {

// The sheet-data module of that name through the module loader (one shared record per name);
// nullptr when it does not load (the loader reports why).
SheetInfoPtr scaledImageSheet(engine::App& app, std::string_view moduleName);

// The image sheets made per image path, held weakly (app.get<ImageSheetCache>()).
class ImageSheetCache {
public:
    // The live sheet of `path`, or nullptr.
    engine::ImageSheetPtr find(const std::string& path) const;
    void put(const std::string& path, const engine::ImageSheetPtr& sheet);
    // Paths whose sheet is still alive.
    std::size_t size() const;

private:
    std::map<std::string, std::weak_ptr<engine::ImageSheet>> sheets_;
};

// An image path or a sheet made before; a sheet-data module name or a loaded record.
using ImageSheetSource = std::variant<std::string, engine::ImageSheetPtr>;
using SheetInfoSource = std::variant<std::string, SheetInfoPtr>;

struct ImageSheetWithInfo {
    engine::ImageSheetPtr imageSheet;
    SheetInfoPtr sheetInfo;
};

// The engine image sheet and the sheet data: the data loaded with scaledImageSheet (or taken as
// given), the sheet taken from the cache by path or made from the image file (resource
// directory) and getSheet(), and cached; a sheet given is used as it is. Raises
// "ERROR : VLUtil : newImageSheet - sheetInfo could not be created" without data and
// "ERROR : VLUtil : newImageSheet - imageSheet could not be created" without a sheet.
ImageSheetWithInfo newImageSheet(engine::App& app, const ImageSheetSource& imageSheet,
                                 const SheetInfoSource& sheetInfo);

// The frame numbers of the names, in their order; a name the sheet lacks adds nothing.
std::vector<std::size_t> frameIndexesFromImageSheetByName(const SheetInfo& sheetInfo, std::string_view name);
std::vector<std::size_t> frameIndexesFromImageSheetByName(const SheetInfo& sheetInfo,
                                                          const std::vector<std::string>& names);

// The names made by formatting each whole number from `start` to `finish` in steps of
// `increment` (down when negative) with `format`, whose one conversion is "%d" with an optional
// zero flag and width ("%02d"); "%%" is a percent sign. Another conversion, a second one, or a
// zero increment raises vl::Error.
std::vector<std::string> numberedImageNames(std::string_view format, int start, int finish, int increment = 1);
// The frame numbers of those names.
std::vector<std::size_t> frameIndexesFromImageSheetByFormat(const SheetInfo& sheetInfo, std::string_view format,
                                                            int start, int finish, int increment = 1);

// The untrimmed size of the named frame (`sourceWidth` or else `width`, likewise the height);
// nothing when the sheet lacks it.
std::optional<std::pair<double, double>> imageFromImageSheetSize(const SheetInfo& sheetInfo, std::string_view name);

// The engine's sprite of a sheet and a list of sequences; nullptr when a sequence names a frame
// the sheet lacks.
engine::SpritePtr newSprite(engine::App& app, const engine::ImageSheetPtr& imageSheet,
                            std::vector<engine::SpriteSequence> sequenceData);

}  // namespace vl
