#pragma once
// Named events with function and object listeners, as the runtime and every display object
// offer them.
//
// An event travels either as an open record (a vl::Value table whose "name" field names it)
// or as a typed struct (TouchEvent, TapEvent, CollisionEvent, SystemEvent: see TypedEvent).
// Typed listeners (on<E>) get the struct; dynamic listeners (a ListenerFn or an object) get the
// record, which a typed event makes from its struct only when the first dynamic listener is
// called, and which every later listener of that delivery then shares. So a typed event that
// only typed listeners hear allocates no record.
//
// Dispatch order is registration order, typed and dynamic listeners alike. A listener added
// during a dispatch is not called by that dispatch; a listener removed during a dispatch is
// not called after its removal. Every registration returns a Connection (engine/Connection.hpp).
// Object listeners are held weakly, and a registration with a weak owner ends with its owner:
// an object nobody holds receives nothing more.
#include <concepts>
#include <cstdint>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <map>
#include <utility>
#include <vector>

#include "engine/Connection.hpp"
#include "engine/Pool.hpp"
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

// Makes an event record {name = name}; further fields are set on the result.
vl::Value makeEvent(std::string_view name);

// A typed event: a struct naming its event (kName), with its record view (toValue: exactly the
// fields a dynamic listener reads) and its reading from a record (fromValue, for a record that
// a dynamic dispatch brings to typed listeners). A struct with setTarget(const vl::ObjectPtr&)
// learns each object it is delivered to.
template <class E>
concept TypedEvent = requires(const E& e, const vl::Value& v) {
    { E::kName } -> std::convertible_to<std::string_view>;
    { e.toValue() } -> std::same_as<vl::Value>;
    { E::fromValue(v) } -> std::same_as<E>;
};

namespace detail {
template <class E>
inline constexpr char eventTypeKey = 0;  // its address tells the typed events apart
}  // namespace detail

// One event on its way through listeners: the typed struct it was sent as (if any) and its
// record, made from the struct on first use.
class EventPayload {
public:
    // An event sent as a record.
    explicit EventPayload(vl::Value record);
    // An event sent typed; the struct must outlive the payload.
    template <TypedEvent E>
    explicit EventPayload(E& event)
        : name_(E::kName),
          typed_(&event),
          type_(&detail::eventTypeKey<E>),
          make_([](const void* e) { return static_cast<const E*>(e)->toValue(); }),
          retarget_(retargetOf<E>()) {}
    EventPayload(const EventPayload&) = delete;
    EventPayload& operator=(const EventPayload&) = delete;

    std::string_view name() const { return name_; }
    // The struct type's key when the event was sent typed (one per type, for the life of the
    // program), else nullptr.
    const void* typeKey() const { return type_; }
    // The record view, made on first use when the event was sent typed.
    const vl::Value& record() const;
    bool hasRecord() const { return !record_.isNil(); }
    // The struct when the event was sent as an E, else nullptr.
    template <TypedEvent E>
    const E* typed() const {
        return type_ == &detail::eventTypeKey<E> ? static_cast<const E*>(typed_) : nullptr;
    }
    // The event as an E: the struct it was sent as, or one read from its record.
    template <TypedEvent E>
    E as() const {
        if (const E* e = typed<E>()) return *e;
        return E::fromValue(record());
    }
    // The object the event is now delivered to (nullptr: none), on the struct and the record.
    void setTarget(const vl::ObjectPtr& target);

private:
    template <class E>
    static void (*retargetOf())(void*, const vl::ObjectPtr&) {
        if constexpr (requires(E& e, const vl::ObjectPtr& o) { e.setTarget(o); })
            return [](void* e, const vl::ObjectPtr& o) { static_cast<E*>(e)->setTarget(o); };
        else
            return nullptr;
    }

    std::string nameStorage_;
    std::string_view name_;
    void* typed_ = nullptr;
    const void* type_ = nullptr;
    vl::Value (*make_)(const void*) = nullptr;
    void (*retarget_)(void*, const vl::ObjectPtr&) = nullptr;
    mutable vl::Value record_;
};

