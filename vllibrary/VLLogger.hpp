#pragma once
// VLLogger: labelled log lines for debug builds. Each logged text goes to the console under its
// label and position ("INFO:1: text") and is appended, one text a line, to "log.txt" in the
// documents directory; a record argument is printed with printTable and not written to the file.
// In release builds (configVL.debug false when the module loads) the four operations do nothing.
//
// The log file is appended to, never rewritten per line; once it would pass kMaxLogBytes it is cut
// to its newer half (on a line boundary) first, so it stays bounded. A file that cannot be written
// is skipped: the line is still printed and the logger does not fail.
#include <cstddef>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// The level names (globals of the same names); debug is the info level, not one of its own.
inline constexpr std::string_view kLoggerDebug = "LoggerInfo";
inline constexpr std::string_view kLoggerInfo = "LoggerInfo";
inline constexpr std::string_view kLoggerWarning = "LoggerWarning";
inline constexpr std::string_view kLoggerError = "LoggerError";
inline constexpr std::string_view kLoggerCritical = "LoggerCritical";
inline constexpr std::string_view kLogFileName = "log.txt";
inline constexpr std::size_t kMaxLogBytes = 1u << 20;

// `customPrint` (label, ...): an empty line, then for each argument up to the first nil the line
// "<label>:<position>: <text>"; texts are appended to the log file, records printed as tables.
void customPrint(engine::App& app, std::string_view label, const Args& args);
// Appends `text` and a line feed to the log file, cutting the file to its newer half first when
// it would grow past kMaxLogBytes. False when the file could not be written.
bool appendToLog(engine::App& app, std::string_view text);

// The module "vllibrary.VLLogger" (the global VLLogger): sets the level globals and customPrint.
class Logger : public ModuleObject {
public:
    explicit Logger(engine::App& app);
    VL_BOUND(Logger);

    void info(const Args& args) { emit("INFO", args); }
    void warning(const Args& args) { emit("WARNING", args); }
    void error(const Args& args) { emit("ERROR", args); }
    // (level, message, ...): a known level logs the message and the rest at that level; any
    // other first argument is logged alone at the info level.
    void log(const Args& args);
    // Whether the operations log (the build's debug flag when the module loaded).
    bool enabled() const { return enabled_; }

private:
    void emit(std::string_view label, const Args& args);
    bool enabled_;
};

}  // namespace vl
