#pragma once
// engine::HostChannel: the message channel between the app and the host application it runs in
// on Windows Phone (the part of the engine's global event dispatcher that the host shares). A
// host message is a record whose field `name` names it; its other fields are the message's own.
//
// Two directions (app.get<HostChannel>()):
// - a call: the app sends a message and takes the host's answer, computed synchronously inside
//   the call (`call`); a call that the host does not handle has no answer (nothing);
// - news: the host sends a message (`send`) to every app listener of its name (`listen`), in
//   registration order (a listener added meanwhile hears the next news, one ended meanwhile is
//   not called); the first answer that is not nil goes back to the host.
//
// The desktop has no host: no call is answered and no news comes, so every bridge over the
// channel reads each call as its negative case. Tests attach a scripted host (HostDouble.hpp).
// Every listener may end with its owner or its connection (engine/Listener.hpp).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Connection.hpp"
#include "engine/Listener.hpp"
#include "engine/Value.hpp"

namespace engine {

class App;

// A news listener: gets the whole message; its answer goes back to the host (nil: none).
using HostListener = Listener<vl::Value(const vl::Value& message)>;

// The host application's side: answers the calls it handles.
class Host {
public:
    virtual ~Host() = default;
    // The answer to `message`; nothing when the host has no handler for its name.
    virtual std::optional<vl::Value> answer(const vl::Value& message) = 0;
};

class HostChannel {
public:
    explicit HostChannel(App& app);
    HostChannel(const HostChannel&) = delete;
    HostChannel& operator=(const HostChannel&) = delete;

    // ---- the app's side ----
    // Sends a call; the host's answer (nil is an answer), nothing when no host handles it.
    std::optional<vl::Value> call(const vl::Value& message);
    // Listens to the news of `name`.
    [[nodiscard]] Connection listen(std::string_view name, HostListener listener);
    // Live listeners of `name`.
    std::size_t listenerCount(std::string_view name) const;

    // ---- the host's side ----
    // Attaches the host (in place of any earlier one); nullptr detaches it.
    void attach(std::shared_ptr<Host> host) { host_ = std::move(host); }
    bool hosted() const { return host_ != nullptr; }
    // Delivers news now; the first listener answer that is not nil (nil when none).
    vl::Value send(const vl::Value& message);

private:
    struct Entry {
        std::string name;
        HostListener listener;
    };
    void compact();

    std::shared_ptr<Host> host_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine
