#pragma once
// VLRealWorldClocks: named countdown clocks on the wall clock (app.get<engine::WallClock>()),
// kept across runs. Each clock is an entry {startTime, endTime, pauseTime (only while paused)} in
// seconds, stored under its key in an observable data store (VLAsyncData), so every change is
// posted as the store's notification of that key (prefix + key, with the entry and the key), and
// every clock is posted again on each tick of the update timer "kUpdate". Durations given to the
// operations are milliseconds.
//
// The object is a game object: starting it restores the saved clocks (posting each) and starts
// the update timer; stopping it stops its timers, saves and clears its memory; pausing and
// resuming it hold and release the update timer. An operation's `dontSave` keeps the change in
// memory only; otherwise the store is saved.
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLAsyncData.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kRealWorldClocksFile = "vlrealworldclocks.json";
inline constexpr std::string_view kRealWorldClocksUpdateTimer = "kUpdate";

// What getValuesOf reads from an entry at the wall clock's now: a paused entry is shifted by
// the time since its pause and its end reads as infinity.
struct ClockValues {
    double elapsedFraction = 0;
    double now = 0, startTime = 0, endTime = 0;
    static void schema(Schema<ClockValues>& s);
};

ClockValues clockValuesOf(double now, const Value& entry);

class RealWorldClocks : public Object, public GameObject {
public:
    // `new`: the config is deep-copied and completed (filename "vlrealworldclocks.json",
    // tickDelay 1000, gameObjectNotifications {}, shouldNotifyNils false); dead until started.
    static std::shared_ptr<RealWorldClocks> create(engine::App& app, const Value& config = {});
    RealWorldClocks(engine::App& app, Value config);
    VL_BOUND(RealWorldClocks);
    std::string typeName() const override { return "realWorldClocks"; }

    // Posts every clock that has an entry.
    void update();
    void setAbsoluteClock(const Value& key, double start, double end, std::optional<double> pauseTime = std::nullopt,
                          bool dontSave = false);
    // start now, end now + durationMs / 1000, running.
    void setClock(const Value& key, double durationMs, bool dontSave = false);
    void clearClock(const Value& key);
    void clearAllClocks();
    // The entry itself, or nil.
    Value getClock(const Value& key) const;
    // A running clock gets its pause time (default now).
    void pauseClock(const Value& key, std::optional<double> pauseTime = std::nullopt, bool dontSave = false);
    // A paused clock moves on by the resume time (default now) minus its pause time.
    void resumeClock(const Value& key, std::optional<double> resumeTime = std::nullopt, bool dontSave = false);
    // start and end become (t - anchor) x scale + anchor; a paused clock anchors at its pause.
    void scaleClockRelativeTo(const Value& key, double scale, double anchor, bool dontSave = false);
    void scaleClock(const Value& key, double scale, bool dontSave = false);
    // Adds the seconds to start, end and a pause time.
    void translateClock(const Value& key, double seconds, bool dontSave = false);
    // Saves the whole store.
    void saveClock(const Value& key = {});
    // The endless timer "kUpdate" calling update every `tickMs`.
    void startUpdateTask(double tickMs);
    ClockValues getValuesOf(const Value& entry) const;
    static double clampElapsedFraction(double fraction);

    const Value& config() const { return config_; }
    const std::shared_ptr<AsyncData>& asyncData() const { return data_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    double now() const;
    // The entry under `key`, raising when there is none (the operations that change a clock need one).
    Value existing(const Value& key, const char* operation) const;
    void store(const Value& key, const Value& entry, bool dontSave);

    engine::App& app_;
    Value config_;
    std::shared_ptr<AsyncData> data_;
};

// The module "vllibrary.VLRealWorldClocks": `new`, `getValuesOf`, `clampElapsedFraction`.
class RealWorldClocksModule : public ModuleObject {
public:
    explicit RealWorldClocksModule(engine::App& app);
    VL_BOUND(RealWorldClocksModule);
};

}  // namespace vl
