// A run object's inputs through its kept storage: inputs that wait while a transition runs each
// keep their own parameters, however many wait and whatever room was made for them, and the
// hero's parameters copy into kept holders as a plain copy would.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/Screens/ScreenGame/Hero.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using game::HeroInputParams;

struct RunObjectInputsParams {
    int n = 0;
    std::optional<std::string> text{};
};

// A run object over the states "ready" and "busy" that logs the parameters every input brings
// (its transition action) and, on its first input, feeds `burst` more while that one runs.
class RunObjectInputsProbe : public game::RunObject<RunObjectInputsParams> {
public:
    explicit RunObjectInputsProbe(engine::App& app) : RunObject(app) {
        using SM = vl::StateMachine;
        auto log = [this](SM&, const vl::Args& args, const std::string&, const std::string& to) {
            const auto& p = paramsOf(args);
            seen.push_back(to + ":" + std::to_string(p.n) + ":" + p.text.value_or("-"));
            if (fed) return;
            fed = true;
            for (int i = 1; i <= burst; ++i) {
                RunObjectInputsParams q{i, std::nullopt};
                if (i % 2) q.text = "a text longer than any small string keeps " + std::to_string(i);
                transitionWithInput(i % 2 ? "toBusy" : "toReady", q);
            }
        };
        auto states = std::make_shared<SM::States>();
        (*states)["ready"] = {{}, {}, {{"toBusy", {"busy", log}}, {"toReady", {"ready", log}}}};
        (*states)["busy"] = {{}, {}, {{"toBusy", {"busy", log}}, {"toReady", {"ready", log}}}};
        addStateMachine({.initialState = "ready", .initialParameters = {}, .states = states});
    }
    std::vector<std::string> seen;
    bool fed = false;
    int burst = 6;
};

TEST(RunObjectInputs, WaitingInputsKeepTheirOwnParametersWhateverRoomWasMade) {
    struct Room {
        std::size_t waiting, nameLength;
    };
    testing_support::TestApp t;
    std::vector<std::string> expected;
    expected.push_back("busy:0:first");
    for (int i = 1; i <= 6; ++i)
        expected.push_back(std::string(i % 2 ? "busy" : "ready") + ":" + std::to_string(i) + ":" +
                           (i % 2 ? "a text longer than any small string keeps " + std::to_string(i) : "-"));
    for (const Room room : {Room{0, 0}, Room{2, 4}, Room{6, 32}, Room{10, 64}}) {
        SCOPED_TRACE(room.waiting);
        auto probe = std::make_shared<RunObjectInputsProbe>(*t);
        if (room.waiting) probe->reserveInputs(room.waiting, room.nameLength, {0, std::string(room.nameLength, ' ')});
        for (int round = 0; round < 2; ++round) {
            probe->seen.clear();
            probe->fed = false;
            probe->resetState();
            const RunObjectInputsParams first{0, std::string("first")};
            probe->transitionWithInput("toBusy", first);
            EXPECT_EQ(probe->seen, expected) << "round " << round;
            EXPECT_TRUE(probe->stateMachineQueue().empty());
        }
    }
}

// HeroInputParams::assign gives what a plain copy gives, from every kind of source into every
// kind of target (texts absent, short, long; callbacks set or not).
TEST(RunObjectInputs, TheHerosParametersCopyKeepingRoomAsAPlainCopyWould) {
    int called = 0;
    auto make = [&called](std::optional<std::string> state, bool callbacks, std::optional<double> hitTime) {
        HeroInputParams p;
        p.heroState = std::move(state);
        p.hitTime = hitTime;
        if (callbacks) {
            p.finishGame = [&called] { called += 1; };
            p.stopShieldSpecial = [&called] { called += 10; };
            p.startShieldSpecial = [&called](int layers) { called += 100 * layers; };
        }
        return p;
    };
    const std::vector<HeroInputParams> kinds = {
        make(std::nullopt, false, std::nullopt),
        make(std::string("run"), true, 200.0),
        make(std::string("kHeroStateRunRight, a long reading"), false, std::nullopt),
        make(std::string(), true, 0.0),
    };
    for (std::size_t from = 0; from < kinds.size(); ++from) {
        for (std::size_t into = 0; into < kinds.size(); ++into) {
            SCOPED_TRACE(std::to_string(from) + " into " + std::to_string(into));
            HeroInputParams kept = kinds[into];
            kept.assign(kinds[kinds.size() - 1 - into]);  // a copy before, so that room is left over
            kept.assign(kinds[from]);
            const HeroInputParams& want = kinds[from];
            EXPECT_EQ(kept.heroState, want.heroState);
            EXPECT_EQ(kept.hitTime, want.hitTime);
            EXPECT_EQ(static_cast<bool>(kept.finishGame), static_cast<bool>(want.finishGame));
            EXPECT_EQ(static_cast<bool>(kept.stopShieldSpecial), static_cast<bool>(want.stopShieldSpecial));
            EXPECT_EQ(static_cast<bool>(kept.startShieldSpecial), static_cast<bool>(want.startShieldSpecial));
            if (kept.finishGame) {
                called = 0;
                kept.finishGame();
                kept.stopShieldSpecial();
                kept.startShieldSpecial(2);
                EXPECT_EQ(called, 211);
            }
        }
    }
}

}  // namespace
