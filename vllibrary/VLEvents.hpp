#pragma once
// The form of the library's own events. Each is a typed event (engine::TypedEvent, as touches,
// contacts and system events are), declared in its module's header beside the module:
//
//   inline constexpr std::string_view kThingEvent = "thing";
//   enum class ThingPhase { Began, Ended };
//   struct ThingEvent {
//       static constexpr std::string_view kName = kThingEvent;
//       static constexpr EventPhases<ThingPhase, 2> kPhases{{"began", "ended"}};
//       ThingPhase phase = ThingPhase::Began;
//       std::shared_ptr<Thing> target;    // the record's fields, typed, in the record's order
//       double value = 0;
//       Value toValue() const;            // the record view: exactly the fields of the record
//       static ThingEvent fromValue(const Value& record);  // for a record sent by name
//   };
//
// The module sends the struct (`app.runtime().dispatchEvent(ThingEvent{...})`, or a display
// object's `dispatchEvent(event)`, which also calls the struct's setTarget(const ObjectPtr&)
// when it has one). Typed listeners take it with `on<ThingEvent>(owner, fn)` and read the
// struct: a delivery that only they hear makes no record and allocates nothing. A dynamic
// listener (a record function, a listener object, a script) gets the record view, made once
// per delivery when the first of them is called; so the texts of the names, phases and fields
// are the module's published face, and stay as they are.
#include <array>
#include <cstddef>
#include <string_view>

#include "engine/Value.hpp"

namespace vl {

// The record names of an event's phases, in the order of the phase enum P.
template <class P, std::size_t N>
struct EventPhases {
    std::array<std::string_view, N> names;

    constexpr std::string_view name(P phase) const { return names[static_cast<std::size_t>(phase)]; }
    // The phase a record's field names; `fallback` for anything else.
    P from(const Value& field, P fallback) const {
        if (!field.isString()) return fallback;
        for (std::size_t i = 0; i < N; ++i)
            if (field.asString() == names[i]) return static_cast<P>(i);
        return fallback;
    }
};

}  // namespace vl
