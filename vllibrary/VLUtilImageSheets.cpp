/*
 * Turns sprite-sheet data and sheet images into frame numbers, images and sprites, and offers the
 * same functions to dynamic callers. A SheetInfo, loaded by module name or passed in, supplies the
 * frame numbers and sizes; newImageSheet pairs it with an engine sheet, reusing a live one through
 * the App's ImageSheetCache. imageFromImageSheet resolves a frame by name or number and builds
 * either a plain image or a TrimmedImage, which answers with the untrimmed size. The background
 * helpers scale an image until it covers the screen. bindImageSheets converts loosely typed
 * arguments before calling these functions.
 */
#include "vllibrary/VLUtilImageSheets.hpp"

#include <cstdlib>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLMath.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

// Gives null when the module's value holds no SheetInfo; newImageSheet turns that null into an
// error.
SheetInfoPtr scaledImageSheet(engine::App& app, std::string_view moduleName) {
    return objectOf<SheetInfo>(require(app, std::string(moduleName)));
}

// ---- the cache ----

engine::ImageSheetPtr ImageSheetCache::find(const std::string& path, const SheetInfoPtr& info) const {
    // The key holds the bare address of the info, which a later SheetInfo may get again once the
    // first is freed. Comparing the locked weak pointer with `info` rules out such a stale match,
    // because a dead entry locks to null.
    auto it = sheets_.find({path, info.get()});
    if (it == sheets_.end() || it->second.info.lock() != info) return nullptr;
    // Null as well when the sheet itself has died since put; the caller then creates a new one.
    return it->second.sheet.lock();
}

// Entries hold weak pointers, so the cache keeps neither sheet nor info alive: a sheet is shared
// only while somebody else still owns it. An entry under the same path and info is replaced.
void ImageSheetCache::put(const std::string& path, const SheetInfoPtr& info, const engine::ImageSheetPtr& sheet) {
    // Dead entries are swept here, at each insertion, so the map does not grow with sheets that
    // are long gone.
    std::erase_if(sheets_, [](const auto& entry) { return entry.second.sheet.expired() || entry.second.info.expired(); });
    sheets_[{path, info.get()}] = Entry{info, sheet};
}

// Counts only entries whose sheet and info both live, since dead ones stay in the map until the
// next put.
std::size_t ImageSheetCache::size() const {
    std::size_t live = 0;
    for (const auto& [key, entry] : sheets_) live += !entry.sheet.expired() && !entry.info.expired();
    return live;
}

// Either both members of the result are set or an Error is thrown, so callers need not test the
// two pointers.
ImageSheetWithInfo newImageSheet(engine::App& app, const ImageSheetSource& imageSheet,
                                 const SheetInfoSource& sheetInfo) {
    ImageSheetWithInfo out;
    constexpr std::string_view kNoInfo = "ERROR : VLUtil : newImageSheet - sheetInfo could not be created";
    if (const auto* name = std::get_if<std::string>(&sheetInfo)) {
        out.sheetInfo = scaledImageSheet(app, *name);
        // A sheet-data module that failed says why (its data file and the fault in it).
        if (!out.sheetInfo)
            if (auto loaded = app.modules().load(*name); !loaded.ok() && !loaded.error.empty())
                throw Error(std::string(kNoInfo) + " from " + *name + ": " + loaded.error);
    } else {
        out.sheetInfo = std::get<SheetInfoPtr>(sheetInfo);
    }
    if (!out.sheetInfo) throw Error(std::string(kNoInfo));
    if (const auto* path = std::get_if<std::string>(&imageSheet)) {
        auto& cache = app.get<ImageSheetCache>();
        out.imageSheet = cache.find(*path, out.sheetInfo);
        if (!out.imageSheet) {
            out.imageSheet = engine::ImageSheet::create(app, *path, out.sheetInfo->getSheet());
            // Only a successful creation is stored, so a failed path is tried afresh on the next
            // call.
            if (out.imageSheet) cache.put(*path, out.sheetInfo, out.imageSheet);
        }
    } else {
        // A sheet passed in is used as it is and stays out of the cache. It has to belong to this
        // sheetInfo, since nothing here compares the two.
        out.imageSheet = std::get<engine::ImageSheetPtr>(imageSheet);
    }
    if (!out.imageSheet) throw Error("ERROR : VLUtil : newImageSheet - imageSheet could not be created");
    return out;
}

// ---- frame numbers ----

