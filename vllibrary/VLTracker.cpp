/*
 * Keeps a list of tokens and answers whether at least one still holds. Expired object tokens are
 * not noticed when they die; track, untrack and isTracked sweep them out before they look at the
 * list. TrackerModule hosts such a tracker on a script record.
 */
#include "vllibrary/VLTracker.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

// Objects match by identity and other tokens by value. An expired reference locks to null and
// matches nothing, so isTrackedBy needs no purge.
bool Tracker::Token::holds(const Value& token) const {
    if (!isObject) return plain == token;
    auto held = ref.lock();
    return held && token.isObject() && token.asObject() == held;
}

// Const because the query isTracked calls it too; the list is mutable for that reason.
void Tracker::purge() const {
    std::erase_if(tokens_, [](const Token& t) { return !t.alive(); });
}

void Tracker::misuse(const Value& token, const char* message) const {
    PrintTableOptions options;
    options.maxDepth = 3;
    printTable(app_, token, options);
    throw Error(message);
}

void Tracker::track(const Value& token) {
    purge();
    if (isTrackedBy(token)) {
        // Whether a repeat throws depends on the configuration's debug flag at the time of the
        // call; either way the list keeps one entry per token.
        if (configVL(app_).debug)
            misuse(token, "ERROR : VLTracker : track : Cannot track - trackedObject are already tracked by this tracker.");
        return;
    }
    Token t;
    if (token.isObject()) {
        t.isObject = true;
        t.ref = token.asObject();
    } else {
        t.plain = token;
    }
    tokens_.push_back(std::move(t));
}

void Tracker::untrack(const Value& token) {
    purge();
    auto at = std::find_if(tokens_.begin(), tokens_.end(), [&](const Token& t) { return t.holds(token); });
    if (at == tokens_.end()) {
        if (configVL(app_).debug)
            misuse(token, "ERROR : VLTracker : untrack : Cannot untrack - trackedObject are not tracked by this tracker.");
        return;
    }
    tokens_.erase(at);
}

bool Tracker::isTracked() const {
    // Without the sweep an object token that has died would still count as a hold.
    purge();
    return !tokens_.empty();
}

bool Tracker::isTrackedBy(const Value& token) const {
    return std::any_of(tokens_.begin(), tokens_.end(), [&](const Token& t) { return t.holds(token); });
}

void Tracker::bind(Binder<Tracker>& b) {
    // Bound callers get nil, not false, from isTrackedBy when the token does not hold.
    b.name("VLTracker")
        .method("track", &Tracker::track)
        .method("untrack", &Tracker::untrack)
        .method("isTracked", &Tracker::isTracked)
        .method("isTrackedBy", [](const Tracker& t, const Value& token) { return t.isTrackedBy(token) ? Value(true) : Value(); });
}

Value TrackerModule::addFeaturesTo(engine::App& app, const Value& record) {
    // Tables and objects are both accepted as hosts; any other value throws before a tracker is
    // made.
    if (!record.isTable() && !record.isObject())
        throw Error("ERROR : VLTraker : addFeaturesTo - trying to extend non-table object " + record.toString());
    hostOn(record, std::make_shared<Tracker>(app), "trackers", "tracker_");
    return record;
}

void TrackerModule::bind(Binder<TrackerModule>& b) { b.name("VLTracker").function("addFeaturesTo", &TrackerModule::addFeaturesTo); }

VL_REGISTER_MODULE(modules::VLTracker, moduleValue<TrackerModule>);

}  // namespace vl
