// The complete build: every start-up step finds its module (a step that goes absent, or a name
// that no longer matches, shows up here).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/main.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace {

using vl::BootOutcome;
namespace lib = vl::modules;
namespace cfg = vl::modules::VLConfig;

// (step, module) of every step that finds no module of its name.
using StepModule = std::pair<std::string, std::string>;

std::set<StepModule> absentSteps(bool windowsPhone) {
    testing_support::TestApp t;
    if (windowsPhone) {
        // The platform module says Windows Phone, so that the two steps of that platform run.
        t->modules().installFactory(lib::VLDevices, [](engine::App& app) {
            vl::setGlobal(app, "platform", vl::Value::record({{"winphone", true}}));
            return vl::Value(true);
        });
    }
    game::runMain(*t);
    std::set<StepModule> out;
    for (const auto& r : t->get<vl::BootTrace>().records) {
        EXPECT_NE(r.outcome, BootOutcome::Failed) << r.step << " " << r.what;
        if (r.outcome == BootOutcome::Absent) out.emplace(r.step, r.what);
    }
    return out;
}

std::string listed(const std::set<StepModule>& steps) {
    std::string out;
    for (const auto& [step, module] : steps) out += "\n  {\"" + step + "\", " + module + "}";
    return out;
}

TEST(CompleteBuild, EveryStartUpStepFindsItsModule) {
    std::set<StepModule> absent = absentSteps(false);
    absent.merge(absentSteps(true));
    EXPECT_TRUE(absent.empty()) << "steps that found no module: build it or mend the name" << listed(absent);
}

TEST(CompleteBuild, NoNameIsRegisteredTwice) {
    EXPECT_EQ(engine::ModuleRegistry::global().duplicates(), std::vector<std::string>{});
    EXPECT_NO_THROW(engine::ModuleRegistry::global().checkUnique());
}

}  // namespace
