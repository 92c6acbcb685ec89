// Child mode from the player's age, through the real settings store: the age limit both ways,
// the flag stored and announced only when it changes, nothing for no age, "never written" told
// from false, setChildModeState announcing every time, the flag across a restart, and the face.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLChildMode.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using vl::Value;

struct Start {
    explicit Start(persistence_testing::Installation& install) : run(install.start()) {
        heard_ = vl::defaultNotificationCentre(app())->registerCallback(
            vl::Signal(vl::kChildModeNotification), Value(vl::Function([this](const vl::Args& a) {
                announced.push_back(a.size() > 1 ? a[1] : Value("none"));
                return Value();
            })));
    }
    engine::App& app() { return run->app(); }
    vl::VLChildMode& childMode() { return app().get<vl::VLChildMode>(); }
    std::vector<Value> take() { return std::exchange(announced, {}); }

    std::unique_ptr<persistence_testing::Run> run;
    std::vector<Value> announced;
    engine::ScopedConnection heard_;
};

TEST(ChildMode, ThirteenAndUnderIsAChild) {
    const struct {
        double age;
        bool child;
    } cases[] = {{0, true}, {12.5, true}, {13, true}, {13.5, false}, {14, false}, {40, false}};
    for (const auto& c : cases) {
        persistence_testing::Installation install;
        Start s(install);
        s.childMode().updateChildMode(c.age);
        EXPECT_EQ(s.childMode().isChildModeEnabled(), std::optional<bool>(c.child)) << c.age;
        EXPECT_EQ(s.take(), std::vector<Value>{Value(c.child)}) << c.age;
    }
}

TEST(ChildMode, AnUpdateStoresAndAnnouncesOnlyAChange) {
    persistence_testing::Installation install;
    Start s(install);
    EXPECT_EQ(s.childMode().isChildModeEnabled(), std::nullopt);  // never written: nothing, not false
    s.childMode().updateChildMode(std::nullopt);
    EXPECT_TRUE(s.take().empty());
    EXPECT_TRUE(s.app().get<vl::VLSettingsFile>().read(vl::kChildModeSettingsKey).isNil());

    s.childMode().updateChildMode(20);  // absent differs from false
    EXPECT_EQ(s.take(), std::vector<Value>{Value(false)});
    s.childMode().updateChildMode(30);
    EXPECT_TRUE(s.take().empty());
    s.childMode().updateChildMode(9);
    EXPECT_EQ(s.take(), std::vector<Value>{Value(true)});

    // Setting the state announces it every time, changed or not.
    s.childMode().setChildModeState(true);
    s.childMode().setChildModeState(true);
    EXPECT_EQ(s.take(), (std::vector<Value>{Value(true), Value(true)}));
}

TEST(ChildMode, TheFlagIsSavedAtOnceAndReadBackAfterARestart) {
    persistence_testing::Installation install;
    {
        Start s(install);
        s.childMode().updateChildMode(8);
    }
    Start again(install);
    EXPECT_EQ(again.childMode().isChildModeEnabled(), std::optional<bool>(true));
    again.childMode().updateChildMode(10);  // still a child: nothing to do
    EXPECT_TRUE(again.take().empty());
}

TEST(ChildMode, TheFaceAnswersNothingBeforeTheFirstWrite) {
    persistence_testing::Installation install;
    Start s(install);
    const Value module = vl::require(s.app(), vl::modules::VLChildMode);
    EXPECT_EQ(module.get("childModeNotification"), Value("kChildModeNotification"));
    EXPECT_TRUE(module.get("isChildModeEnabled").call().isNil());
    module.get("updateChildMode").call({});
    EXPECT_TRUE(s.take().empty());
    module.get("updateChildMode").call({13});
    EXPECT_EQ(module.get("isChildModeEnabled").call(), Value(true));
    EXPECT_EQ(s.take(), std::vector<Value>{Value(true)});
}

}  // namespace
