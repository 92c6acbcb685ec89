// The built skyhopper program started in a bad environment: one clear line and an exit status,
// never an abort, and never a run that goes on to lose every save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/Files.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using testing_support::programPath;
using testing_support::runCommand;
using testing_support::TempDir;

TEST(ProgramStart, AnUnusableDataDirectoryStopsTheStartWithOneLine) {
    TempDir dir;
    ASSERT_TRUE(engine::Files::writeAtomic(dir.file("file"), "x"));
    std::filesystem::create_directory(dir.file("locked"));
    ::chmod(dir.file("locked").c_str(), 0555);
    struct Case {
        const char* dataDir;
        const char* reason;  // nothing: the start goes on
        bool permissionOnly;  // root may write anyway
    } cases[] = {
        {"file", "Not a directory", false},       {"file/sub", "Not a directory", false},
        {"locked", "Permission denied", true},    {"locked/sub", "Permission denied", true},
        {"missing/deeper", nullptr, false},
    };
    for (const auto& c : cases) {
        if (c.permissionOnly && ::geteuid() == 0) continue;
        const std::string data = dir.file(c.dataDir);
        auto [out, status] = runCommand(programPath() + " --headless --frames 1 --data-dir '" + data + "' 2>&1");
        if (c.reason) {
            EXPECT_EQ(status, 1) << c.dataDir;
            EXPECT_EQ(out, "skyhopper: the data directory " + data + " cannot be used: " + c.reason + "\n");
        } else {
            EXPECT_EQ(status, 0) << c.dataDir << ": " << out;
            EXPECT_TRUE(std::filesystem::is_directory(data));
        }
    }
    ::chmod(dir.file("locked").c_str(), 0755);
}

TEST(ProgramStart, ATemporaryDirectoryVariableThatNamesAFileIsNoAbort) {
    TempDir dir;
    ASSERT_TRUE(engine::Files::writeAtomic(dir.file("file"), "x"));
    // No --data-dir: the directories come from the environment.
    auto [out, status] = runCommand("TMPDIR='" + dir.file("file") + "' HOME='" + dir.path() + "' XDG_DATA_HOME='" +
                                    dir.file("data") + "' XDG_CACHE_HOME='" + dir.file("cache") + "' " +
                                    programPath() + " --headless --frames 1 2>&1");
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("data/skyhopper")));
}

}  // namespace
