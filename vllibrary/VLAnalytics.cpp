/*
 * Collects the game's analytics and passes them on by two routes: logEvent() and logPurchase() go
 * to the added modules, while hits go to one tracker. Event, social, timing and view hits pass a
 * gate: until the sampling decision is made they wait in a queue, and afterwards they are
 * forwarded or discarded. The decision comes from downloaded sample rates or, through
 * initCollectingHits(), from the record of an earlier launch. The settings file keeps the rates,
 * the decision and the time the app was last closed.
 */
#include "vllibrary/VLAnalytics.hpp"

#include <cmath>
#include <cstdio>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Crypto.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/Http.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNative.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {

constexpr std::string_view kDebugPrefix = "VLAnalytics :: debug :: ";
// The engine's Flurry library, when the platform offers one (the desktop does not).
constexpr std::string_view kFlurryLibrary = "flurry";

std::string text(const std::optional<std::string>& s) { return s.value_or(""); }
std::string number(std::optional<double> n) { return n ? formatNumber(*n) : ""; }
std::string flag(bool b) { return b ? "true" : "false"; }

// The current store of the build ("apple", "google", "amazon" or "microsoft"), nothing when no
// store is flagged.
std::optional<std::string> currentStore(engine::App& app) {
    // The flags are tested in this order, so the first one set decides if several are.
    const StoreFlags& store = VLStore(app);
    if (store.apple) return "apple";
    if (store.google) return "google";
    if (store.amazon) return "amazon";
    if (store.microsoft) return "microsoft";
    return std::nullopt;
}

// The entry of a per-store table for the current store, by the analytics names of the stores.
Value forCurrentStore(engine::App& app, const Value& perStore) {
    auto store = currentStore(app);
    if (!store) return {};
    // The configuration tables use their own keys: an Apple build reads the entry "iOS" and a
    // Google build the entry "android".
    static const std::pair<std::string_view, std::string_view> analyticsNames[] = {
        {"apple", "iOS"}, {"google", "android"}, {"amazon", "amazon"}, {"microsoft", "microsoft"}};
    for (const auto& [name, key] : analyticsNames)
        if (*store == name) return perStore.get(key);
    return perStore.get(*store);
}

// A number of the analytics information, or its current store's entry when it is a record.
Value narrowed(engine::App& app, const Value& v) { return v.isTable() ? forCurrentStore(app, v) : v; }

// "%02d" of whole days, held to what the conversion can take.
std::string daysAwayLabel(double days) {
    // Converting a double too large for the integer type is undefined, hence the cap. The fraction
    // is cut off: 3.7 days gives "Days Away: 03".
    long long whole = days >= 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(days);
    char buf[64];
    std::snprintf(buf, sizeof buf, "Days Away: %02lld", whole);
    return buf;
}

}  // namespace

// ---- the parameters of an event ----

std::string encodeEventParameters(const Value& parameters) {
    // Accepts nil or a flat table of numbers, strings and booleans, and produces a JSON object in
    // each accepted case; a nested table raises an error.
    if (parameters.isNil()) return "{}";
    if (!parameters.isTable()) throw Error("parameters must be nil or a table");
    const Table& table = *parameters.asTable();
    if (table.empty()) return "{}";
    for (const auto& [key, value] : table.entries())
        if (!value.isNumber() && !value.isString() && !value.isBool())
            throw Error("parameters contents must be {number,string,boolean}, not " + std::string(typeName(value.type())));
    // A record of keys 1..n only would encode as an array: written with text keys, it is an object.
    if (table.hashSize() == 0) {
        // The list {"a", "b"} is written as {"1":"a","2":"b"} instead of ["a","b"], so a reader
        // can rely on getting an object.
        Value object = Value::table();
        for (const auto& [key, value] : table.entries()) object.set(Value(key.toString()), value);
        return encodeJson(object);
    }
    return encodeJson(parameters);
}

// ---- the printing tracker ----

