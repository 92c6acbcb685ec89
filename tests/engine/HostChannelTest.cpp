// The host channel: calls with and without a host to answer them, and news to the app's
// listeners (order, the answer that goes back, listeners that end by their connection or owner,
// one added while news is delivered).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/platform/HostChannel.hpp"
#include "engine/platform/HostDouble.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::HostChannel;
using engine::HostDouble;
using vl::Value;

// Builds a message that carries nothing but the name, which is what selects the handler.
Value named(const char* name) { return Value::record({{"name", name}}); }

TEST(HostChannel, ACallIsAnsweredOnlyByAHostThatHandlesItsName) {
    testing_support::TestApp t;
    auto& channel = t->get<HostChannel>();
    EXPECT_FALSE(channel.hosted());
    EXPECT_FALSE(channel.call(named("WP8-getAnonId")).has_value());

    auto host = HostDouble::attach(*t);
    host->returns("WP8-getAnonId", "anon-1").returns("WP8-rateApp");  // nil is an answer too
    // The handler gets the whole message as its first argument, so the answer is true only if xMin
    // arrived as 0.
    host->on("WP8-Display.TryCaptureScreen", [](const vl::Args& a) { return Value(a.at(0).get("xMin") == Value(0)); });
    EXPECT_EQ(channel.call(named("WP8-getAnonId")), std::optional<Value>(Value("anon-1")));
    // Two different results: an optional holding nil is an answer, while an empty optional means
    // that nobody took the call.
    EXPECT_EQ(channel.call(named("WP8-rateApp")), std::optional<Value>(Value()));
    EXPECT_FALSE(channel.call(named("WP8-WPMoreGames")).has_value());
    EXPECT_EQ(channel.call(Value::record({{"name", "WP8-Display.TryCaptureScreen"}, {"xMin", 0}})),
              std::optional<Value>(Value(true)));
    // The log includes WP8-WPMoreGames, which got no answer: the host records a call before it is
    // known whether a handler exists.
    EXPECT_EQ(host->callNames(), (std::vector<std::string>{"WP8-getAnonId", "WP8-rateApp", "WP8-WPMoreGames",
                                                           "WP8-Display.TryCaptureScreen"}));
    host->without("WP8-getAnonId");
    EXPECT_FALSE(channel.call(named("WP8-getAnonId")).has_value());

    // The double is still alive and still has an answer for WP8-rateApp, but a channel without a
    // host gives an empty result.
    channel.attach(nullptr);
    EXPECT_FALSE(channel.call(named("WP8-rateApp")).has_value());
}

TEST(HostChannel, NewsReachesTheLiveListenersOfItsNameInOrder) {
    testing_support::TestApp t;
    auto& channel = t->get<HostChannel>();
    auto host = HostDouble::attach(*t);
    std::vector<std::string> heard;
    // The returned listener outlives this call, so who and answer are captured by value; heard
    // belongs to the test and is captured by reference.
    auto listener = [&](const char* who, Value answer) {
        return engine::HostListener([&heard, who, answer](const Value& news) {
            heard.push_back(std::string(who) + " " + news.get("success").toString());
            return answer;
        });
    };
    engine::ScopedConnection first = channel.listen("bannerLoadedEvent", listener("first", Value()));
    engine::ScopedConnection second = channel.listen("bannerLoadedEvent", listener("second", Value("ok")));
    auto owner = std::make_shared<int>(0);
    (void)channel.listen("bannerLoadedEvent", engine::HostListener(owner, [&](const Value&) {
                             heard.push_back("owned");
                             return Value("late");
                         }));
    (void)channel.listen("interstitialLoadedEvent", listener("other", Value()));

    // The first answer that is not nil goes back to the host.
    EXPECT_EQ(host->send("bannerLoadedEvent", Value::record({{"success", true}})), Value("ok"));
    // Delivery goes on after "ok" was found: the owned listener still runs and its "late" is
    // dropped. The listener of the other name hears nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"first true", "second true", "owned"}));

    heard.clear();
    // Assigning an empty connection ends the second listener; with the owner gone as well, one of
    // the three is left.
    second = {};
    owner.reset();
    EXPECT_EQ(channel.listenerCount("bannerLoadedEvent"), 1u);
    // A listener added while news is delivered hears the next news.
    engine::ScopedConnection added;
    // The new listener is registered before the assignment ends the old first one, and the send
    // comes after both. Inside it, the connected check keeps the second delivery from adding yet
    // another listener.
    first = channel.listen("bannerLoadedEvent", engine::HostListener([&](const Value&) {
                               heard.push_back("adding");
                               if (!added.connected())
                                   added = channel.listen("bannerLoadedEvent", listener("added", Value()));
                               return Value();
                           }));
    // No listener gives anything but nil this time, so nil goes back to the host.
    EXPECT_TRUE(host->send("bannerLoadedEvent", Value::record({{"success", false}})).isNil());
    EXPECT_EQ(heard, (std::vector<std::string>{"adding"}));
    host->send("bannerLoadedEvent", Value::record({{"success", false}}));
    EXPECT_EQ(heard, (std::vector<std::string>{"adding", "adding", "added false"}));
    // A message without a name reaches nobody.
    EXPECT_TRUE(host->sendMessage(Value::record({{"success", true}})).isNil());
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
