/*
 * Keeps a list of weak references and, on a timer, prints those whose target still exists. start
 * and stop switch only the timer; the list is kept across a stop and can be changed while reports
 * run. A report first drops the entries that have died, then holds the rest strongly while it
 * prints them.
 */
#include "vllibrary/VLLeakDetector.hpp"

#include <algorithm>
#include <string>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void LeakDetector::start(LeakDetectorConfig config) {
    if (started_) return;
    started_ = true;
    // Reached only when not yet started: a new delay or print takes effect after a stop and
    // another start.
    config_ = std::move(config);
    // Held weakly so that the timer's callback does not itself keep the detector alive.
    std::weak_ptr<Object> weak = weak_from_this();
    startTimer("kLeakDetector", config_.delay, [weak](const TimerEvent&) {
        if (auto self = std::static_pointer_cast<LeakDetector>(weak.lock())) self->report();
    }, 0);
}

void LeakDetector::stop() {
    if (!started_) return;
    started_ = false;
    stopTimer(Value("kLeakDetector"));
}

Value LeakDetector::Entry::lock() const {
    if (auto o = object.lock()) return Value(o);
    if (auto t = table.lock()) return Value(t);
    return {};
}

void LeakDetector::track(const Value& v) {
    if (!v.isObject() && !v.isTable()) return;
    // Taking the value out first keeps it listed once and moves it to the end: tracking a, b, a
    // leaves b, a.
    untrack(v);
    Entry e{{}, {}, v.identity()};
    if (v.isObject())
        e.object = v.asObject();
    else
        e.table = v.asTable();
    tracker_.push_back(std::move(e));
}

void LeakDetector::untrack(const Value& v) {
    const void* id = v.identity();
    // Dead entries go too, whichever value was asked for.
    std::erase_if(tracker_, [id](const Entry& e) { return e.identity == id || e.lock().isNil(); });
}

std::vector<Value> LeakDetector::alive() const {
    std::vector<Value> out;
    for (const auto& e : tracker_)
        if (Value v = e.lock(); !v.isNil()) out.push_back(v);
    return out;
}

void LeakDetector::report() {
    std::erase_if(tracker_, [](const Entry& e) { return e.lock().isNil(); });
    auto& console = app_.console();
    const std::string self = Value(std::static_pointer_cast<Object>(shared_from_this())).toString();
    const std::string time = formatNumber(app_.get<engine::WallClock>().now());
    console.print("= VLLeakDetector START = : \t" + self + "\t" + time);
    // These strong references keep the objects alive through the loop. As the loop walks this
    // copy, print may track or untrack without disturbing it.
    const auto live = alive();
    for (const auto& o : live) {
        if (config_.print)
            config_.print(o);
        else
            console.print(o.toString());
    }
    console.print("tracked objects:\t" + std::to_string(live.size()));
    console.print("= VLLeakDetector  END  = : \t" + self + "\t" + time);
}

void LeakDetector::bind(Binder<LeakDetector>& b) {
    b.name("VLLeakDetector")
        .include<TimerControls>()
        .method("start", [](LeakDetector& d, LeakDetectorConfig config) { d.start(std::move(config)); })
        .method("stop", &LeakDetector::stop)
        .method("track", [](LeakDetector& d, const Value& o) { d.track(o); })
        .method("untrack", [](LeakDetector& d, const Value& o) { d.untrack(o); })
        .method("untrackAll", &LeakDetector::untrackAll)
        .property("started", &LeakDetector::started);
}

void LeakDetectorModule::bind(Binder<LeakDetectorModule>& b) {
    b.name("VLLeakDetector").function("new", [](engine::App& app) {
        // Must be owned by a shared_ptr, since start and report both get their reference from the
        // owner.
        auto d = std::make_shared<LeakDetector>(app);
        addTimerControlsToTable(*d);
        return d;
    });
}

VL_REGISTER_MODULE(modules::VLLeakDetector, moduleValue<LeakDetectorModule>);

}  // namespace vl
