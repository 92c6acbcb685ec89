// The small device and data services: vibration, country lookup, connectivity, level links and
// the skeleton alias.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/Vibration.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLDameReader.hpp"
#include "vllibrary/VLGeolocation.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLInternet.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLVibrate.hpp"

namespace {

using vl::Value;

// ---- vibration ----

TEST(Vibrate, TheSwitchGatesVibrationsAndIsWrittenOnlyWhenItChangesOrIsForced) {
    testing_support::TestApp t;
    // The switch is saved as off before Vibrate is first fetched, so the state it starts with has
    // to come from the settings file.
    t->get<vl::VLSettingsFile>().write(vl::kVLVibrateEnabled, false);
    auto& vibrate = t->get<vl::Vibrate>();
    auto& motor = t->get<engine::Vibration>();
    EXPECT_FALSE(vibrate.getEnabled());
    vibrate.vibrate();
    EXPECT_EQ(motor.count(), 0u);
    // Already off: nothing written (a value planted in the record stays).
    t->get<vl::VLSettingsFile>().write(vl::kVLVibrateEnabled, Value("planted"), true);
    // "planted" is a value that setEnabled would not write itself, so finding it unchanged proves
    // that no write took place.
    vibrate.setEnabled(false);
    EXPECT_EQ(t->get<vl::VLSettingsFile>().read(vl::kVLVibrateEnabled), Value("planted"));
    // The second argument forces the write although the switch is already off, and the planted
    // value is replaced by false.
    vibrate.setEnabled(false, true);
    EXPECT_EQ(t->get<vl::VLSettingsFile>().read(vl::kVLVibrateEnabled), Value(false));
    vibrate.setEnabled(true);
    vibrate.vibrate();
    EXPECT_EQ(motor.count(), 1u);
    EXPECT_EQ(t->get<vl::VLSettingsFile>().read(vl::kVLVibrateEnabled), Value(true));
}

TEST(Vibrate, AbsentMeansOnAndTheModuleOffersTheSameOperations) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLVibrate));
    // A new app has no saved switch, and that counts as on.
    EXPECT_EQ(module.get("getEnabled").call(), Value(true));
    module.get("vibrate").call();
    EXPECT_EQ(t->get<engine::Vibration>().count(), 1u);
    module.get("setEnabled").call({Value(false)});
    // init answers with the current state of the switch, which the line before has just turned
    // off.
    EXPECT_EQ(module.get("init").call(), Value(false));
}

#ifdef SKYHOPPER_HAVE_HTTPLIB
// ---- country lookup ----

TEST(Geolocation, TheAnswerIsWrittenObservedAndAFailureChangesNothing) {
    testing_support::LoopbackServer srv;
    // Atomic because the server answers on a thread of its own while the test changes the number.
    std::atomic<int> answer{0};
    // The number picks the reply: 0 is a proper answer, 1 is valid JSON without a country, and 2
    // is not JSON at all.
    srv.server().Get("/", [&answer](const httplib::Request&, httplib::Response& res) {
        const char* bodies[] = {R"({"country": "PT"})", "[1, 2]", "not json"};
        res.set_content(bodies[answer.load()], "application/json");
    });
    srv.start();
    testing_support::TestApp t;
    // The address must be in place before the module is loaded, because the first lookup starts
    // without a call to updateGeolocation().
    t->get<vl::ServiceAddresses>().geolocation = srv.url("/");
    Value manager = vl::require(*t, vl::libModule(*t, vl::modules::VLGeolocation));
    auto& geo = t->get<vl::Geolocation>();
    EXPECT_FALSE(geo.getCurrentGeolocation());  // before the answer
    std::vector<Value> heard;
    // A listener definition along the path {"valueChanged", "currentLocale"}.
    const Value listener = Value(vl::Function([&heard](const vl::Args& a) {
        // The third argument of a listener is the new value.
        heard.push_back(a.at(2));
        return Value();
    }));
    manager.get("register").call(
        {manager, Value::record({{"valueChanged", Value::record({{"currentLocale", listener}})}})});
    // The request goes over a real socket, so the number of frames it takes is not fixed. The
    // helper runs frames until the condition holds.
    ASSERT_TRUE(testing_support::runFramesUntil(*t, [&] { return geo.getCurrentGeolocation().has_value(); }));
    EXPECT_EQ(*geo.getCurrentGeolocation(), "PT");
    // One entry shows that the listener was called once for the change, and with the country
    // itself, not the whole reply.
    EXPECT_EQ(heard, std::vector<Value>{Value("PT")});
    EXPECT_EQ(manager.get("currentLocale"), Value("PT"));

    for (int a : {1, 2}) {
        answer = a;
        geo.updateGeolocation();
        // pending() is also 0 when no request has been started, so a frame runs before the wait.
        t->runtime().advanceFrames(1);
        ASSERT_TRUE(testing_support::runFramesUntil(*t, [&] { return t->get<engine::Http>().pending() == 0; }));
        // Neither bad reply may clear or replace the country found earlier.
        EXPECT_EQ(*geo.getCurrentGeolocation(), "PT");
    }
    // Any other field is observed; the centre's operations cannot be replaced.
    manager.set("score", Value(3));
    EXPECT_EQ(manager.get("score"), Value(3));
    // Fields set on the manager are kept in its __data table and read back through the manager.
    EXPECT_EQ(manager.get("__data").get("score"), Value(3));
    // The write is accepted without an error but has no effect: register still reads as a
    // function.
    manager.set("register", Value(1));
    EXPECT_TRUE(manager.get("register").isFunction());
}

