#pragma once
// VLAnalytics: the one entry point through which the library and the game report what happens.
// Three roads, picked by the operation called:
//
// - events (`logEvent`, `logPurchase`): at once to every registered analytics module, in
//   registration order; never queued, never sampled;
// - hits (event, social, timing and view hits): to the tracker, held in a queue until the
//   per-device sampling decision and afterwards forwarded only while this device collects;
//   purchase hits and the tracker's settings go straight through;
// - errors (`sendErrorHit`): to the crash reporter, at any time.
//
// Sections: the plug-in interfaces (analytics module, tracker, crash reporter) and the printing
// tracker · the facade.
//
// The facade's constructor is the module's load-time work: the crash reporter, the tracker (the
// printing tracker in debug builds, else the module VLNatives.VLGoogleAnalytics, else a tracker
// that does nothing, as the bridge does without its native module),
// the configuration VLConfig.VLAnalyticsConfig, the global `__vlSendErrorHit`, the queue, and,
// when the configuration names a tracker property, the tracker's set-up, the notification and
// system listeners and the download of the sampling settings. Settings go through
// the settings store VLSettingsFile, the time through the App's engine::WallClock.
//
// Error hits reach the crash reporter VLCrashlytics (in a build without it the
// PrintingCrashReporter prints the printing tracker's error-hit line); the global
// `__vlSendErrorHit` is `sendErrorHit`, and vl::sendErrorHit (the loader, the table
// persistence) prints on the console while it is not set. The game's configuration holds only
// Flurry keys; the Flurry library is the engine's native module "flurry". Start-up step 10
// loads the facade, step 13 calls `initCollectingHits`, and the module VL binds the global.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
class Console;
struct HttpResponse;
}  // namespace engine