void PrintingTracker::print(std::string_view line) { console_.print(std::string(kDebugPrefix) + std::string(line)); }
void PrintingTracker::newTracker(const std::string& id) { print("Creating new tracker with id: " + id); }
void PrintingTracker::setScreenName(const std::string& name) { print("Setting screen name: " + name); }
void PrintingTracker::sendViewHit() { print("Sending view hit"); }
void PrintingTracker::dispatchLocalHits() { print("Dispatching local hits"); }
// This tracker just prints, so it reports a dry run whatever setDryRun() was given.
bool PrintingTracker::isDryRunEnabled() {
    print("Is dry run enabled ? yes");
    return true;
}
void PrintingTracker::setDryRun(bool enabled) { print("Setting dry run to " + flag(enabled)); }
void PrintingTracker::setLocalDispatchPeriod(double s) { print("Setting dispatch period: " + formatNumber(s)); }
void PrintingTracker::setAppOptOut(bool optOut) { print("Setting opt out to " + flag(optOut)); }
void PrintingTracker::setSampleRate(double rate) { print("Setting sample rate to " + formatNumber(rate)); }
void PrintingTracker::setSessionTimeout(double timeout) { print("Setting session timeout to " + formatNumber(timeout)); }
void PrintingTracker::sendSocialHit(const std::string& network, const std::string& action,
                                    const std::optional<std::string>& target) {
    print("Sending social hit - " + network + " " + action + " " + text(target));
}
void PrintingTracker::sendTimingHit(const std::string& category, double value, const std::string& name,
                                    const std::string& label) {
    print("Sending timing hit - " + category + " " + formatNumber(value) + " " + name + " " + label);
}
void PrintingTracker::sendEventHit(const std::string& category, const std::string& action,
                                   const std::optional<std::string>& label, std::optional<double> value) {
    print("Sending event hit - " + category + " " + action + " " + text(label) + " " + number(value));
}
void PrintingTracker::sendPurchaseHit(const std::string& productId, double price, const std::string& currencyCode) {
    print("Sending purchase hit: " + productId + " - " + formatNumber(price) + " " + currencyCode);
}
void PrintingTracker::sendErrorHit(const std::string& description) { print("Sending error hit: " + description); }

void PrintingCrashReporter::logNonFatalError(const std::optional<std::string>& message,
                                             const std::optional<std::string>&) {
    // The traceback is left out of the printed line; a missing message is replaced by a fixed
    // text.
    tracker_.sendErrorHit(message.value_or("logNonFatalError was given no message"));
}

// ---- the facade ----

VLAnalytics::VLAnalytics(engine::App& app) : app_(app) {
    // 1. The crash reporter.
    Value reporter = require(app, libModule(app, modules::VLCrashlytics));
    crashReporter_ = objectOf<CrashReporter>(reporter);
    // A module value that holds no crash reporter falls back to the printing one, so
    // crashReporter_ can be used without a null test.
    if (!crashReporter_) crashReporter_ = std::make_shared<PrintingCrashReporter>(app.console());
    // 2. The tracker.
    if (debug()) {
        // In debug mode the native bridge is not even required: hits are printed to the console.
        tracker_ = std::make_shared<PrintingTracker>(app.console());
    } else {
        Value bridge = require(app, libModule(app, modules::VLNatives::VLGoogleAnalytics));
        tracker_ = objectOf<AnalyticsTracker>(bridge);
        // The base tracker stands in when the bridge provides none, so tracker_ is set from here
        // on and the forwarding methods do not test it. It must be in place before setUpTracker()
        // names the property.
        if (!tracker_) tracker_ = std::make_shared<AnalyticsTracker>();
    }
    // 3. The configuration.
    Value config = require(app, configModule(app, modules::VLConfig::VLAnalyticsConfig));
    // 4. The global error-hit function: the facade of the App at each call; once it is gone the
    // function raises, so that its callers print instead.
    setGlobal(app, "__vlSendErrorHit", Function([&app](const Args& a) {
                  VLAnalytics* facade = app.find<VLAnalytics>();
                  if (!facade) throw Error("VLAnalytics : sendErrorHit - the analytics facade is gone");
                  // Callers may pass any value: a string is taken as it is, another value is
                  // converted to text, and a call without arguments reports "nil".
                  std::string description = a.empty() ? "nil" : a[0].isString() ? a[0].asString() : a[0].toString();
                  std::optional<std::string> traceback;
                  if (a.size() > 1 && a[1].isString()) traceback = a[1].asString();
                  facade->sendErrorHit(description, traceback);
                  return Value();
              }));
    // 5. The gated hits queue until the sampling decision (collection_ starts undecided).
    // 6. and 7.
    setUpTracker(config);
    setUpFlurry(config);
}

