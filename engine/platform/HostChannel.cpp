/*
 * Calls go straight to the attached host, while news walks a copy of the listener list. Ended
 * listeners are skipped at once but leave the list only in compact(), which runs on listen() and
 * after a delivery.
 */
#include "engine/platform/HostChannel.hpp"

#include <algorithm>

namespace engine {

HostChannel::HostChannel(App&) {}

std::optional<vl::Value> HostChannel::call(const vl::Value& message) {
    if (!host_) return std::nullopt;
    const std::shared_ptr<Host> host = host_;  // the host may detach itself while it answers
    return host->answer(message);
}

Connection HostChannel::listen(std::string_view name, HostListener listener) {
    if (!listener) return {};
    compact();
    entries_.push_back(std::make_shared<Entry>(Entry{std::string(name), listener}));
    return listener.connection();
}

std::size_t HostChannel::listenerCount(std::string_view name) const {
    // Tests live() because ended entries may still be in the list.
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [&](const auto& e) { return e->name == name && e->listener.live(); }));
}

vl::Value HostChannel::send(const vl::Value& message) {
    const vl::Value name = message.get("name");
    if (!name.isString()) return {};
    // The listeners as they stand now: one added meanwhile hears the next news.
    const std::vector<std::shared_ptr<Entry>> now = entries_;
    vl::Value answer;
    // The copy shares ownership of the entries, so a compact() during a listener's call cannot
    // destroy the one being run.
    for (const auto& e : now) {
        if (e->name != name.asString() || !e->listener.live()) continue;
        vl::Value a = e->listener(message);
        // Later listeners still run once an answer is found; their answers are dropped.
        if (answer.isNil()) answer = std::move(a);
    }
    compact();
    return answer;
}

void HostChannel::compact() {
    std::erase_if(entries_, [](const auto& e) { return !e->listener.live(); });
}

}  // namespace engine
