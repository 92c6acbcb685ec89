#include "vllibrary/VLTracker.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

bool Tracker::Token::holds(const Value& token) const {
    if (!isObject) return plain == token;
    auto held = ref.lock();
    return held && token.isObject() && token.asObject() == held;
}

void Tracker::purge() const {
    std::erase_if(tokens_, [](const Token& t) { return !t.alive(); });
}

void Tracker::misuse(const Value& token, const char* message) const {
    printTable(app_, token, PrintTableOptions{.maxDepth = 3});
    throw Error(message);
}

void Tracker::track(const Value& token) {
    purge();
    if (isTrackedBy(token)) {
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
    purge();
    return !tokens_.empty();
}

bool Tracker::isTrackedBy(const Value& token) const {
    return std::any_of(tokens_.begin(), tokens_.end(), [&](const Token& t) { return t.holds(token); });
}

namespace {

std::shared_ptr<Tracker> trackerOf(const Value& record, const Where& where) {
    if (auto t = record.get("trackers").asObjectOf<Tracker>()) return t;
    throw Error(where.error("the record has no trackers (addFeaturesTo)"));
}

}  // namespace

Value TrackerModule::addFeaturesTo(engine::App& app, const Value& record) {
    if (!record.isTable() && !record.isObject())
        throw Error("ERROR : VLTraker : addFeaturesTo - trying to extend non-table object " + record.toString());
    record.set("trackers", Value(std::static_pointer_cast<Object>(std::make_shared<Tracker>(app))));
    const Where where{nullptr, "VLTracker", "addFeaturesTo"};
    auto arg = [](const Args& a, std::size_t i) { return i < a.size() ? a[i] : Value(); };
    record.set("tracker_track", Function([=](const Args& a) {
                   trackerOf(arg(a, 0), where)->track(arg(a, 1));
                   return Value();
               }));
    record.set("tracker_untrack", Function([=](const Args& a) {
                   trackerOf(arg(a, 0), where)->untrack(arg(a, 1));
                   return Value();
               }));
    record.set("tracker_isTracked", Function([=](const Args& a) { return Value(trackerOf(arg(a, 0), where)->isTracked()); }));
    record.set("tracker_isTrackedBy", Function([=](const Args& a) {
                   return trackerOf(arg(a, 0), where)->isTrackedBy(arg(a, 1)) ? Value(true) : Value();
               }));
    return record;
}

void TrackerModule::bind(Binder<TrackerModule>& b) { b.name("VLTracker").function("addFeaturesTo", &TrackerModule::addFeaturesTo); }

VL_REGISTER_MODULE(modules::VLTracker, moduleValue<TrackerModule>);

}  // namespace vl
