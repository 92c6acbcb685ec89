// The library's platform requests end with the module that made them: a module that leaves its
// slot with an answer on the way hears nothing of it (and, for a request it keeps the connection
// of, the request ends with it). With the module kept, the same answer reaches it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Drivers.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/HttpDouble.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLActivityIndicator.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLGeolocation.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLInternet.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRemoteJson.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using engine::App;
using vl::Value;

// One body every module below takes as a good answer.
constexpr const char* kBody = R"({"country": "PT", "nativeSampleRate": 20, "deviceSampleRate": 100})";
// Every address the tests hand to a module starts with this, so the single route in holdingHttp
// catches all their requests.
constexpr const char* kService = "http://service.example/";

// The analytics facade with a configuration, so that it downloads its information and listens.
void loadAnalytics(App& app) {
    // The store flag and the configuration must be in place before the facade is fetched, because
    // its first fetch creates it and starts its download.
    vl::VLStore(app).google = true;
    app.modules().installFactory(vl::modules::VLConfig::VLAnalyticsConfig, [](App&) {
        return Value::record({{"propertyId", "UA-1"}, {"url", std::string(kService) + "analytics.json"}});
    });
    app.get<vl::VLAnalytics>();
}

// Call this before the module under test is loaded, or its request goes to whatever client the app
// had until then. The app and the test share the double: the app sends through it, the test looks
// at the held requests and answers them.
std::shared_ptr<engine::HttpDouble> holdingHttp(App& app) {
    auto http = std::make_shared<engine::HttpDouble>(app);
    http->route(kService, engine::HttpDouble::Reply::held());
    app.put<engine::Http>(http);
    return http;
}

// One row of the table test. The function that start returns is called after release may have
// dropped the module, so it must rest only on the app or on state it owns itself.
struct Case {
    const char* module;
    // Loads the module, which starts its request; answers whether an answer reached it.
    std::function<std::function<bool()>(App& app)> start;
    // The module leaves its slot.
    std::function<void(App& app)> release;
};

std::vector<Case> cases() {
    return {
        {"VLInternet",
         [](App& app) -> std::function<bool()> {
             // The address has to be set first, since loading the module sends the request at
             // once.
             app.get<vl::ServiceAddresses>().connectivityProbe = std::string(kService) + "probe";
             vl::require(app, vl::libModule(app, vl::modules::VLInternet));
             // The global stays nil until the probe is answered, so its mere presence is the sign,
             // whatever its value.
             return [&app] { return !vl::global(app, "internet").isNil(); };
         },
         [](App& app) { app.put<vl::Internet>(nullptr); }},
        {"VLGeolocation",
         [](App& app) -> std::function<bool()> {
             app.get<vl::ServiceAddresses>().geolocation = std::string(kService) + "country";
             Value manager = vl::require(app, vl::libModule(app, vl::modules::VLGeolocation));
             // The counter is shared because both the listener and the returned function outlive
             // this lambda; a local int would be gone by the time they use it.
             auto heard = std::make_shared<int>(0);
             const Value listener(vl::Function([heard](const vl::Args&) {
                 ++*heard;
                 return Value();
             }));
             // The listener is registered with the request still held, so the count can rise only
             // through the later answer.
             manager.get("register").call(
                 {manager, Value::record({{"valueChanged", Value::record({{"currentLocale", listener}})}})});
             return [heard] { return *heard > 0; };
         },
         [](App& app) { app.put<vl::Geolocation>(nullptr); }},
        {"VLAnalytics",
         [](App& app) -> std::function<bool()> {
             loadAnalytics(app);
             // The sign is the sampling record in the settings file, which lives in a slot of its
             // own and can still be read when the facade has gone.
             return [&app] { return app.get<vl::VLSettingsFile>().read(std::string(vl::VLAnalytics::kSamplingRecordKey)).isTable(); };
         },
         [](App& app) { app.put<vl::VLAnalytics>(nullptr); }},
        {"VLRemoteJson",
         [](App& app) -> std::function<bool()> {
             auto heard = std::make_shared<int>(0);
             vl::RemoteJsonRequest r;
             r.url = std::string(kService) + "document.json";
             // Success and error both count, so a module that has gone may not report its end as a
             // failure either.
             r.success = [heard](const Value&, const std::string&) { ++*heard; };
             r.error = [heard](const std::string&) { ++*heard; };
             app.get<vl::RemoteJson>().download(std::move(r));
             return [heard] { return *heard > 0; };
         },
         [](App& app) { app.put<vl::RemoteJson>(nullptr); }},
    };
}