std::vector<std::size_t> frameIndexesFromImageSheetByName(const SheetInfo& sheetInfo, std::string_view name) {
    // An unknown name gives an empty list, not an error.
    if (auto n = sheetInfo.getFrameIndex(name)) return {*n};
    return {};
}

// Unknown names are left out, so the result can be shorter than `names` and its positions need not
// match: for "a", "missing", "b" it holds the numbers of "a" and "b". Order and duplicates are
// kept.
std::vector<std::size_t> frameIndexesFromImageSheetByName(const SheetInfo& sheetInfo,
                                                          const std::vector<std::string>& names) {
    std::vector<std::size_t> out;
    for (const std::string& name : names)
        if (auto n = sheetInfo.getFrameIndex(name)) out.push_back(*n);
    return out;
}

namespace {

// A name format: the text around its one "%d" conversion.
struct NameFormat {
    std::string before, after;
    // hasNumber is also the parser's state: until the conversion is found, text goes to `before`,
    // afterwards to `after`.
    bool hasNumber = false, zeroPad = false;
    int width = 0;

    // Splits the format once so that name() only has to join pieces. "walk_%03d.png" gives before
    // "walk_", zeroPad true, width 3 and after ".png"; "%%" stands for a plain percent sign on
    // either side.
    explicit NameFormat(std::string_view format) {
        for (std::size_t i = 0; i < format.size(); ++i) {
            std::string& text = hasNumber ? after : before;
            if (format[i] != '%') {
                text += format[i];
                continue;
            }
            std::size_t j = i + 1;
            if (j < format.size() && format[j] == '%') {
                text += '%';
                i = j;
                continue;
            }
            if (hasNumber) fail(format, "has more than one conversion");
            // A leading 0 is the padding flag and not part of the width: "%010d" means zero
            // padding to width 10.
            if (j < format.size() && format[j] == '0') {
                zeroPad = true;
                ++j;
            }
            // At most two digits of width.
            for (int digits = 0; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j, ++digits) {
                // A third digit is refused, which keeps the width at 99 or less and the sum below
                // free of overflow.
                if (digits == 2) fail(format, "has too wide a conversion");
                width = width * 10 + (format[j] - '0');
            }
            // This also catches a format that ends inside a conversion, such as a single "%" as
            // its last character.
            if (j >= format.size() || format[j] != 'd') fail(format, "has a conversion other than %d");
            hasNumber = true;
            // Leaves i on the 'd'; the loop's own ++i then moves to the first character after the
            // conversion.
            i = j;
        }
    }
    [[noreturn]] static void fail(std::string_view format, const char* problem) {
        throw Error("ERROR : VLUtil : numberedImageNames - the format \"" + std::string(format) + "\" " + problem);
    }
    // The sign counts towards the width, and zeros go after it while spaces go before it: -5 at
    // width 3 is "-05" with zero padding and " -5" without. A number longer than the width is
    // written in full.
    std::string name(long long n) const {
        if (!hasNumber) return before;
        // Negating is free of overflow because n is a long long that numberedImageNames counts
        // within int range, give or take one step.
        std::string digits = std::to_string(n < 0 ? -n : n);
        const std::string sign = n < 0 ? "-" : "";
        const std::size_t used = digits.size() + sign.size();
        const std::size_t pad = static_cast<std::size_t>(width) > used ? static_cast<std::size_t>(width) - used : 0;
        const std::string number =
            zeroPad ? sign + std::string(pad, '0') + digits : std::string(pad, ' ') + sign + digits;
        return before + number + after;
    }
};

}  // namespace

// `finish` is included when a step lands on it: 1 to 7 by 3 gives 1, 4, 7, and 5 to 1 by -2 gives
// 5, 3, 1. A range that runs against the sign of the increment gives an empty list.
std::vector<std::string> numberedImageNames(std::string_view format, int start, int finish, int increment) {
    // With a step of 0 the loop below would never end for a start at or above finish.
    if (increment == 0) throw Error("ERROR : VLUtil : numberedImageNames - the increment is 0");
    const NameFormat f(format);
    std::vector<std::string> out;
    // The counter is wider than int, so stepping past a finish at the int limit ends the loop
    // instead of overflowing.
    for (long long n = start; increment > 0 ? n <= finish : n >= finish; n += increment) out.push_back(f.name(n));
    return out;
}

