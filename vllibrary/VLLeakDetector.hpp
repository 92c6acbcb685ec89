#pragma once
// VLLeakDetector: objects tracked without being kept alive, reported at a fixed interval while
// they are still alive. This system frees an object as soon as its last holder lets go, so
// "still alive" means "still held somewhere": a report lists exactly the tracked objects that
// something else keeps.
//
// A report (the repeating timer "kLeakDetector", every `delay` ms while started) prints
// "= VLLeakDetector START = : <detector> <wall-clock seconds>", each live tracked object through
// `print` (the console by default), "tracked objects: <count>" and "= VLLeakDetector  END  = :
// <detector> <seconds>", the values of a line separated by tabs.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Binding.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}

namespace vl {

struct LeakDetectorConfig {
    double delay = 500;                          // ms between reports
    std::function<void(const Value&)> print{};  // each live object; the console when empty
    static void schema(Schema<LeakDetectorConfig>& s) {
        s.field("delay", &LeakDetectorConfig::delay).field("print", &LeakDetectorConfig::print);
    }
};

class LeakDetector : public Object, public TimerControls {
public:
    explicit LeakDetector(engine::App& app) : TimerControls(app), app_(app) {}
    std::string typeName() const override { return "leakDetector"; }
    VL_BOUND(LeakDetector);

    // Starts the reports; a second start while started does nothing.
    void start(LeakDetectorConfig config = {});
    void stop();
    bool started() const { return started_; }
    // An object or a record (other values are not held by reference and are ignored).
    void track(const Value& object);
    void untrack(const Value& object);
    void untrackAll() { tracker_.clear(); }
    // The tracked objects still alive, in tracking order.
    std::vector<Value> alive() const;

private:
    void report();
    engine::App& app_;
    bool started_ = false;
    LeakDetectorConfig config_;
    struct Entry {
        std::weak_ptr<Object> object;
        std::weak_ptr<Table> table;
        const void* identity;
        Value lock() const;
    };
    std::vector<Entry> tracker_;
};

// The module "vllibrary.VLLeakDetector": `new()`; the detector's methods `start(config)`
// ({delay, print}), `stop`, `track`, `untrack`, `untrackAll`.
class LeakDetectorModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(LeakDetectorModule);
};

}  // namespace vl