TEST(LibraryPlatformAnswers, AModuleGoneWithItsRequestOnTheWayHearsNothing) {
    for (const Case& c : cases()) {
        // The kept run proves that the answer would have been heard. Without it, the silence of
        // the other run could come from a wrong address or body.
        for (const bool stays : {true, false}) {
            SCOPED_TRACE(std::string(c.module) + (stays ? ", kept" : ", gone"));
            testing_support::TestApp t;
            auto http = holdingHttp(*t);
            const auto heard = c.start(*t);
            // An ASSERT, because without a held request the loop below would answer nothing and
            // the run for the gone module would pass without testing anything.
            ASSERT_EQ(http->held().size(), 1u);
            // Released between the request and its answer, which is the moment the whole test is
            // about.
            if (!stays) c.release(*t);
            // Where the request ended with its module, the held list is empty and nothing is sent.
            // Otherwise the answer does go out and has to find no one listening.
            for (engine::HttpRequestId id : http->held()) http->answer(id, engine::HttpDouble::Reply::ok(kBody));
            // A few frames give an answer that is delivered through the runtime time to arrive
            // before the check.
            t->runtime().advanceFrames(3);
            EXPECT_EQ(heard(), stays);
            EXPECT_EQ(http->pending(), 0u);  // answered, or ended with its module
        }
    }
}

TEST(LibraryPlatformAnswers, ANewerCountryLookupReplacesOneStillOnTheWay) {
    testing_support::TestApp t;
    auto http = holdingHttp(*t);
    t->get<vl::ServiceAddresses>().geolocation = std::string(kService) + "country";
    auto& geo = t->get<vl::Geolocation>();
    // Fetching the module above already sent one lookup, so this call makes the second while the
    // first is still unanswered.
    geo.updateGeolocation();
    ASSERT_EQ(http->requests().size(), 2u);
    ASSERT_EQ(http->held().size(), 1u);  // only the newer one waits
    // Request numbers follow one another, so the one before the held number is the replaced
    // lookup. Answering it returns false, as it no longer waits, and FR cannot overwrite PT.
    EXPECT_FALSE(http->answer(http->held()[0] - 1, engine::HttpDouble::Reply::ok(R"({"country": "FR"})")));
    http->answer(http->held()[0], engine::HttpDouble::Reply::ok(R"({"country": "PT"})"));
    t->runtime().advanceFrames(2);
    EXPECT_EQ(geo.getCurrentGeolocation().value_or(""), "PT");
}

TEST(LibraryPlatformAnswers, TheAnalyticsClosingTimeIsClearedOnlyByAFacadeStillThere) {
    for (const bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "kept" : "gone");
        testing_support::TestApp t;
        const std::string key(vl::VLAnalytics::kLastClosedAppTimeKey);
        // Written before the facade exists, as if left by an earlier session; the test is about
        // who removes it.
        t->get<vl::VLSettingsFile>().write(key, Value(12.0));
        holdingHttp(*t);
        loadAnalytics(*t);
        t->runtime().dispatchEvent(engine::SystemEvent{"applicationOpen"});
        // The facade goes after it has heard the event but before the clock moves, so the clearing
        // is still ahead.
        if (!stays) t->put<vl::VLAnalytics>(nullptr);
        t->runtime().advanceTime(200);
        // With the facade kept, the entry is gone after 200 ms; with the facade dropped, the 12
        // stays in the file.
        EXPECT_EQ(t->get<vl::VLSettingsFile>().read(key).isNil(), stays);
        // No timer may be left in either run: it has fired, or it was cancelled together with its
        // facade.
        EXPECT_EQ(t->runtime().timerCount(), 0u);
    }
}

TEST(LibraryPlatformAnswers, TheIndicatorsReplacementAndTheExitAlertEndWithTheirModules) {
    testing_support::TestApp t;
    auto ui = std::make_shared<engine::NativeUiDouble>(*t);
    t->put<engine::NativeUi>(ui);
    t->get<vl::ActivityIndicator>().replaceNative();
    EXPECT_TRUE(ui->activityIndicatorReplaced());
    // Putting null in the slot destroys the module, and its end must give the indicator back to
    // the engine.
    t->put<vl::ActivityIndicator>(nullptr);
    EXPECT_FALSE(ui->activityIndicatorReplaced());
    ui->setActivityIndicator(true);
    EXPECT_TRUE(ui->activityIndicatorVisible());  // the engine's own again

    t->get<vl::BackKeyListeners>().confirmExitListener().call();  // the back key on the home screen
    ASSERT_EQ(ui->alertCount(), 1u);
    t->put<vl::BackKeyListeners>(nullptr);
    // The click still finds the alert and returns true, so the exit that is not requested below is
    // due to the missing module and not to a missing button.
    EXPECT_TRUE(ui->clickAlertButton(1));  // "Leave", answered after the module went
    t->runtime().advanceFrames(2);
    EXPECT_FALSE(engine::exitRequested(*t));
}

}  // namespace