namespace vl {

// ---- the plug-in interfaces ----

// An analytics module: hears every event and purchase. Parameters are flat records of numbers,
// texts and booleans (nil when there are none); what a module raises reaches the caller.
class AnalyticsModule {
public:
    virtual ~AnalyticsModule() = default;
    virtual void track(const std::string& eventName, const Value& parameters) = 0;
    virtual void logPurchase(const std::string& productId, double price, const std::string& currencyCode) = 0;
};

// The analytics module that stands for the App's slot module M (an AnalyticsModule too) in the
// facade's list: what a module registers while it is being made, before a pointer to it exists.
// Each call reaches the slot's object while the App holds it, and nothing once it is gone.
class SlotAnalyticsModule : public AnalyticsModule {
public:
    explicit SlotAnalyticsModule(std::function<AnalyticsModule*()> find) : find_(std::move(find)) {}
    void track(const std::string& eventName, const Value& parameters) override {
        if (AnalyticsModule* m = find_()) m->track(eventName, parameters);
    }
    void logPurchase(const std::string& productId, double price, const std::string& currencyCode) override {
        if (AnalyticsModule* m = find_()) m->logPurchase(productId, price, currencyCode);
    }

private:
    std::function<AnalyticsModule*()> find_;
};
template <class M, class A = engine::App>
std::shared_ptr<AnalyticsModule> slotAnalyticsModule(A& app) {
    A* a = &app;
    return std::make_shared<SlotAnalyticsModule>([a]() -> AnalyticsModule* { return a->template find<M>(); });
}

// The JSON text an analytics module sends an event's parameters as: nil or an empty record is
// "{}", a flat record of numbers, texts and booleans its JSON object. Anything else raises
// "parameters must be nil or a table" (not a record) or "parameters contents must be
// {number,string,boolean}, not <type>" (a value of another type), which reaches the caller of
// logEvent.
std::string encodeEventParameters(const Value& parameters);

// The tracker behind the hit road. Every operation does nothing here (a tracker whose native
// module is absent); isDryRunEnabled answers false.
class AnalyticsTracker {
public:
    virtual ~AnalyticsTracker() = default;
    virtual void newTracker(const std::string& propertyId) {}
    virtual void setScreenName(const std::string& name) {}
    virtual void sendViewHit() {}
    virtual void dispatchLocalHits() {}
    virtual bool isDryRunEnabled() { return false; }
    virtual void setDryRun(bool enabled) {}
    virtual void setLocalDispatchPeriod(double seconds) {}
    virtual void setAppOptOut(bool optOut) {}
    virtual void setSampleRate(double rate) {}
    virtual void setSessionTimeout(double timeout) {}
    virtual void sendSocialHit(const std::string& network, const std::string& action,
                               const std::optional<std::string>& target) {}
    virtual void sendTimingHit(const std::string& category, double value, const std::string& name,
                               const std::string& label) {}
    virtual void sendEventHit(const std::string& category, const std::string& action,
                              const std::optional<std::string>& label, std::optional<double> value) {}
    virtual void sendPurchaseHit(const std::string& productId, double price, const std::string& currencyCode) {}
    virtual void sendErrorHit(const std::string& description) {}
};

// The dynamic face of a tracker module: its operations by name, but isDryRunEnabled (each
// tracker answers that one as it does).
template <class T>
void bindTrackerOperations(Binder<T>& b) {
    b.function("newTracker", [](T& t, const std::string& id) { t.newTracker(id); })
        .function("setScreenName", [](T& t, const std::string& name) { t.setScreenName(name); })
        .function("sendViewHit", [](T& t) { t.sendViewHit(); })
        .function("dispatchLocalHits", [](T& t) { t.dispatchLocalHits(); })
        .function("setDryRun", [](T& t, bool enabled) { t.setDryRun(enabled); })
        .function("setLocalDispatchPeriod", [](T& t, double s) { t.setLocalDispatchPeriod(s); })
        .function("setAppOptOut", [](T& t, bool optOut) { t.setAppOptOut(optOut); })
        .function("setSampleRate", [](T& t, double rate) { t.setSampleRate(rate); })
        .function("setSessionTimeout", [](T& t, double timeout) { t.setSessionTimeout(timeout); })
        .function("sendSocialHit", [](T& t, const std::string& network, const std::string& action,
                                      const std::optional<std::string>& target) { t.sendSocialHit(network, action, target); })
        .function("sendTimingHit", [](T& t, const std::string& category, double value, const std::string& name,
                                      const std::string& label) { t.sendTimingHit(category, value, name, label); })
        .function("sendEventHit",
                  [](T& t, const std::string& category, const std::string& action,
                     const std::optional<std::string>& label,
                     std::optional<double> value) { t.sendEventHit(category, action, label, value); })
        .function("sendPurchaseHit", [](T& t, const std::string& id, double price, const std::string& currency) {
            t.sendPurchaseHit(id, price, currency);
        })
        .function("sendErrorHit", [](T& t, const std::string& description) { t.sendErrorHit(description); });
}

// The tracker of debug builds: each operation prints one line "VLAnalytics :: debug :: ...";
// an absent text prints as an empty text, numbers in decimal ("%.14g").
class PrintingTracker : public AnalyticsTracker {
public:
    explicit PrintingTracker(engine::Console& console) : console_(console) {}
    void newTracker(const std::string& propertyId) override;
    void setScreenName(const std::string& name) override;
    void sendViewHit() override;
    void dispatchLocalHits() override;
    bool isDryRunEnabled() override;  // true
    void setDryRun(bool enabled) override;
    void setLocalDispatchPeriod(double seconds) override;
    void setAppOptOut(bool optOut) override;
    void setSampleRate(double rate) override;
    // The printing tracker has no time-out: it prints what it was given all the same.
    void setSessionTimeout(double timeout) override;
    void sendSocialHit(const std::string& network, const std::string& action,
                       const std::optional<std::string>& target) override;
    void sendTimingHit(const std::string& category, double value, const std::string& name,
                       const std::string& label) override;
    void sendEventHit(const std::string& category, const std::string& action, const std::optional<std::string>& label,
                      std::optional<double> value) override;
    void sendPurchaseHit(const std::string& productId, double price, const std::string& currencyCode) override;
    void sendErrorHit(const std::string& description) override;

private:
    void print(std::string_view text);
    engine::Console& console_;
};

// The crash reporter (the module VLCrashlytics, when it is part of the build, implements it).
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // Reports a non-fatal error with its message (absent: a default one) and its traceback
    // (absent: the current call stack).
    virtual void logNonFatalError(const std::optional<std::string>& message,
                                  const std::optional<std::string>& traceback) = 0;
};

// The desktop's stand-in for the crash reporter, which the desktop does not have: the printing
// tracker's error hit, "VLAnalytics :: debug :: Sending error hit: " and the message.
class PrintingCrashReporter : public CrashReporter {
public:
    explicit PrintingCrashReporter(engine::Console& console) : tracker_(console) {}
    void logNonFatalError(const std::optional<std::string>& message,
                          const std::optional<std::string>& traceback) override;

private:
    PrintingTracker tracker_;
};

// ---- the facade ----

class VLAnalytics : public Object {
public:
    // The settings key of the sampling record {rate, collecting}.
    static constexpr std::string_view kSamplingRecordKey = "VLAnalyticsSampling";
    // The key of the per-device sampling rate in the analytics information document.
    static constexpr std::string_view kDeviceSampleRateKey = "deviceSampleRate";
    static constexpr std::string_view kNativeSampleRateKey = "VLCurrentNativeSampleRate";
    static constexpr std::string_view kLastClosedAppTimeKey = "kLastClosedAppTime";
    // Hits held before the sampling decision; later ones are dropped (with one warning) until it.
    static constexpr std::size_t kMaxPendingHits = 1000;

    enum class Collection { Undecided, Collecting, NotCollecting };

