/*
 * Captures the screen in two ways. For captures to a file, request stores one pending request and
 * the frame listener offers it to the host on every frame until the host accepts it or the
 * attempts run out. save builds on this: it converts an object's bounds to pixels and marks the
 * file as available once the capture succeeds, which waitForFile can wait for. captureBounds needs
 * no host, as it renders the picture itself, cuts out the region and puts the result on the stage.
 */
#include "vllibrary/VLWPWrappers/WPDisplayWrapper.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "engine/render/Picture.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

namespace {
constexpr const char* kTryCapture = "WP8-Display.TryCaptureScreen";
constexpr const char* kBackgroundRendering = "WP8-Display.SetBackgroundRendering";
}  // namespace

void WPDisplayWrapper::Region::schema(Schema<Region>& s) {
    s.field("xMin", &Region::xMin).field("xMax", &Region::xMax).field("yMin", &Region::yMin).field("yMax", &Region::yMax);
}

WPDisplayWrapper::WPDisplayWrapper(engine::App& app) : ModuleObject(app) { start(); }

void WPDisplayWrapper::start() {
    if (frames_.connected()) return;
    // Kept by the module (a ScopedConnection member): it ends with it.
    frames_ = app().runtime().on<engine::EnterFrameEvent>([this](const engine::EnterFrameEvent&) { frame(); });
}

// A pending request is kept, with its attempt count and with background rendering still off; start
// picks it up again.
void WPDisplayWrapper::stop() { frames_.disconnect(); }

void WPDisplayWrapper::setBackgroundRendering(bool enable) {
    (void)wp::call(app(), kBackgroundRendering, {{"enable", enable}});
}

void WPDisplayWrapper::captureScreenToFile(const std::string& path, std::function<void()> callback) {
    request(path, {}, std::move(callback));
}

void WPDisplayWrapper::captureScreenRegionToFile(const std::string& path, Region region, std::function<void()> callback) {
    request(path, region, std::move(callback));
}

// There is room for one request: a new one replaces a pending one, whose callback is then never
// called. The capture itself is first tried in the next frame the listener receives.
void WPDisplayWrapper::request(const std::string& path, Region region, std::function<void()> callback) {
    setBackgroundRendering(false);
    capturing_ = true;
    attempts_ = 0;
    path_ = path;
    region_ = region;
    callback_ = std::move(callback);
}

void WPDisplayWrapper::frame() {
    if (!capturing_) return;
    ++attempts_;
    const Value answer = wp::callValue(app(), kTryCapture,
                                       {{"filename", path_},
                                        {"xMin", region_.xMin},
                                        {"xMax", region_.xMax},
                                        {"yMin", region_.yMin},
                                        {"yMax", region_.yMax}});
    // No answer from the host counts as a failed attempt, just like a refusal.
    const bool done = answer.truthy();
    // The last allowed attempt is still sent; only its failure falls through to the warning and
    // the cleanup.
    if (!done && attempts_ < kMaxAttempts) return;
    if (!done)
        app().console().print("WARNING : WPDisplayWrapper : capture - the host did not capture the screen in " +
                              std::to_string(kMaxAttempts) + " frames; the request is given up");
    // The state is cleared before the callback runs, because the callback may request another
    // capture, which a later reset would wipe out. When the request is given up the callback is
    // dropped uncalled, so a failed save never marks its file as available.
    std::function<void()> callback = done ? std::move(callback_) : nullptr;
    capturing_ = false;
    attempts_ = 0;
    path_.clear();
    region_ = {};
    callback_ = nullptr;
    // This must also precede the callback: a request made there switches background rendering off,
    // and that has to be the final setting.
    setBackgroundRendering(true);
    if (callback) callback();
}

// Without a file name this only clears the availability flag and captures nothing. Without an
// object, or with empty bounds, the region shrinks to the single point of content position (0, 0).
void WPDisplayWrapper::save(const std::shared_ptr<engine::DisplayObject>& object,
                            const std::optional<std::string>& filename, engine::Directory baseDir) {
    fileAvailable_ = false;
    engine::Bounds bounds = object ? object->contentBounds() : engine::Bounds::of(0, 0, 0, 0);
    if (bounds.empty()) bounds = engine::Bounds::of(0, 0, 0, 0);
    const auto& display = app().get<engine::Display>();
    // Screen pixels per content unit: the screen's height in pixels over its height in content units.
    const double scale = display.letterbox().scale * display.pixelScale();
    const double ox = display.screenOriginX(), oy = display.screenOriginY();
    // The screen origin is subtracted before scaling, because the screen may begin outside the
    // content area. With an origin of -10 and a scale of 2, a left edge at 20 becomes pixel (20 +
    // 10) * 2 = 60.
    const Region region{(bounds.xMin - ox) * scale, (bounds.xMax - ox) * scale, (bounds.yMin - oy) * scale,
                        (bounds.yMax - oy) * scale};
    if (!filename) return;
    // A strong reference here would sit in the module's own callback_ and keep the module alive;
    // the weak one is tested before `this` is used.
    std::weak_ptr<Object> self = weak_from_this();
    captureScreenRegionToFile(app().files().pathFor(*filename, baseDir), region, [this, self] {
        if (self.lock()) fileReady();
    });
}