VLAnalytics::~VLAnalytics() = default;

bool VLAnalytics::debug() const { return configVL(app_).debug; }

void VLAnalytics::setUpTracker(const Value& config) {
    // Without a property table nothing is listened to or downloaded. The gate then stays undecided
    // until initCollectingHits() opens or closes it.
    if (!config.isTable() || config.get("propertyId").isNil()) {
        app_.console().print("VLAnalytics:: WARNING :: Analytics configuration not found");
        return;
    }
    // A missing id for this store gives a warning but does not end the setup: the listeners and
    // the download below still start.
    Value propertyId = forCurrentStore(app_, config.get("propertyId"));
    if (propertyId.isString())
        tracker_->newTracker(propertyId.asString());
    else
        app_.console().print("VLAnalytics:: WARNING :: Missing GA id for store '" +
                             currentStore(app_).value_or("nil") + "'");
    onNotification_ = app_.runtime().addEventListener("notification", [this](const Value& event) { return onNotification(event); });
    onSystem_ = app_.runtime().addEventListener("system", [this](const Value& event) { return onSystemEvent(event); });
    engine::HttpRequest request;
    request.url = config.get("url").stringOr("");
    // The answer arrives later, in onAnalyticsInformation(); hits sent in the meantime wait in the
    // queue.
    information_ = app_.get<engine::Http>().request(
        std::move(request), [this](const engine::HttpResponse& response) { onAnalyticsInformation(response); });
}

void VLAnalytics::setUpFlurry(const Value& config) {
    Value platform = global(app_, "platform");
    // Leaves silently on other platforms and where the library is absent, so warnings appear just
    // where a configuration could have been used.
    if (!platform.get("ios").truthy() && !platform.get("android").truthy()) return;
    Native flurry(app_, std::string(kFlurryLibrary), Native::Missing::Quiet);
    if (!flurry.present()) return;
    if (!config.isTable() || config.get("flurry").isNil()) {
        app_.console().print("VLAnalytics :: Warning :: No flurry configuration found, loading empty module");
        return;
    }
    Value key = forCurrentStore(app_, config.get("flurry"));
    if (key.isString())
        flurry.call("init", key);
    else
        app_.console().print("VLAnalytics:: WARNING :: Missing flurry id for store '" +
                             currentStore(app_).value_or("nil") + "'");
}

// ---- events ----

void VLAnalytics::logEvent(const std::string& eventName, const Value& parameters) {
    // Events for the modules do not pass the sampling gate: they go out at once, even when the
    // device is not collecting hits.
    if (debug()) {
        app_.console().print("VLAnalytics.logEvent :: " + eventName);
        printTable(app_, parameters);
    }
    // A module added by another module's track is called from the next event on.
    auto modules = modules_;
    for (const auto& m : modules) m->track(eventName, parameters);
}

void VLAnalytics::logPurchase(const std::string& productId, double price, const std::string& currencyCode) {
    // A copy is walked, as in logEvent(): a module that adds another during the call would
    // otherwise invalidate the loop's iterators.
    auto modules = modules_;
    for (const auto& m : modules) m->logPurchase(productId, price, currencyCode);
}

void VLAnalytics::addModule(std::shared_ptr<AnalyticsModule> module) {
    // Null is refused here so that the loops over the modules can call each entry directly.
    if (module) modules_.push_back(std::move(module));
}

// ---- the hit gate ----

bool VLAnalytics::held(std::function<void()> replay) {
    // Returns true when the caller has to stop, because its hit was queued or dropped. False means
    // the decision is made, and the caller then asks collecting() whether to forward.
    if (collection_ != Collection::Undecided) return false;
    if (pending_.size() >= kMaxPendingHits) {
        if (!warnedFullQueue_)
            app_.console().print("WARNING : VLAnalytics : " + std::to_string(kMaxPendingHits) +
                                 " hits wait for the sampling decision: later ones are dropped until it is made");
        warnedFullQueue_ = true;
        // True although nothing was stored: the hit is dropped, and must not reach the tracker
        // before the decision.
        return true;
    }
    pending_.push_back(std::move(replay));
    return true;
}

