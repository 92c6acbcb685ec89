#pragma once
// VLTracker: the set of tokens that hold an object. While any token holds it, it counts as
// tracked. Object tokens are held weakly (a dropped token object releases its hold); other
// tokens (texts) stay until they are untracked. Tracking twice with one token, or untracking a
// token that does not hold, does nothing outside debug builds; in debug builds the token is
// printed and the error raised.
//
// C++ owners keep a Tracker member; dynamic records host one with `addFeaturesTo(record)` (the
// field `trackers` and the operations `tracker_track`, `tracker_untrack`, `tracker_isTracked`,
// `tracker_isTrackedBy`, each taking the record first, vl::hostOn).
#include <memory>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class Tracker : public Object {
public:
    explicit Tracker(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "trackers"; }
    VL_BOUND(Tracker);

    void track(const Value& token);
    void untrack(const Value& token);
    bool isTracked() const;
    bool isTrackedBy(const Value& token) const;

private:
    struct Token {
        Value plain;                // a token that is no object
        std::weak_ptr<Object> ref;  // an object token, held weakly
        bool isObject = false;
        bool holds(const Value& token) const;
        bool alive() const { return !isObject || !ref.expired(); }
    };
    void purge() const;
    [[noreturn]] void misuse(const Value& token, const char* message) const;

    engine::App& app_;
    mutable std::vector<Token> tokens_;
};

class TrackerModule : public ModuleObject {
public:
    explicit TrackerModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(TrackerModule);
    // Gives a record its tracker; returns the record. Asserts that it is given a record.
    static Value addFeaturesTo(engine::App& app, const Value& record);
};

}  // namespace vl
