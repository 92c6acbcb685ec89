// A program killed (SIGKILL) in the middle of a stream of saves, fifty times over on each back
// end: every restart reads a whole copy, the last one saved or the one being saved, never a
// broken one, and finds nothing damaged to keep aside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/helpers/CrashRecord.hpp"
#include "tests/support/Processes.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using testing_support::Child;

// Reads saved numbers from `fd` until `count` have come; the last one, or -1 at end of file.
long long awaitSaves(int fd, int count) {
    long long last = -1;
    std::string line;
    char c;
    while (count > 0 && ::read(fd, &c, 1) == 1) {
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        last = std::stoll(line);
        line.clear();
        --count;
    }
    return count == 0 ? last : -1;
}

TEST(PersistenceCrash, EveryRestartAfterAKillReadsAWholeCopy) {
    for (bool simulator : {false, true}) {
        persistence_testing::Installation install;
        long long saved = 0;
        for (int round = 0; round < 50; ++round) {
            int fds[2];
            ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
            ::fcntl(fds[1], F_SETFD, 0);  // the child writes its progress here
            auto child = Child::start({testing_support::helperPath("persistence_writer"), install.data(),
                                       simulator ? "simulator" : "device", std::to_string(fds[1])});
            ::close(fds[1]);
            ASSERT_TRUE(child);
            // Between one and nine saves, then the kill, in the middle of the next one.
            const long long acknowledged = awaitSaves(fds[0], 1 + round * 7 % 9);
            child->kill(SIGKILL);
            child->wait();
            ::close(fds[0]);
            ASSERT_GT(acknowledged, saved) << "the writer stopped on its own in round " << round;

            auto run = install.start(simulator);
            vl::Value back = run->app().get<vl::VLTableToDisk>().read("crash.json");
            ASSERT_TRUE(back.isTable()) << "round " << round;
            const long long seq = static_cast<long long>(back["seq"].numberOr(-1));
            // The writer goes on saving while its acknowledgement is read and the kill is sent, so
            // on a busy machine it may finish further saves first: never an earlier copy, though.
            EXPECT_GE(seq, acknowledged) << "round " << round;
            EXPECT_EQ(vl::encodeJson(back), vl::encodeJson(crashRecord(static_cast<double>(seq)))) << "round " << round;
            EXPECT_TRUE(run->hits.empty()) << ::testing::PrintToString(run->hits);
            for (const auto& entry : std::filesystem::directory_iterator(install.data()))
                EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path();
            saved = seq;
        }
    }
}

}  // namespace
