#include "vllibrary/VLStateMachine.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

const StateMachine::Action StateMachine::kNoAction;

void StateMachine::addStateMachine(Definition definition) {
    initialState_ = std::move(definition.initialState);
    initialParameters_ = std::move(definition.initialParameters);
    current_ = nullptr;  // it points into the definition let go here
    states_ = definition.states ? std::move(definition.states) : std::make_shared<const States>();
    queue_.clear();
    onTransition_ = false;
    loadState(initialState_);
}

void StateMachine::loadState(const std::string& state) {
    if (state.empty()) throw Error("ERROR : VLUtil :  loadMachineState - Attempt to transition to nil state.");
    auto it = states_ ? states_->find(state) : States::const_iterator();
    if (!states_ || it == states_->end())
        throw Error("ERROR : VLStateMachine : loadState - the definition has no state '" + state + "'");
    state_ = state;
    current_ = &it->second;
}

// The actions run from the definition they belong to, held for the call: an action may load
// another state or install another definition meanwhile.
void StateMachine::enterState(const Args& parameters) {
    if (!current_ || !current_->onEnter) return;
    const std::shared_ptr<const States> held = states_;
    current_->onEnter(*this, parameters);
}

void StateMachine::exitState(const Args& parameters) {
    if (!current_ || !current_->onExit) return;
    const std::shared_ptr<const States> held = states_;
    current_->onExit(*this, parameters);
}

void StateMachine::setState(const std::string& to, const TransitionAction& onTransition, const Args& parameters) {
    // The state left, as it was before the exit action (only a transition action reads it).
    std::optional<std::string> from;
    if (onTransition) from = state_;
    exitState(parameters);
    if (onTransition) onTransition(*this, parameters, *from, to);
    loadState(to);
    enterState(parameters);
}

void StateMachine::resetState(std::optional<Args> parameters) {
    setState(initialState_, {}, parameters ? *parameters : initialParameters_.value_or(Args{}));
}

void StateMachine::transitionWithInput(const std::string& input, const Args& parameters) {
    if (onTransition_) {
        queue_.emplace_back(input, parameters);
        return;
    }
    onTransition_ = true;
    try {
        // The table of the state current now, and its target, stay valid while the change runs
        // (an action may load other states or install another definition): the definition is
        // held and never changed.
        if (current_) {
            const std::shared_ptr<const States> held = states_;
            auto it = current_->transitionTable.find(input);
            if (it != current_->transitionTable.end()) setState(it->second.state, it->second.onTransition, parameters);
        }
    } catch (...) {
        // An action that raised ends the transition: the machine takes inputs again, and the
        // waiting ones are served after the next input that completes.
        onTransition_ = false;
        throw;
    }
    onTransition_ = false;
    while (!queue_.empty()) {
        auto [nextInput, nextParameters] = std::move(queue_.front());
        queue_.pop_front();
        transitionWithInput(nextInput, nextParameters);
    }
}

// ---- the module's steps ----

void transitionMachineWithInput(StateMachine& m, const std::string& input, const Args& parameters) {
    m.StateMachine::transitionWithInput(input, parameters);
}
void setMachineState(StateMachine& m, const std::string& to, const StateMachine::TransitionAction& onTransition,
                     const Args& parameters) {
    m.StateMachine::setState(to, onTransition, parameters);
}
void enterMachineState(StateMachine& m, const Args& parameters) { m.StateMachine::enterState(parameters); }
void exitMachineState(StateMachine& m, const Args& parameters) { m.StateMachine::exitState(parameters); }
void loadMachineState(StateMachine& m, const std::string& state) { m.StateMachine::loadState(state); }
void resetMachineState(StateMachine& m, std::optional<Args> parameters) {
    m.StateMachine::resetState(std::move(parameters));
}

// The module's value: C++ owners derive from vl::StateMachine; the record names the module.
VL_REGISTER_MODULE(modules::VLStateMachine, [](engine::App&) { return Value::record({{"name", "VLStateMachine"}}); });

}  // namespace vl
