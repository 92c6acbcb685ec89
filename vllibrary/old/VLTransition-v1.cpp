/*
 * Starts transitions through the engine and remembers their ids in one list, so that they can be
 * cancelled together. Constructing the module changes global tables: direct engine calls go into
 * the table "old" of "VL", and the module's own functions replace five entries of the global
 * "transition" library. A separate mixin gives a record its own table of transitions, which does
 * not feed the module's list. Cancelling, from the library or the mixin, ends in the engine's
 * cancel by id.
 */
#include "vllibrary/old/VLTransition-v1.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLTransition.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"

namespace vl {

namespace {
// A global table by name, made when absent.
Value tableGlobal(engine::App& app, std::string_view name) {
    // The new table is stored before it is returned, so what a caller writes into it lands in the
    // global one.
    Value t = global(app, name);
    if (!t.isTable()) {
        t = Value::table();
        setGlobal(app, name, t);
    }
    return t;
}

// The largest whole position held in a table.
double lastPosition(const Value& table) {
    // Keys that are not numbers are skipped, and an empty table answers 0, so a first entry goes
    // to 1. Gaps are not filled: positions 1 and 4 answer 4.
    double last = 0;
    for (const auto& [key, value] : table.asTable()->entries())
        if (key.isNumber()) last = std::max(last, key.asNumber());
    return last;
}
}  // namespace

TransitionV1::TransitionV1(engine::App& app) : ModuleObject(app) {
    using engine::Transitions;
    // A table already there is filled in and not replaced, so its other entries stay.
    Value old = tableGlobal(app, "VL").get("old");
    if (!old.isTable()) {
        old = Value::table();
        tableGlobal(app, "VL").set("old", old);
    }
    // These functions go straight to the engine and not through the global library, so replacing
    // that library below does not change them. What they start is not listed, and cancelAll does
    // not reach it.
    old.set("transitionTo", functionValue(app, "VL.old", "transitionTo", [](engine::App& a, const Value& target, engine::TransitionParams p) {
                return a.get<Transitions>().to(propertyTargetOf(target), std::move(p));
            }));
    old.set("transitionFrom", functionValue(app, "VL.old", "transitionFrom", [](engine::App& a, const Value& target, engine::TransitionParams p) {
                return a.get<Transitions>().from(propertyTargetOf(target), std::move(p));
            }));
    old.set("transitionDissolve",
            functionValue(app, "VL.old", "transitionDissolve",
                          [](engine::App& a, const Value& source, const Value& destination, double duration, double delay) {
                              // The false keeps both halves of the fade out of the list, in line
                              // with the other functions of this table.
                              return a.get<TransitionV1>().dissolve(source, destination, duration, delay, false);
                          }));
    old.set("transitionCancel", functionValue(app, "VL.old", "transitionCancel", [](engine::App& a, engine::TransitionId id) {
                return a.get<Transitions>().cancel(id);
            }));
    Value library = tableGlobal(app, "transition");
    for (const char* name : {"to", "from", "dissolve", "cancel", "cancelAll"})
        library.set(name, moduleFunction<TransitionV1>(app, name));
    setGlobal(app, "addTransitionControlsToTable", moduleFunction<TransitionV1>(app, "addTransitionControlsToTable"));
}

engine::TransitionId TransitionV1::remember(engine::TransitionId id, std::optional<bool> add) {
    // An id of 0 is handed back unlisted, and leaving out `add` counts as true.
    if (id == 0 || !add.value_or(true)) return id;
    const auto& transitions = app().get<engine::Transitions>();
    // Entries of finished transitions are held by nobody: they go as the list grows.
    std::erase_if(list_, [&](engine::TransitionId t) { return !transitions.isLive(t); });
    list_.push_back(id);
    return id;
}

engine::TransitionId TransitionV1::to(const Value& target, const engine::TransitionParams& params, std::optional<bool> add) {
    return remember(app().get<engine::Transitions>().to(propertyTargetOf(target), params), add);
}

engine::TransitionId TransitionV1::from(const Value& target, const engine::TransitionParams& params, std::optional<bool> add) {
    return remember(app().get<engine::Transitions>().from(propertyTargetOf(target), params), add);
}

engine::TransitionId TransitionV1::dissolve(const Value& source, const Value& destination, double duration, double delay,
                                            std::optional<bool> add) {
    auto& transitions = app().get<engine::Transitions>();
    // The same alpha of 0 serves both sides: `to` ends at it, fading the source out, while `from`
    // starts at it and brings the destination up to the alpha it has now. With a duration of 500
    // and a delay of 200 both run from 200 to 700 ms.
    engine::TransitionParams out, in;
    out.time = in.time = duration;
    out.delay = in.delay = delay;
    out.values = {{"alpha", 0}};
    in.values = {{"alpha", 0}};
    remember(transitions.to(propertyTargetOf(source), std::move(out)), add);
    return remember(transitions.from(propertyTargetOf(destination), std::move(in)), add);
}

void TransitionV1::cancel(const Value& transition) {
    // Whatever is not a number is ignored, which lets the mixin pass on what it finds under a key,
    // even nothing.
    if (transition.isNumber()) app().get<engine::Transitions>().cancel(static_cast<engine::TransitionId>(transition.asNumber()));
}

void TransitionV1::cancelAll() {
    // The loop runs over the copy made by listed(), so a change to the list during a cancel cannot
    // disturb it.
    for (engine::TransitionId id : listed()) app().get<engine::Transitions>().cancel(id);
}

std::vector<engine::TransitionId> TransitionV1::listed() const {
    std::vector<engine::TransitionId> live;
    const auto& transitions = app().get<engine::Transitions>();
    for (engine::TransitionId id : list_)
        if (transitions.isLive(id)) live.push_back(id);
    return live;
}

void TransitionV1::addTransitionControlsToTable(const Value& object) {
    if (!object.isTable()) return;
    // A second call on the same record starts with an empty table again; transitions held in the
    // former one are not cancelled by this.
    object.set("transitions", Value::table());
    engine::App& a = app();
    auto held = [](const Value& self) { return self.get("transitions"); };
    // The record comes in as the first argument, as in a method call, and its table is read again
    // at each call. The function thus holds no reference to the record, but it does hold the app,
    // which must outlive it.
    object.set("startTransition", Value(Function([&a, held](const Args& args) {
                   const Value self = args.size() > 0 ? args[0] : Value();
                   const Value first = args.size() > 1 ? args[1] : Value();
                   const Value second = args.size() > 2 ? args[2] : Value();
                   Value transitions = held(self);
                   if (!transitions.isTable()) return Value();
                   // With no second argument the first one is the transition; otherwise the first
                   // is the id and the second the transition.
                   if (second.isNil()) {
                       const Value position(lastPosition(transitions) + 1);
                       transitions.set(position, first);
                       return position;
                   }
                   // The earlier entry must be cancelled before it is overwritten, since its
                   // handle is lost from the table afterwards.
                   a.get<TransitionV1>().cancel(transitions.get(first));
                   transitions.set(first, second);
                   return first;
               })));
    object.set("cancelTransition", Value(Function([&a, held](const Args& args) {
                   Value transitions = held(args.size() > 0 ? args[0] : Value());
                   const Value key = args.size() > 1 ? args[1] : Value();
                   if (!transitions.isTable() || key.isNil()) return Value();
                   a.get<TransitionV1>().cancel(transitions.get(key));
                   // Setting nothing removes the entry. After positions 1 to 3, cancelling 3 makes
                   // the next start use 3 again, while cancelling 1 makes it use 4.
                   transitions.set(key, Value());
                   return Value();
               })));
    object.set("cancelAllTransitions", Value(Function([&a, held](const Args& args) {
                   const Value transitions = held(args.size() > 0 ? args[0] : Value());
                   if (!transitions.isTable()) return Value();
                   for (const auto& entry : transitions.asTable()->entries()) a.get<TransitionV1>().cancel(entry.second);
                   return Value();
               })));
}

void TransitionV1::bind(Binder<TransitionV1>& b) {
    using M = TransitionV1;
    b.name("VLTransition-v1")
        .function("to", &M::to)
        .function("from", &M::from)
        .function("dissolve", &M::dissolve)
        .function("cancel", &M::cancel)
        .function("cancelAll", &M::cancelAll)
        .function("addTransitionControlsToTable", &M::addTransitionControlsToTable);
}

VL_REGISTER_MODULE(modules::old::VLTransition_v1, moduleValue<TransitionV1>);

}  // namespace vl
