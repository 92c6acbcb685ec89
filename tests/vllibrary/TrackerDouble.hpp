#pragma once
// The analytics tracker bridge as a test sees it: the native module VLNatives.VLGoogleAnalytics
// of a phone, here an object that keeps every call it receives as one line
// ("event VL-General Install 2.1 -", "-" for an absent label or value).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace analytics_testing {

inline std::string opt(const std::optional<std::string>& s) { return s ? *s : "-"; }
inline std::string opt(std::optional<double> n) { return n ? vl::formatNumber(*n) : "-"; }

struct RecordingTracker : vl::Object, vl::AnalyticsTracker {
    std::vector<std::string> calls;
    void newTracker(const std::string& id) override { calls.push_back("newTracker " + id); }
    void setScreenName(const std::string& name) override { calls.push_back("screen " + name); }
    void sendViewHit() override { calls.push_back("view"); }
    void setSampleRate(double rate) override { calls.push_back("sampleRate " + vl::formatNumber(rate)); }
    void sendSocialHit(const std::string& n, const std::string& a, const std::optional<std::string>& t) override {
        calls.push_back("social " + n + " " + a + " " + opt(t));
    }
    void sendTimingHit(const std::string& c, double v, const std::string& n, const std::string& l) override {
        calls.push_back("timing " + c + " " + vl::formatNumber(v) + " " + n + " " + l);
    }
    void sendEventHit(const std::string& c, const std::string& a, const std::optional<std::string>& l,
                      std::optional<double> v) override {
        calls.push_back("event " + c + " " + a + " " + opt(l) + " " + opt(v));
    }
    void sendPurchaseHit(const std::string& id, double price, const std::string& currency) override {
        calls.push_back("purchase " + id + " " + vl::formatNumber(price) + " " + currency);
    }

    // Installs the tracker as the App's native tracker bridge (before the facade loads).
    static std::shared_ptr<RecordingTracker> install(engine::App& app) {
        auto tracker = std::make_shared<RecordingTracker>();
        app.modules().installFactory(vl::modules::VLNatives::VLGoogleAnalytics,
                                     [tracker](engine::App&) { return vl::Value(tracker); });
        return tracker;
    }
};

}  // namespace analytics_testing
