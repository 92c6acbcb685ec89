#pragma once
// What the legacy social clients send to analytics, as their tests see it: the social hits (one
// line each, "social <network> <action>") and the error hits (the crash reporter's reports).
// `install` puts both in place of the natives before the analytics facade loads.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace legacy_testing {

struct Hits : vl::Object, vl::AnalyticsTracker {
    std::vector<std::string> lines;
    void sendSocialHit(const std::string& n, const std::string& a, const std::optional<std::string>&) override {
        lines.push_back("social " + n + " " + a);
    }
};
struct Errors : vl::Object, vl::CrashReporter {
    std::vector<std::string> reports;
    void logNonFatalError(const std::optional<std::string>& m, const std::optional<std::string>&) override {
        reports.push_back(m.value_or(""));
    }
};
struct Analytics {
    std::shared_ptr<Hits> hits = std::make_shared<Hits>();
    std::shared_ptr<Errors> errors = std::make_shared<Errors>();
    void install(engine::App& app) {
        app.modules().installFactory(vl::modules::VLNatives::VLGoogleAnalytics, [h = hits](engine::App&) { return vl::Value(h); });
        app.modules().installFactory(vl::modules::VLCrashlytics, [e = errors](engine::App&) { return vl::Value(e); });
        app.get<vl::VLAnalytics>().initCollectingHits();
    }
};

}  // namespace legacy_testing