void VLAnalytics::decide(bool collecting) {
    // The first decision releases the queue. Later ones just change what happens to hits from then
    // on, for instance when the download brings a new rate after initCollectingHits() has already
    // decided.
    const bool first = collection_ == Collection::Undecided;
    // Debug mode collects whatever the sampling says, so the printing tracker shows each forwarded
    // hit.
    collection_ = collecting || debug() ? Collection::Collecting : Collection::NotCollecting;
    if (!first) return;
    // Forwarding from now on: the replayed entries go through the forwarding operations, and
    // nothing joins the queue while it runs.
    auto queued = std::move(pending_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    pending_.clear();
    // Each entry calls its public method again. held() now returns false, so the hit goes to the
    // tracker or, when not collecting, is discarded there.
    for (auto& replay : queued) replay();
}

void VLAnalytics::sendEventHit(const std::string& category, const std::string& action,
                               const std::optional<std::string>& label, std::optional<double> value) {
    // The lambda copies the arguments, because the caller's references may be gone when the queue
    // is replayed.
    if (held([=, this] { sendEventHit(category, action, label, value); })) return;
    if (collecting()) tracker_->sendEventHit(category, action, label, value);
}

void VLAnalytics::sendSocialHit(const std::string& network, const std::string& action,
                                const std::optional<std::string>& target) {
    // One queue entry covers both hits below, so a replay sends the pair together and in order.
    if (held([=, this] { sendSocialHit(network, action, target); })) return;
    if (!collecting()) return;
    tracker_->sendSocialHit(network, action, target);
    // The hit is repeated as an event: network "Chat" with action "share" gives category
    // "VL-Social", action "Chat" and label "share". The target is not part of it.
    tracker_->sendEventHit("VL-Social", network, action, std::nullopt);
}

void VLAnalytics::sendTimingHit(const std::string& category, double value, const std::string& name,
                                const std::string& label) {
    if (held([=, this] { sendTimingHit(category, value, name, label); })) return;
    if (collecting()) tracker_->sendTimingHit(category, value, name, label);
}

void VLAnalytics::sendViewHit() {
    // Held, a view hit names the screen current now: its replay sets that name again.
    std::optional<std::string> name = screenName_;
    if (held([name, this] {
            if (name)
                setScreenName(*name);
            else
                sendViewHit();
        }))
        return;
    // A replay with a name arrives here through setScreenName(), which gives the tracker that name
    // first.
    if (collecting()) tracker_->sendViewHit();
}

// ---- screen names ----

void VLAnalytics::setScreenName(const std::string& name) {
    // The name is stored before sendViewHit(), which reads it when the hit has to wait. The
    // tracker's screen name and the "screen" event are not gated; the view hit is.
    screenName_ = name;
    tracker_->setScreenName(name);
    logEvent("screen", Value::record({{"screen_name", name}}));
    sendViewHit();
}

void VLAnalytics::pushScreenName(const std::string& name) {
    // The same name may be stacked more than once; popScreenName() removes one occurrence at a
    // time.
    screenNameStack_.push_back(name);
    setScreenName(name);
}

void VLAnalytics::popScreenName(const std::string& name) {
    auto& stack = screenNameStack_;
    // Closing the top screen announces the one beneath it again, which counts as a new view. When
    // the stack runs empty nothing is announced, and the last name stays current.
    if (!stack.empty() && stack.back() == name) {
        stack.pop_back();
        if (!stack.empty()) setScreenName(stack.back());
        return;
    }
    // The top has already been compared, so the search begins one below it: with three names the
    // body tests index 1, then 0. The match nearest the top is removed without an announcement,
    // because the screen on top has not changed. An empty stack fails the first test.
    for (std::size_t i = stack.size(); i-- > 1;) {
        if (stack[i - 1] == name) {
            stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i - 1));
            return;
        }
    }
    app_.console().print("WARNING : VLAnalytics : popScreenName - could not find stacked screenName " + name + ".");
}

void VLAnalytics::setGameLevel(int packOrLevel, std::optional<int> level) {
    // setGameLevel(3) gives "GameLevel-Level3", and setGameLevel(2, 5) gives
    // "GameLevel-Pack2-Level5": the first argument is the pack only when a second one follows.
    std::string name = "GameLevel-";
    if (level) name += "Pack" + std::to_string(packOrLevel) + "-";
    name += "Level" + std::to_string(level.value_or(packOrLevel));
    setScreenName(name);
}

