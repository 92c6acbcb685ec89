#pragma once
// The command line of the skyhopper program. Numbers are digits only (no sign, no blank, no
// fraction). `--scene NAME` makes start-up step 15 enter that scene instead of the home scene
// (game::FirstScene); a name the build lacks stops the start-up.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct CommandLine {
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::optional<std::string> dataDir;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    bool simulator = false;
    bool debug = false;
    bool help = false;
    std::optional<std::string> screenshot;     // write a PNG of the stage to this file
    std::optional<std::uint64_t> screenshotAt;  // ... after this frame (default: the last)
    std::optional<std::string> locale;          // the device locale, instead of LC_ALL/LC_MESSAGES/LANG
    std::optional<std::string> scene;           // the first scene, by its dotted module name, instead of home
};

// Parses the arguments (without the program name); nothing and `error` on a bad option.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error);
// The --help text.
std::string usage();

}  // namespace game