class EventDispatcher {
public:
    EventDispatcher() = default;
    // Ends every registration (their connections report it).
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // A dynamic listener: gets the record.
    Connection add(std::string_view name, ListenerFn fn);
    // The same, ended once `owner` is gone.
    Connection add(std::string_view name, std::weak_ptr<const void> owner, ListenerFn fn);
    // An object listener, held weakly; the same object registered twice for one name is one
    // listener (the same connection).
    Connection add(std::string_view name, std::weak_ptr<EventListenerObject> object);
    // A typed listener of E::kName: fn(const E&) returns true when it handled the event (or
    // returns nothing: not handled).
    template <TypedEvent E, class F>
    Connection on(F&& fn) {
        return addEntry(E::kName, typedCall<E>(std::forward<F>(fn)), {}, false);
    }
    // The same, ended once `owner` is gone.
    template <TypedEvent E, class F>
    Connection on(std::weak_ptr<const void> owner, F&& fn) {
        return addEntry(E::kName, typedCall<E>(std::forward<F>(fn)), std::move(owner), true);
    }

    // Makes room while a game loads for `listeners` listeners added at once, each the first of
    // its name on an object of its own (what objects made in a burst add): their entries, the
    // lists' first room and the lists' nodes, as blocks only (engine::reserveBlocks). Past the
    // room adding still works: the pools grow.
    static void reserve(std::size_t listeners);

    // Removes an object listener; false when it was not registered for `name`.
    bool remove(std::string_view name, const EventListenerObject* object);
    // Removes every listener of every name.
    void clear();
    bool has(std::string_view name) const;
    // No listener of any name was ever added, or every list was dropped.
    bool empty() const { return lists_.empty(); }
    std::size_t count(std::string_view name) const;

    // Calls every listener of event.name; true when any returned true.
    bool dispatch(const vl::Value& event);
    // Calls listeners until one returns true (touch propagation); true when one did.
    bool dispatchUntilHandled(const vl::Value& event);
    // A typed event.
    template <TypedEvent E>
    bool dispatch(E& event) {
        EventPayload p(event);
        return dispatch(p);
    }
    // An event on its way (shared by several dispatchers, e.g. a touch through the tree).
    bool dispatch(EventPayload& payload, bool stopWhenHandled = false);

private:
    using Call = std::function<bool(const EventPayload&)>;
    struct Entry;
    // The listeners of one name. While a dispatch walks them (`dispatching` > 0) nothing is
    // taken out: a removal marks its entry and the list is compacted once the walk ends, so a
    // dispatch needs no copy of the list and allocates nothing.
    // Display objects come and go all through a run, most with one listener of one name: the
    // entries, a list's first room and the lists' nodes come from pooled blocks, so adding that
    // listener to a new object allocates nothing once the pools have grown.
    struct List {
        std::vector<std::shared_ptr<Entry>, PoolAllocator<std::shared_ptr<Entry>>> entries;
        int dispatching = 0;
        bool dirty = false;  // holds entries that ended: compacted once no walk is on
        bool empty() const { return entries.empty(); }
    };

    template <TypedEvent E, class F>
    static Call typedCall(F&& fn) {
        using Fn = std::decay_t<F>;
        return [fn = Fn(std::forward<F>(fn))](const EventPayload& p) -> bool {
            if constexpr (std::is_void_v<std::invoke_result_t<const Fn&, const E&>>) {
                if (const E* e = p.typed<E>())
                    fn(*e);
                else
                    fn(E::fromValue(p.record()));
                return false;
            } else {
                if (const E* e = p.typed<E>()) return fn(*e);
                return fn(E::fromValue(p.record()));
            }
        };
    }
    Connection addEntry(std::string_view name, Call call, std::weak_ptr<const void> owner, bool bound);
    void erase(Entry* entry);
    // Drops the entries that are removed or whose object or owner is gone (not mid-walk).
    static void compact(List& list);
    List* listOf(std::string_view name);
    const List* listOf(std::string_view name) const;
    // The list of a payload's name (nullptr: none yet); a typed event's is remembered by its
    // type (the lists stay where they are until clear() drops them).
    List* listFor(const EventPayload& payload);

    // Names ordered by length first: a lookup compares the bytes of equal lengths only.
    struct ShortFirst {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        }
    };
    std::map<std::string, List, ShortFirst, PoolAllocator<std::pair<const std::string, List>>> lists_;
    struct Remembered {
        const void* type = nullptr;
        List* list = nullptr;
    };
    std::array<Remembered, 4> remembered_{};  // a power of two
};

}  // namespace engine