// Names the sheet does not have are skipped, so gaps in a numbered series shorten the result
// without an error.
std::vector<std::size_t> frameIndexesFromImageSheetByFormat(const SheetInfo& sheetInfo, std::string_view format,
                                                            int start, int finish, int increment) {
    return frameIndexesFromImageSheetByName(sheetInfo, numberedImageNames(format, start, finish, increment));
}

// The size is that of the art before trimming, which may be larger than the frame stored in the
// sheet. An unknown name gives nothing.
std::optional<std::pair<double, double>> imageFromImageSheetSize(const SheetInfo& sheetInfo, std::string_view name) {
    auto n = sheetInfo.getFrameIndex(name);
    if (!n) return std::nullopt;
    // Relies on each number from getFrameIndex having a frame record.
    const engine::SheetFrame& f = *sheetInfo.frame(*n);
    return std::make_pair(f.untrimmedWidth(), f.untrimmedHeight());
}

engine::SpritePtr newSprite(engine::App& app, const engine::ImageSheetPtr& imageSheet,
                            std::vector<engine::SpriteSequence> sequenceData) {
    return engine::Sprite::create(app, imageSheet, std::move(sequenceData));
}

// ---- trimmed images ----

TrimmedImage::TrimmedImage(engine::App& app, const engine::ImageSheetPtr& sheet, std::size_t number,
                           const engine::SheetFrame& frame)
    : engine::Image(sheet, number, frame.width, frame.height), app_(&app), frame_(frame) {}

// Null when there is no sheet or the sheet lacks this frame; imageFromImageSheet passes that null
// on to its caller.
std::shared_ptr<TrimmedImage> TrimmedImage::create(engine::App& app, const engine::ImageSheetPtr& sheet,
                                                   std::size_t number, const engine::SheetFrame& frame) {
    if (!sheet || !sheet->hasFrame(number)) return nullptr;
    return std::shared_ptr<TrimmedImage>(new TrimmedImage(app, sheet, number, frame));
}

// Builds the content box of the full source rectangle from its four corners, scaled and rotated
// around the content position of the local origin.
engine::Bounds TrimmedImage::untrimmedBounds() const {
    const engine::Point origin = localToContent(0, 0);
    const double w = untrimmedWidth(), h = untrimmedHeight();
    // Shifts the rectangle so that the anchor falls on the origin. With w = 100, anchorX 0 gives
    // offX = -50, so the corners lie at 0 and 100; anchorX 0.5 gives -50 and 50.
    const double offX = (anchorX() - 0.5) * w, offY = (anchorY() - 0.5) * h;
    engine::Bounds out;
    for (double cx : {-w / 2, w / 2})
        for (double cy : {-h / 2, h / 2}) {
            // Scaling has to come before the rotation: with unequal scales the other order would
            // skew the rectangle.
            Point corner{xScale() * (cx - offX), yScale() * (cy - offY)};
            rotateVector(corner, rotation() * kDegreesToRadians);
            out.add(origin.x + corner.x, origin.y + corner.y);
        }
    return out;
}

// The usual size names answer with the untrimmed size, while trimWidth and trimHeight give that of
// the drawn frame. The content sizes are computed anew on each read, so they follow changes of
// scale, rotation and anchor. Nothing is returned for other names.
std::optional<double> TrimmedImage::extraProperty(std::string_view name) const {
    if (name == "width") return untrimmedWidth();
    if (name == "height") return untrimmedHeight();
    if (name == "trimWidth") return width();
    if (name == "trimHeight") return height();
    if (name == "contentWidth") return untrimmedBounds().width();
    if (name == "contentHeight") return untrimmedBounds().height();
    return std::nullopt;
}

bool TrimmedImage::setExtraProperty(std::string_view name, double value) {
    // The warning depends on the frame having a source size on that very axis, and it does not
    // stop the change: the value is still applied below.
    const bool trimmedAxis = (name == "width" && frame_.sourceWidth) || (name == "height" && frame_.sourceHeight);
    if (trimmedAxis) app_->console().print("WARNING: Setting " + std::string(name) + " on a trimmed image.");
    if (name == "width" || name == "trimWidth") return setWidth(value);
    if (name == "height" || name == "trimHeight") return setHeight(value);
    // False tells the caller that the name is not handled here; contentWidth and contentHeight,
    // which can be read, also end up here.
    return false;
}

