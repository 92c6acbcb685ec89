#include "vllibrary/VLStateMachine.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void StateMachine::addStateMachine(Definition definition) {
    initialState_ = std::move(definition.initialState);
    initialParameters_ = std::move(definition.initialParameters);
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
    onEnter_ = it->second.onEnter;
    onExit_ = it->second.onExit;
    // The definition's states are never changed, so the record's table is shared, not copied.
    table_ = std::shared_ptr<const TransitionTable>(states_, &it->second.transitionTable);
}

void StateMachine::enterState(const Args& parameters) {
    if (onEnter_) {
        Action action = onEnter_;
        action(*this, parameters);
    }
}

void StateMachine::exitState(const Args& parameters) {
    if (onExit_) {
        Action action = onExit_;
        action(*this, parameters);
    }
}

void StateMachine::setState(const std::string& to, const TransitionAction& onTransition, const Args& parameters) {
    const std::string from = state_;
    exitState(parameters);
    if (onTransition) onTransition(*this, parameters, from, to);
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
        // The table of the state current now (an action may load another one meanwhile).
        auto table = table_;
        if (table) {
            auto it = table->find(input);
            if (it != table->end()) {
                // Copied: the actions may reload states while the change runs.
                const Target target = it->second;
                setState(target.state, target.onTransition, parameters);
            }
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
