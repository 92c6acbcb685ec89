#pragma once
// VLStateMachine: table-driven state machines. A definition names the initial state and the
// states, each with optional enter and exit actions and a transition table from inputs to target
// states (optionally with a transition action). Inputs are fed one at a time; an input fed while
// a transition runs waits in a first-in first-out queue and is applied, against the state
// current then, once the running transition has completed.
//
// A machine reaches its own steps through its virtual operations, so an owner that overrides one
// (a block wrapping resetState, say) changes every step that uses it: transitionWithInput calls
// setState; setState calls exitState, loadState and enterState; resetState calls setState;
// installation calls loadState.
//
// Parameters are the list of values an input carries (the game-object life cycle passes the
// arguments of its operations); the same list reaches the exit, transition and enter actions.
//
// Machines are made all through a run (every platform and pickup is one), so a machine costs no
// heap allocation of its own: the queue takes room only once an input waits (and keeps the room
// of inputs served for later ones), and the current state's name is the definition's own text,
// never a copy (whatever its length).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace vl {

class StateMachine {
public:
    // onEnter and onExit: (machine, parameters).
    using Action = std::function<void(StateMachine& machine, const Args& parameters)>;
    // onTransition: (machine, parameters, from state, to state).
    using TransitionAction = std::function<void(StateMachine& machine, const Args& parameters,
                                                const std::string& from, const std::string& to)>;
    // A target of the transition table: the state, and an optional transition action.
    struct Target {
        std::string state;
        TransitionAction onTransition;
        Target(std::string s) : state(std::move(s)) {}
        Target(const char* s) : state(s) {}
        Target(std::string s, TransitionAction a) : state(std::move(s)), onTransition(std::move(a)) {}
    };
    // Looked up by any string form of the input.
    using TransitionTable = std::map<std::string, Target, std::less<>>;
    struct State {
        Action onEnter;
        Action onExit;
        TransitionTable transitionTable;
    };
    using States = std::map<std::string, State>;
    // A definition; the machine shares `states` with it and copies nothing of them.
    struct Definition {
        std::string initialState;
        std::optional<Args> initialParameters;  // what resetState passes when given none
        std::shared_ptr<const States> states;
    };

    // An uninstalled machine (addStateMachine installs it).
    StateMachine() = default;
    explicit StateMachine(Definition definition) { addStateMachine(std::move(definition)); }
    virtual ~StateMachine() = default;

    // Installation: takes the definition and loads the initial state (no enter action runs; an
    // owner that wants it calls resetState right after). The machine names its initial state by
    // the definition's key, so installing a definition its owner keeps copies no name.
    void addStateMachine(Definition&& definition);
    void addStateMachine(const Definition& definition);

    // ---- operations ----
    // Makes `state` current: its actions and table are the record's (the definition is never
    // changed, so they are shared, not copied). Calls nothing.
    // An empty name raises "ERROR : VLUtil :  loadMachineState - Attempt to transition to nil
    // state."; a name the definition does not hold raises vl::Error too.
    virtual void loadState(const std::string& state);
    // The current state's enter or exit action, if any.
    virtual void enterState(const Args& parameters);
    virtual void exitState(const Args& parameters);
    // The change of state: exit, the transition action (when given), load, enter. At once, also
    // during a transition.
    virtual void setState(const std::string& to, const TransitionAction& onTransition, const Args& parameters);
    // setState(initialState) with the definition's initialParameters when given none.
    virtual void resetState(std::optional<Args> parameters = std::nullopt);
    // Feeds one input (queued while a transition runs). An input without an entry in the current
    // table is ignored.
    virtual void transitionWithInput(const std::string& input, const Args& parameters = {});
    // Room for `inputs` inputs waiting at once, with names up to `nameLength` bytes and one
    // parameter each, so that queueing them takes nothing from the heap (for a machine made at a
    // load and fed all through play). More still wait: the queue grows as before.
    void reserveQueue(std::size_t inputs, std::size_t nameLength);

    // ---- fields ----
    // The current state's name: the definition's key, valid while the definition is installed
    // (empty before the first state is loaded).
    const std::string& state() const { return *state_; }
    const std::string& initialState() const { return initialKey_ ? *initialKey_ : initialState_; }
    const std::optional<Args>& initialParameters() const { return initialParameters_; }
    const std::shared_ptr<const States>& states() const { return states_; }
    // Waiting inputs with their parameters, oldest first.
    const std::vector<std::pair<std::string, Args>>& stateMachineQueue() const { return queue_; }
    // True while transitionWithInput runs a transition.
    bool machineIsOnTransition() const { return onTransition_; }
    // The current state's actions and table.
    const Action& onEnter() const { return current_ ? current_->onEnter : kNoAction; }
    const Action& onExit() const { return current_ ? current_->onExit : kNoAction; }
    const TransitionTable* transitionTable() const { return current_ ? &current_->transitionTable : nullptr; }

    // The machine's face, for a host's binding (include<vl::StateMachine>()): the six
    // operations as methods (the machine first; `parameters` one value, nil for none), and
    // `state`, `initialState` and `machineIsOnTransition`.
    static void bind(Binder<StateMachine>& b);

private:
    void install(const std::string& initialState, std::optional<Args> initialParameters,
                 std::shared_ptr<const States> states);
    const std::string* initialKey_ = nullptr;  // the initial state's key in states_, when it has one
    std::string initialState_;                 // else the name as given
    std::optional<Args> initialParameters_;
    std::shared_ptr<const States> states_;
    std::vector<std::pair<std::string, Args>> queue_;
    // Emptied entries of inputs served, their room kept for the next inputs that wait.
    std::vector<std::pair<std::string, Args>> spare_;
    const std::string* state_ = &kNoState;  // the current state's key in states_
    const State* current_ = nullptr;  // the current state's record in states_
    bool onTransition_ = false;
    static const Action kNoAction;
    static const std::string kNoState;
};

// `addStateMachine` (target, definition): installs the machine on a target that derives from it.
inline void addStateMachine(StateMachine& target, StateMachine::Definition definition) {
    target.addStateMachine(std::move(definition));
}

// A definition as dynamic callers write it: {initialState, initialParameters, states = {name =
// {onEnter, onExit, transitionTable = {input = state | {state, onTransition}}}}}; the actions
// are called with (machine, parameters) and the transition action with (machine, parameters,
// from, to).
template <>
struct Convert<StateMachine::Definition> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static StateMachine::Definition from(const Value& v, const Where& where);
};

// The module "vllibrary.VLStateMachine": addStateMachine(target, definition) for a target that
// is a machine (a C++ host deriving from StateMachine), and the six steps below as functions
// taking the machine first.
class StateMachineModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(StateMachineModule);
};

// The module's steps as plain functions taking the machine first: the library's own algorithm
// of each operation, reaching the other steps through the machine's (possibly overridden) ones.
void transitionMachineWithInput(StateMachine& machine, const std::string& input, const Args& parameters = {});
void setMachineState(StateMachine& machine, const std::string& to, const StateMachine::TransitionAction& onTransition,
                     const Args& parameters);
void enterMachineState(StateMachine& machine, const Args& parameters);
void exitMachineState(StateMachine& machine, const Args& parameters);
void loadMachineState(StateMachine& machine, const std::string& state);
void resetMachineState(StateMachine& machine, std::optional<Args> parameters = std::nullopt);

}  // namespace vl
