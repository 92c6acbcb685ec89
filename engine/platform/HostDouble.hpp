#pragma once
// engine::HostDouble: the scripted host application of tests (HostChannel.hpp). It records
// every call the app sends, answers the names it was given an answer for (a value, or a
// handler that sees the message) and leaves every other call unanswered, as a host without a
// handler for that name does; and it sends news to the app's listeners.
//
//   auto host = HostDouble::attach(app);
//   host->returns("WP8-getAnonId", "anon-1");
//   ...  // the code under test calls the host
//   EXPECT_EQ(host->callsOf("WP8-rateApp").size(), 1u);
//   host->send(vl::Value::record({{"name", "WP8IAP-transactionEvent"}, {"transaction", t}}));
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/HostChannel.hpp"

namespace engine {

class HostDouble : public Host {
public:
    // A double attached to the App's channel (in place of any host).
    static std::shared_ptr<HostDouble> attach(App& app);
    explicit HostDouble(App& app) : app_(app) {}

    std::optional<vl::Value> answer(const vl::Value& message) override;

    // Calls of `name` are answered with `answer` (nil is an answer).
    HostDouble& returns(const std::string& name, vl::Value answer = {});
    // Calls of `name` are answered by `handler` (it gets the message).
    HostDouble& on(const std::string& name, vl::Function handler);
    // Calls of `name` are no longer answered.
    HostDouble& without(const std::string& name);

    // News to the app's listeners of `name` with `fields`; the app's answer.
    vl::Value send(const std::string& name, const vl::Value& fields = {});
    // News as a whole message.
    vl::Value sendMessage(const vl::Value& message);

    // Every call so far, in order (the messages as sent).
    const std::vector<vl::Value>& calls() const { return calls_; }
    std::vector<vl::Value> callsOf(const std::string& name) const;
    // The names of every call so far, in order.
    std::vector<std::string> callNames() const;
    // The last call of `name`; nil when none.
    vl::Value last(const std::string& name) const;
    void clearCalls() { calls_.clear(); }

private:
    App& app_;
    std::map<std::string, vl::Function> handlers_;
    std::vector<vl::Value> calls_;
};

}  // namespace engine
