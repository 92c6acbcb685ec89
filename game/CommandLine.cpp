/*
 * Turns the program's arguments into a CommandLine record in one pass from left to right. Options
 * that need a value take the next argument and check it with a small validator before storing it,
 * and the first bad one ends the parse with a message. A rule that spans several options is
 * checked after the loop, so their order does not matter. When an option is repeated, the last
 * value wins.
 */
#include "game/CommandLine.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace game {

namespace {
// Digits only: strtoull alone would skip blanks and take a sign (" -1" wraps around).
bool parseCount(const std::string& text, std::uint64_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull leaves errno alone on success, so an older error would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // A number above 18446744073709551615 sets errno to ERANGE and is refused here instead of
    // being cut to the maximum.
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// A locale as the environment gives one: "pt_BR", "pt-BR", "de_AT.UTF-8@euro".
bool isLocaleText(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    // The cast matters: isalnum is undefined for a negative char, which bytes of non-ASCII text
    // can be.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != '@') return false;
    return true;
}
// A scene's dotted module name: names of letters, digits and '_' joined by single dots.
bool isDottedName(const std::string& text) {
    if (text.empty() || text.size() > 200 || text.front() == '.' || text.back() == '.') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            // Reading i + 1 stays inside the text because a dot in the last place was refused
            // above. "A..B" fails at i = 1.
            if (text[i + 1] == '.') return false;
        } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}
}  // namespace

std::string usage() {
    return "usage: skyhopper [options]\n"
           "  --headless          run without a window (no sound, no real platform services)\n"
           "  --frames N          run N frames and exit\n"
           "  --data-dir DIR      keep saves in DIR instead of the user's data directory\n"
           "  --seed N            seed the random source (a seeded run replays exactly)\n"
           "  --simulator         behave as the simulator (saves as plain files)\n"
           "  --debug             turn on the library's debug checks and overlays\n"
           "  --screenshot FILE   write a PNG of the 320 x 480 stage to FILE\n"
           "  --at-frame N        ... after frame N (default: the last frame; headless, give one)\n"
           "  --locale LOCALE     the device's locale (pt_BR, en_GB, ...) instead of LC_ALL, LC_MESSAGES or LANG\n"
           "  --scene NAME        start in the scene NAME (Screens.ScreenGame.ScreenGame: straight into a run)\n"
           "  --help              show this text\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error) {
    CommandLine cl;
    auto fail = [&](const std::string& why) -> std::optional<CommandLine> {
        // The caller may pass a null error pointer and learn just that the parse failed.
        if (error) *error = why;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            // The next argument is taken whatever it looks like: "--data-dir --debug" stores
            // "--debug" as the directory and leaves debug off. Advancing i keeps the loop from
            // reading the value as an option.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--simulator") {
            cl.simulator = true;
        } else if (a == "--debug") {
            cl.debug = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later in the line still fails the parse.
            cl.help = true;
        } else if (a == "--frames") {
            std::uint64_t n;
            if (!value(v) || !parseCount(v, n)) return fail("--frames needs a whole number");
            cl.frames = n;
        } else if (a == "--seed") {
            std::uint64_t n;
            if (!value(v) || !parseCount(v, n)) return fail("--seed needs a whole number");
            cl.seed = n;
            // Tells "--seed 0" from no seed at all, since both leave seed at 0.
            cl.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
            cl.dataDir = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            cl.screenshot = v;
        } else if (a == "--at-frame") {
            std::uint64_t n;
            if (!value(v) || !parseCount(v, n)) return fail("--at-frame needs a whole number");
            cl.screenshotAt = n;
        } else if (a == "--locale") {
            if (!value(v) || !isLocaleText(v)) return fail("--locale needs a locale such as pt_BR");
            cl.locale = v;
        } else if (a == "--scene") {
            if (!value(v) || !isDottedName(v)) return fail("--scene needs a scene's dotted name such as Screens.ScreenGame.ScreenGame");
            cl.scene = v;
        } else {
            return fail("unknown option: " + a);
        }
    }
    // The picture of "the last frame" of a headless run that has no last frame would never come.
    if (cl.headless && cl.screenshot && !cl.frames && !cl.screenshotAt)
        return fail("--screenshot in a headless run needs --frames or --at-frame (it has no last frame otherwise)");
    return cl;
}

}  // namespace game