    explicit VLAnalytics(engine::App& app);
    ~VLAnalytics() override;
    VLAnalytics(const VLAnalytics&) = delete;
    VLAnalytics& operator=(const VLAnalytics&) = delete;
    std::string typeName() const override { return "VLAnalytics"; }
    // The module's face: every operation below by its name; `addModule` also takes a record
    // whose `track(eventName, parameters)` and `logPurchase(productId, price, currencyCode)`
    // are functions.
    VL_BOUND(VLAnalytics);

    // Events. In debug builds logEvent first prints "VLAnalytics.logEvent :: <name>" and the
    // parameters' dump.
    void logEvent(const std::string& eventName, const Value& parameters = {});
    void logPurchase(const std::string& productId, double price, const std::string& currencyCode);
    // Appends to the module list (a module added twice is called twice).
    void addModule(std::shared_ptr<AnalyticsModule> module);

    // Gated hits.
    void sendEventHit(const std::string& category, const std::string& action,
                      const std::optional<std::string>& label = std::nullopt, std::optional<double> value = std::nullopt);
    // When forwarded, the social hit and then the event hit ("VL-Social", network, action).
    void sendSocialHit(const std::string& network, const std::string& action,
                       const std::optional<std::string>& target = std::nullopt);
    void sendTimingHit(const std::string& category, double value, const std::string& name, const std::string& label);
    // The view hit of the current screen name.
    void sendViewHit();

    // Screen names: the current name, the tracker's name, the event "screen" {screen_name} and a
    // view hit.
    void setScreenName(const std::string& name);
    void pushScreenName(const std::string& name);
    // Removes the name from the top of the stack (the new top becomes current) or from below it
    // (nothing else changes); warns when the stack does not hold it.
    void popScreenName(const std::string& name);
    // "GameLevel-Level<n>" with one argument, "GameLevel-Pack<p>-Level<n>" with two.
    void setGameLevel(int packOrLevel, std::optional<int> level = std::nullopt);
    const std::optional<std::string>& screenName() const { return screenName_; }
    const std::vector<std::string>& screenNameStack() const { return screenNameStack_; }

    // category -> action -> {label, value}: one event hit per action.
    void sendMultipleHits(const Value& hitConfig);
    // step, 2 step, 3 step ... up to maxValue; empty when step is above maxValue or not positive.
    static std::vector<double> buildSegments(double step, double maxValue);
    // The label of a value's segment: "<s1" below the first, "s(i-1)~s(i)" for the first s(i)
    // above it, ">sn" from the last on. Raises on an empty list.
    static std::string segmentLabel(const std::vector<double>& segments, double value);
    void sendSegmentedValueHit(const std::string& category, const std::string& action,
                               const std::vector<double>& segments, double value);

    // Straight to the tracker.
    void sendPurchaseHit(const std::string& productId, double price, const std::string& currencyCode);
    void setSessionTimeout(double timeout);
    void dispatchLocalHits();
    void setDryRun(bool enabled);
    void setLocalDispatchPeriod(double seconds);
    void setAppOptOut(bool optOut);
    bool isDryRunEnabled();
    // The tracker's rate, remembered under "VLCurrentNativeSampleRate" and applied again at the
    // next start.
    void setSampleRate(double rate);

    // To the crash reporter, without a traceback the current call stack's; in debug builds also
    // shown as a recoverable error. The global `__vlSendErrorHit` is this operation.
    void sendErrorHit(const std::string& description, const std::optional<std::string>& traceback = std::nullopt);

    // The sampling decision from the stored record (collecting when there is none), then the
    // stored native rate unless one was set in this run. A later call repeats only what is open.
    void initCollectingHits();

    Collection collection() const { return collection_; }
    std::size_t pendingHits() const { return pending_.size(); }
    AnalyticsTracker& tracker() { return *tracker_; }

private:
    bool debug() const;
    bool collecting() const { return collection_ == Collection::Collecting; }
    // Before the decision: keeps `replay` (run through the forwarding operations at the decision)
    // and answers true; afterwards false.
    bool held(std::function<void()> replay);
    // The first decision releases the queue; later ones only change the state.
    void decide(bool collecting);
    void setUpTracker(const Value& config);
    void setUpFlurry(const Value& config);
    void onAnalyticsInformation(const engine::HttpResponse& response);
    void applyDeviceSampleRate(double rate);
    bool onNotification(const Value& event);
    bool onSystemEvent(const Value& event);

    engine::App& app_;
    // The listeners and the information download, ended with the facade.
    engine::ScopedConnection onNotification_, onSystem_, information_;
    std::shared_ptr<CrashReporter> crashReporter_;
    std::shared_ptr<AnalyticsTracker> tracker_;
    std::vector<std::shared_ptr<AnalyticsModule>> modules_;
    Collection collection_ = Collection::Undecided;
    bool nativeRateSet_ = false;
    std::deque<std::function<void()>> pending_;
    bool warnedFullQueue_ = false;
    std::optional<std::string> screenName_;
    std::vector<std::string> screenNameStack_;
};

}  // namespace vl
