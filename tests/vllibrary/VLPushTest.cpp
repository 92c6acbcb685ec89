// Remote notifications over the native UI and HTTP doubles: the device-token registration (its
// request, and nothing without the key and secret, which are never printed), the link of an
// alert text (web link, try phrase, a configured pattern, nothing), and the player asked before
// any link opens, in front or in the background.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/platform/HttpDouble.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLPush.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace {

using vl::Value;
namespace lib = vl::modules;

// An application with doubles for the native UI and HTTP. The addresses, the doubles and the
// configuration are put in place first and the push module is required last, so it never meets the
// real services. A nil configuration installs no configuration module.
struct PushApp {
    explicit PushApp(Value config = Value::record({{"appKey", "KEY"}, {"appSecret", "SECRET"}})) {
        ui = std::make_shared<engine::NativeUiDouble>(*t);
        t->put<engine::NativeUi>(ui);
        http = std::make_shared<engine::HttpDouble>(*t);
        http->route("", engine::HttpDouble::Reply::ok(""));
        t->put<engine::Http>(http);
        t->get<vl::ServiceAddresses>().pushService = "http://127.0.0.1:9";
        t->get<vl::ServiceAddresses>().makerShortLinks = "http://short.test/";
        if (!config.isNil())
            t->modules().installFactory(lib::VLConfig::VLPushConfig, [config](engine::App&) { return config; });
        module = vl::require(*t, "vllibrary.VLPush");
    }
    // Adds the event name the callers leave out, dispatches the event, then runs one frame before
    // the test looks at the result.
    void notify(Value event) {
        event.set("name", "notification");
        t->runtime().dispatchEvent(event);
        t->runtime().advanceFrames(1);
    }
    void push(const std::string& alert, const std::string& state) {
        notify(Value::record({{"type", "remote"}, {"alert", alert}, {"applicationState", state}}));
    }
    // Declared first, since both doubles are built on this application and must be destroyed
    // before it.
    testing_support::TestApp t;
    std::shared_ptr<engine::NativeUiDouble> ui;
    std::shared_ptr<engine::HttpDouble> http;
    Value module;
};

TEST(VLPush, ARegisteredTokenIsPutToThePushServiceWithBasicAuthorization) {
    PushApp a;
    ASSERT_FALSE(a.module.isNil());
    // The token holds a space and a slash on purpose. They must arrive as %20 and %2F, otherwise
    // the slash would split the token into two path segments.
    a.notify(Value::record({{"type", "remoteRegistration"}, {"token", "ab cd/1"}}));
    ASSERT_EQ(a.http->requests().size(), 1u);
    const auto& r = a.http->requests()[0];
    EXPECT_EQ(r.method, "PUT");
    EXPECT_EQ(r.url, "http://127.0.0.1:9/api/device_tokens/ab%20cd%2F1");
    EXPECT_TRUE(r.body.empty());
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].name, "Authorization");
    EXPECT_EQ(r.headers[0].value, "Basic " + engine::crypto::base64Encode("KEY:SECRET"));
    EXPECT_FALSE(a.t->console().contains("SECRET"));
}

TEST(VLPush, WithoutKeyAndSecretNothingIsSentAndOneWarningIsPrinted) {
    // The first configuration is missing altogether and the second has a key but no secret. Both
    // count as incomplete.
    for (const Value& config : {Value(), Value::record({{"appKey", "KEY"}})}) {
        PushApp a(config);
        a.notify(Value::record({{"type", "remoteRegistration"}, {"token", "t1"}}));
        // A second registration in the same application must add neither a request nor another
        // warning.
        a.notify(Value::record({{"type", "remoteRegistration"}, {"token", "t2"}}));
        EXPECT_TRUE(a.http->requests().empty());
        int warnings = 0;
        // Only lines that begin with the warning text are counted, each adding 1 to the sum.
        for (const auto& line : a.t->console().lines()) warnings += line.find("WARNING : VLPush") == 0;
        EXPECT_EQ(warnings, 1);
        EXPECT_FALSE(a.t->console().contains("KEY"));
    }
}

