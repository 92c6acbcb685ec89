#include "engine/Events.hpp"

#include <algorithm>
#include <cstdint>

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
        for (auto& e : list.entries) {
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
    auto e = std::allocate_shared<Entry>(PoolAllocator<Entry>{});
    e->dispatcher = this;
    e->name = std::string(name);
    e->call = std::move(call);
    e->owner = std::move(owner);
    e->bound = bound;
    auto it = lists_.find(name);
    if (it == lists_.end()) {
        it = lists_.emplace(std::string(name), List()).first;
        for (Remembered& r : remembered_)
            if (!r.list) r = {};  // a type remembered without a list may have one now
    }
    it->second.entries.push_back(e);
    return Connection(e);
}

void EventDispatcher::reserve(std::size_t listeners) {
    // Each as addEntry takes it: the entry, a new list's first room, a new name's node.
    reserveBlocks(listeners, [] { return std::allocate_shared<Entry>(PoolAllocator<Entry>{}); });
    reserveBlocks(listeners, [] {
        List list;
        list.entries.emplace_back();
    });
    reserveBlocks(listeners, [] {
        decltype(lists_) lists;
        lists.emplace(std::string(), List());
    });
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
        for (const auto& e : list->entries)
            if (e->isObject && e->alive() && e->object.lock().get() == raw) return Connection(e);
    Connection c = addEntry(name, {}, {}, false);
    auto& e = listOf(name)->entries.back();
    e->isObject = true;
    e->object = std::move(object);
    return c;
}

EventDispatcher::List* EventDispatcher::listFor(const EventPayload& payload) {
    const void* type = payload.typeKey();
    if (!type) return listOf(payload.name());
    // The types are looked for among all the places, so which ones a dispatcher keeps does not
    // depend on where their keys lie in memory; a type found moves one place to the front,
    // and a new one comes in at the front, the last one leaving: the few types a dispatcher
    // hears every frame (the runtime's: the frame, a chronometer, the accelerometer) stay.
    for (std::size_t i = 0; i < remembered_.size(); ++i) {
        if (remembered_[i].type != type) continue;
        List* list = remembered_[i].list;
        if (i > 0) std::swap(remembered_[i], remembered_[i - 1]);
        return list;
    }
    List* list = listOf(payload.name());
    // No list yet is remembered too, until a list is made (addEntry).
    std::move_backward(remembered_.begin(), remembered_.end() - 1, remembered_.end());
    remembered_[0] = {type, list};
    return list;
}

void EventDispatcher::erase(Entry* entry) {
    entry->removed = true;
    List* list = listOf(entry->name);
    if (!list) return;
    if (list->dispatching == 0)
        std::erase_if(list->entries, [entry](const auto& e) { return e.get() == entry; });
    else
        list->dirty = true;
}

void EventDispatcher::compact(List& list) {
    std::erase_if(list.entries, [](const auto& e) {
        if (e->alive()) return false;
        e->removed = true;
        return true;
    });
}

bool EventDispatcher::remove(std::string_view name, const EventListenerObject* object) {
    List* list = listOf(name);
    if (!list) return false;
    for (const auto& e : list->entries) {
        if (e->isObject && !e->removed && e->object.lock().get() == object) {
            erase(e.get());
            return true;
        }
    }
    return false;
}

void EventDispatcher::clear() {
    // A list that a dispatch is walking stays (emptied when the walk ends).
    remembered_ = {};
    for (auto& [name, list] : lists_) {
        for (auto& e : list.entries) e->removed = true;
        list.dirty = true;
    }
    std::erase_if(lists_, [](const auto& item) { return item.second.dispatching == 0; });
}

bool EventDispatcher::has(std::string_view name) const {
    const List* list = listOf(name);
    return list && std::any_of(list->entries.begin(), list->entries.end(), [](const auto& e) { return e->alive(); });
}

std::size_t EventDispatcher::count(std::string_view name) const {
    const List* list = listOf(name);
    if (!list) return 0;
    const auto alive =
        std::count_if(list->entries.begin(), list->entries.end(), [](const auto& e) { return e->alive(); });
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
    List* list = listFor(payload);
    if (!list || list->empty()) return false;
    // The listeners there now: those added meanwhile wait for the next dispatch (they go to the
    // end, and nothing leaves the list mid-walk); removed ones are skipped. The list itself
    // stays put while walked (clear() keeps it), though its vector may grow.
    const std::size_t n = list->entries.size();
    ++list->dispatching;
    struct Walk {
        List& list;
        ~Walk() {
            if (--list.dispatching == 0 && list.dirty) {
                compact(list);
                list.dirty = false;
            }
        }
    } walk{*list};
    bool handled = false;
    for (std::size_t i = 0; i < n; ++i) {
        Entry* e = list->entries[i].get();
        if (!e->alive()) {
            list->dirty = true;
            continue;
        }
        bool result = false;
        if (e->isObject) {
            auto obj = e->object.lock();
            if (!obj) {
                list->dirty = true;
                continue;
            }
            result = obj->onEvent(e->name, payload.record());
        } else {
            result = e->call(payload);
        }
        if (result) {
            handled = true;
            if (stopWhenHandled) break;
        }
    }
    return handled;
}

}  // namespace engine
