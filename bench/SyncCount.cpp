// Definitions of fsync and fdatasync in the benchmark program: the dynamic linker binds every
// caller in the process to these (the program's own symbols come first), SQLite's library
// included. Each counts the call and makes the system call.
#include "bench/SyncCount.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<std::uint64_t> calls{0};
}  // namespace

std::uint64_t bench::syncCalls() { return calls.load(std::memory_order_relaxed); }

extern "C" int fsync(int fd) {
    calls.fetch_add(1, std::memory_order_relaxed);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    calls.fetch_add(1, std::memory_order_relaxed);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