// ---- several hits ----

void VLAnalytics::sendMultipleHits(const Value& hitConfig) {
    // Expects category -> action -> {label, value} and sends one event hit for each action.
    // Categories that hold no table are skipped, and a value that is not a number is left out of
    // its hit.
    if (!hitConfig.isTable()) return;
    for (const auto& [category, actions] : hitConfig.asTable()->entries()) {
        if (!actions.isTable()) continue;
        for (const auto& [action, hit] : actions.asTable()->entries()) {
            Value label = hit.get("label"), value = hit.get("value");
            sendEventHit(category.toString(), action.toString(),
                         label.isNil() ? std::nullopt : std::optional<std::string>(label.toString()),
                         value.isNumber() ? std::optional<double>(value.asNumber()) : std::nullopt);
        }
    }
}

std::vector<double> VLAnalytics::buildSegments(double step, double maxValue) {
    std::vector<double> out;
    // A step that is not positive would never reach maxValue.
    if (!(step > 0)) return out;
    // A step of 10 up to 35 gives 10, 20, 30. Each bound is a multiple of the step instead of a
    // running sum, so rounding errors do not pile up.
    for (double k = 1; k * step <= maxValue; ++k) out.push_back(k * step);
    return out;
}

std::string VLAnalytics::segmentLabel(const std::vector<double>& segments, double value) {
    // The bounds must ascend, and each belongs to the range above it. With 10, 20, 30: 5 gives
    // "<10", 10 gives "10~20", 29 gives "20~30" and 30 gives ">30".
    if (segments.empty()) throw Error("ERROR : VLAnalytics : sendSegmentedValueHit - segments is empty");
    if (value < segments.front()) return "<" + formatNumber(segments.front());
    for (std::size_t i = 1; i < segments.size(); ++i)
        if (value < segments[i]) return formatNumber(segments[i - 1]) + "~" + formatNumber(segments[i]);
    return ">" + formatNumber(segments.back());
}

void VLAnalytics::sendSegmentedValueHit(const std::string& category, const std::string& action,
                                        const std::vector<double>& segments, double value) {
    // The label carries the range, and the exact value goes along as the hit's value.
    sendEventHit(category, action, segmentLabel(segments, value), value);
}

// ---- straight to the tracker ----

void VLAnalytics::sendPurchaseHit(const std::string& productId, double price, const std::string& currencyCode) {
    // The calls in this group skip the gate: they reach the tracker before the decision, and also
    // when the device is not collecting.
    tracker_->sendPurchaseHit(productId, price, currencyCode);
}
void VLAnalytics::setSessionTimeout(double timeout) { tracker_->setSessionTimeout(timeout); }
void VLAnalytics::dispatchLocalHits() { tracker_->dispatchLocalHits(); }
void VLAnalytics::setDryRun(bool enabled) { tracker_->setDryRun(enabled); }
void VLAnalytics::setLocalDispatchPeriod(double seconds) { tracker_->setLocalDispatchPeriod(seconds); }
void VLAnalytics::setAppOptOut(bool optOut) { tracker_->setAppOptOut(optOut); }
bool VLAnalytics::isDryRunEnabled() { return tracker_->isDryRunEnabled(); }

void VLAnalytics::setSampleRate(double rate) {
    // The flag stops initCollectingHits() from putting the stored rate over one set in this
    // launch. The rate is stored for the next launch, which can use it if its download fails.
    nativeRateSet_ = true;
    tracker_->setSampleRate(rate);
    app_.get<VLSettingsFile>().write(std::string(kNativeSampleRateKey), rate);
}

// ---- errors ----

void VLAnalytics::sendErrorHit(const std::string& description, const std::optional<std::string>& traceback) {
    // The crash reporter is given a traceback in every case; this text takes its place when the
    // caller has none.
    std::string trace = traceback.value_or("stack traceback:\n\t[C++]: in the caller of sendErrorHit");
    crashReporter_->logNonFatalError(description, trace);
    if (debug()) showRecoverableError(app_, description, trace);
}

// ---- the sampling decision ----

