/*
 * Starts, signals and reaps child processes, and finds the programs to run. A Child owns its
 * process id: 0 means there is nothing left to end, which is how a moved-from or waited-for object
 * keeps its destructor from acting. XServer builds on Child and learns its display number through
 * a pipe that the server inherits.
 */
#include "tests/support/Processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace testing_support {

std::string builtProgram(const std::string& relativePath) {
    const char* dir = std::getenv("SKYHOPPER_BINARY_DIR");
    return std::string(dir && *dir ? dir : SKYHOPPER_BINARY_DIR) + "/" + relativePath;
}

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::optional<Child> Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                                  bool quiet) {
    // The extra variables go first, so a lookup that takes the first match finds them before an
    // inherited one of the same name.
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // Both arrays must end in a null pointer. They point into argv and env, which have to stay
    // alive until the spawn call returns.
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::nullopt;
    return Child(pid);
}

Child::~Child() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

int Child::wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    // The process is reaped now and its id may be used again, so the destructor must not signal
    // it.
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Child::kill(int signal) { return pid_ > 0 && ::kill(pid_, signal) == 0; }

bool Child::running() const {
    int status = 0;
    return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
}

std::string programPath() { return builtProgram("game/skyhopper"); }

std::string helperPath(const std::string& name) {
    const char* dir = std::getenv("SKYHOPPER_BINARY_DIR");
    return std::string(dir && *dir ? dir : SKYHOPPER_BINARY_DIR) + "/tests/" + name;
}

std::pair<std::string, int> runCommand(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {out, -1};
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // The output is read to its end first, so the command cannot block on a full pipe while pclose
    // waits for it.
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::optional<XServer> XServer::start() {
    if (!onPath("Xvfb")) return std::nullopt;
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    auto child = Child::start(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x800x24", "-nolisten", "tcp"});
    // While this process kept its own copy of the write end, the read below would never see end of
    // file if the server died.
    close(fds[1]);
    if (!child) {
        close(fds[0]);
        return std::nullopt;
    }
    // Xvfb writes its display number once it accepts connections; end of file when it died.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    // No number came, so the server is of no use; leaving here destroys child, which ends and
    // reaps it.
    if (number.empty()) return std::nullopt;
    XServer x;
    x.process = std::move(child);
    x.display = ":" + number;
    return x;
}

}  // namespace testing_support
