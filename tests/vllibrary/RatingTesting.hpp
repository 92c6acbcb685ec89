#pragma once
// What the rating flow's tests share: an App with the native UI double (no system popup until a
// test makes one available, on the Google store), a rating configuration of the test's, the
// analytics hits and events as lines, and the interaction centre's traffic as lines
// ("acceptedRating true", "refusedMail {record}", "displayedMailDialogue <time>").
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/App.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRating.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLRate.hpp"
#include "vllibrary/VLStoreRedirector.hpp"

namespace rating_testing {

using Lines = std::vector<std::string>;

// The event hits of the category "VL-General" the tracker receives ("<category> <action>
// <label>[ <value>]"; the sound service's hits of its start are left out) and the events the
// analytics modules hear ("<name> <parameters as JSON>").
struct HitRecorder : vl::Object, vl::AnalyticsTracker, vl::AnalyticsModule {
    Lines hits, events;
    void sendEventHit(const std::string& c, const std::string& a, const std::optional<std::string>& l,
                      std::optional<double> v) override {
        if (c == "VL-General") hits.push_back(c + " " + a + " " + l.value_or("-") + (v ? " " + vl::formatNumber(*v) : ""));
    }
    void track(const std::string& name, const vl::Value& parameters) override {
        events.push_back(name + " " + vl::encodeJson(parameters));
    }
    void logPurchase(const std::string&, double, const std::string&) override {}
};

// The interaction centre's notifications of the rating flow, in order.
struct InteractionLog {
    explicit InteractionLog(engine::App& app) {
        auto centre = vl::interaction::centre(app);
        for (auto name : {vl::interaction::kAcceptedRating, vl::interaction::kRefusedRating,
                          vl::interaction::kDelayedRating, vl::interaction::kDisplayedRateDialogue,
                          vl::interaction::kDisplayedFeedbackContent, vl::interaction::kAcceptedFeedback,
                          vl::interaction::kCancelFeedback, vl::interaction::kRefusedFeedback,
                          vl::interaction::kAcceptedMail, vl::interaction::kRefusedMail,
                          vl::interaction::kDisplayedMailDialogue}) {
            const std::string n(name);
            connections.emplace_back(centre->registerCallback(n, vl::Value(vl::Function([this, n](const vl::Args& a) {
                                                                   std::string line = n;
                                                                   for (std::size_t i = 1; i < a.size(); ++i)
                                                                       line += " " + (a[i].isTable() ? vl::encodeJson(a[i])
                                                                                                     : a[i].toString());
                                                                   lines.push_back(line);
                                                                   return vl::Value();
                                                               }))));
        }
    }
    Lines take() { return std::exchange(lines, {}); }
    Lines lines;
    std::vector<engine::ScopedConnection> connections;
};

// The game's rating configuration: the texts and the game-over thresholds.
inline vl::Value gameConfig() {
    return vl::Value::record({{"message", "If you enjoy playing Skyhopper please support us!"},
                              {"rateButton", "Lets do it!"},
                              {"rateLaterButton", "Not now."},
                              {"customEvents", vl::Value::record({{"kEventGameOver",
                                                                   vl::Value::array({10, 20, 40, 60, 80, 100})}})}});
}

// An App for the rating flow: the UI double, the hits recorded, the rating configuration
// `config` (installed before anything loads it).
struct RatingApp {
    explicit RatingApp(vl::Value config = gameConfig()) {
        ui = std::make_shared<engine::NativeUiDouble>(*t);
        t->put<engine::NativeUi>(ui);
        vl::VLStore(*t).google = true;
        t->modules().installFactory(vl::modules::VLConfig::VLRatingConfig, [config](engine::App&) { return config; });
        t->modules().installFactory(vl::modules::VLNatives::VLGoogleAnalytics,
                                    [r = recorder](engine::App&) { return vl::Value(r); });
        auto& analytics = t->get<vl::VLAnalytics>();
        analytics.addModule(recorder);
        analytics.initCollectingHits();
    }
    // The store page can be shown, or not: rating is possible exactly then (not in debug).
    void storePage(bool available) {
        ui->setPopupAvailable(vl::Rate::kRatePopup, available);
        ui->setPopupAvailable(vl::StoreRedirector::kStorePagePopup, available);
    }
    std::size_t storePagesShown() const { return content_testing::storePages(*ui).size(); }
    engine::App& app() { return *t; }

    testing_support::TestApp t;
    std::shared_ptr<engine::NativeUiDouble> ui;
    std::shared_ptr<HitRecorder> recorder = std::make_shared<HitRecorder>();
};

// A library module's value, by name, as a dynamic caller finds it.
inline vl::Value moduleOf(engine::App& app, engine::ModuleId id) { return vl::require(app, vl::libModule(app, id)); }

// A tap at the centre of an object on the screen, delivered in the next frame.
inline void tapOn(engine::App& app, const engine::DisplayObject& object) {
    const auto b = object.contentBounds();
    content_testing::tap(app, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

}  // namespace rating_testing