void VLAnalytics::initCollectingHits() {
    // Settles from stored values what the download has not settled yet, so calling it again or
    // after the download does no harm to a decision already made.
    auto& settings = app_.get<VLSettingsFile>();
    if (collection_ == Collection::Undecided) {
        Value record = settings.read(std::string(kSamplingRecordKey));
        // With no record from an earlier launch the device collects. Otherwise the stored choice
        // must be exactly true.
        decide(record.isNil() || record.get("collecting") == Value(true));
    }
    if (!nativeRateSet_) {
        Value rate = settings.read(std::string(kNativeSampleRateKey));
        if (rate.isNumber()) setSampleRate(rate.asNumber());
    }
}

void VLAnalytics::onAnalyticsInformation(const engine::HttpResponse& response) {
    if (response.isError || response.response.empty()) {
        app_.console().print("VLAnalytics :: Error ::  Download of analytics information failed");
        // A failed download decides nothing: the queue keeps waiting for initCollectingHits(). An
        // answer that decodes to nil ends the same way.
        return;
    }
    Value doc = decodeJson(response.response);
    if (doc.isNil()) return;
    // The rate may be one number or a table by store. If neither gives a number the general
    // "sampleRate" is tried, and after that 100.
    Value native = narrowed(app_, doc.get("nativeSampleRate"));
    if (!native.isNumber()) native = doc.get("sampleRate");
    setSampleRate(native.numberOr(100));
    // This second rate is separate from the tracker's own: it decides whether this device sends
    // gated hits at all, and so releases the queue.
    applyDeviceSampleRate(narrowed(app_, doc.get(kDeviceSampleRateKey)).numberOr(100));
}

void VLAnalytics::applyDeviceSampleRate(double rate) {
    auto& settings = app_.get<VLSettingsFile>();
    const std::string key(kSamplingRecordKey);
    Value record = settings.read(key);
    // The draw is made once for each rate and then remembered, so a device stays in or out of the
    // sample across launches until the rate changes.
    if (!record.isTable() || record.get("rate") != Value(rate)) {
        double u = app_.random().real();
        // The rate is a percentage: at 25, a draw of 0.10 is within 0.25 and collects, while 0.60
        // does not.
        record = Value::record({{"rate", rate}, {"collecting", u <= rate / 100}});
        settings.write(key, record);
    }
    decide(record.get("collecting") == Value(true));
}

// ---- the notification and system listeners ----

bool VLAnalytics::onNotification(const Value& event) {
    // Handles local and remote notifications; both outcomes return false.
    const std::string type = event.get("type").stringOr("");
    if (type != "local" && type != "remote") return false;
    const bool local = type == "local";
    const double now = app_.get<engine::WallClock>().now();
    Value closed = app_.get<VLSettingsFile>().read(std::string(kLastClosedAppTimeKey), false);
    // Seconds are turned into days: closed 302400 seconds ago gives 3.5. Without a stored closing
    // time the result is -1, and the hit below goes out without a label.
    const double daysAway = closed.isNumber() ? (now - closed.asNumber()) / 86400 : -1;
    Value pretty = event.get("custom").get("pretty");
    std::string message = pretty.isString()  ? "Opened app via : " + pretty.asString()
                          : local            ? std::string("Opened app via : Unknown")
                                             : std::string("Opened app via : Push Notification");
    Value parameters = Value::record({
        {"is_local", local ? 1 : 0},
        {"notification_id", formatNumber(std::floor(now)) + "-" + formatNumber(app_.random().real())},
    });
    if (pretty.isString()) parameters.set("notification_type", pretty);
    // The event reaches the modules at once, while the hit that follows is subject to the sampling
    // gate.
    logEvent("vl_notifications_clicked", parameters);
    if (daysAway >= 0)
        sendEventHit("VL-Notifications", message, daysAwayLabel(daysAway));
    else
        sendEventHit("VL-Notifications", message);
    return false;
}

