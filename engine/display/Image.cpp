/*
 * Turns image files and sheet frames into things the display can draw. A texture obtained from
 * Display is paired with a source rectangle in texture pixels and, for an Image, a size in content
 * units. An ImageSheet fixes its pixels-per-unit ratios at construction, and textureRect applies
 * them for frame images and frame fills alike. The factories report a missing texture or frame as
 * nullptr or nullopt, whereas ImageSheet::frame throws, so they ask hasFrame first.
 */
#include "engine/display/Image.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"

namespace engine {

// ---- sheet data ----

void SheetFrame::schema(vl::Schema<SheetFrame>& s) {
    s.field("x", &SheetFrame::x).field("y", &SheetFrame::y);
    s.field("width", &SheetFrame::width).field("height", &SheetFrame::height);
    s.field("sourceX", &SheetFrame::sourceX).field("sourceY", &SheetFrame::sourceY);
    s.field("sourceWidth", &SheetFrame::sourceWidth).field("sourceHeight", &SheetFrame::sourceHeight);
}

void ImageSheetOptions::schema(vl::Schema<ImageSheetOptions>& s) {
    s.field("frames", &ImageSheetOptions::frames)
        .field("sheetContentWidth", &ImageSheetOptions::sheetContentWidth)
        .field("sheetContentHeight", &ImageSheetOptions::sheetContentHeight);
}

// ---- ImageSheet ----

ImageSheet::ImageSheet(std::shared_ptr<Texture> texture, ImageSheetOptions options)
    : texture_(std::move(texture)), options_(std::move(options)) {
    // The art scale is the fallback for both axes; a content size given below replaces it.
    ppuX_ = texture_->artScale();
    ppuY_ = texture_->artScale();
    // Each axis is decided alone, and a zero or negative content size counts as absent, so it
    // never becomes a divisor. A texture 512 pixels wide with sheetContentWidth 256 gives 2, and a
    // frame at x 10, width 32 then covers pixels from 20, 64 wide.
    if (options_.sheetContentWidth && *options_.sheetContentWidth > 0)
        ppuX_ = texture_->pixelWidth() / *options_.sheetContentWidth;
    if (options_.sheetContentHeight && *options_.sheetContentHeight > 0)
        ppuY_ = texture_->pixelHeight() / *options_.sheetContentHeight;
}

std::shared_ptr<ImageSheet> ImageSheet::create(App& app, const std::string& file, ImageSheetOptions options,
                                               Directory dir) {
    auto texture = app.get<Display>().texture(file, dir);
    if (!texture) return nullptr;
    return std::shared_ptr<ImageSheet>(new ImageSheet(std::move(texture), std::move(options)));
}

// The check also rejects 0, for which number - 1 would wrap round to a huge unsigned index. The
// reference points into options_, so it must not outlive the sheet.
const SheetFrame& ImageSheet::frame(std::size_t number) const {
    if (!hasFrame(number))
        throw vl::Error("ERROR : display : imageSheet - no frame " + std::to_string(number) + " in a sheet of " +
                        std::to_string(frameCount()));
    return options_.frames[number - 1];
}

Box ImageSheet::textureRect(std::size_t number) const {
    const SheetFrame& f = frame(number);
    return Box{f.x * ppuX_, f.y * ppuY_, f.width * ppuX_, f.height * ppuY_};
}

// ---- Image ----

Image::Image(std::shared_ptr<Texture> texture, Box source, double w, double h)
    : texture_(std::move(texture)), source_(source), width_(w), height_(h) {}

// Dereferences the sheet unchecked, and textureRect throws for a number out of range; fromFrame
// tests both before coming here.
Image::Image(const ImageSheetPtr& sheet, std::size_t number, double w, double h)
    : texture_(sheet->texture()), source_(sheet->textureRect(number)), sheet_(sheet), frame_(number), width_(w),
      height_(h) {}

std::shared_ptr<Image> Image::create(App& app, const std::string& file, Directory dir) {
    auto t = app.get<Display>().texture(file, dir);
    if (!t) return nullptr;
    Box src{0, 0, static_cast<double>(t->pixelWidth()), static_cast<double>(t->pixelHeight())};
    // Read before std::move(t) below, which leaves t null. These are content units, while src is
    // in texture pixels.
    const double w = t->contentWidth(), h = t->contentHeight();
    return std::shared_ptr<Image>(new Image(std::move(t), src, w, h));
}

std::shared_ptr<Image> Image::create(App& app, const std::string& file, double width, double height, Directory dir) {
    auto img = create(app, file, dir);
    if (img) {
        // Written straight to the fields, without the geometryChanged call of the setters, as the
        // image has only just been made.
        img->width_ = width;
        img->height_ = height;
    }
    return img;
}

std::shared_ptr<Image> Image::fromFrame(const ImageSheetPtr& sheet, std::size_t number) {
    if (!sheet || !sheet->hasFrame(number)) return nullptr;
    const SheetFrame& f = sheet->frame(number);
    // The frame's size is already in content units: a 32 x 32 frame makes a 32 x 32 image whatever
    // the texture's scale.
    return fromFrame(sheet, number, f.width, f.height);
}

std::shared_ptr<Image> Image::fromFrame(const ImageSheetPtr& sheet, std::size_t number, double width, double height) {
    if (!sheet || !sheet->hasFrame(number)) return nullptr;
    return std::shared_ptr<Image>(new Image(sheet, number, width, height));
}

bool Image::setWidth(double w) {
    width_ = w;
    geometryChanged();
    return true;
}

bool Image::setHeight(double h) {
    height_ = h;
    geometryChanged();
    return true;
}

std::optional<TextureRegion> Image::textureRegion() const {
    // localBox supplies the corner of the destination box. Resizing alters only that box and
    // leaves source_ alone, so the same pixels are stretched, not cropped.
    const Bounds b = localBox();
    return TextureRegion{texture_, source_, Box{b.xMin, b.yMin, width_, height_}};
}

// ---- Mask ----

std::shared_ptr<Mask> Mask::create(App& app, const std::string& file, Directory dir) {
    auto t = app.get<Display>().texture(file, dir);
    if (!t) return nullptr;
    return std::shared_ptr<Mask>(new Mask(std::move(t)));
}

// ---- image fills ----

std::optional<ImageFill> makeImageFill(App& app, const std::string& file, Directory dir) {
    auto& display = app.get<Display>();
    auto t = display.texture(file, dir);
    if (!t) return std::nullopt;
    ImageFill f;
    // The pixel size has to be read before t is moved into the fill on the next line.
    f.source = Box{0, 0, static_cast<double>(t->pixelWidth()), static_cast<double>(t->pixelHeight())};
    f.texture = std::move(t);
    f.wrapX = display.textureWrapX();
    f.wrapY = display.textureWrapY();
    return f;
}

std::optional<ImageFill> makeImageFill(App& app, const ImageSheetPtr& sheet, std::size_t number) {
    if (!sheet || !sheet->hasFrame(number)) return std::nullopt;
    auto& display = app.get<Display>();
    ImageFill f;
    f.texture = sheet->texture();
    f.source = sheet->textureRect(number);
    f.wrapX = display.textureWrapX();
    f.wrapY = display.textureWrapY();
    return f;
}

}  // namespace engine
