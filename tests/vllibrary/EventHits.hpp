#pragma once
// The analytics event hits an App sends, for the tests of the modules that send them: a tracker
// bridge of the test's own, installed before the analytics facade loads, with hit collection
// started. Each hit reads "category action label value" ("-" for an absent part).
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace testing_support {

class EventHits {
public:
    explicit EventHits(engine::App& app) {
        app.modules().installFactory(vl::modules::VLNatives::VLGoogleAnalytics,
                                     [tracker = tracker_](engine::App&) { return vl::Value(tracker); });
        app.get<vl::VLAnalytics>().initCollectingHits();
    }
    std::vector<std::string> take() { return std::exchange(tracker_->hits, {}); }

private:
    struct Tracker : vl::Object, vl::AnalyticsTracker {
        std::vector<std::string> hits;
        void sendEventHit(const std::string& category, const std::string& action, const std::optional<std::string>& label,
                          std::optional<double> value) override {
            hits.push_back(category + " " + action + " " + label.value_or("-") + " " +
                           (value ? vl::formatNumber(*value) : std::string("-")));
        }
    };
    std::shared_ptr<Tracker> tracker_ = std::make_shared<Tracker>();
};

}  // namespace testing_support
