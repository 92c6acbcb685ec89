#include "engine/Events.hpp"

#include <algorithm>

namespace engine {

vl::Value makeEvent(std::string_view name) {
    vl::Value e = vl::Value::table();
    e.set("name", vl::Value(name));
    return e;
}

ListenerId EventDispatcher::add(const std::string& name, ListenerFn fn) {
    auto e = std::make_shared<Entry>(Entry{nextId_++, std::move(fn), {}, false});
    lists_[name].push_back(e);
    return e->id;
}

ListenerId EventDispatcher::add(const std::string& name, std::weak_ptr<EventListenerObject> object) {
    // The same object registered twice for one name is one listener.
    auto& list = lists_[name];
    auto* raw = object.lock().get();
    for (const auto& e : list)
        if (e->isObject && !e->removed && e->object.lock().get() == raw) return e->id;
    auto e = std::make_shared<Entry>(Entry{nextId_++, {}, std::move(object), true});
    list.push_back(e);
    return e->id;
}

bool EventDispatcher::remove(const std::string& name, ListenerId id) {
    auto it = lists_.find(name);
    if (it == lists_.end()) return false;
    auto& list = it->second;
    for (auto i = list.begin(); i != list.end(); ++i) {
        if ((*i)->id == id) {
            (*i)->removed = true;
            list.erase(i);
            return true;
        }
    }
    return false;
}

bool EventDispatcher::remove(const std::string& name, const EventListenerObject* object) {
    auto it = lists_.find(name);
    if (it == lists_.end()) return false;
    auto& list = it->second;
    for (auto i = list.begin(); i != list.end(); ++i) {
        if ((*i)->isObject && (*i)->object.lock().get() == object) {
            (*i)->removed = true;
            list.erase(i);
            return true;
        }
    }
    return false;
}

void EventDispatcher::clear() {
    for (auto& [name, list] : lists_)
        for (auto& e : list) e->removed = true;
    lists_.clear();
}

bool EventDispatcher::has(const std::string& name) const { return count(name) > 0; }

std::size_t EventDispatcher::count(const std::string& name) const {
    auto it = lists_.find(name);
    if (it == lists_.end()) return 0;
    return static_cast<std::size_t>(std::count_if(it->second.begin(), it->second.end(), [](const auto& e) {
        return !e->isObject || !e->object.expired();
    }));
}

bool EventDispatcher::dispatch(const vl::Value& event) { return run(event, false); }
bool EventDispatcher::dispatchUntilHandled(const vl::Value& event) { return run(event, true); }

bool EventDispatcher::run(const vl::Value& event, bool stopWhenHandled) {
    const vl::Value nameValue = event.get("name");
    if (!nameValue.isString()) return false;
    const std::string& name = nameValue.asString();
    auto it = lists_.find(name);
    if (it == lists_.end() || it->second.empty()) return false;
    // A snapshot: listeners added now wait for the next dispatch; removed ones are skipped.
    const List snapshot = it->second;
    bool handled = false;
    for (const auto& e : snapshot) {
        if (e->removed) continue;
        bool result = false;
        if (e->isObject) {
            auto obj = e->object.lock();
            if (!obj) continue;
            result = obj->onEvent(name, event);
        } else {
            result = e->fn(event);
        }
        if (result) {
            handled = true;
            if (stopWhenHandled) break;
        }
    }
    // Drop listeners whose objects are gone.
    auto found = lists_.find(name);
    if (found != lists_.end()) {
        auto& list = found->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const auto& e) { return e->isObject && e->object.expired(); }),
                   list.end());
    }
    return handled;
}

}  // namespace engine
