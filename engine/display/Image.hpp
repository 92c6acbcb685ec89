#pragma once
// Images from files, image sheets and their frames, masks and image fills.
//
// Sizes are content units. A texture's natural size is its pixel size divided by the art
// variant's scale (Display::resolveImage). Sheet frames are given in content units of the
// base art; on a "-ipad" or "-ipadhd" texture they are mapped by the ratio of the texture's
// pixel size to `sheetContentWidth`/`sheetContentHeight` (or by the variant's scale when the
// sheet data gives no content size). Frame numbers count from 1, as sheet data does.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Files.hpp"
#include "engine/Value.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Texture.hpp"

namespace engine {

class App;

// One frame of a sheet, content units of the base art. A trimmed frame also gives where its
// pixels lie inside the untrimmed art (sourceX, sourceY) and the untrimmed size.
struct SheetFrame {
    double x = 0, y = 0, width = 0, height = 0;
    std::optional<double> sourceX{}, sourceY{}, sourceWidth{}, sourceHeight{};
    bool trimmed() const { return sourceWidth.has_value() || sourceHeight.has_value(); }
    double untrimmedWidth() const { return sourceWidth.value_or(width); }
    double untrimmedHeight() const { return sourceHeight.value_or(height); }
    static void schema(vl::Schema<SheetFrame>& s);
};

struct ImageSheetOptions {
    std::vector<SheetFrame> frames;
    std::optional<double> sheetContentWidth, sheetContentHeight;
    // Sheet data: {frames = {{x=, y=, width=, height=[, sourceX=, ...]}, ...},
    // sheetContentWidth=, sheetContentHeight=} (vl::fromValue).
    static void schema(vl::Schema<ImageSheetOptions>& s);
};

// A texture cut into frames; shared by the images and sprites made from it.
class ImageSheet : public vl::Object {
public:
    // Nullptr when no variant of the image file exists or it cannot be read.
    static std::shared_ptr<ImageSheet> create(App& app, const std::string& file, ImageSheetOptions options,
                                              Directory dir = Directory::Resource);
    std::string typeName() const override { return "imageSheet"; }

    std::size_t frameCount() const { return options_.frames.size(); }
    bool hasFrame(std::size_t number) const { return number >= 1 && number <= frameCount(); }
    // Frame `number` (1-based); raises vl::Error when out of range.
    const SheetFrame& frame(std::size_t number) const;
    const ImageSheetOptions& options() const { return options_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // The texture pixels of frame `number`.
    Box textureRect(std::size_t number) const;
    // Texture pixels per content unit of the sheet's frames, per axis.
    double pixelsPerUnitX() const { return ppuX_; }
    double pixelsPerUnitY() const { return ppuY_; }

private:
    ImageSheet(std::shared_ptr<Texture> texture, ImageSheetOptions options);
    std::shared_ptr<Texture> texture_;
    ImageSheetOptions options_;
    double ppuX_ = 1, ppuY_ = 1;
};

using ImageSheetPtr = std::shared_ptr<ImageSheet>;
class Image;
using ImagePtr = std::shared_ptr<Image>;

// An image from a file, or an image rectangle of a sheet frame, drawn over its box.
class Image : public DisplayObject {
public:
    // At natural size; nullptr when the file is missing (no variant exists) or unreadable.
    static std::shared_ptr<Image> create(App& app, const std::string& file, Directory dir = Directory::Resource);
    // At `width` x `height`.
    static std::shared_ptr<Image> create(App& app, const std::string& file, double width, double height,
                                         Directory dir = Directory::Resource);
    // Frame `number` of a sheet at the frame's own (trimmed) size, or at the given size;
    // nullptr when the sheet has no such frame.
    static std::shared_ptr<Image> fromFrame(const ImageSheetPtr& sheet, std::size_t number);
    static std::shared_ptr<Image> fromFrame(const ImageSheetPtr& sheet, std::size_t number, double width,
                                            double height);

    Kind kind() const override { return Kind::Image; }
    std::string typeName() const override { return "image"; }
    double width() const override { return width_; }
    double height() const override { return height_; }
    bool setWidth(double w) override;
    bool setHeight(double h) override;
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // The sheet and frame number of a frame image; nullptr and 0 for a file image.
    const ImageSheetPtr& sheet() const { return sheet_; }
    std::size_t frameNumber() const { return frame_; }
    // The texture pixels drawn over the whole box.
    std::optional<TextureRegion> textureRegion() const override;

protected:
    // Frame `number` of `sheet` at w x h, for kinds built on a frame image (the sheet has the frame).
    Image(const ImageSheetPtr& sheet, std::size_t number, double w, double h);

private:
    Image(std::shared_ptr<Texture> texture, Box source, double w, double h);
    std::shared_ptr<Texture> texture_;
    Box source_;
    ImageSheetPtr sheet_;
    std::size_t frame_ = 0;
    double width_, height_;
};

// A mask image: where it is white the masked object shows, where black it is hidden; outside
// the image nothing shows. Placed by the masked object's maskX/maskY/maskScale/maskRotation,
// centred on that point.
class Mask : public vl::Object {
public:
    // Nullptr when the file is missing or unreadable.
    static std::shared_ptr<Mask> create(App& app, const std::string& file, Directory dir = Directory::Resource);
    std::string typeName() const override { return "mask"; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // Natural size, content units.
    double width() const { return texture_->contentWidth(); }
    double height() const { return texture_->contentHeight(); }

private:
    explicit Mask(std::shared_ptr<Texture> t) : texture_(std::move(t)) {}
    std::shared_ptr<Texture> texture_;
};

using MaskPtr = std::shared_ptr<Mask>;

// An image fill of a whole file, or of one sheet frame, with the display's current default
// wrap modes; nothing when the file or frame is missing.
std::optional<ImageFill> makeImageFill(App& app, const std::string& file, Directory dir = Directory::Resource);
std::optional<ImageFill> makeImageFill(App& app, const ImageSheetPtr& sheet, std::size_t number);

}  // namespace engine
