#pragma once
// VLTimeManager: on every start and resume, how much wall-clock time passed since the
// application was last active, and whether the device's clock was set back. Time is the wall
// clock (app.get<engine::WallClock>()) in whole seconds. The record {kLatestTimeEver,
// kTimeTravelLastFixed} is kept in "VLTimeManager.json" of the documents directory unless the
// owner gives its own persistence.
//
// A game object: starting it listens to the system's events and checks on the next frame;
// pausing it (also on the suspend and exit events) saves the time; resuming it (also on the
// resume event) checks; stopping it stops listening and saves the time.
//
// A check with no saved time calls nothing. A clock found behind the latest saved time is
// reported once per set-back (onTimeTravel; the latest time becomes fixTimeAfterTimeTravel's
// answer); while it stays behind nothing more is called, unless it is set back again to before
// the last handling. Once it catches up, onTimePassed reports the seconds since the latest time.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kTimeManagerFile = "VLTimeManager.json";

class TimeManager;
struct TimeManagerParams {
    // Loads and saves the record; both or neither (then the logical file).
    std::function<Value(TimeManager&)> load{};
    std::function<void(TimeManager&, const Value& record)> save{};
    // The seconds since the latest saved time; its result is calculateOfflineTime's.
    std::function<Value(TimeManager&, double seconds)> onTimePassed{};
    std::function<void(TimeManager&)> onTimeTravel{};
    // Given the latest saved time (the future one), the time to keep as the latest after a
    // set-back; by default the wall clock now.
    std::function<double(TimeManager&, double futureTime)> fixTimeAfterTimeTravel{};
};

class TimeManager : public Object, public GameObject {
public:
    using Params = TimeManagerParams;
    static std::shared_ptr<TimeManager> create(engine::App& app, Params params = {});
    TimeManager(engine::App& app, Params params);
    VL_BOUND(TimeManager);
    std::string typeName() const override { return "timeManager"; }

    // kLatestTimeEver becomes the later of now and the saved value.
    void saveCurrentTime();
    // The check: onTimePassed's result, or nil (no saved time, or a set-back).
    Value calculateOfflineTime();
    Value loadData();
    void saveData(const Value& record);

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;
    void gameObject_onPause(const Args& args) override;
    void gameObject_onResume(const Args& args) override;

private:
    double now() const;
    engine::App& app_;
    Params params_;
    engine::ScopedConnection systemEvents_;
};

// `new` (params) for dynamic callers: {persistance = {load(manager), save(manager, record)},
// onTimePassed(manager, seconds), onTimeTravel(manager), fixTimeAfterTimeTravel(manager,
// {futureTime})}, each optional.
std::shared_ptr<TimeManager> newTimeManager(engine::App& app, const Value& params);

// The module "vllibrary.VLTimeManager": `new`.
class TimeManagerModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(TimeManagerModule);
};

}  // namespace vl
