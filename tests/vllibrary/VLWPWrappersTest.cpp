// The Windows Phone bridges over a scripted host: the AdX factory's numbered instances and their
// message names, the InMobi and Vmax bridges' differences, the news each registration listens
// to, and the Facebook bridge, alone and as the Facebook client's backend on Windows Phone (with
// the host answering from inside its calls). Each bridge is called as an ad adapter or the
// client calls it: through the typed bridge to natives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/HostDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNative.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLWPWrappers/WPFacebookWrapper.hpp"

namespace {

namespace lib = vl::modules;
using engine::HostDouble;
using vl::Native;
using vl::Value;
using Lines = std::vector<std::string>;

struct Host {
    Host() { host->returns("WPAdx-1-callHasInterstitialReady", true); }
    // A bridge module of the library, bound as its adapter binds it.
    Native bridge(engine::ModuleId id) {
        return Native(*t, std::string(id.local()), vl::require(*t, vl::libModule(*t, id)));
    }
    // A module that the loader finds by name (an AdX instance).
    Native loaded(const std::string& name) { return Native(*t, name, vl::require(*t, name)); }
    // A loaded callback that records the value it gets.
    std::function<void(const Value&)> recorder(const std::string& who) {
        return [this, who](const Value& loaded) { heard.push_back(who + " " + loaded.toString()); };
    }
    testing_support::TestApp t;
    std::shared_ptr<HostDouble> host = HostDouble::attach(*t);
    Lines heard;
};

TEST(WPAdBridges, AdxInstancesAreNumberedAndSpeakUnderTheirOwnNames) {
    Host h;
    Native factory = h.bridge(lib::VLWPWrappers::AdxFactoryWrapper);
    EXPECT_EQ(factory.call<std::string>("new"), std::optional<std::string>("WPAdx-1"));
    EXPECT_EQ(factory.call<std::string>("new"), std::optional<std::string>("WPAdx-2"));
    ASSERT_EQ(h.host->callsOf("WP8AdxFactory-new").size(), 2u);
    EXPECT_EQ(h.host->callsOf("WP8AdxFactory-new")[1].get("instanceName"), Value("WPAdx-2"));

    Native first = h.loaded("WPAdx-1"), second = h.loaded("WPAdx-2");
    ASSERT_TRUE(first.present() && second.present());
    EXPECT_TRUE(h.t->console().lines().empty());  // the loader's try of a legacy "-2" version is silent
    second.call("init", "banner-2", "inter-2");
    first.call("init", "banner-1");  // an absent id leaves its field out
    first.call("registerBannerLoadedCallback", h.recorder("first"));
    second.call("registerBannerLoadedCallback", h.recorder("second"));
    first.call("showBanner", 10, 20, "phone");
    EXPECT_EQ(h.host->callNames(), (Lines{"WP8AdxFactory-new", "WP8AdxFactory-new", "WPAdx-2-callInit",
                                          "WPAdx-1-callInit", "WPAdx-1-callShowBanner"}));
    EXPECT_EQ(vl::encodeJson(h.host->last("WPAdx-2-callInit")),
              R"({"name":"WPAdx-2-callInit","bannerId":"banner-2","interstitialId":"inter-2"})");
    EXPECT_EQ(vl::encodeJson(h.host->last("WPAdx-1-callInit")), R"({"name":"WPAdx-1-callInit","bannerId":"banner-1"})");
    EXPECT_EQ(vl::encodeJson(h.host->last("WPAdx-1-callShowBanner")),
              R"({"name":"WPAdx-1-callShowBanner","x":10,"y":20,"onPhone":"phone"})");

    h.host->send("WPAdx-2-bannerLoadedEvent", Value::record({{"success", true}}));
    EXPECT_EQ(h.heard, Lines{"second true"});  // the first instance does not hear the second's news

    // The host's readiness comes back as it is; an instance has only the operations and its id.
    EXPECT_EQ(first.call<Value>("hasInterstitialReady"), std::optional<Value>(Value(true)));
    EXPECT_EQ(second.call<Value>("hasInterstitialReady"), std::optional<Value>(Value()));
    EXPECT_EQ(first.module().get("id"), Value(1));
    EXPECT_TRUE(first.module().get("isAvailable").isNil());
    EXPECT_FALSE(first.offers("isAvailable"));
}

TEST(WPAdBridges, InMobiAndVmaxDifferInTheirInitTheirBannerNewsAndTheSizeField) {
    Host h;
    Native inmobi = h.bridge(lib::VLWPWrappers::InMobiWrapper), vmax = h.bridge(lib::VLWPWrappers::VmaxWrapper);
    inmobi.call("init", "app-7");
    vmax.call("init", "b", "i");
    inmobi.call("showBanner", 1, 2, "smallBanner");
    vmax.call("showBanner", 1, 2, "phone");
    EXPECT_EQ(vl::encodeJson(h.host->last("WP8InMobi-callInit")), R"({"name":"WP8InMobi-callInit","appId":"app-7"})");
    EXPECT_EQ(vl::encodeJson(h.host->last("WP8InMobi-callShowBanner")),
              R"({"name":"WP8InMobi-callShowBanner","x":1,"y":2,"onPhone":"smallBanner"})");
    EXPECT_EQ(vl::encodeJson(h.host->last("WP8Vmax-callShowBanner")),
              R"({"name":"WP8Vmax-callShowBanner","x":1,"y":2})");

    inmobi.call("registerBannerLoadedCallback", h.recorder("inmobi"));
    vmax.call("registerBannerLoadedCallback", h.recorder("vmax"));
    h.host->send("WP8InMobi-bannerLoadedEvent", Value::record({{"type", "banner"}}));
    h.host->send("WP8InMobi-bannerLoadedEvent", Value::record({{"success", true}}));
    h.host->send("WP8Vmax-bannerLoadedEvent", Value::record({{"type", "banner"}}));
    h.host->send("WP8Vmax-bannerLoadedEvent", Value::record({{"success", false}}));
    EXPECT_EQ(h.heard, (Lines{"inmobi banner", "inmobi nil", "vmax nil", "vmax false"}));

    // The closed, block and click listeners get the whole news, and their answer is the host's.
    h.heard.clear();
    auto listener = [&](const char* who) {
        return [&h, who](const Value& news) {
            h.heard.push_back(std::string(who) + " " + news.get("name").toString());
            return Value(who);
        };
    };
    inmobi.call("registerInterstitialClosedCallback", listener("closed"));
    vmax.call("registerBlockInterface", listener("block"));
    inmobi.call("registerDidClickCallback", listener("click"));
    inmobi.call("registerInterstitialLoadedCallback", h.recorder("loaded"));
    EXPECT_EQ(h.host->send("WP8InMobi-didCloseEvent"), Value("closed"));
    EXPECT_EQ(h.host->send("WP8Vmax-willBlockUiEvent"), Value("block"));
    EXPECT_EQ(h.host->send("WP8InMobi-didClickEvent"), Value("click"));
    EXPECT_TRUE(h.host->send("WP8InMobi-interstitialLoadedEvent", Value::record({{"success", true}})).isNil());
    EXPECT_TRUE(h.host->send("WP8InMobi-interstitialClosed").isNil());  // AdX's name, not InMobi's
    EXPECT_EQ(h.heard, (Lines{"closed WP8InMobi-didCloseEvent", "block WP8Vmax-willBlockUiEvent",
                              "click WP8InMobi-didClickEvent", "loaded true"}));

    // Every other call of the set, with its fields.
    vmax.call("setAutorefresh", false);
    vmax.call("interstitialEnabled", true);
    vmax.call("cacheInterstitial");
    vmax.call("showInterstitial");
    vmax.call("hideBanner");
    EXPECT_EQ(vl::encodeJson(h.host->last("WP8Vmax-callSetAutorefresh")),
              R"({"name":"WP8Vmax-callSetAutorefresh","enabled":false})");
    EXPECT_EQ(vl::encodeJson(h.host->last("WP8Vmax-callSetInterstitialEnabled")),
              R"({"name":"WP8Vmax-callSetInterstitialEnabled","enabled":true})");
    for (const char* name : {"WP8Vmax-callCacheInterstitial", "WP8Vmax-callShowInterstitial", "WP8Vmax-callHideBanner"})
        EXPECT_EQ(vl::encodeJson(h.host->last(name)), std::string(R"({"name":")") + name + R"("})");
}

// The Facebook bridge alone.
TEST(WPFacebookWrapper, EachOperationIsOneCallAndTheTokenIsRebuilt) {
    Host h;
    h.t->modules().installFactory(lib::VLConfig::VLFBConfig, [](engine::App&) {
        return Value::record({{"appId", "FB-APP"}});
    });
    Native fb = h.bridge(lib::VLWPWrappers::WPFacebookWrapper);
    h.host->returns("WP8-WPFacebookWrapper.login", "accepted");
    EXPECT_EQ(fb.call<Value>("login", Value::array({"public_profile"})), std::optional<Value>(Value("accepted")));
    EXPECT_EQ(vl::encodeJson(h.host->last("WP8-WPFacebookWrapper.login")),
              R"({"name":"WP8-WPFacebookWrapper.login","appId":"FB-APP","permissions":["public_profile"]})");
    fb.call("logout", "ignored", 3);
    EXPECT_EQ(vl::encodeJson(h.host->last("WP8-WPFacebookWrapper.logout")),
              R"({"name":"WP8-WPFacebookWrapper.logout"})");
    fb.call("request", "me/friends?limit=2", "GET", Value::record({{"fields", "name"}}));
    EXPECT_EQ(
        vl::encodeJson(h.host->last("WP8-WPFacebookWrapper.request")),
        R"({"name":"WP8-WPFacebookWrapper.request","path":"me/friends?limit=2","httpMethod":"GET",)"
        R"("params":{"fields":"name"}})");
    fb.call("showDialog", "feed", Value::record({{"caption", "c"}}), [](const Value&) {});
    EXPECT_EQ(vl::encodeJson(h.host->last("WP8-WPFacebookWrapper.showDialog")),
              R"({"name":"WP8-WPFacebookWrapper.showDialog","action":"feed","params":{"caption":"c"}})");

    // No answer, or one without a token: nobody is logged in.
    EXPECT_EQ(fb.call<Value>("getCurrentAccessToken"), std::optional<Value>(Value()));
    h.host->returns("WP8-WPFacebookWrapper.getCurrentAccessToken", Value::record({{"expirationDate", 5}}));
    EXPECT_EQ(fb.call<Value>("getCurrentAccessToken"), std::optional<Value>(Value()));
    h.host->returns("WP8-WPFacebookWrapper.getCurrentAccessToken",
                    Value::record({{"token", "abc"}, {"grantedPermissions", Value::table()}, {"extra", 1}}));
    const Value token = fb.call<Value>("getCurrentAccessToken").value();
    EXPECT_EQ(vl::encodeJson(token), R"({"token":"abc","grantedPermissions":[]})");

    // The relay: news before the client's listener is dropped; afterwards it is handed on whole.
    auto& wrapper = h.t->get<vl::WPFacebookWrapper>();
    EXPECT_TRUE(h.host->send("WP8-WPFacebookWrapper.listener", Value::record({{"type", "session"}})).isNil());
    std::vector<Value> relayed;
    wrapper.setFBConnectListener([&](const Value& e) { relayed.push_back(e); });
    EXPECT_TRUE(h.host
                    ->send("WP8-WPFacebookWrapper.listener",
                           Value::record({{"type", "request"}, {"response", "{}"}, {"more", 1}}))
                    .isNil());
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0].get("more"), Value(1));
    EXPECT_EQ(relayed[0].get("name"), Value("WP8-WPFacebookWrapper.listener"));
}