Value TrimmedImage::getField(const Value& key) const {
    // The bounds are a record and extraProperty can only return numbers, so this field is answered
    // here. A removed image goes to the base class instead of computing bounds.
    if (key.isString() && key.asString() == "contentBounds" && !isRemoved()) {
        const engine::Bounds b = untrimmedBounds();
        return Value::record({{"xMin", b.xMin}, {"yMin", b.yMin}, {"xMax", b.xMax}, {"yMax", b.yMax}});
    }
    return engine::Image::getField(key);
}

// A missing sheet raises an error, but a frame that cannot be found gives null, so callers must
// test the result.
engine::ImagePtr imageFromImageSheet(engine::App& app, const engine::ImageSheetPtr& imageSheet,
                                     const SheetInfo& sheetInfo, const FrameRef& frame, bool usePlainImage) {
    if (!imageSheet) throw Error("ERROR : VLUtil : imageFromImageSheet - missing input ");
    std::optional<std::size_t> number;
    if (const auto* name = std::get_if<std::string>(&frame)) number = sheetInfo.getFrameIndex(*name);
    else number = std::get<std::size_t>(frame);
    // A name has been looked up by now, but a number comes straight from the caller; the null test
    // below covers both an unknown name and a number without a frame.
    const engine::SheetFrame* f = number ? sheetInfo.frame(*number) : nullptr;
    if (!f) return nullptr;
    engine::ImagePtr image;
    // usePlainImage gives even a trimmed frame an ordinary image, whose size is then that of the
    // trimmed frame.
    if (f->trimmed() && !usePlainImage) image = TrimmedImage::create(app, imageSheet, *number, *f);
    else image = engine::Image::fromFrame(imageSheet, *number, f->width, f->height);
    if (!image) return nullptr;
    // The source data goes onto either kind of image as ordinary fields, and only where the frame
    // has it, so an absent field means the sheet gave no value.
    const std::pair<const char*, std::optional<double>> source[] = {
        {"sourceWidth", f->sourceWidth}, {"sourceHeight", f->sourceHeight}, {"sourceX", f->sourceX}, {"sourceY", f->sourceY}};
    for (const auto& [field, value] : source)
        if (value) image->setField(Value(field), Value(*value));
    return image;
}

// The scale at which wIn by hIn just fits inside w by h. For a 100 by 100 image in 320 by 480 the
// ratios are 0.3125 and about 0.208, so the width decides: 320 / 100 = 3.2, giving 320 by 320.
// None of the four sizes may be 0, as each is a divisor on some path.
double fitProportion(double w, double h, double wIn, double hIn) {
    return wIn / w >= hIn / h ? w / wIn : h / hIn;
}

// The opposite choice to fitProportion: the smallest scale that leaves no part of w by h
// uncovered. The same 100 by 100 image in 320 by 480 gets 480 / 100 = 4.8, so it is 480 by 480 and
// overlaps at the sides.
double fillProportion(double w, double h, double wIn, double hIn) {
    return wIn / w >= hIn / h ? h / hIn : w / wIn;
}

// Only the scale is set; unlike bgImageFromImageName, this leaves the position to the caller.
engine::ImagePtr bgImageFromImageSheet(engine::App& app, const engine::ImageSheetPtr& imageSheet,
                                       const SheetInfo& sheetInfo, const FrameRef& frame) {
    auto image = imageFromImageSheet(app, imageSheet, sheetInfo, frame);
    if (!image) return nullptr;
    const auto screen = screenGeometry(app);
    // Asking for the property lets a TrimmedImage answer with its untrimmed size, so the art is
    // scaled as if its cut-off margins were still there. width() alone would make trimmed art too
    // large.
    const double w = image->getProperty("width").value_or(image->width());
    const double h = image->getProperty("height").value_or(image->height());
    const double scale = fillProportion(screen.screenWidth, screen.screenHeight, w, h);
    image->setProperty("xScale", scale);
    image->setProperty("yScale", scale);
    return image;
}

namespace {
// The size of the game's background art, from its configuration (the global `config`).
struct BackgroundArt {
    double bgWidth = 384, bgHeight = 512;
    static void schema(Schema<BackgroundArt>& s) { s.field("bgWidth", &BackgroundArt::bgWidth).field("bgHeight", &BackgroundArt::bgHeight); }
};
}  // namespace

