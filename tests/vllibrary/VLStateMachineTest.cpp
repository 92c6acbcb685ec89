#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Error.hpp"
#include "vllibrary/VLStateMachine.hpp"

namespace {

using vl::Args;
using vl::StateMachine;
using vl::Value;

// A machine over the states A, B, C that logs every action. Each state's exit and enter actions
// run `hooks[name]` after logging, so a test can feed inputs from inside a transition.
struct Fixture {
    std::vector<std::string> log;
    std::map<std::string, std::function<void(StateMachine&)>> hooks;

    StateMachine::Action action(const std::string& what) {
        return [this, what](StateMachine& m, const Args& p) {
            log.push_back(what + (p.empty() ? "" : "(" + p[0].toString() + ")"));
            if (auto it = hooks.find(what); it != hooks.end()) it->second(m);
        };
    }
    StateMachine::Definition definition() {
        auto states = std::make_shared<StateMachine::States>();
        for (std::string s : {"A", "B", "C"})
            (*states)[s] = StateMachine::State{action("enter " + s), action("exit " + s), {}};
        (*states)["A"].transitionTable = {{"toB", "B"}, {"toC", "C"}, {"again", "A"}};
        (*states)["B"].transitionTable = {
            {"toC", StateMachine::Target("C",
                                         [this](StateMachine&, const Args& p, const std::string& from, const std::string& to) {
                                             log.push_back("transition " + from + ">" + to +
                                                           (p.empty() ? "" : "(" + p[0].toString() + ")"));
                                         })},
            {"toA", "A"}};
        (*states)["C"].transitionTable = {{"toA", "A"}};
        return {"A", Args{Value("initial")}, states};
    }
};

TEST(StateMachine, InstallationLoadsTheInitialStateWithoutActionsAndResetRunsExitThenEnter) {
    Fixture f;
    StateMachine m(f.definition());
    EXPECT_EQ(m.state(), "A");
    EXPECT_TRUE(f.log.empty());
    m.resetState();
    EXPECT_EQ(f.log, (std::vector<std::string>{"exit A(initial)", "enter A(initial)"}));
    f.log.clear();
    m.resetState(Args{Value("given")});
    EXPECT_EQ(f.log, (std::vector<std::string>{"exit A(given)", "enter A(given)"}));
}

TEST(StateMachine, AChangeRunsExitTransitionActionAndEnterWithTheSameParameters) {
    struct Case {
        std::vector<std::string> inputs;
        std::string state;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {{"toB"}, "B", {"exit A(p)", "enter B(p)"}},
        {{"toB", "toC"}, "C", {"exit A(p)", "enter B(p)", "exit B(p)", "transition B>C(p)", "enter C(p)"}},
        // A table entry naming the current state re-runs exit and enter.
        {{"again"}, "A", {"exit A(p)", "enter A(p)"}},
        // An input without an entry is ignored.
        {{"nothing", "toA"}, "A", {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        StateMachine m(f.definition());
        for (const auto& input : c.inputs) m.transitionWithInput(input, {Value("p")});
        EXPECT_EQ(m.state(), c.state);
        EXPECT_EQ(f.log, c.log);
        EXPECT_FALSE(m.machineIsOnTransition());
    }
}

TEST(StateMachine, InputsFedDuringATransitionWaitInOrderForTheStateCurrentThen) {
    Fixture f;
    StateMachine m(f.definition());
    // Entering B feeds toC and then toA: B's change completes, toC applies to B, toA to C.
    f.hooks["enter B"] = [&](StateMachine& machine) {
        machine.transitionWithInput("toC");
        machine.transitionWithInput("toA");
        EXPECT_EQ(machine.stateMachineQueue().size(), 2u);
        EXPECT_TRUE(machine.machineIsOnTransition());
    };
    m.transitionWithInput("toB");
    EXPECT_EQ(f.log, (std::vector<std::string>{"exit A", "enter B", "exit B", "transition B>C", "enter C", "exit C",
                                                "enter A"}));
    EXPECT_EQ(m.state(), "A");
    EXPECT_TRUE(m.stateMachineQueue().empty());
}

// The room of served inputs is used again: later rounds wait in the same order, each with its
// own parameters, and an input's parameters are let go once it has been served.
TEST(StateMachine, QueuedInputsKeepTheirOrderAndParametersRoundAfterRound) {
    Fixture f;
    StateMachine m(f.definition());
    std::vector<std::weak_ptr<vl::Table>> given;
    f.hooks["enter B"] = [&](StateMachine& machine) {
        Value p = Value::table();
        p.set("n", double(given.size()));
        given.push_back(p.asTable());
        machine.transitionWithInput("toC", {p});
        machine.transitionWithInput("aLongInputNameThatNoStateTakes", {Value("ignored")});
    };
    f.hooks["enter C"] = [&](StateMachine& machine) { machine.transitionWithInput("toA", {Value("back")}); };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        f.log.clear();
        m.transitionWithInput("toB", {Value("go")});
        // The table's parameters print as "table: <address>".
        const std::vector<std::string> expected = {"exit A(go)",          "enter B(go)", "exit B(table: ",
                                                   "transition B>C(table: ", "enter C(table: ", "exit C(back)",
                                                   "enter A(back)"};
        ASSERT_EQ(f.log.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(f.log[i].rfind(expected[i], 0), 0u) << f.log[i];
        EXPECT_EQ(m.state(), "A");
        EXPECT_TRUE(m.stateMachineQueue().empty());
        ASSERT_EQ(given.size(), static_cast<std::size_t>(round + 1));
        for (const auto& w : given) EXPECT_TRUE(w.expired());
    }
}

// Room made for waiting inputs (fewer than wait, as many, more; names shorter and longer than
// the room) serves the same inputs in the same order with the same parameters as no room made.
TEST(StateMachine, RoomMadeForWaitingInputsServesThemAsWithout) {
    struct Room {
        std::size_t inputs, nameLength;
    };
    std::vector<std::string> without;
    for (const Room room : {Room{0, 0}, Room{1, 2}, Room{3, 64}, Room{8, 8}}) {
        SCOPED_TRACE(room.inputs);
        Fixture f;
        StateMachine m(f.definition());
        m.reserveQueue(room.inputs, room.nameLength);
        f.hooks["enter B"] = [&](StateMachine& machine) {
            machine.transitionWithInput("toC", {Value("first")});
            machine.transitionWithInput("aLongInputNameThatNoStateTakes", {Value("ignored")});
            machine.transitionWithInput("toA", {Value("second")});
        };
        f.hooks["enter C"] = [&](StateMachine& machine) { machine.transitionWithInput("toA", {Value("back")}); };
        for (int round = 0; round < 2; ++round) m.transitionWithInput("toB", {Value("go")});
        EXPECT_TRUE(m.stateMachineQueue().empty());
        if (without.empty()) {
            without = f.log;
            ASSERT_FALSE(without.empty());
        }
        EXPECT_EQ(f.log, without);
    }
}

TEST(StateMachine, AQueuedInputNoLongerValidIsDroppedAndSetStateActsAtOnce) {
    Fixture f;
    StateMachine m(f.definition());
    // While leaving A for B: "toB" is queued (B has no toB), and setState jumps to C at once.
    bool once = false;
    f.hooks["exit A"] = [&](StateMachine& machine) {
        if (std::exchange(once, true)) return;
        machine.transitionWithInput("toB");
        machine.setState("C", {}, {});
    };
    m.transitionWithInput("toB");
    // The direct change ran inside A's exit; the running change then loads B.
    EXPECT_EQ(f.log, (std::vector<std::string>{"exit A", "exit A", "enter C", "enter B"}));
    EXPECT_EQ(m.state(), "B");
}

// An owner that replaces one step: every step using it goes through the replacement.
struct Counting : StateMachine {
    using StateMachine::StateMachine;
    std::vector<std::string> changes;
    void setState(const std::string& to, const TransitionAction& a, const Args& p) override {
        changes.push_back(to);
        StateMachine::setState(to, a, p);
    }
};

TEST(StateMachine, TheMachineReachesItsStepsThroughItsOperations) {
    Fixture f;
    Counting m(f.definition());
    m.transitionWithInput("toB");
    m.resetState();
    vl::transitionMachineWithInput(m, "toC");
    EXPECT_EQ(m.changes, (std::vector<std::string>{"B", "A", "C"}));
}

TEST(StateMachine, AnActionThatRaisesDoesNotLeaveTheMachineInTransition) {
    Fixture f;
    StateMachine m(f.definition());
    bool fail = true;
    f.hooks["enter B"] = [&](StateMachine& machine) {
        machine.transitionWithInput("toC");  // queued
        if (fail) throw vl::Error("enter failed");
    };
    EXPECT_THROW(m.transitionWithInput("toB"), vl::Error);
    EXPECT_FALSE(m.machineIsOnTransition());
    EXPECT_EQ(m.state(), "B");
    ASSERT_EQ(m.stateMachineQueue().size(), 1u);
    // The machine takes inputs again; the waiting one is served after the next that completes.
    fail = false;
    f.log.clear();
    m.transitionWithInput("toA");
    EXPECT_EQ(f.log, (std::vector<std::string>{"exit B", "enter A", "exit A", "enter C"}));
    EXPECT_EQ(m.state(), "C");
}

// The machine keeps no copy of the state's name: the state left must still reach the transition
// action when the exit action installs another definition and the first one is let go.
TEST(StateMachine, TheStateLeftReachesTheTransitionActionWhenTheExitInstallsAnotherDefinition) {
    const std::string from = "aStateWhoseNameIsTooLongToBeShort", to = "anotherStateWithAVeryLongName";
    std::vector<std::string> seen;
    auto second = std::make_shared<StateMachine::States>();
    (*second)[to] = StateMachine::State{};
    (*second)[from] = StateMachine::State{};
    auto first = std::make_shared<StateMachine::States>();
    (*first)[to] = StateMachine::State{};
    (*first)[from] = StateMachine::State{
        {},
        [second, from](StateMachine& m, const Args&) { m.addStateMachine({from, std::nullopt, second}); },
        {{"go", StateMachine::Target(to, [&seen](StateMachine& m, const Args&, const std::string& left,
                                                 const std::string& next) {
              seen = {left, next, m.state()};
          })}}};
    StateMachine m({from, std::nullopt, std::move(first)});  // the machine holds the only hold
    m.transitionWithInput("go");
    EXPECT_EQ(seen, (std::vector<std::string>{from, to, from}));
    EXPECT_EQ(m.state(), to);
    EXPECT_EQ(m.states(), second);
    // An installation whose initial state is unknown leaves no name of the old definition.
    EXPECT_THROW(m.addStateMachine({"missing", std::nullopt, std::make_shared<StateMachine::States>()}), vl::Error);
    EXPECT_EQ(m.state(), "");
}

// The initial state is named by the definition's key: a kept definition installs into any number
// of machines by reference, the name outlives the definition given, and a reset whose exit action
// installs another definition (the machine holding the only hold of the first) still finds it.
TEST(StateMachine, TheInitialStateIsTheDefinitionsKeyForAsLongAsTheMachineNeedsIt) {
    const std::string initial = "theInitialStateOfAKeptDefinition", other = "anotherStateWithAVeryLongName";
    StateMachine first, second;
    {
        auto states = std::make_shared<StateMachine::States>();
        (*states)[initial].transitionTable = {{"go", StateMachine::Target(other)}};
        (*states)[other] = StateMachine::State{};
        const StateMachine::Definition kept{initial, std::nullopt, states};
        first.addStateMachine(kept);
        second.addStateMachine(kept);
        EXPECT_EQ(kept.initialState, initial);  // installing by reference leaves it whole
        EXPECT_EQ(&first.initialState(), &states->find(initial)->first);
    }
    for (StateMachine* m : {&first, &second}) {
        EXPECT_EQ(m->initialState(), initial);
        m->transitionWithInput("go");
        EXPECT_EQ(m->state(), other);
        m->resetState();
        EXPECT_EQ(m->state(), initial);
    }

    auto replacement = std::make_shared<StateMachine::States>();
    (*replacement)[initial] = StateMachine::State{};
    auto only = std::make_shared<StateMachine::States>();
    (*only)[initial].onExit = [replacement, initial](StateMachine& m, const Args&) {
        m.addStateMachine({initial, std::nullopt, replacement});
    };
    StateMachine m({initial, std::nullopt, std::move(only)});
    m.resetState();
    EXPECT_EQ(m.state(), initial);
    EXPECT_EQ(m.states(), replacement);

    // A name the definition lacks is kept as given.
    EXPECT_THROW(m.addStateMachine({"missingStateOfSomeLength", std::nullopt, replacement}), vl::Error);
    EXPECT_EQ(m.initialState(), "missingStateOfSomeLength");
    EXPECT_EQ(m.state(), "");
}

TEST(StateMachine, StatesMustBeNamedAndKnown) {
    Fixture f;
    StateMachine m(f.definition());
    try {
        m.loadState("");
        ADD_FAILURE();
    } catch (const vl::Error& e) {
        EXPECT_STREQ(e.what(), "ERROR : VLUtil :  loadMachineState - Attempt to transition to nil state.");
    }
    EXPECT_THROW(m.setState("Z", {}, {}), vl::Error);
}

}  // namespace