// The Facebook client on Windows Phone: its backend is the bridge, and the host may report an
// outcome from inside the call that asked for it.
TEST(WPFacebookWrapper, TheClientRunsOverTheHostEvenWhenItAnswersInsideACall) {
    Host h;
    h.t->get<engine::DeviceInfo>().facts().platformName = "winphone";
    Value token;
    auto relay = [&](Value event) { h.host->send("WP8-WPFacebookWrapper.listener", event); };
    h.host->on("WP8-WPFacebookWrapper.getCurrentAccessToken", [&](const vl::Args&) { return token; });
    h.host->on("WP8-WPFacebookWrapper.login", [&](const vl::Args&) {
        token = Value::record({{"token", "t"}, {"grantedPermissions", Value::array({"public_profile"})}});
        relay(Value::record({{"type", "session"}, {"phase", "login"}}));
        return Value();
    });
    h.host->on("WP8-WPFacebookWrapper.request", [&](const vl::Args&) {
        relay(Value::record({{"type", "request"}, {"response", R"({"name":"Player"})"}}));
        return Value();
    });
    auto& fb = h.t->get<vl::VLFB>();
    EXPECT_NE(dynamic_cast<vl::WPFacebookWrapper*>(&fb.backend()), nullptr);
    std::vector<Value> got;
    fb.getUserInfo({.callback = [&](const Value& user) { got.push_back(user); }});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].get("name"), Value("Player"));
    EXPECT_TRUE(fb.didLogin());
    EXPECT_EQ(fb.inFlight(), nullptr);
    EXPECT_EQ(h.host->callNames(),
              (Lines{"WP8-WPFacebookWrapper.getCurrentAccessToken", "WP8-WPFacebookWrapper.login",
                     "WP8-WPFacebookWrapper.getCurrentAccessToken", "WP8-WPFacebookWrapper.request"}));

    // A host that never reports: the client's time-out ends the request.
    h.host->without("WP8-WPFacebookWrapper.request");
    got.clear();
    fb.getUserInfo({.callback = [&](const Value& user) { got.push_back(user); }});
    h.t->runtime().advanceTime(30010);
    EXPECT_EQ(got, std::vector<Value>{Value(false)});
}

}  // namespace
