#include "vllibrary/VLStateMachine.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

const StateMachine::Action StateMachine::kNoAction;
const std::string StateMachine::kNoState;

void StateMachine::addStateMachine(Definition&& definition) {
    install(definition.initialState, std::move(definition.initialParameters), std::move(definition.states));
}

void StateMachine::addStateMachine(const Definition& definition) {
    install(definition.initialState, definition.initialParameters, definition.states);
}

void StateMachine::install(const std::string& initialState, std::optional<Args> initialParameters,
                           std::shared_ptr<const States> states) {
    initialParameters_ = std::move(initialParameters);
    current_ = nullptr;  // they point into the definition let go here
    state_ = &kNoState;
    initialKey_ = nullptr;
    states_ = states ? std::move(states) : std::make_shared<const States>();
    queue_.clear();
    spare_.clear();
    onTransition_ = false;
    // A name the definition lacks is kept as given (loading it raises).
    const auto key = states_->find(initialState);
    if (key != states_->end()) {
        initialKey_ = &key->first;
        initialState_.clear();
    } else {
        initialState_ = initialState;
    }
    loadState(this->initialState());
}

void StateMachine::loadState(const std::string& state) {
    if (state.empty()) throw Error("ERROR : VLUtil :  loadMachineState - Attempt to transition to nil state.");
    auto it = states_ ? states_->find(state) : States::const_iterator();
    if (!states_ || it == states_->end())
        throw Error("ERROR : VLStateMachine : loadState - the definition has no state '" + state + "'");
    state_ = &it->first;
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
    // The state left, as it was before the exit action (only a transition action reads it): the
    // definition's own key, held with the definition in case the exit action installs another.
    std::shared_ptr<const States> held;
    const std::string* from = state_;
    if (onTransition) held = states_;
    exitState(parameters);
    if (onTransition) onTransition(*this, parameters, *from, to);
    loadState(to);
    enterState(parameters);
}

void StateMachine::resetState(std::optional<Args> parameters) {
    // The initial state's name is the definition's key: held with it, in case an exit action
    // installs another definition.
    const std::shared_ptr<const States> held = states_;
    setState(initialState(), {}, parameters ? *parameters : initialParameters_.value_or(Args{}));
}

void StateMachine::transitionWithInput(const std::string& input, const Args& parameters) {
    if (onTransition_) {
        if (spare_.empty()) {
            queue_.emplace_back(input, parameters);
        } else {
            queue_.push_back(std::move(spare_.back()));
            spare_.pop_back();
            queue_.back().first.assign(input);
            queue_.back().second.assign(parameters.begin(), parameters.end());
        }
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
        // Taken out before it runs: the run may queue more inputs (and move the queue's room).
        auto next = std::move(queue_.front());
        queue_.erase(queue_.begin());
        transitionWithInput(next.first, next.second);
        next.first.clear();
        next.second.clear();  // the parameters are let go as the input is served
        spare_.push_back(std::move(next));
    }
}

