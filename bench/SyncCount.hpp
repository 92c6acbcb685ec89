#pragma once
// The sync calls this benchmark program makes, whoever makes them (engine::Files, SQLite): the
// program defines fsync and fdatasync itself, counting each call before the system call, so
// the count needs no tracing of the process.
#include <cstdint>

namespace bench {

// fsync and fdatasync calls so far in this process.
std::uint64_t syncCalls();

}  // namespace bench
