/*
 * Drives the logger both through its module's functions and directly through vl::Logger, then
 * checks the two places its output can go: the captured console lines and the text file in the
 * Documents directory. Because take() empties the console, a test calls it once to drop earlier
 * output and again to read what one logging call printed. Level logging takes effect only with the
 * debug option set, while customPrint and the level names work in a release build too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Files.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLogger.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Value;

engine::AppOptions debugBuild() {
    engine::AppOptions o;
    o.debug = true;
    return o;
}

std::string logFile(engine::App& app) {
    return engine::Files::read(app.files().pathFor(vl::kLogFileName, engine::Directory::Documents)).value_or("<none>");
}

TEST(Logger, InfoPrintsEachArgumentUnderItsLabelAndPositionAndAppendsTheTexts) {
    testing_support::TestApp t(debugBuild());
    Value logger = vl::require(*t, vl::libModule(*t, vl::modules::VLLogger));
    t->console().take();
    logger.get("info").call({Value("a"), Value("b")});
    // The empty string is the blank line printed once per call, ahead of the arguments; positions
    // count from 1.
    EXPECT_EQ(t->console().take(), (std::vector<std::string>{"", "INFO:1: a", "INFO:2: b"}));
    logger.get("warning").call({Value(5), Value(true)});
    EXPECT_EQ(t->console().take(), (std::vector<std::string>{"", "WARNING:1: 5", "WARNING:2: true"}));
    // Oldest first, one text a line, no labels.
    EXPECT_EQ(logFile(*t), "a\nb\n5\ntrue\n");
}

TEST(Logger, LogTakesAKnownLevelElseLogsItsFirstArgumentAlone) {
    using Args = vl::Args;
    // kLoggerDebug prints under INFO because its value is "LoggerInfo". In the last row "m" is not
    // a level, so it is taken as the text itself and the second argument is lost.
    const std::vector<std::pair<Args, std::vector<std::string>>> cases = {
        {{Value(vl::kLoggerWarning), Value("m")}, {"", "WARNING:1: m"}},
        {{Value(vl::kLoggerDebug), Value("m"), Value("n")}, {"", "INFO:1: m", "INFO:2: n"}},
        {{Value(vl::kLoggerCritical), Value("m")}, {"", "CRITICAL:1: m"}},
        {{Value(vl::kLoggerError), Value("m")}, {"", "ERROR:1: m"}},
        {{Value("m"), Value("dropped")}, {"", "INFO:1: m"}},
    };
    for (const auto& [args, printed] : cases) {
        testing_support::TestApp t(debugBuild());
        auto& logger = t->get<vl::Logger>();
        t->console().take();
        logger.log(args);
        EXPECT_EQ(t->console().take(), printed) << args[0].toString();
    }
}

TEST(Logger, ARecordIsPrintedButNotWrittenAndANilEndsTheArguments) {
    testing_support::TestApp t(debugBuild());
    auto& logger = t->get<vl::Logger>();
    t->console().take();
    logger.info({Value("before"), Value::record({{"k", 1}}), Value(), Value("after")});
    const auto lines = t->console().take();
    // Indexes 1 and 2 are read next, so a shorter result has to end the test here.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "INFO:1: before");
    // rfind from position 0 can match only at the very start, so this checks the prefix and leaves
    // the table's own text open. The record still takes position 2.
    EXPECT_EQ(lines[2].rfind("INFO:2: printTable call :", 0), 0u) << lines[2];
    for (const auto& l : lines) EXPECT_EQ(l.find("after"), std::string::npos);
    EXPECT_EQ(logFile(*t), "before\n");
}

TEST(Logger, AReleaseBuildPrintsNothingAndLeavesTheFileAlone) {
    testing_support::TestApp t;
    Value logger = vl::require(*t, vl::libModule(*t, vl::modules::VLLogger));
    t->console().take();
    logger.get("info").call({Value("a")});
    logger.get("log").call({Value(vl::kLoggerError), Value("b")});
    EXPECT_TRUE(t->console().take().empty());
    EXPECT_EQ(logFile(*t), "<none>");
    // The level names and customPrint are there in every build.
    EXPECT_EQ(vl::global(*t, "kLoggerDebug"), Value("LoggerInfo"));
    EXPECT_EQ(vl::global(*t, "kLoggerCritical"), Value("LoggerCritical"));
    vl::global(*t, "customPrint").call({Value("X"), Value("c")});
    EXPECT_EQ(t->console().take(), (std::vector<std::string>{"", "X:1: c"}));
}

TEST(Logger, TheFileIsAppendedToAndCutToItsNewerHalfOnceItWouldPassItsBound) {
    testing_support::TestApp t(debugBuild());
    const std::string path = t->files().pathFor(vl::kLogFileName, engine::Directory::Documents);
    // A file written earlier is kept, not rewritten.
    ASSERT_TRUE(engine::Files::writeAtomic(path, "earlier\n"));
    ASSERT_TRUE(vl::appendToLog(*t, "next"));
    EXPECT_EQ(logFile(*t), "earlier\nnext\n");

    const std::string line(99, 'x');  // 100 bytes a line
    std::string big;
    // Stops at the first multiple of 100 bytes that is not below kMaxLogBytes - 50, which leaves
    // the file within 50 bytes of the bound.
    for (std::size_t i = 0; i * 100 < vl::kMaxLogBytes - 50; ++i) big += line + "\n";
    ASSERT_TRUE(engine::Files::writeAtomic(path, big));
    ASSERT_TRUE(vl::appendToLog(*t, "last"));
    const std::string after = logFile(*t);
    // The slack on both sides leaves room for moving the cut to a line boundary, at most one
    // 100-byte line, and for the 5 bytes of "last\n".
    EXPECT_LE(after.size(), vl::kMaxLogBytes / 2 + 100);
    EXPECT_GT(after.size(), vl::kMaxLogBytes / 2 - 200);
    EXPECT_EQ(after.substr(0, 100), line + "\n");  // cut on a line boundary
    EXPECT_EQ(after.substr(after.size() - 5), "last\n");
}

TEST(Logger, AnUnwritableFileDoesNotStopTheLogger) {
    testing_support::TestApp t(debugBuild());
    // A directory where the file would be.
    ASSERT_TRUE(engine::Files::makeDirectories(t->files().pathFor(vl::kLogFileName, engine::Directory::Documents)));
    EXPECT_FALSE(vl::appendToLog(*t, "x"));
    t->console().take();
    // The failed write stays inside the logger: no exception reaches the caller and the console
    // line is still printed.
    EXPECT_NO_THROW(t->get<vl::Logger>().error({Value("x")}));
    EXPECT_EQ(t->console().take(), (std::vector<std::string>{"", "ERROR:1: x"}));
}

}  // namespace
