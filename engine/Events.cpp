#include "engine/Events.hpp"

#include <algorithm>

namespace engine {

vl::Value makeEvent(std::string_view name) {
    vl::Value e = vl::Value::table();
    e.set("name", vl::Value(name));
    return e;
}

// ---- EventPayload ----

EventPayload::EventPayload(vl::Value record) : record_(std::move(record)) {
    const vl::Value name = record_.get("name");
    if (name.isString()) nameStorage_ = name.asString();
    name_ = nameStorage_;
}

const vl::Value& EventPayload::record() const {
    if (record_.isNil() && make_) record_ = make_(typed_);
    return record_;
}

void EventPayload::setTarget(const vl::ObjectPtr& target) {
    if (retarget_) retarget_(typed_, target);
    if (record_.isTable()) record_.set("target", vl::Value(target));
}

// ---- EventDispatcher ----

struct EventDispatcher::Entry final : ConnectionLink {
    EventDispatcher* dispatcher = nullptr;  // nullptr once the dispatcher is gone
    std::string name;
    Call call;                                  // function and typed listeners
    std::weak_ptr<EventListenerObject> object;  // object listeners
    std::weak_ptr<const void> owner;            // owner-bound listeners
    bool isObject = false;
    bool bound = false;
    bool removed = false;

    bool alive() const {
        return !removed && !(isObject && object.expired()) && !(bound && owner.expired());
    }
    void disconnect() override {
        if (removed) return;
        if (dispatcher)
            dispatcher->erase(this);
        else
            removed = true;
    }
    bool connected() const override { return dispatcher && alive(); }
};

EventDispatcher::~EventDispatcher() {
    for (auto& [name, list] : lists_)
        for (auto& e : list) {
            e->dispatcher = nullptr;
            e->removed = true;
        }
}

EventDispatcher::List* EventDispatcher::listOf(std::string_view name) {
    auto it = lists_.find(name);
    return it == lists_.end() ? nullptr : &it->second;
}

const EventDispatcher::List* EventDispatcher::listOf(std::string_view name) const {
    auto it = lists_.find(name);
    return it == lists_.end() ? nullptr : &it->second;
}

Connection EventDispatcher::addEntry(std::string_view name, Call call, std::weak_ptr<const void> owner, bool bound) {
    auto e = std::make_shared<Entry>();
    e->dispatcher = this;
    e->name = std::string(name);
    e->call = std::move(call);
    e->owner = std::move(owner);
    e->bound = bound;
    auto it = lists_.find(name);
    if (it == lists_.end()) it = lists_.emplace(std::string(name), List()).first;
    it->second.push_back(e);
    return Connection(e);
}

Connection EventDispatcher::add(std::string_view name, ListenerFn fn) {
    return addEntry(name, [fn = std::move(fn)](const EventPayload& p) { return fn(p.record()); }, {}, false);
}

Connection EventDispatcher::add(std::string_view name, std::weak_ptr<const void> owner, ListenerFn fn) {
    return addEntry(
        name, [fn = std::move(fn)](const EventPayload& p) { return fn(p.record()); }, std::move(owner), true);
}

Connection EventDispatcher::add(std::string_view name, std::weak_ptr<EventListenerObject> object) {
    auto* raw = object.lock().get();
    if (List* list = listOf(name))
        for (const auto& e : *list)
            if (e->isObject && e->alive() && e->object.lock().get() == raw) return Connection(e);
    Connection c = addEntry(name, {}, {}, false);
    auto& e = listOf(name)->back();
    e->isObject = true;
    e->object = std::move(object);
    return c;
}

void EventDispatcher::erase(Entry* entry) {
    entry->removed = true;
    if (List* list = listOf(entry->name))
        std::erase_if(*list, [entry](const auto& e) { return e.get() == entry; });
}

bool EventDispatcher::remove(std::string_view name, const EventListenerObject* object) {
    List* list = listOf(name);
    if (!list) return false;
    for (const auto& e : *list) {
        if (e->isObject && !e->removed && e->object.lock().get() == object) {
            erase(e.get());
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

bool EventDispatcher::has(std::string_view name) const {
    const List* list = listOf(name);
    return list && std::any_of(list->begin(), list->end(), [](const auto& e) { return e->alive(); });
}

std::size_t EventDispatcher::count(std::string_view name) const {
    const List* list = listOf(name);
    if (!list) return 0;
    const auto alive = std::count_if(list->begin(), list->end(), [](const auto& e) { return e->alive(); });
    return static_cast<std::size_t>(alive);
}

bool EventDispatcher::dispatch(const vl::Value& event) {
    EventPayload p(event);
    return dispatch(p, false);
}

bool EventDispatcher::dispatchUntilHandled(const vl::Value& event) {
    EventPayload p(event);
    return dispatch(p, true);
}

bool EventDispatcher::dispatch(EventPayload& payload, bool stopWhenHandled) {
    if (payload.name().empty()) return false;
    const List* list = listOf(payload.name());
    if (!list || list->empty()) return false;
    // A snapshot: listeners added now wait for the next dispatch; removed ones are skipped.
    const List snapshot = *list;
    bool handled = false;
    for (const auto& e : snapshot) {
        if (!e->alive()) continue;
        bool result = false;
        if (e->isObject) {
            auto obj = e->object.lock();
            if (!obj) continue;
            result = obj->onEvent(e->name, payload.record());
        } else {
            result = e->call(payload);
        }
        if (result) {
            handled = true;
            if (stopWhenHandled) break;
        }
    }
    // Drop listeners whose objects or owners are gone.
    if (List* now = listOf(payload.name()))
        std::erase_if(*now, [](const auto& e) {
            if (e->alive()) return false;
            e->removed = true;
            return true;
        });
    return handled;
}

}  // namespace engine