bool VLAnalytics::onSystemEvent(const Value& event) {
    const std::string type = event.get("type").stringOr("");
    auto& settings = app_.get<VLSettingsFile>();
    const std::string closedKey(kLastClosedAppTimeKey);
    if (type == "applicationOpen") {
        // The closing time is removed after a delay instead of at once, so that a notification
        // handled right after opening can still work out the days away.
        app_.runtime().startTimer(100, weak_from_this(), [this, closedKey](const engine::TimerEvent&) {
            app_.get<VLSettingsFile>().write(closedKey, {});
        });
        Value url = event.get("url");
        // An ordinary start without a URL sends no cross-promotion hit.
        if (!url.isString()) return false;
        Value data = Value::table();
        if (auto parts = engine::url::parse(url.asString())) {
            // The data follows the first semicolon of the path as escaped JSON, and the sender's
            // name is read from contents.data.appName. If any part of this is missing, data stays
            // an empty table and the hit says "Unknown".
            auto semicolon = parts->path.find(';');
            if (semicolon != std::string::npos) {
                Value envelope = decodeJson(engine::url::unescape(parts->path.substr(semicolon + 1)));
                Value signedData = envelope.get("contents").get("data");
                if (!signedData.isNil()) data = signedData;
            }
        }
        Value appName = data.get("appName");
        sendEventHit("VL-Cross Promotion",
                     "Opened app via : " + (appName.isString() ? appName.asString() : std::string("Unknown")));
    } else if (type == "applicationSuspend" || type == "applicationExit") {
        // The first closing time wins: when a suspend is followed by an exit, the suspend time
        // stays. Opening the app clears it, which allows the next one to be written.
        if (settings.read(closedKey).isNil()) settings.write(closedKey, std::floor(app_.get<engine::WallClock>().now()));
    }
    return false;
}

// ---- the module's face ----

namespace {
// An analytics module written as a record: its functions `track` and `logPurchase`.
class RecordAnalyticsModule : public AnalyticsModule {
public:
    explicit RecordAnalyticsModule(Value record) : record_(std::move(record)) {}
    void track(const std::string& eventName, const Value& parameters) override {
        // The function is looked up at each call, so a record may leave it out, or set it after
        // being added.
        if (Value f = record_.get("track"); f.isFunction()) f(eventName, parameters);
    }
    void logPurchase(const std::string& productId, double price, const std::string& currencyCode) override {
        if (Value f = record_.get("logPurchase"); f.isFunction()) f(productId, price, currencyCode);
    }

private:
    Value record_;
};
}  // namespace

void VLAnalytics::bind(Binder<VLAnalytics>& b) {
    using A = VLAnalytics;
    b.name("VLAnalytics")
        .function("logEvent", &A::logEvent)
        .function("logPurchase", &A::logPurchase)
        .function("addModule",
                  [](A& a, const Value& module, const Where& where) {
                      // A native module object is tried before the plain table, so it is called
                      // directly through its own methods; a table is wrapped in an adapter.
                      // Anything else raises an error that names the kind received.
                      if (auto typed = std::dynamic_pointer_cast<AnalyticsModule>(objectOf(module)))
                          a.addModule(std::move(typed));
                      else if (module.isTable())
                          a.addModule(std::make_shared<RecordAnalyticsModule>(module));
                      else
                          throw Error(where.error("argument #1 expected an analytics module, got " +
                                                  std::string(kindOf(module))));
                  })
        .function("sendEventHit", &A::sendEventHit)
        .function("sendSocialHit", &A::sendSocialHit)
        .function("sendTimingHit", &A::sendTimingHit)
        .function("sendViewHit", &A::sendViewHit)
        .function("setScreenName", &A::setScreenName)
        .function("pushScreenName", &A::pushScreenName)
        .function("popScreenName", &A::popScreenName)
        .function("setGameLevel", &A::setGameLevel)
        .function("sendMultipleHits", &A::sendMultipleHits)
        .function("buildSegments", &A::buildSegments)
        .function("sendSegmentedValueHit", &A::sendSegmentedValueHit)
        .function("sendPurchaseHit", &A::sendPurchaseHit)
        .function("setSampleRate", &A::setSampleRate)
        .function("setSessionTimeout", &A::setSessionTimeout)
        .function("dispatchLocalHits", &A::dispatchLocalHits)
        .function("setDryRun", &A::setDryRun)
        .function("setLocalDispatchPeriod", &A::setLocalDispatchPeriod)
        .function("setAppOptOut", &A::setAppOptOut)
        .function("isDryRunEnabled", &A::isDryRunEnabled)
        .function("sendErrorHit", &A::sendErrorHit)
        .function("initCollectingHits", &A::initCollectingHits);
}

VL_REGISTER_MODULE(modules::VLAnalytics, moduleValue<VLAnalytics>);

}  // namespace vl
