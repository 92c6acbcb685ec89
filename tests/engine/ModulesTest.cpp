/*
 * Exercises what an App hands out: modules loaded by name, typed service slots and the console,
 * along with the seeded random source. Module tests register or install a factory, load it, and
 * read status, value and error from the result; counters captured by the factories show how often
 * each one really ran. Loaded values belong to one App, so a fresh TestApp starts with nothing
 * loaded, while a static registration serves every App in the process. The teardown test ends its
 * App in an inner scope, so that what the destructors recorded can be read afterwards.
 */
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::ModuleStatus;

constexpr engine::ModuleId kRegistered{"test.registered"};
// Shared by all Apps in the process, so the test that reads it sets it back to zero first.
int madeCount = 0;
VL_REGISTER_MODULE(kRegistered, [](engine::App&) {
    ++madeCount;
    return vl::Value("registered value");
});

TEST(Modules, StaticRegistrationMakesOneValuePerApp) {
    madeCount = 0;
    testing_support::TestApp a, b;
    // Handle and string lead to the same entry, so the second load reuses the first value and the
    // count stays at 1. App b keeps its own values, and its load brings the count to 2.
    EXPECT_EQ(a->modules().load(kRegistered).value.asString(), "registered value");
    EXPECT_EQ(a->modules().load("test.registered").value.asString(), "registered value");
    EXPECT_EQ(madeCount, 1);
    EXPECT_TRUE(b->modules().load(kRegistered).ok());
    EXPECT_EQ(madeCount, 2);
}

TEST(Modules, ARegistryRefusesASecondFactoryOfOneNameAndSaysSoAtTheCheck) {
    // A local registry keeps the deliberate duplicate away from the registrations the Apps use.
    engine::ModuleRegistry registry;
    EXPECT_NO_THROW(registry.checkUnique());
    constexpr engine::ModuleId a{"test.a"}, b{"test.b"};
    registry.add(a, [](engine::App&) { return vl::Value("first"); });
    registry.add(b, [](engine::App&) { return vl::Value("b"); });
    // Adding a name twice neither throws nor replaces anything; the name is noted in duplicates(),
    // and the error comes only from checkUnique().
    registry.add(a, [](engine::App&) { return vl::Value("second"); });
    testing_support::TestApp t;
    // This has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(registry.find("test.a"), nullptr);
    EXPECT_EQ((*registry.find("test.a"))(*t), vl::Value("first"));  // the first registration stays
    EXPECT_EQ(registry.duplicates(), std::vector<std::string>{"test.a"});
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"test.a", "test.b"}));
    try {
        registry.checkUnique();
        ADD_FAILURE() << "a duplicate registration passed the check";
    } catch (const vl::Error& e) {
        EXPECT_STREQ(e.what(), "modules registered more than once: 'test.a'");
    }
}

TEST(Modules, AHandleNamesTheModuleAfterItsPrefix) {
    constexpr engine::ModuleId plain{"Constants"}, nested{"lib.Folder.Name", "lib."};
    // Checked at compile time, so a wrong split stops the build. With the prefix "lib." the local
    // name is what follows those four characters; without a prefix, local and full are equal.
    static_assert(plain.full() == "Constants" && plain.local() == "Constants" && plain.prefix().empty());
    static_assert(nested.full() == "lib.Folder.Name" && nested.local() == "Folder.Name" && nested.prefix() == "lib.");
    EXPECT_EQ(std::string(nested), "lib.Folder.Name");
}

TEST(Modules, NotFoundIsDistinctFromFailed) {
    testing_support::TestApp t;
    auto& m = t->modules();
    EXPECT_EQ(m.load("no.such.module").status, ModuleStatus::NotFound);
    int attempts = 0;
    // The exception does not leave load(): it comes back as the Failed status with the exception's
    // text.
    m.installFactory("broken", [&](engine::App&) -> vl::Value {
        ++attempts;
        throw vl::Error("broken: cannot load");
    });
    auto first = m.load("broken");
    EXPECT_EQ(first.status, ModuleStatus::Failed);
    EXPECT_EQ(first.error, "broken: cannot load");
    auto again = m.load("broken");
    EXPECT_EQ(again.status, ModuleStatus::LoopOrPreviousError);
    EXPECT_EQ(again.error, "broken: cannot load");  // the first failure is remembered
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(m.isLoaded("broken"));
}

TEST(Modules, FalseAndNilValuesAreMemoised) {
    testing_support::TestApp t;
    auto& m = t->modules();
    int made = 0;
    // A cache that tested the value's truth would take false for "not loaded" and run the factory
    // again, making the count 2.
    m.installFactory("flag", [&](engine::App&) {
        ++made;
        return vl::Value(false);
    });
    EXPECT_TRUE(m.load("flag").ok());
    EXPECT_TRUE(m.load("flag").value.isBool());
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(m.isLoaded("flag"));
}

