#pragma once
// VLInternet: a connectivity probe and the simulator's web-popup placeholder. Loading the module
// keeps the platform's own web-popup operations in `VL.old` (showWebPopup, cancelWebPopup), sets
// the globals `executeIfInternet` and `internet`, and sends the probe: a GET of
// ServiceAddresses::connectivityProbe. `internet` is absent until the first answer, then true
// (the request completed) or false (it failed).
//
// The answer is not fixed for the app's life: the probe is sent again on every resume of the
// application, and at a call of executeIfInternet once the last answer is older than
// kReprobeMs of the engine clock. While a later probe runs, the last answer still holds.
//
// `executeIfInternet(online, offline)`: with an answer, calls the matching callback and returns
// it (true or false); before the first answer queues the pair and returns nothing; the first
// answer runs the queued pairs, the most recently queued first.
//
// `showWebPopup(x, y, width, height, url, params)`: with the global flag `simulator` set, a grey
// placeholder rectangle of that frame on the stage instead of a popup; else the platform's.
// `cancelWebPopup()` removes the placeholder while it shows, else cancels the platform's.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Runtime.hpp"
#include "engine/Value.hpp"
#include "engine/display/Shapes.hpp"

namespace engine {
class App;
}

namespace vl {

class Internet : public ModuleObject {
public:
    static constexpr double kReprobeMs = 60'000;
    explicit Internet(engine::App& app);
    VL_BOUND(Internet);

    using Callback = std::function<void()>;
    std::optional<bool> executeIfInternet(Callback online, Callback offline);
    // The dynamic form: (online, offline) function values (either may be nil).
    Value executeIfInternetValue(const Value& online, const Value& offline);
    // The last answer; nothing before the first.
    std::optional<bool> internet() const { return internet_; }
    // Sends a probe unless one runs.
    void probe();
    bool probing() const { return probe_.connected(); }

    void showWebPopup(double x, double y, double width, double height, const std::string& url, const Value& params = {});
    void cancelWebPopup();
    // The placeholder while it shows.
    const std::shared_ptr<engine::Rect>& placeholder() const { return placeholder_; }

private:
    void answered(bool online);

    std::optional<bool> internet_;
    engine::Ticks answeredAt_ = 0;  // engine clock
    std::vector<std::pair<Callback, Callback>> waiting_;
    std::shared_ptr<engine::Rect> placeholder_;
    engine::ScopedConnection onResume_;
    engine::ScopedConnection probe_;  // the probe in flight: it ends with the module
};

}  // namespace vl
