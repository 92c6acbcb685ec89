// A program that saves one logical file over and over until it is killed, for the test that
// kills it in the middle of a write. Usage: persistence_writer DATA_DIR device|simulator FD.
// It goes on from the sequence number it finds saved, and after each save returns writes that
// number and a newline to the file descriptor FD.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/App.hpp"
#include "tests/helpers/CrashRecord.hpp"
#include "vllibrary/VLTableToDisk.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: persistence_writer DATA_DIR device|simulator FD\n");
        return 2;
    }
    engine::AppOptions options;
    options.dataDir = argv[1];
    options.simulator = std::string(argv[2]) == "simulator";
    engine::App app(options);
    app.console().capture(false);
    const int fd = std::stoi(argv[3]);
    auto& disk = app.get<vl::VLTableToDisk>();
    double n = disk.read("crash.json")["seq"].numberOr(0);
    for (;;) {
        n += 1;
        if (!disk.write(crashRecord(n), "crash.json")) return 1;
        const std::string line = std::to_string(static_cast<long long>(n)) + "\n";
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    }
}
