#pragma once
// VLUtil's image sheets: loading sheet data, making and sharing the engine's image sheets, frame
// numbers by name or numbered name, and sprites.
//
// Image sheets are shared per image path and sheet data: the App's ImageSheetCache hands out
// the sheet made for a path and a data record for as long as something else holds it, and makes
// it again afterwards. One image cut two ways (two data records) gets two sheets, each with its
// own frames.
//
// Loading VLUtil also sets each of these as a global function of the same name (VLUtil.cpp);
// there a pair of results comes back as a list of two.
#include <cstddef>
#include <functional>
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

using engine::ImagePtr;

// The sheet-data module of that name through the module loader (one shared record per name);
// nullptr when it does not load (the loader reports why).
SheetInfoPtr scaledImageSheet(engine::App& app, std::string_view moduleName);

// The image sheets made per image path and sheet data, held weakly (app.get<ImageSheetCache>()).
class ImageSheetCache {
public:
    // The live sheet of `path` cut by `info`, or nullptr.
    engine::ImageSheetPtr find(const std::string& path, const SheetInfoPtr& info) const;
    void put(const std::string& path, const SheetInfoPtr& info, const engine::ImageSheetPtr& sheet);
    // Sheets still alive.
    std::size_t size() const;

private:
    struct Entry {
        std::weak_ptr<const SheetInfo> info;  // the data's identity, checked so a reused address never matches
        std::weak_ptr<engine::ImageSheet> sheet;
    };
    std::map<std::pair<std::string, const SheetInfo*>, Entry> sheets_;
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

// An image of a trimmed frame (one with `sourceWidth` or `sourceHeight`): its fields `width`
// and `height` read the untrimmed size, and writing them prints "WARNING: Setting width on a
// trimmed image." before resizing the drawn image; `trimWidth`/`trimHeight` are the drawn
// (trimmed) size; `contentWidth`, `contentHeight` and `contentBounds` are the untrimmed box.
// Layout code thus sees the artist's full frame. In C++, width()/height() stay the drawn size;
// untrimmedWidth()/untrimmedHeight() and untrimmedBounds() give the frame's.
class TrimmedImage : public engine::Image {
public:
    static std::shared_ptr<TrimmedImage> create(engine::App& app, const engine::ImageSheetPtr& sheet,
                                                std::size_t number, const engine::SheetFrame& frame);
    double untrimmedWidth() const { return frame_.sourceWidth.value_or(width()); }
    double untrimmedHeight() const { return frame_.sourceHeight.value_or(height()); }
    const engine::SheetFrame& frame() const { return frame_; }
    // The untrimmed box under the image's own anchor, scale and rotation, placed at its origin
    // in content coordinates.
    engine::Bounds untrimmedBounds() const;

    vl::Value getField(const vl::Value& key) const override;

protected:
    std::optional<double> extraProperty(std::string_view name) const override;
    bool setExtraProperty(std::string_view name, double value) override;

private:
    TrimmedImage(engine::App& app, const engine::ImageSheetPtr& sheet, std::size_t number,
                 const engine::SheetFrame& frame);
    engine::App* app_;
    engine::SheetFrame frame_;
};

// The image of frame `frame` (a name, or a number from 1) of the sheet, at the frame's drawn
// size, or nullptr when the sheet data has no such frame. A trimmed frame gives a TrimmedImage
// unless `usePlainImage`. Every image carries the frame's `sourceX`..`sourceHeight` as fields
// when the frame has them.
using FrameRef = std::variant<std::string, std::size_t>;
engine::ImagePtr imageFromImageSheet(engine::App& app, const engine::ImageSheetPtr& imageSheet,
                                     const SheetInfo& sheetInfo, const FrameRef& frame, bool usePlainImage = false);

// The scale that makes a wIn x hIn box fit inside w x h, and the one that makes it cover w x h.
double fitProportion(double w, double h, double wIn, double hIn);
double fillProportion(double w, double h, double wIn, double hIn);

// A frame scaled to cover the screen (both scales fillProportion of the screen and the frame's
// untrimmed size); the caller places it. nullptr when the sheet lacks the frame.
engine::ImagePtr bgImageFromImageSheet(engine::App& app, const engine::ImageSheetPtr& imageSheet,
                                       const SheetInfo& sheetInfo, const FrameRef& frame);
// The image file at `bgWidth` x `bgHeight` (the configured background size, 384 x 512 unless
// the global `config` says otherwise) scaled to cover the screen, centred on it.
engine::ImagePtr bgImageFromImageName(engine::App& app, const std::string& imageName);

// The engine's sprite of a sheet and a list of sequences; nullptr when a sequence names a frame
// the sheet lacks.
engine::SpritePtr newSprite(engine::App& app, const engine::ImageSheetPtr& imageSheet,
                            const std::vector<engine::SpriteSequence>& sequenceData);

// Makes the sprite remove itself from the display at `phase` of its animation ("loop", "ended"):
// on every "sprite" event it calls `callback` (when given) with the event, then removes itself
// when the event's phase is `phase`. The listener lives as long as the sprite.
void addSelfRemoveToSprite(const engine::SpritePtr& sprite, std::string phase,
                           std::function<void(const Value& event)> callback = {});

}  // namespace vl