// The image is created at its final size, with its scale left alone. On a 768 by 1280 screen, art
// of 384 by 512 gets the factor 1280 / 512 = 2.5 and becomes 960 by 1280, centred, with 96 units
// beyond each side.
engine::ImagePtr bgImageFromImageName(engine::App& app, const std::string& imageName) {
    const auto art = schemaOf<BackgroundArt>().read(global(app, "config"), Where{&app.console(), "VLUtil", "bgImageFromImageName"});
    const double bgWidth = art.bgWidth, bgHeight = art.bgHeight;
    const auto screen = screenGeometry(app);
    const double scale = fillProportion(screen.screenWidth, screen.screenHeight, bgWidth, bgHeight);
    auto image = engine::Image::create(app, imageName, bgWidth * scale, bgHeight * scale);
    if (image) {
        image->setX(screen.centerX);
        image->setY(screen.centerY);
    }
    return image;
}

// `callback` receives each sprite event, while the removal happens only at the event whose phase
// name equals `phase`. A null sprite is ignored.
void addSelfRemoveToSprite(const engine::SpritePtr& sprite, std::string phase,
                           std::function<void(const Value& event)> callback) {
    if (!sprite) return;
    // The listener holds the sprite weakly, because a shared pointer stored in the sprite's own
    // listener would keep it alive for good.
    std::weak_ptr<engine::Sprite> weak = sprite;
    // Bound to the sprite: the registration ends with it.
    (void)sprite->on<engine::SpriteEvent>(weak, [weak, phase = std::move(phase), callback](const engine::SpriteEvent& e) {
        if (callback) callback(e.toValue());
        // The callback runs first, so it still sees the sprite in place; locking afterwards allows
        // for a callback that let go of the sprite.
        if (auto s = weak.lock(); s && engine::spritePhaseName(e.phase) == phase) s->removeSelf();
    });
}

// ---- the globals ----

namespace {

// The image-sheet globals' arguments: sheet data by module name or as loaded, a sheet by image
// path or as made, a frame by name or number.
SheetInfoPtr sheetInfoArg(engine::App& app, const Value& v, std::string_view error) {
    if (v.isString()) return scaledImageSheet(app, v.asString());
    if (auto info = objectOf<SheetInfo>(v)) return info;
    // An empty `error` asks for null instead of an exception: newImageSheet then raises its own
    // error, and frameIndexesFromImageSheetByName answers with an empty table.
    if (error.empty()) return nullptr;
    throw Error(std::string(error));
}
// A value that is neither a text nor a sheet becomes a null sheet pointer, which newImageSheet
// reports as an error.
ImageSheetSource imageSheetArg(const Value& v) {
    if (v.isString()) return v.asString();
    return objectOf<engine::ImageSheet>(v);
}
FrameRef frameArg(const Value& v) {
    if (v.isString()) return v.asString();
    // Frame numbers start at 1, and a fraction is cut off: 2.7 means frame 2. Smaller numbers and
    // other types go to the error below.
    if (v.isNumber() && v.asNumber() >= 1) return static_cast<std::size_t>(v.asNumber());
    throw Error("VLUtil : getSheetInfoAndIndex - Incorrect imageNameOrIndex!");
}
Value objectOrNil(const std::shared_ptr<Object>& o) { return o ? Value(o) : Value(); }
// The const is cast away because objectOrNil takes a pointer to a non-const Object.
Value infoValue(const SheetInfoPtr& info) { return objectOrNil(std::const_pointer_cast<SheetInfo>(info)); }

}  // namespace

