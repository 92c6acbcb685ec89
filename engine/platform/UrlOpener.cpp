/*
 * Makes openers as closures over shared state: the desktop one starts a child process for each
 * accepted address and keeps its pid, the recording one notes the address for a test.
 */
#include "engine/platform/UrlOpener.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace engine {

namespace {
// The children started so far; finished ones are reaped at the next opening.
struct Children {
    std::vector<pid_t> pids;
    // waitpid with WNOHANG returns 0 only for a child still running; others are collected here and
    // dropped, so they don't stay zombies.
    void reap() {
        std::vector<pid_t> running;
        for (pid_t p : pids)
            if (::waitpid(p, nullptr, WNOHANG) == 0) running.push_back(p);
        pids = std::move(running);
    }
};
}  // namespace

UrlOpener desktopUrlOpener() {
    // Copies of the opener share this one list of children.
    auto children = std::make_shared<Children>();
    return [children](const std::string& url) -> bool {
        children->reap();
        if (!NativeUi::isWebUrl(url) || url.size() > 8192) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // argv needs writable char pointers, hence the local copies.
        std::string program = "xdg-open";
        std::string argument = url;
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t pid = 0;
        int rc = ::posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return false;
        children->pids.push_back(pid);
        // True means that the child was started, not that a page was shown.
        return true;
    };
}

UrlOpener RecordingUrlOpener::opener() {
    std::weak_ptr<State> weak = state_;
    return [weak](const std::string& url) {
        // Once the recorder is gone the opener answers false.
        auto s = weak.lock();
        if (!s) return false;
        s->opened.push_back(url);
        return s->answer;
    };
}

}  // namespace engine
