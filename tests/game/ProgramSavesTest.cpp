// The built program's saves, as another tool sees them: after a headless run the data
// directory holds the settings as a row of "tables.db" and the writer record that names the
// database back end, both readable with the sqlite3 command line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using testing_support::runCommand;

TEST(ProgramSaves, AHeadlessRunLeavesTheSettingsInTheTablesDatabase) {
    if (!testing_support::onPath("sqlite3")) GTEST_SKIP() << "no sqlite3 command line";
    testing_support::TempDir dir;
    const std::string data = dir.file("data");
    auto [out, status] =
        runCommand(testing_support::programPath() + " --headless --frames 60 --data-dir '" + data + "' 2>&1");
    ASSERT_EQ(status, 0) << out;
    auto [files, s1] = runCommand("sqlite3 '" + data + "/tables.db' \"SELECT file FROM tabletodb ORDER BY file\"");
    EXPECT_EQ(s1, 0);
    EXPECT_NE(files.find("VLSettingsFile.json\n"), std::string::npos) << files;
    auto [json, s2] =
        runCommand("sqlite3 '" + data +
                   "/tables.db' \"SELECT json_valid(content) FROM tabletodb WHERE file = 'VLSettingsFile.json'\"");
    EXPECT_EQ(json, "1\n");
    auto [writer, s3] =
        runCommand("sqlite3 '" + data +
                   "/VLTableToDiskMetadata.db' \"SELECT usedModulePath FROM vltabletodiskmetadata WHERE "
                   "filename = 'VLSettingsFile.json'\"");
    EXPECT_EQ(writer, "vllibrary.VLTableToDB\n");

    // The simulator keeps the same settings as a plain file.
    const std::string sim = dir.file("sim");
    auto [out2, status2] = runCommand(testing_support::programPath() +
                                      " --headless --simulator --frames 60 --data-dir '" + sim + "' 2>&1");
    ASSERT_EQ(status2, 0) << out2;
    auto [plain, s4] =
        runCommand("sqlite3 :memory: \"SELECT json_valid(readfile('" + sim + "/VLSettingsFile.json'))\"");
    EXPECT_EQ(plain, "1\n");
}

}  // namespace
