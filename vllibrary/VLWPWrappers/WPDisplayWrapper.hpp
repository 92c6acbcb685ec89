#pragma once
// WPDisplayWrapper: saves the screen, or a region of it, to an image file on Windows Phone, where
// the host writes the file ("WP8-Display.<operation>", WPHost.hpp). One capture at a time: the
// module asks the host once per frame until the host reports it done, then calls back. The
// library's start-up loads it on Windows Phone; loading attaches the per-frame step.
//
//   captureScreenToFile(path, callback)            background rendering off ("SetBackgroundRendering"
//   captureScreenRegionToFile(path, region, cb)    {enable = false}), then a pending request for the
//                                                  whole screen (region all 0) or the region
//                                                  {xMin, xMax, yMin, yMax} in screen pixels; a new
//                                                  request drops the pending one, whose callback
//                                                  is never called
//   save(object, options | filename, baseDir)      file available = false; the object's content
//                                                  bounds (none: all 0) in screen pixels ((x - the
//                                                  screen origin) times pixels per content unit);
//                                                  with a `filename`, a region capture to its path
//                                                  whose completion makes the file available and
//                                                  runs the waiting callback
//   waitForFile(callback)                          the waiting callback; at once when available
//   captureBounds(bounds, saveToAlbum)             the stage inside `bounds` (content units) as an
//                                                  image object, anchored at its top-left corner and
//                                                  placed at (xMin, yMin)
//   start() / stop(), isFileAvailable()
//
// Per frame, with a request pending: attempts + 1, "TryCaptureScreen" {filename, xMin, xMax,
// yMin, yMax}; an answer other than false or nothing completes it — the request cleared,
// background rendering back on, then the callback. A host that never answers true would keep
// background rendering off for good and the module asking on every frame, so the attempts are
// bounded: after kMaxAttempts frames the request is given up (one warning, background
// rendering back on, the callback not called — the file was not written).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Files.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
class DisplayObject;
}  // namespace engine

namespace vl {

class WPDisplayWrapper : public ModuleObject {
public:
    static constexpr int kMaxAttempts = 300;  // five seconds at 60 frames a second

    struct Region {
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        static void schema(Schema<Region>& s);
    };

    explicit WPDisplayWrapper(engine::App& app);
    VL_BOUND(WPDisplayWrapper);

    void captureScreenToFile(const std::string& path, std::function<void()> callback);
    void captureScreenRegionToFile(const std::string& path, Region region, std::function<void()> callback);
    void save(const std::shared_ptr<engine::DisplayObject>& object, const std::optional<std::string>& filename,
              engine::Directory baseDir);
    std::shared_ptr<engine::DisplayObject> captureBounds(const Region& bounds, bool saveToAlbum);
    void start();
    void stop();
    bool isFileAvailable() const { return fileAvailable_; }
    void waitForFile(std::function<void()> callback);

    // ---- inspection ----
    bool capturing() const { return capturing_; }
    int attempts() const { return attempts_; }

private:
    void request(const std::string& path, Region region, std::function<void()> callback);
    void frame();
    void fileReady();
    void setBackgroundRendering(bool enable);

    bool capturing_ = false, fileAvailable_ = false;
    int attempts_ = 0;
    std::string path_;
    Region region_;
    std::function<void()> callback_, waiting_;
    engine::ScopedConnection frames_;
    int captures_ = 0;  // names the files of captureBounds
};

}  // namespace vl
