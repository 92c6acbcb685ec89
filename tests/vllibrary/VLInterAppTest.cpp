// Inter-app links and signed data: the envelope (round trip, a tampered or foreign one refused,
// the device binding, the older digest accepted only as unverified, no key), the link format
// and its decoding on the receiving side, and opening another app (opened, or its store page).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLDataAuth.hpp"
#include "vllibrary/VLInterAppCommunication.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLURLSchemeHandler.hpp"

namespace {

using vl::Value;
namespace lib = vl::modules;

// The fixture's default key, so two InterApp objects made without arguments can verify each
// other's envelopes.
constexpr const char* kKey = "K3Y0FTHEMAKERSAPPS0123456789ABC";

// An app with its own resource directory, signing key and device id. Two of them built with equal
// or different arguments give a sender and a receiver that agree or differ in just the part a test
// is about.
struct InterApp {
    explicit InterApp(std::string key = kKey, std::string deviceId = "device-1") {
        // The temporary stream closes at the end of this statement, so the settings are on disk
        // before TestApp is built over the directory. The redirect test finds this bundle id and
        // app name again in the signed payload.
        std::ofstream(resources.file("VLBuildSettings.json")) << R"({"bundleId": "com.example.sender", "appName": "Sender"})";
        engine::AppOptions options;
        options.resourceDir = resources.path();
        t = std::make_unique<testing_support::TestApp>(options);
        (*t)->get<vl::DataAuthSettings>().key = std::move(key);
        (*t)->get<engine::DeviceInfo>().facts().deviceId = std::move(deviceId);
    }
    engine::App& app() { return **t; }
    vl::DataAuth& auth() { return app().get<vl::DataAuth>(); }
    // Declared before t and therefore destroyed after it, so the directory object outlives the app
    // that was given its path.
    testing_support::TempDir resources;
    std::unique_ptr<testing_support::TestApp> t;
};

// Tables compare by identity; their JSON texts by content.
std::string json(const Value& v) { return vl::encodeJson(v); }

// Each call builds new tables, so a test may change one result without touching another. The
// number, the non-ASCII name and the nested array take the JSON comparisons through number format,
// text encoding and nesting.
Value sample() { return Value::record({{"coins", 250}, {"name", "Zoë"}, {"levels", Value::array({1, 2, 3})}}); }

TEST(VLDataAuth, AnEnvelopeSurvivesTheLinkAndVerifies) {
    InterApp sender, receiver;
    const Value envelope = sender.auth().secureData(sample());
    // Both digests are hex text with two digits a byte: 64 digits are 32 bytes, and the 40 of
    // __hash are the 20 bytes of a SHA-1.
    EXPECT_EQ(envelope.get("__hmac").stringOr("").size(), 64u);
    EXPECT_EQ(envelope.get("__hash").stringOr("").size(), 40u);
    // Nothing that varies between calls, such as a time or a random number, may enter the
    // envelope, or the two texts would differ.
    EXPECT_EQ(json(sender.auth().secureData(sample())), json(envelope));  // the same data signs the same

    // Through the link text and back, on another App with the same key.
    const std::string link = sender.app().get<vl::URLSchemeHandler>().buildURL("other-app", envelope);
    const Value received = vl::URLSchemeHandler::decodeLink(link);
    auto check = receiver.auth().authenticateData(received);
    EXPECT_TRUE(check.verified);
    // The envelope carries a good __hash as well, yet the flag stays false: the older digest is
    // reported on when __hmac is nil, not beside a valid one.
    EXPECT_FALSE(check.legacyDigestMatches);
    EXPECT_EQ(json(check.data), json(sample()));
    EXPECT_FALSE(sender.app().console().contains(kKey));
}

// Each case edits a fresh copy of one good envelope and expects a refusal. The payload still comes
// back, so a caller has to look at verified before using data.
TEST(VLDataAuth, ATamperedOrForeignEnvelopeIsRefusedButItsDataReturned) {
    InterApp a;
    const Value good = a.auth().secureData(sample());
    auto tampered = [&](auto change) {
        // Encoding and decoding makes a deep copy. Tables are shared by reference, so a change
        // made directly on good would carry over into the following cases.
        Value e = vl::decodeJson(vl::encodeJson(good));
        change(e);
        return a.auth().authenticateData(e);
    };
    struct Case {
        const char* what;
        std::function<void(Value&)> change;
    } cases[] = {
        {"data changed", [](Value& e) { e.get("contents").get("data").set("coins", 251); }},
        {"member added", [](Value& e) { e.get("contents").get("data").set("extra", true); }},
        {"options added", [](Value& e) { e.get("contents").set("options", Value::record({{"deviceID", false}})); }},
        {"hmac one digit off",
         [](Value& e) {
             std::string h = e.get("__hmac").asString();
             // The digit is certain to change: a '0' becomes '1' and anything else becomes '0'.
             h[10] = h[10] == '0' ? '1' : '0';
             e.set("__hmac", h);
         }},
        {"hmac cut short", [](Value& e) { e.set("__hmac", e.get("__hmac").asString().substr(0, 63)); }},
        {"hmac upper case", [](Value& e) {
             std::string h = e.get("__hmac").asString();
             // The cast to unsigned char is needed because toupper is undefined for negative char
             // values. The case itself shows that the digest text is matched exactly, with its
             // letters in lower case.
             for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             e.set("__hmac", h);
         }},
        {"no contents", [](Value& e) { e.set("contents", Value()); }},
    };
    for (const Case& c : cases) {
        auto check = tampered(c.change);
        EXPECT_FALSE(check.verified) << c.what;
        // In the three hmac cases contents and __hash are untouched, so the older digest would
        // still match. It must not be reported, since a wrong __hmac may not fall back to it.
        EXPECT_FALSE(check.legacyDigestMatches) << c.what;
    }
    EXPECT_EQ(tampered([](Value& e) { e.get("contents").get("data").set("coins", 9999); }).data.get("coins"), Value(9999));

    // Signed with another key.
    InterApp foreign("ANOTHERKEY0000000000000000000000");
    EXPECT_FALSE(a.auth().authenticateData(foreign.auth().secureData(sample())).verified);
}

TEST(VLDataAuth, TheDeviceBindingHoldsOnTheSameDeviceOnly) {
    // All three share the key, so the device id is the one thing that can make other refuse the
    // envelope.
    InterApp here("K", "device-1"), same("K", "device-1"), other("K", "device-2");
    const Value options = Value::record({{"types", Value::record({{"deviceID", true}})}});
    const Value envelope = here.auth().secureData(sample(), options);
    // The request goes in under options.types and comes out under contents.options. That is inside
    // the part covered by the digest, so the receiver can rely on it to know that its own device
    // id has to take part.
    EXPECT_EQ(envelope.get("contents").get("options").get("deviceID"), Value(true));
    EXPECT_TRUE(same.auth().authenticateData(envelope).verified);
    EXPECT_FALSE(other.auth().authenticateData(envelope).verified);
    // Unbound, it verifies anywhere.
    EXPECT_TRUE(other.auth().authenticateData(here.auth().secureData(sample())).verified);
}

TEST(VLDataAuth, TheOlderDigestAloneIsNeverVerified) {
    InterApp a;
    Value envelope = a.auth().secureData(sample());
    envelope.set("__hmac", Value());  // what an older peer sends: the SHA-1 digest only
    auto check = a.auth().authenticateData(envelope);
    EXPECT_FALSE(check.verified);
    EXPECT_TRUE(check.legacyDigestMatches);
    EXPECT_EQ(json(check.data), json(sample()));
    // The older digest of key .. JSON text, as those peers compute it.
    EXPECT_EQ(envelope.get("__hash").asString(),
              engine::crypto::toHex(engine::crypto::sha1(std::string(kKey) + vl::encodeJson(envelope.get("contents")))));
    // get returns the shared inner table, so this edits the envelope in place while __hash keeps
    // its old value, and the older digest stops matching.
    envelope.get("contents").get("data").set("coins", 1);
    EXPECT_FALSE(a.auth().authenticateData(envelope).legacyDigestMatches);
}

TEST(VLDataAuth, WithoutAKeyNothingIsSignedOrVerified) {
    InterApp a("");
    // An envelope is still returned without a key. It has its contents but neither digest, and the
    // data can be read back from it at the end of the test.
    const Value envelope = a.auth().secureData(sample());
    EXPECT_TRUE(envelope.get("__hmac").isNil());
    EXPECT_TRUE(envelope.get("__hash").isNil());
    EXPECT_FALSE(a.auth().authenticateData(envelope).verified);
    EXPECT_TRUE(a.app().console().contains("WARNING : VLDataAuth"));
    // The dynamic face answers [verified, data].
    const Value face = vl::require(a.app(), "vllibrary.VLDataAuth");
    // Called through the module table, the result is one table indexed from 1: the verdict first,
    // the data second.
    const Value pair = face.get("authenticateData")(envelope);
    EXPECT_EQ(pair.get(1), Value(false));
    EXPECT_EQ(json(pair.get(2)), json(sample()));
}

TEST(VLURLSchemeHandler, LinksAreEscapedAndReceivedLinksAnnounced) {
    InterApp a;
    auto& handler = a.app().get<vl::URLSchemeHandler>();
    // The payload is encoded as JSON and then percent-escaped: {"a_b":"x y"} has its braces turned
    // into %7B and %7D, quotes into %22, the colon into %3A and the space into %20, while the
    // underscore stays.
    EXPECT_EQ(handler.buildURL("app", Value::record({{"a_b", "x y"}})), "app://vellorgames/data;%7B%22a_b%22%3A%22x%20y%22%7D");
    EXPECT_EQ(handler.buildURL("app", Value()), "app://vellorgames/data;%5B%5D");  // an empty table encodes as []

    std::vector<Value> posted;
    auto connection = vl::defaultNotificationCentre(a.app())
                          ->registerCallback(vl::URLSchemeHandler::kOpenedFromURL, Value(vl::Function([&](const vl::Args& args) {
                                                 posted.push_back(args.size() > 1 ? args[1] : Value());
                                                 return Value();
                                             })));
    // Unreadable JSON and an absent payload are both announced with an empty table. Text that is
    // no link at all is not announced, which the nil payload marks.
    struct Case {
        std::string url;
        Value payload;  // nil: ignored
    } cases[] = {
        {handler.buildURL("app", Value::record({{"k", "v?#;"}})), Value::record({{"k", "v?#;"}})},
        {"app://vellorgames/data;not%20json", Value::table()},
        {"app://vellorgames/data", Value::table()},
        {"not a url", Value()},
    };
    for (const Case& c : cases) {
        posted.clear();
        a.app().runtime().queueSystemEvent("applicationOpen", Value::record({{"url", c.url}}));
        // The system event is only queued above; the frame delivers it, so the checks have to come
        // after this step.
        a.app().runtime().advanceFrames(1);
        if (c.payload.isNil()) {
            EXPECT_TRUE(posted.empty()) << c.url;
        } else {
            ASSERT_EQ(posted.size(), 1u) << c.url;
            EXPECT_EQ(json(posted[0]), json(c.payload)) << c.url;
            EXPECT_EQ(json(handler.params()), json(c.payload)) << c.url;
        }
    }
}

// One object plays both analytics roles, as the tracker that receives hits and as the module that
// receives events, so a test can check both from one place.
struct Recorder : vl::Object, vl::AnalyticsTracker, vl::AnalyticsModule {
    std::vector<std::string> hits, events;
    void sendEventHit(const std::string& c, const std::string& a, const std::optional<std::string>&,
                      std::optional<double>) override {
        // Joins the first two arguments and drops the other two, which gives texts such as
        // "VL-Cross Promotion | Will open app : Sender".
        hits.push_back(c + " | " + a);
    }
    void track(const std::string& name, const Value& parameters) override {
        events.push_back(name + " " + vl::encodeJson(parameters));
    }
    void logPurchase(const std::string&, double, const std::string&) override {}
};

TEST(VLInterAppCommunication, OpensTheOtherAppOrItsStorePage) {
    for (bool installed : {true, false}) {
        InterApp a;
        auto ui = content_testing::installStorePage(a.app());
        // This answer decides the whole path: true means the link was opened by the other app,
        // false sends the user on to the store page.
        ui->setOpenUrlAnswer([installed](const std::string&) { return installed; });
        auto recorder = std::make_shared<Recorder>();
        a.app().modules().installFactory(lib::VLNatives::VLGoogleAnalytics,
                                         [recorder](engine::App&) { return Value(recorder); });
        a.app().get<vl::VLAnalytics>().addModule(recorder);
        a.app().get<vl::VLAnalytics>().initCollectingHits();
        a.app().modules().installFactory(lib::VLConfig::VLInterAppCommunicationConfig, [](engine::App&) {
            return Value::record({{"other", Value::record({{"scheme", "other-app"}, {"bundleID", "com.example.other"}})}});
        });
        auto& comm = a.app().get<vl::InterAppCommunication>();
        // An unknown name gives nullopt, which is distinct from false: false means that the link
        // was tried and did not open.
        EXPECT_EQ(comm.redirectTo("nobody", sample()), std::nullopt);
        EXPECT_TRUE(ui->openedUrls().empty());

        EXPECT_EQ(comm.redirectTo("other", sample()), std::optional<bool>(installed));
        ASSERT_EQ(ui->openedUrls().size(), 1u);
        // The same app can check its own link because signing and verifying use the same key.
        auto check = a.auth().authenticateData(vl::URLSchemeHandler::decodeLink(ui->openedUrls()[0]));
        EXPECT_TRUE(check.verified);
        // The caller's data is wrapped one level down, beside the sender's bundle id and app name,
        // and the signature covers all three.
        EXPECT_EQ(json(check.data), json(Value::record({{"data", sample()}, {"bundleId", "com.example.sender"}, {"appName", "Sender"}})));
        ASSERT_EQ(recorder->events.size(), 1u);
        EXPECT_EQ(recorder->events[0], std::string("vl_cross {\"vl_cross_schema\":\"other-app\",\"vl_cross_has_app\":") +
                                           (installed ? "true}" : "false}"));
        const bool hitSent = std::find(recorder->hits.begin(), recorder->hits.end(),
                                       "VL-Cross Promotion | Will open app : Sender") != recorder->hits.end();
        // The event above is tracked either way, but this hit belongs to the store page path and
        // is absent when the other app opened.
        EXPECT_EQ(hitSent, !installed);
        EXPECT_EQ(content_testing::storePages(*ui).size(), installed ? 0u : 1u);
    }
}

}  // namespace
