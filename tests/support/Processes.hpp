#pragma once
// Other processes for tests that need them: children ended with the test, shell commands, and
// an X server of the test's own (Xvfb, on a display number it picks) for the window tests.
// Every wait is bounded by the tool doing it (Xvfb's -displayfd, xdotool --sync, timeout).
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A program of this build by its path under the build directory ("game/skyhopper"); the
// directory is SKYHOPPER_BINARY_DIR when that is set.
std::string builtProgram(const std::string& relativePath);

// True when `tool` is found on the PATH.
bool onPath(const std::string& tool);

// The skyhopper program of this build.
std::string programPath();
// A helper program of the test suite, built beside the test programs (tests/helpers/).
std::string helperPath(const std::string& name);

// A child process of this test, ended (SIGTERM) and reaped when it goes out of scope.
class Child {
public:
    // Starts `argv` with `extraEnv` ("NAME=value") added to this process's environment (the
    // child inherits our descriptors; `quiet` sends its output to /dev/null).
    static std::optional<Child> start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
                                      bool quiet = true);
    Child(Child&& o) noexcept : pid_(o.pid_) { o.pid_ = 0; }
    Child& operator=(Child&& o) noexcept {
        std::swap(pid_, o.pid_);
        return *this;
    }
    ~Child();
    // Waits for the exit; the exit status, or -1 when it did not exit normally.
    int wait();
    // Sends `signal` to the child (SIGKILL: a crash it cannot see coming).
    bool kill(int signal);
    bool running() const;

private:
    explicit Child(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

// Runs a shell command; its standard output and exit status.
std::pair<std::string, int> runCommand(const std::string& command);

// An X server on a display number of its own choosing, or nothing when none can be started.
struct XServer {
    std::optional<Child> process;
    std::string display;  // ":N"
    static std::optional<XServer> start();
};

}  // namespace testing_support