// ---- connectivity ----

TEST(Internet, CallbacksWaitForTheFirstAnswerAndRunNewestFirst) {
    testing_support::LoopbackServer srv;
    srv.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    srv.start();
    testing_support::TestApp t;
    // Loading the module starts the first probe, so the address is set before that.
    t->get<vl::ServiceAddresses>().connectivityProbe = srv.url("/");
    vl::require(*t, vl::libModule(*t, vl::modules::VLInternet));
    std::vector<std::string> calls;
    Value executeIfInternet = vl::global(*t, "executeIfInternet");
    // what is captured as a bare pointer, which holds because every caller passes a string
    // literal. calls is captured by reference and must outlive the callbacks.
    const auto record = [&calls](const char* what) {
        return Value(vl::Function([&calls, what](const vl::Args&) {
            calls.push_back(what);
            return Value();
        }));
    };
    // Before the first answer there is no telling which callback to run, so the pair is kept and
    // the result is nil, which is neither true nor false.
    EXPECT_TRUE(executeIfInternet.call({record("first online"), record("first offline")}).isNil());
    EXPECT_TRUE(executeIfInternet.call({record("second online"), record("second offline")}).isNil());
    EXPECT_TRUE(vl::global(*t, "internet").isNil());
    ASSERT_TRUE(testing_support::runFramesUntil(*t, [&] { return !vl::global(*t, "internet").isNil(); }));
    EXPECT_EQ(vl::global(*t, "internet"), Value(true));
    // When the answer comes, only the online half of each waiting pair runs, the pair added last
    // going first.
    EXPECT_EQ(calls, (std::vector<std::string>{"second online", "first online"}));
    // Now that the answer is known the callback runs within the call, and the result is the flag.
    // A nil in place of the other callback is allowed.
    EXPECT_EQ(executeIfInternet.call({record("now online"), Value()}), Value(true));
    EXPECT_EQ(calls.back(), "now online");
}

TEST(Internet, AFailedProbeAnswersOfflineAtOnceAndTheFlagIsProbedAgain) {
    testing_support::RefusingPort refusing;
    testing_support::TestApp t;
    t->get<vl::ServiceAddresses>().connectivityProbe = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/";
    auto& internet = t->get<vl::Internet>();
    // The wait is for an answer of either kind: the optional is empty until the probe ends and
    // then holds false.
    ASSERT_TRUE(testing_support::runFramesUntil(*t, [&] { return internet.internet().has_value(); }));
    bool offline = false;
    EXPECT_EQ(internet.executeIfInternet({}, [&offline] { offline = true; }), false);
    EXPECT_TRUE(offline);
    // Asking does not start a probe while the last answer is still recent.
    EXPECT_FALSE(internet.probing());

    // The network comes back: the next resume probes again and the flag follows.
    testing_support::LoopbackServer srv;
    srv.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    srv.start();
    // The new address is set before the resume, because the resume's probe is the one that should
    // reach the server.
    t->get<vl::ServiceAddresses>().connectivityProbe = srv.url("/");
    t->runtime().queueSystemEvent("applicationResume");
    t->runtime().advanceFrames(1);
    EXPECT_TRUE(internet.probing());
    EXPECT_EQ(internet.internet(), false);  // the last answer holds meanwhile
    // Waiting for internet() to hold a value would end at once here, since the old answer is still
    // there. The end of the probe is the right signal.
    ASSERT_TRUE(testing_support::runFramesUntil(*t, [&] { return !internet.probing(); }));
    EXPECT_EQ(vl::global(*t, "internet"), Value(true));

    // An old answer is probed again at the next question.
    t->runtime().advanceTime(vl::Internet::kReprobeMs);
    // The question is answered at once from the stored flag, while the probe it starts runs behind
    // it. A caller can therefore get an answer that is out of date, but never has to wait once
    // there is one.
    EXPECT_EQ(internet.executeIfInternet({}, {}), true);
    EXPECT_TRUE(internet.probing());
}
#endif