TEST(VLPush, TheLinkOfAnAlertText) {
    struct Case {
        const char* alert;
        const char* link;  // nullptr: none
    } cases[] = {
        {"New levels at http://example.test/levels?x=1 now", "http://example.test/levels?x=1"},
        {"Secure https://example.test/a", "https://example.test/a"},
        {"Both http://first.test and Try Second", "http://first.test"},
        {"http:// alone, try This One", "http://short.test/try-this-one"},
        {"Try Zozad Orav Now, it is free", "http://short.test/try-zozad-orav-now"},
        {"You should TRY  our\tgame", "http://short.test/try--our-game"},
        {"Visit our country store", nullptr},  // "try" inside a word is no phrase
        {"Nothing to see here.", nullptr},
        {"", nullptr},
    };
    PushApp a;
    auto& push = a.t->get<vl::Push>();
    for (const Case& c : cases) {
        auto link = push.linkOf(c.alert);
        if (c.link) {
            ASSERT_TRUE(link) << c.alert;
            EXPECT_EQ(*link, c.link) << c.alert;
        } else {
            // The link is read only when the check fails, that is when there is one, so an empty
            // optional is never dereferenced.
            EXPECT_FALSE(link) << c.alert << " -> " << *link;
        }
    }
}

TEST(VLPush, AConfiguredPatternAndBaseMakeThePhraseLink) {
    // Only the captured group reaches the link: "play Sky Hopper" captures "Sky Hopper", which
    // becomes "sky-hopper" behind the configured base. No key or secret is given, as links do not
    // need them.
    PushApp a(Value::record({{"linkRegex", "play (\\w+ \\w+)"}, {"linkBaseURL", "https://go.test/"}}));
    auto& push = a.t->get<vl::Push>();
    EXPECT_EQ(push.linkOf("Come play Sky Hopper today").value_or(""), "https://go.test/sky-hopper");
    // A configured pattern replaces the built-in try phrase and is not added to it.
    EXPECT_FALSE(push.linkOf("Try it now"));
    // A pattern that does not compile must give no link and a warning, and must not raise an
    // error.
    PushApp bad(Value::record({{"linkRegex", "(unclosed"}}));
    EXPECT_FALSE(bad.t->get<vl::Push>().linkOf("(unclosed thing"));
    EXPECT_TRUE(bad.t->console().contains("WARNING : VLPush : linkOf"));
}

TEST(VLPush, ALinkOpensOnlyAfterThePlayerChoosesView) {
    // Each application state is combined with each answer in a fresh application, so no alert or
    // opened link carries over between the six runs.
    for (const char* state : {"active", "inactive", "background"}) {
        for (const char* button : {"Close", "View"}) {
            PushApp a;
            a.push("Try Zozad Orav Now, it is free", state);
            ASSERT_NE(a.ui->currentAlert(), nullptr) << state;
            EXPECT_EQ(a.ui->currentAlert()->title, "Push Alert");
            EXPECT_EQ(a.ui->currentAlert()->message, "Try Zozad Orav Now, it is free");
            EXPECT_TRUE(a.ui->openedUrls().empty()) << "nothing opens before the player answers";
            ASSERT_TRUE(a.ui->clickAlertButton(button));
            a.t->runtime().advanceFrames(1);
            if (std::string(button) == "View") {
                ASSERT_EQ(a.ui->openedUrls().size(), 1u) << state;
                EXPECT_EQ(a.ui->openedUrls()[0], "http://short.test/try-zozad-orav-now");
            } else {
                EXPECT_TRUE(a.ui->openedUrls().empty()) << state;
            }
        }
    }
}

TEST(VLPush, ATextWithoutALinkShowsAndOpensNothing) {
    PushApp a;
    // Without a link there is nothing to ask the player, so not even the alert appears.
    a.push("Your lives are full again.", "background");
    EXPECT_EQ(a.ui->currentAlert(), nullptr);
    EXPECT_TRUE(a.ui->openedUrls().empty());
}

}  // namespace