TEST(Modules, LoadingItselfIsALoop) {
    testing_support::TestApp t;
    auto& m = t->modules();
    // Starts at a status the test does not expect, so a factory that never ran cannot pass.
    ModuleStatus inner = ModuleStatus::Loaded;
    m.installFactory("selfish", [&](engine::App& app) {
        // The outer load is still in progress here. The nested one is answered with a status
        // instead of recursing, so the factory can go on and the outer load succeeds.
        inner = app.modules().load("selfish").status;
        return vl::Value(true);
    });
    EXPECT_TRUE(m.load("selfish").ok());
    EXPECT_EQ(inner, ModuleStatus::LoopOrPreviousError);
}

TEST(Modules, TraceListsSuccessfulLoadsInOrder) {
    testing_support::TestApp t;
    auto& m = t->modules();
    m.installFactory("outer", [](engine::App& app) {
        app.modules().load("inner");
        return vl::Value(1);
    });
    m.installFactory("inner", [](engine::App&) { return vl::Value(2); });
    m.load("outer");
    // A module enters the trace when its load finishes: "outer" starts first, but "inner" is done
    // before it.
    EXPECT_EQ(m.trace(), (std::vector<std::string>{"inner", "outer"}));
}

struct Service {
    explicit Service(engine::App& app) : app(&app) {}
    engine::App* app;
    int value = 1;
};

TEST(App, TypedSlotsAreMadeOnceAndReplaceable) {
    testing_support::TestApp t;
    auto& s = t->get<Service>();
    EXPECT_EQ(s.app, t.app.get());
    // Changing the object makes a second get() tell the same instance from a newly made one.
    s.value = 5;
    EXPECT_EQ(t->get<Service>().value, 5);
    auto replacement = std::make_shared<Service>(*t);
    replacement->value = 9;
    // The weak pointer watches without owning, and the block below drops the test's own reference.
    // The slot is then the only owner, so the next put() must destroy the object. The reference s
    // is already stale after the first put().
    std::weak_ptr<Service> first;
    {
        auto made = std::make_shared<Service>(*t);
        first = made;
        t->put<Service>(made);
    }
    t->put<Service>(replacement);
    EXPECT_EQ(t->get<Service>().value, 9);
    EXPECT_TRUE(first.expired());  // a replaced object is released at once
}

// The console has one home: a module that asks the App's slots for it prints where the
// App's console() (the one tests capture and observers watch) prints.
TEST(App, TheConsoleSlotIsTheAppsConsole) {
    engine::App app;
    EXPECT_EQ(&app.get<engine::Console>(), &app.console());
    EXPECT_TRUE(app.has<engine::Console>());
    app.console().capture();
    app.get<engine::Console>().print("one line");
    EXPECT_EQ(app.console().take(), std::vector<std::string>{"one line"});
}

// Services whose teardown asks the App for services.
struct Older {
    int value = 3;
};
// Not requested while the App is alive, so the request during teardown would be its first
// creation.
struct Never {};
struct Newer {
    explicit Newer(engine::App& app) : app(app) {}
    // Needs seen to be set before the App goes, since it is dereferenced unchecked. Errors are
    // caught inside because an exception leaving a destructor would end the program.
    ~Newer() {
        seen->push_back("older " + std::to_string(app.get<Older>().value));  // made before: still there
        // The unary plus turns both lambdas into plain function pointers; without it their types
        // differ and the braced list has no common element type.
        for (auto ask : {+[](engine::App& a) { a.get<Newer>(); }, +[](engine::App& a) { a.get<Never>(); }}) {
            try {
                ask(app);
                seen->push_back("made again");
            } catch (const vl::Error& e) {
                seen->push_back(e.what());
            }
        }
    }
    engine::App& app;
    std::vector<std::string>* seen = nullptr;
};

TEST(App, TeardownRefusesToMakeAServiceAgain) {
    std::vector<std::string> seen;
    {
        engine::App app;
        // The order of these two calls matters: Older is made first and so outlives Newer, whose
        // destructor reads it. Older also shows that a service need not take an App in its
        // constructor.
        app.get<Older>();
        app.get<Newer>().seen = &seen;
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "older 3");
    EXPECT_EQ(seen[1], "App: get<(anonymous namespace)::Newer>() while the App is taken down: the service is gone");
    EXPECT_EQ(seen[2], "App: get<(anonymous namespace)::Never>() while the App is taken down: the service is gone");
}

TEST(Random, SeededSourceReplays) {
    engine::Random a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        double x = a.real();
        EXPECT_EQ(x, b.real());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
    EXPECT_NE(a.next(), c.next());
    engine::Random r(7);
    bool seenLow = false, seenHigh = false;
    for (int i = 0; i < 1000; ++i) {
        // Both bounds are inclusive. The fixed seed makes the 1000 draws repeatable, so reaching 1
        // and 3 is not left to chance from run to run.
        auto v = r.integer(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seenLow |= v == 1;
        seenHigh |= v == 3;
    }
    EXPECT_TRUE(seenLow && seenHigh);
    EXPECT_EQ(r.integer(5, 5), 5);
}

}  // namespace