// Arguments that may come in more than one form are taken as plain Values and sorted out by the
// helpers above; the others are declared with their real types and converted by the binder.
void UtilModule::bindImageSheets(Binder<UtilModule>& b) {
    using engine::App;
    b
        .function("scaledImageSheet", [](App& app, std::string_view name) { return infoValue(scaledImageSheet(app, name)); })
        .function("newImageSheet",
                  [](App& app, const Value& sheet, const Value& info) {
                      auto made = newImageSheet(app, imageSheetArg(sheet), sheetInfoArg(app, info, ""));
                      // Dynamic callers get the pair as an array, the sheet first and its info
                      // second.
                      return Value::array({Value(std::static_pointer_cast<Object>(made.imageSheet)),
                                           infoValue(made.sheetInfo)});
                  })
        .function("imageFromImageSheetSize",
                  [](App& app, const Value&, const Value& info, std::string_view name) {
                      // The sheet argument before `info` is accepted but not used, as the size
                      // comes from the sheet data alone.
                      auto sheetInfo = sheetInfoArg(app, info, "VLUtil : getSheetInfoAndIndex - Incorrect sheetNameOrSheetInfo!");
                      auto size = sheetInfo ? imageFromImageSheetSize(*sheetInfo, name) : std::nullopt;
                      return size ? Value::array({size->first, size->second}) : Value();
                  })
        .function("imageFromImageSheet",
                  withDefaults(
                      [](App& app, const Value& sheet, const Value& info, const Value& frame, bool plain) {
                          // Tested before any conversion, so an absent argument is reported as
                          // missing input and not as incorrect sheet data or an incorrect frame.
                          if (sheet.isNil() || info.isNil() || frame.isNil())
                              throw Error("ERROR : VLUtil : imageFromImageSheet - missing input ");
                          auto sheetInfo =
                              sheetInfoArg(app, info, "VLUtil : getSheetInfoAndIndex - Incorrect sheetNameOrSheetInfo!");
                          return objectOrNil(
                              imageFromImageSheet(app, objectOf<engine::ImageSheet>(sheet), *sheetInfo, frameArg(frame), plain));
                      },
                      false))
        .function("fitProportion", &fitProportion)
        .function("fillProportion", &fillProportion)
        .function("bgImageFromImageSheet",
                  [](App& app, const Value& sheet, const Value& info, const Value& frame) {
                      auto sheetInfo = sheetInfoArg(app, info, "VLUtil : getSheetInfoAndIndex - Incorrect sheetNameOrSheetInfo!");
                      return objectOrNil(bgImageFromImageSheet(app, objectOf<engine::ImageSheet>(sheet), *sheetInfo, frameArg(frame)));
                  })
        .function("bgImageFromImageName",
                  [](App& app, const std::string& name) { return objectOrNil(bgImageFromImageName(app, name)); })
        .function("frameIndexesFromImageSheetByName",
                  [](App& app, const Value& info, const Value& names) {
                      auto sheetInfo = sheetInfoArg(app, info, "");
                      if (!sheetInfo) return Value::table();
                      // A single text gives a list of at most one number, in the same form as the
                      // answer for a table of names.
                      if (names.isString()) return toValue(frameIndexesFromImageSheetByName(*sheetInfo, names.asString()));
                      std::vector<std::string> list;
                      // Entries that are not texts are skipped, and an argument that is neither
                      // text nor table leaves the list empty.
                      if (names.isTable())
                          for (const Value& n : names.asTable()->array())
                              if (n.isString()) list.push_back(n.asString());
                      return toValue(frameIndexesFromImageSheetByName(*sheetInfo, list));
                  })
        .function("numberedImageNames",
                  withDefaults(
                      [](std::string_view format, int start, int finish, int increment) {
                          return toValue(numberedImageNames(format, start, finish, increment));
                      },
                      1))
        .function("frameIndexesFromImageSheetByFormat",
                  withDefaults(
                      [](App& app, const Value& info, std::string_view format, int start, int finish, int increment) {
                          auto sheetInfo =
                              sheetInfoArg(app, info, "VLUtil : getSheetInfoAndIndex - Incorrect sheetNameOrSheetInfo!");
                          return toValue(frameIndexesFromImageSheetByFormat(*sheetInfo, format, start, finish, increment));
                      },
                      1))
        .function("addSelfRemoveToSprite",
                  [](const Value& sprite, const Value& phaseOrCallback, const Value& callback) {
                      // A function in the phase's place is the callback, and the phase is "loop".
                      const bool shifted = phaseOrCallback.isFunction();
                      // Anything other than a text in this place, nil included, also means "loop".
                      const std::string phase = phaseOrCallback.isString() ? phaseOrCallback.asString() : "loop";
                      const Value fn = shifted ? phaseOrCallback : callback;
                      std::function<void(const Value&)> call;
                      // Without a function `call` stays empty, which addSelfRemoveToSprite tests
                      // before each use.
                      if (fn.isFunction()) call = [fn](const Value& event) { fn(event); };
                      addSelfRemoveToSprite(objectOf<engine::Sprite>(sprite), phase, call);
                  })
        .function("newSprite",
                  [](App& app, const Value& sheet, const Value& sequences, const Where& where) {
                      return objectOrNil(newSprite(app, objectOf<engine::ImageSheet>(sheet),
                                                   engine::SpriteSequence::fromValue(sequences, where)));
                  });
}

}  // namespace vl
