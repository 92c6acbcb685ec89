/*
 * attach() puts a new double into the app's channel, which then passes each call to answer().
 * Scripted values and handlers share one map keyed by message name, so the latest setting for a
 * name replaces the earlier one. Sending goes the other way, through the channel to the app's
 * listeners, and is not recorded among the calls.
 */
#include "engine/platform/HostDouble.hpp"

#include "engine/App.hpp"

namespace engine {

std::shared_ptr<HostDouble> HostDouble::attach(App& app) {
    auto host = std::make_shared<HostDouble>(app);
    app.get<HostChannel>().attach(host);
    return host;
}

std::optional<vl::Value> HostDouble::answer(const vl::Value& message) {
    // Recorded before any check, so unanswered and nameless calls are in the log too.
    calls_.push_back(message);
    const vl::Value name = message.get("name");
    if (!name.isString()) return std::nullopt;
    auto it = handlers_.find(name.asString());
    if (it == handlers_.end()) return std::nullopt;
    const vl::Function handler = it->second;  // the handler may replace itself
    return handler({message});
}

HostDouble& HostDouble::returns(const std::string& name, vl::Value answer) {
    // The fixed value is wrapped as a handler that ignores its arguments, so answer() needs only
    // one path.
    handlers_[name] = [answer](const vl::Args&) { return answer; };
    return *this;
}

HostDouble& HostDouble::on(const std::string& name, vl::Function handler) {
    handlers_[name] = std::move(handler);
    return *this;
}

HostDouble& HostDouble::without(const std::string& name) {
    handlers_.erase(name);
    return *this;
}

vl::Value HostDouble::send(const std::string& name, const vl::Value& fields) {
    vl::Value message = vl::Value::table();
    if (fields.isTable())
        for (const auto& [k, v] : fields.asTable()->entries()) message.set(k, v);
    // Set after the copied fields, so a "name" among them cannot redirect the message.
    message.set("name", name);
    return sendMessage(message);
}

vl::Value HostDouble::sendMessage(const vl::Value& message) { return app_.get<HostChannel>().send(message); }

std::vector<vl::Value> HostDouble::callsOf(const std::string& name) const {
    std::vector<vl::Value> out;
    for (const auto& c : calls_)
        if (c.get("name") == vl::Value(name)) out.push_back(c);
    return out;
}

std::vector<std::string> HostDouble::callNames() const {
    std::vector<std::string> out;
    // A call without a text name adds an empty string, which keeps positions in step with calls().
    for (const auto& c : calls_) out.push_back(c.get("name").stringOr(""));
    return out;
}

vl::Value HostDouble::last(const std::string& name) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->get("name") == vl::Value(name)) return *it;
    return {};
}

}  // namespace engine