void WPDisplayWrapper::fileReady() {
    fileAvailable_ = true;
    if (waiting_) {
        // Moved out and cleared before the call, so a waiter runs once and may itself register
        // another.
        std::function<void()> waiting = std::move(waiting_);
        waiting_ = nullptr;
        waiting();
    }
}

// Only the latest waiter is kept. If the last save has already finished, the callback runs inside
// this call; otherwise it runs when the capture succeeds.
void WPDisplayWrapper::waitForFile(std::function<void()> callback) {
    waiting_ = std::move(callback);
    if (fileAvailable_) fileReady();
}

std::shared_ptr<engine::DisplayObject> WPDisplayWrapper::captureBounds(const Region& bounds, bool saveToAlbum) {
    (void)saveToAlbum;  // the desktop has no photo album
    engine::App& app = this->app();
    const double pixelScale = app.get<engine::Display>().pixelScale();
    engine::PictureRenderer renderer(app, pixelScale);
    if (!renderer.ok()) return nullptr;
    const engine::Picture whole = renderer.render();
    // Edges are rounded outward so that partly covered pixels are included, then limited to the
    // picture. With a pixel scale of 1.5, bounds from 1 to 5 cover 1.5 to 7.5 and give pixels 1 up
    // to, but not including, 8. Using x0 and y0 as lower limits for the far edges keeps the size
    // from going negative.
    const int x0 = std::clamp(static_cast<int>(std::floor(bounds.xMin * pixelScale)), 0, whole.width);
    const int y0 = std::clamp(static_cast<int>(std::floor(bounds.yMin * pixelScale)), 0, whole.height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(bounds.xMax * pixelScale)), x0, whole.width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(bounds.yMax * pixelScale)), y0, whole.height);
    // Reached by bounds that are empty, reversed or wholly outside the picture.
    if (x1 <= x0 || y1 <= y0) return nullptr;
    engine::Picture part;
    part.width = x1 - x0;
    part.height = y1 - y0;
    part.rgba.reserve(static_cast<std::size_t>(part.width) * static_cast<std::size_t>(part.height) * 4);
    for (int y = y0; y < y1; ++y) {
        // Rows follow one another with four entries per pixel: in a picture 100 wide, y = 2 and x0
        // = 10 start at entry (200 + 10) * 4 = 840.
        const auto row = whole.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * whole.width + x0) * 4;
        part.rgba.insert(part.rgba.end(), row, row + static_cast<std::ptrdiff_t>(part.width) * 4);
    }
    // The counter gives each capture a file of its own, so a later one does not overwrite the file
    // behind an image that is still shown.
    const std::string name = "WPDisplayWrapper-capture-" + std::to_string(++captures_) + ".png";
    if (!engine::writePng(part, app.files().pathFor(name, engine::Directory::Temporary))) return nullptr;
    auto image = engine::Image::create(app, name, bounds.xMax - bounds.xMin, bounds.yMax - bounds.yMin,
                                       engine::Directory::Temporary);
    if (!image) return nullptr;
    // With the anchor at the corner, xMin and yMin put the image over the area it was taken from.
    image->setAnchor(0, 0);
    image->setPosition(bounds.xMin, bounds.yMin);
    app.get<engine::Display>().stage()->insert(image);
    return image;
}

void WPDisplayWrapper::bind(Binder<WPDisplayWrapper>& b) {
    using W = WPDisplayWrapper;
    auto callbackOf = [](const Value& f) -> std::function<void()> {
        // Anything but a function becomes an empty std::function, which frame and fileReady test
        // for before calling.
        if (!f.isFunction()) return nullptr;
        return [f] { (void)f.call(); };
    };
    b.name("WPDisplayWrapper")
        .function("captureScreenToFile",
                  [callbackOf](W& w, const std::string& path, const Value& callback) {
                      w.captureScreenToFile(path, callbackOf(callback));
                  })
        .function("captureScreenRegionToFile",
                  [callbackOf](W& w, const std::string& path, const Region& region, const Value& callback) {
                      w.captureScreenRegionToFile(path, region, callbackOf(callback));
                  })
        .function("save",
                  [](W& w, const Value& object, const Value& options, const Value& baseDir) {
                      // A file name given as text takes the third argument as its base directory.
                      Value filename = options.isString() ? options : options.get("filename");
                      Value dir = options.isString() ? baseDir : options.get("baseDir");
                      // A missing or unknown directory name ends up as Documents below.
                      const auto directory = dir.isString() ? directoryNamed(dir.asString()) : std::nullopt;
                      w.save(objectOf<engine::DisplayObject>(object),
                             filename.isString() ? std::optional<std::string>(filename.asString()) : std::nullopt,
                             directory.value_or(engine::Directory::Documents));
                  })
        .function("captureBounds", [](W& w, const Region& bounds, std::optional<bool> saveToAlbum) {
            return w.captureBounds(bounds, saveToAlbum.value_or(false));
        })
        .function("start", &W::start)
        .function("stop", &W::stop)
        .function("isFileAvailable", &W::isFileAvailable)
        .function("waitForFile", [callbackOf](W& w, const Value& callback) { w.waitForFile(callbackOf(callback)); });
}

VL_REGISTER_MODULE(modules::VLWPWrappers::WPDisplayWrapper, moduleValue<WPDisplayWrapper>);

}  // namespace vl
