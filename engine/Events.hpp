#pragma once
// Named events with function and object listeners, as the runtime and every display object
// offer them. An event is an open record (a vl::Value table) whose "name" field names it.
//
// Dispatch order is registration order. A listener added during a dispatch is not called by
// that dispatch; a listener removed during a dispatch is not called after its removal.
// Object listeners are held weakly: an object nobody holds receives nothing more.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Value.hpp"

namespace engine {

// Returns true when it handled the event (a touch is consumed, an error marked handled).
using ListenerFn = std::function<bool(const vl::Value& event)>;

// An object listener: receives every event it was registered for, by name.
class EventListenerObject {
public:
    virtual ~EventListenerObject() = default;
    virtual bool onEvent(const std::string& name, const vl::Value& event) = 0;
};

using ListenerId = std::uint64_t;

// Makes an event record {name = name}; further fields are set on the result.
vl::Value makeEvent(std::string_view name);

class EventDispatcher {
public:
    ListenerId add(const std::string& name, ListenerFn fn);
    ListenerId add(const std::string& name, std::weak_ptr<EventListenerObject> object);
    // Removes one listener; false when it was not registered for `name`.
    bool remove(const std::string& name, ListenerId id);
    bool remove(const std::string& name, const EventListenerObject* object);
    // Removes every listener of every name.
    void clear();
    bool has(const std::string& name) const;
    std::size_t count(const std::string& name) const;

    // Calls every listener of event.name; true when any returned true.
    bool dispatch(const vl::Value& event);
    // Calls listeners until one returns true (touch propagation); true when one did.
    bool dispatchUntilHandled(const vl::Value& event);

private:
    struct Entry {
        ListenerId id;
        ListenerFn fn;
        std::weak_ptr<EventListenerObject> object;
        bool isObject;
        bool removed = false;
    };
    using List = std::vector<std::shared_ptr<Entry>>;
    bool run(const vl::Value& event, bool stopWhenHandled);
    std::unordered_map<std::string, List> lists_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
