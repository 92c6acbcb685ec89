// The crash reporter over a scripted "plugin.crashlytics": tracebacks read as frames (the
// forms of a frame line, the header, the iOS path rewrite), the run's count of unhandled
// errors, safeCall's prefix, the defaults of logNonFatalError, a report that cannot be made,
// and that no key, token or identifier of the App leaves in a report or shows on the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLCrashlytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLSecrets.hpp"
#include "vllibrary/VLUtil.hpp"

namespace {

using engine::ScriptedModule;
using vl::StackFrame;
using vl::Value;
using vl::VLCrashlytics;
using Frames = std::vector<StackFrame>;

// Runs the crash reporter over a scripted plug-in that records its calls, so the tests can read
// back what was sent. Crash installs the plug-in before reporter() is first called, since bringing
// the reporter up already calls init and sends a count of 0. Errors come in through safeCall, the
// runtime's unhandledError event or a direct report. The traceback goes to the log, then its
// frames go out as JSON beside the message. counts() and reports() turn the recorded calls back
// into values.
struct Crash {
    explicit Crash(engine::AppOptions options = {}) : t(options) {
        // The non-fatal operation answers "reported", which lets a test see that the reporter
        // hands the plug-in's answer back to its caller.
        plugin.returns("init").returns("log").returns("setInt").returns("setUserEmail").returns(
            VLCrashlytics::kNonFatalOperation, Value("reported"));
        t->get<engine::NativeModules>().install(plugin.name(), plugin.value());
    }
    VLCrashlytics& reporter() { return t->get<VLCrashlytics>(); }
    std::vector<Value> counts() const {
        std::vector<Value> out;
        // The count is the second argument of setInt.
        for (const auto& c : plugin.callsOf("setInt")) out.push_back(c.at(1));
        return out;
    }
    // The (message, frames) of each report.
    std::vector<std::pair<Value, Value>> reports() const {
        // Frames travel as JSON text and are decoded here. The decoded list counts from 1, so
        // second[1] is the innermost frame.
        std::vector<std::pair<Value, Value>> out;
        for (const auto& c : plugin.callsOf(VLCrashlytics::kNonFatalOperation))
            out.emplace_back(c.at(0), vl::decodeJson(c.at(1).asString()));
        return out;
    }
    testing_support::TestApp t;
    ScriptedModule plugin{VLCrashlytics::kPlugin};
};

TEST(VLCrashlytics, ATracebackReadsAsItsFramesInnermostFirst) {
    struct Case {
        const char* what;
        std::string traceback;
        bool ios;
        Frames frames;
    };
    const std::vector<Case> cases = {
        {"message, header, two frames",
         "attempt to index nil\nstack traceback:\n\tgame/run:42: in function <game/run:40>\n\t[C]: ?", false,
         {{"game/run", 42, "function game/run:40"}, {"[C]", 0, "?"}}},
        {"a frame line without \": \"", "boom\nstack traceback:\n\tnothing to read here", false,
         {{"Unknown file", 0, "Unknown location"}}},
        {"without a header every line is a frame, the message too", "bad: thing\n\tmain:3: in main chunk", false,
         {{"ad", 0, "thing"}, {"main", 3, "main chunk"}}},
        {"a location without a line in brackets stays", "x\nstack traceback:\n\tlib.lua: in function <anonymous>",
         false, {{"lib.lua", 0, "function <anonymous>"}}},
        {"empty lines are dropped", "x\n\nstack traceback:\n\n\tf:1: in g\n", false, {{"f", 1, "g"}}},
        {"iOS: the builder's paths read sollex/",
         "x\nstack traceback:\n\t/Users/dev/work/Sollex/game/run:7: in function </Users/dev/Sollex/game/run:5>", true,
         {{"sollex/game/run", 7, "function sollex/game/run:5"}}},
        {"elsewhere the paths stay", "x\nstack traceback:\n\t/Users/dev/Sollex/run:7: in f", false,
         {{"/Users/dev/Sollex/run", 7, "f"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(VLCrashlytics::framesOf(c.traceback, c.ios), c.frames) << c.what;
    EXPECT_EQ(VLCrashlytics::framesJson({{"game/run", 42, "function game/run:40"}}),
              R"([{"file":"game/run","line":42,"location":"function game/run:40"}])");
    // No frames must still encode as a list, not as an empty object.
    EXPECT_EQ(VLCrashlytics::framesJson({}), "[]");
}

TEST(VLCrashlytics, UnhandledErrorsAreCountedForTheRunAndReported) {
    // Both runs share this directory, so a count kept on disk would show up in the second.
    testing_support::TempDir data;
    engine::AppOptions options;
    options.dataDir = data.path();
    {
        // The block ends the first app before the second starts on the same data.
        Crash c(options);
        auto& reporter = c.reporter();
        EXPECT_EQ(c.plugin.count("init"), 1u);
        EXPECT_EQ(c.counts(), std::vector<Value>{Value(0)});
        // safeCall catches the error and answers false. The identical call after it counts again:
        // repeated errors are not merged.
        EXPECT_FALSE(vl::safeCall(*c.t, [] { throw vl::Error("the callback failed"); }, "test"));
        EXPECT_FALSE(vl::safeCall(*c.t, [] { throw vl::Error("the callback failed"); }, "test"));
        Value event = Value::record({{"name", "unhandledError"},
                                     {"errorMessage", "outside"},
                                     {"stackTrace", "outside\nstack traceback:\n\tgame/main:9: in main chunk"}});
        EXPECT_TRUE(c.t->runtime().dispatchEvent(event)) << "handled: the app goes on";
        EXPECT_EQ(reporter.errorCount(), 3);
        // The 0 from the start, then the new total after each of the three errors.
        EXPECT_EQ(c.counts(), (std::vector<Value>{0, 1, 2, 3}));
        const auto reports = c.reports();
        ASSERT_EQ(reports.size(), 3u);
        EXPECT_EQ(reports[0].first, Value("(safecall) the callback failed"));
        // safeCall supplies a frame of its own, named after its last argument, "test".
        EXPECT_EQ(reports[0].second[1]["location"], Value("safeCall from test"));
        EXPECT_EQ(reports[2].first, Value("outside"));
        EXPECT_EQ(reports[2].second[1]["file"], Value("game/main"));
        EXPECT_EQ(reports[2].second[1]["line"], Value(9));
        // The whole traceback went to the log before each report.
        EXPECT_EQ(c.plugin.callsOf("log").back().at(0), event["stackTrace"]);
        // Reports made straight away are not counted.
        c.t->get<vl::VLAnalytics>().sendErrorHit("noticed");
        EXPECT_EQ(reporter.errorCount(), 3);
    }
    Crash next(options);
    next.reporter();
    EXPECT_EQ(next.counts(), std::vector<Value>{Value(0)}) << "the next run counts from 0";
}

TEST(VLCrashlytics, LogNonFatalErrorFillsInWhatItWasNotGiven) {
    Crash c;
    // With neither message nor traceback the report is still made, and the plug-in's answer comes
    // back.
    EXPECT_EQ(c.reporter().reportNonFatalError(std::nullopt, std::nullopt), Value("reported"));
    const auto reports = c.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, Value(VLCrashlytics::kNoMessage));
    const std::string logged = c.plugin.callsOf("log").back().at(0).asString();
    // A starts-with test: rfind from position 0 can match nowhere else, and whatever follows the
    // default text is left open.
    EXPECT_EQ(logged.rfind(VLCrashlytics::kNoTraceback, 0), 0u) << logged;
    ASSERT_EQ(reports[0].second.asTable()->length(), 1u);
    EXPECT_EQ(reports[0].second[1]["location"], Value("the caller of logNonFatalError"));
}

TEST(VLCrashlytics, AReportThatCannotBeMadeIsPrintedAndTheErrorStillHandled) {
    engine::AppOptions options;
    options.debug = true;
    Crash c(options);
    // Called to bring the reporter up before the event is dispatched; the result is not needed.
    c.reporter();
    // A table where the traceback text belongs makes the report itself fail.
    Value event = Value::record({{"name", "unhandledError"}, {"errorMessage", "bad"}, {"stackTrace", Value::table()}});
    EXPECT_TRUE(c.t->runtime().dispatchEvent(event));
    EXPECT_TRUE(c.t->console().contains("VLCrashlytics - Error Handling Error: the stack trace is a table, not a text"));
    EXPECT_TRUE(c.t->console().contains("printTable call :"));
    EXPECT_TRUE(c.t->console().contains("VL - Serious error: bad"));
    // The error is counted although its report never reached the plug-in.
    EXPECT_EQ(c.reporter().errorCount(), 1);
    EXPECT_TRUE(c.reports().empty());
}

TEST(VLCrashlytics, NoSecretLeavesInAReportOrReachesTheConsole) {
    // Without the plug-in: the mock's lines are all the console sees.
    testing_support::TestApp t;
    // A bare key has no telling name beside it, so it is registered to be recognised. The access
    // token below is not registered and is found by its parameter name.
    t->get<vl::Secrets>().add("API-KEY-12345");
    auto& reporter = t->get<VLCrashlytics>();
    // Empties the console, so what follows is judged by the lines printed from here on, those of
    // setUserEmail included.
    t->console().take();
    reporter.setUserEmail("player@example.net");
    reporter.reportNonFatalError(std::string("request https://x.example/me?access_token=EAAB123&fields=id failed"),
                                 std::string("key API-KEY-12345 for player@example.net\nstack traceback:\n\tf:1: in g"));
    std::string console;
    for (const auto& line : t->console().lines()) console += line + "\n";
    for (const char* secret : {"EAAB123", "API-KEY-12345", "player@example.net"})
        EXPECT_EQ(console.find(secret), std::string::npos) << secret << " in " << console;
    // The hidden part ends at the "&", so the rest of the address stays readable.
    EXPECT_NE(console.find("access_token=<hidden>&fields=id"), std::string::npos) << console;

    // With the plug-in, the report itself carries none of them either.
    Crash c;
    // The key is added again because this is another app with its own Secrets.
    c.t->get<vl::Secrets>().add("API-KEY-12345");
    c.reporter().reportNonFatalError(std::string("api_key=abc and API-KEY-12345"), std::string("token=xyz\n"));
    const auto reports = c.reports();
    ASSERT_EQ(reports.size(), 1u);
    // The two ways of hiding in one message: api_key's value goes up to the space, and the
    // registered key goes as a whole.
    EXPECT_EQ(reports[0].first, Value("api_key=<hidden> and <hidden>"));
    // The line break ends the token's value and is kept.
    EXPECT_EQ(c.plugin.callsOf("log").back().at(0), Value("token=<hidden>\n"));
}

}  // namespace