TEST(Internet, TheSimulatorShowsAPlaceholderInsteadOfThePopup) {
    testing_support::TestApp t;
    auto& internet = t->get<vl::Internet>();
    // Fetching the service is enough to put showWebPopup into the VL.old table for script callers.
    EXPECT_TRUE(vl::global(*t, "VL").get("old").get("showWebPopup").isFunction());
    internet.showWebPopup(10, 20, 100, 50, "http://127.0.0.1/page");
    EXPECT_TRUE(t->get<engine::NativeUi>().webPopup().has_value());
    internet.cancelWebPopup();
    EXPECT_FALSE(t->get<engine::NativeUi>().webPopup().has_value());

    // The global is set after the service was made, so showWebPopup has to look at it on each
    // call.
    vl::setGlobal(*t, "simulator", true);
    auto& stage = *t->get<engine::Display>().stage();
    const std::size_t before = stage.numChildren();
    internet.showWebPopup(10, 20, 100, 50, "http://127.0.0.1/page");
    EXPECT_FALSE(t->get<engine::NativeUi>().webPopup().has_value());
    ASSERT_EQ(stage.numChildren(), before + 1);
    // The arguments are the left, top, width and height, so the placeholder must cover (10, 20) to
    // (10 + 100, 20 + 50) = (110, 70), wherever its anchor is.
    const auto b = internet.placeholder()->contentBounds();
    EXPECT_EQ(b.xMin, 10);
    EXPECT_EQ(b.yMin, 20);
    EXPECT_EQ(b.xMax, 110);
    EXPECT_EQ(b.yMax, 70);
    internet.cancelWebPopup();
    EXPECT_EQ(stage.numChildren(), before);
}

// ---- level links ----

TEST(DameReader, LinksLeadBetweenTheItemsTheyName) {
    testing_support::TestApp t;
    // The third item has no linkId, so no link can name it and it should come back without link
    // fields.
    Value first = Value::record({{"linkId", 1}}), second = Value::record({{"linkId", 2}}), plain = Value::table();
    // The middle layer has no items and the second link names 9, which no item has. Both are
    // passed over, and only the link from 1 to 2 takes effect.
    Value level = Value::record(
        {{"layers", Value::array({Value::record({{"items", Value::array({first, plain})}}), Value::table(),
                                  Value::record({{"items", Value::array({second})}})})},
         {"links", Value::array({Value::record({{"from", 1}, {"to", 2}}), Value::record({{"from", 1}, {"to", 9}})})}});
    // Preloading puts the table in the module loader under this name, so readFile finds it without
    // a file on disk.
    t->modules().preload("levels.one", level);
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLDameReader));
    EXPECT_EQ(module.get("readFile").call({Value("levels.one")}), level);
    ASSERT_TRUE(first.get("linksTo").isTable());
    // The lists hold the items themselves, not their ids, and the items are changed in place,
    // which is why the handles kept by the test see the new fields. An item without links in one
    // direction gets no list for it, not an empty one.
    EXPECT_EQ(first.get("linksTo").asTable()->array(), std::vector<Value>{second});
    EXPECT_EQ(second.get("linksFrom").asTable()->array(), std::vector<Value>{first});
    EXPECT_TRUE(first.get("linksFrom").isNil());
    EXPECT_TRUE(plain.get("linksTo").isNil());
    // A level without layers or links reads as it is.
    Value bare = Value::table();
    EXPECT_EQ(vl::linkLevel(bare), bare);
}

// ---- the skeleton alias ----

TEST(Skeleton, TheAliasIsTheSkeletonModuleBesideTheLibrary) {
    testing_support::TestApp t;
    Value skeletons = Value::record({{"kind", "skeletons"}});
    // The alias leads out of the library's own folder to this name. The table preloaded here must
    // come back when the library's module is required.
    t->modules().preload("vlspine.VLSkeleton", skeletons);
    EXPECT_EQ(vl::require(*t, vl::libModule(*t, vl::modules::VLSkeleton)), skeletons);
}

}  // namespace
