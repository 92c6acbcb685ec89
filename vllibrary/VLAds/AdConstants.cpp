/*
 * Maps ad types to names and back, posts notifications and runs the ad types' one-shot timers.
 * Both directions of the mapping rest on the switch in adTypeName, so they cannot disagree. An
 * AdTimer keeps its timer's handle and cancels through it, while afterDelay drops the handle, so
 * its callback cannot be called off. The module at the end offers the same names and constants to
 * dynamic callers.
 */
#include "vllibrary/VLAds/AdConstants.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLPausableTimer.hpp"
#include "vllibrary/VLTimer.hpp"

namespace vl {

std::string_view adTypeName(AdType type) {
    switch (type) {
        case AdType::Banner:
            return "banner";
        case AdType::Interstitial:
            return "interstitial";
        case AdType::IncentivizedInterstitial:
            return "incentivizedInterstitial";
        case AdType::MoreGames:
            return "moreGames";
        case AdType::Native:
            return "native";
    }
    return "";
}

std::optional<AdType> adTypeNamed(std::string_view name) {
    // The scan covers kAdTypes only, so a type left out of that array is not found here even if
    // the switch names it.
    for (AdType type : kAdTypes)
        if (adTypeName(type) == name) return type;
    return std::nullopt;
}

void postAdNotification(engine::App& app, std::string_view name) {
    defaultNotificationCentre(app)->notify(Signal(name));
}

AdTimer& AdTimer::operator=(AdTimer&& other) noexcept {
    // Without this test, self-assignment would cancel the timer and lose it. Otherwise the timer
    // held so far is cancelled before its handle is overwritten, and the moved-from holder ends up
    // empty, so its destructor cancels nothing.
    if (this != &other) {
        cancel();
        handle_ = std::move(other.handle_);
    }
    return *this;
}

void AdTimer::start(engine::App& app, double delayMs, std::function<void()> callback) {
    // Keeps one holder to one pending timer: a start with 500 ms followed at once by one with 200
    // ms runs only the second callback.
    cancel();
    handle_ = timer::performWithDelay(
        app, delayMs, [callback = std::move(callback)](const TimerEvent&) { callback(); }, 1, false);
}

void AdTimer::cancel() {
    // The handle is in no registry (it was started outside timerArray), so its own cancel is
    // the whole of it, also while the App is taken down.
    if (handle_) handle_->oldCancel();
    handle_.reset();
}

// Firing does not clear the handle, so a set handle alone does not mean a pending timer.
bool AdTimer::pending() const { return handle_ && !handle_->shouldRemove(); }

void afterDelay(engine::App& app, double delayMs, std::function<void()> callback) {
    (void)timer::performWithDelay(
        app, delayMs, [callback = std::move(callback)](const TimerEvent&) { callback(); }, 1, false);
}

void adsPrint(engine::App& app, std::string_view line) { app.console().print(line); }

AdConstantsModule::AdConstantsModule(engine::App& app) : ModuleObject(app) {
    for (std::string_view name : {kVLAdsWillStartVideo, kVLAdsDidStopVideo, kVLAdsIncentivizedInterstitialLoaded,
                                  kVLAdsIncentivizedInterstitialUnavailable})
        setGlobal(app, name, Value(name));
}

void AdConstantsModule::bind(Binder<AdConstantsModule>& b) {
    Value types = Value::table();
    for (AdType type : kAdTypes) types.set(adTypeName(type), adTypeName(type));
    b.name("AdConstants")
        .constant("networkTypes", types)
        .constant("kVLAdsIncentivizedInterstitialType", kVLAdsIncentivizedInterstitialType)
        .constant("kVLInterstitialClosedEvent", kVLInterstitialClosedEvent)
        .constant("kVLAdsWillStartVideo", kVLAdsWillStartVideo)
        .constant("kVLAdsDidStopVideo", kVLAdsDidStopVideo)
        .constant("kVLAdsIncentivizedInterstitialLoaded", kVLAdsIncentivizedInterstitialLoaded)
        .constant("kVLAdsIncentivizedInterstitialUnavailable", kVLAdsIncentivizedInterstitialUnavailable)
        .constant("kMoreGamesClosedNotification", kMoreGamesClosedNotification)
        .constant("kMoreGamesOpenedNotification", kMoreGamesOpenedNotification)
        .constant("kDefaultBackfillPriority", kDefaultBackfillPriority);
}

VL_REGISTER_MODULE(modules::VLAdsFolder::AdConstants, moduleValue<AdConstantsModule>);

}  // namespace vl
