#pragma once
// engine::DeviceOrientation (app.get<engine::DeviceOrientation>()): how the device is held.
// The game runs in portrait, and a desktop window never turns, so the orientation stays
// "portrait" unless set (tests, scripted runs). A change queues a runtime "orientation"
// event {name = "orientation", type = the new orientation} for the next frame.
#include <string>
#include <string_view>

namespace engine {

class App;

class DeviceOrientation {
public:
    explicit DeviceOrientation(App& app) : app_(app) {}
    // "portrait", "portraitUpsideDown", "landscapeLeft" or "landscapeRight".
    const std::string& current() const { return current_; }
    // False (and nothing changes) for another name; no event when it is already current.
    bool set(std::string_view orientation);
    static bool isOrientation(std::string_view name);

private:
    App& app_;
    std::string current_ = "portrait";
};

}  // namespace engine