void StateMachine::reserveQueue(std::size_t inputs, std::size_t nameLength) {
    queue_.reserve(inputs);
    // Every entry is in the queue, the spares or on its way between them (a served one).
    spare_.reserve(inputs);
    while (spare_.size() + queue_.size() < inputs) {
        auto& entry = spare_.emplace_back();
        entry.first.reserve(nameLength);
        entry.second.reserve(1);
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

// ---- the faces ----

namespace {
// The parameters of a dynamic call: one value, nil for none.
Args parametersOf(const Value& parameters) { return parameters.isNil() ? Args{} : Args{parameters}; }
Value parameterValue(const Args& parameters) {
    if (parameters.empty()) return {};
    if (parameters.size() == 1) return parameters[0];
    return toValue(parameters);
}
Value machineValue(StateMachine& machine) {
    if (auto* object = dynamic_cast<Object*>(&machine)) return Value(object->shared_from_this());
    return {};
}
StateMachine::Action actionOf(const Value& f) {
    if (!f.isFunction()) return {};
    return [f](StateMachine& m, const Args& p) { f(machineValue(m), parameterValue(p)); };
}
StateMachine::TransitionAction transitionActionOf(const Value& f) {
    if (!f.isFunction()) return {};
    return [f](StateMachine& m, const Args& p, const std::string& from, const std::string& to) {
        f(machineValue(m), parameterValue(p), from, to);
    };
}
StateMachine& machineOf(const std::shared_ptr<StateMachine>& m, const Where& where) {
    if (!m) throw Error(where.error("argument #1 expected a state machine, got nil"));
    return *m;
}
}  // namespace

StateMachine::Definition Convert<StateMachine::Definition>::from(const Value& v, const Where& where) {
    StateMachine::Definition d;
    d.initialState = v.get("initialState").stringOr("");
    if (Value p = v.get("initialParameters"); !p.isNil()) d.initialParameters = Args{p};
    auto states = std::make_shared<StateMachine::States>();
    if (Value all = v.get("states"); all.isTable()) {
        for (const auto& [name, record] : all.asTable()->entries()) {
            if (!name.isString() || !record.isTable()) continue;
            StateMachine::State& state = (*states)[name.asString()];
            state.onEnter = actionOf(record.get("onEnter"));
            state.onExit = actionOf(record.get("onExit"));
            if (Value table = record.get("transitionTable"); table.isTable()) {
                for (const auto& [input, target] : table.asTable()->entries()) {
                    if (!input.isString()) continue;
                    if (target.isString())
                        state.transitionTable.emplace(input.asString(), StateMachine::Target(target.asString()));
                    else if (target.isTable())
                        state.transitionTable.emplace(
                            input.asString(), StateMachine::Target(target.get("state").stringOr(""),
                                                                   transitionActionOf(target.get("onTransition"))));
                    else
                        where.warn("input '" + input.asString() + "' has no target state");
                }
            }
        }
    }
    d.states = std::move(states);
    return d;
}

void StateMachine::bind(Binder<StateMachine>& b) {
    using M = StateMachine;
    b.name("VLStateMachine")
        .method("loadState", &M::loadState)
        .method("enterState", [](M& m, const Value& p) { m.enterState(parametersOf(p)); })
        .method("exitState", [](M& m, const Value& p) { m.exitState(parametersOf(p)); })
        .method("setState",
                [](M& m, const std::string& to, const Value& onTransition, const Value& p) {
                    m.setState(to, transitionActionOf(onTransition), parametersOf(p));
                })
        .method("resetState",
                [](M& m, const Value& p) {
                    m.resetState(p.isNil() ? std::nullopt : std::optional<Args>(parametersOf(p)));
                })
        .method("transitionWithInput",
                [](M& m, const std::string& input, const Value& p) { m.transitionWithInput(input, parametersOf(p)); })
        .property("state", &M::state)
        .property("initialState", &M::initialState)
        .property("machineIsOnTransition", &M::machineIsOnTransition);
}

void StateMachineModule::bind(Binder<StateMachineModule>& b) {
    using Machine = std::shared_ptr<StateMachine>;
    b.name("VLStateMachine")
        .function("addStateMachine",
                  [](const Machine& target, StateMachine::Definition definition, const Where& where) {
                      addStateMachine(machineOf(target, where), std::move(definition));
                  })
        .function("transitionMachineWithInput",
                  [](const Machine& m, const std::string& input, const Value& p, const Where& where) {
                      transitionMachineWithInput(machineOf(m, where), input, parametersOf(p));
                  })
        .function("setMachineState",
                  [](const Machine& m, const std::string& to, const Value& onTransition, const Value& p,
                     const Where& where) {
                      setMachineState(machineOf(m, where), to, transitionActionOf(onTransition), parametersOf(p));
                  })
        .function("enterMachineState",
                  [](const Machine& m, const Value& p, const Where& where) {
                      enterMachineState(machineOf(m, where), parametersOf(p));
                  })
        .function("exitMachineState",
                  [](const Machine& m, const Value& p, const Where& where) {
                      exitMachineState(machineOf(m, where), parametersOf(p));
                  })
        .function("loadMachineState",
                  [](const Machine& m, const std::string& state, const Where& where) {
                      loadMachineState(machineOf(m, where), state);
                  })
        .function("resetMachineState", [](const Machine& m, const Value& p, const Where& where) {
            resetMachineState(machineOf(m, where), p.isNil() ? std::nullopt : std::optional<Args>(parametersOf(p)));
        });
}

VL_REGISTER_MODULE(modules::VLStateMachine, moduleValue<StateMachineModule>);

}  // namespace vl
