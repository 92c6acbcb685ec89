/*
 * Turns logged arguments into labelled console lines and mirrors the plain texts into a bounded
 * file. The module's own operations all pass through emit, which drops the call unless the debug
 * flag was set when the module was built. customPrint then does the printing and hands each text
 * to appendToLog, whose answer it ignores, so a failed write costs no console line. The global
 * customPrint leads straight to the free function and so does not look at that flag.
 */
#include "vllibrary/VLLogger.hpp"

#include <filesystem>
#include <fstream>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Files.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

bool appendToLog(engine::App& app, std::string_view text) {
    const std::string path = app.files().pathFor(kLogFileName, engine::Directory::Documents);
    const std::size_t adding = text.size() + 1;
    std::error_code ec;
    // The error code keeps a missing file from throwing: ec is set, the cut is skipped and the
    // stream below creates the file.
    const auto size = std::filesystem::file_size(path, ec);
    // Only a file about to pass the bound is read, to be cut.
    if (auto old = !ec && size + adding > kMaxLogBytes ? engine::Files::read(path) : std::nullopt; old) {
        // Keep the newer half, from the start of a line.
        std::size_t from = old->size() > kMaxLogBytes / 2 ? old->size() - kMaxLogBytes / 2 : 0;
        if (from > 0) {
            // Searching from the byte before the cut keeps a line that starts exactly there. In
            // "ab\ncd" with from = 3 the search begins at 2, finds the line feed and leaves from
            // at 3. With no line feed left, nothing old is kept.
            const std::size_t lineEnd = old->find('\n', from - 1);
            from = lineEnd == std::string::npos ? old->size() : lineEnd + 1;
        }
        if (!engine::Files::writeAtomic(path, std::string_view(*old).substr(from))) return false;
    }
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\n');
    out.flush();
    return static_cast<bool>(out);
}

void customPrint(engine::App& app, std::string_view label, const Args& args) {
    engine::Console& console = app.console();
    console.print("");
    // A nil ends the list even when more follows: ("a", nil, "b") prints "a" alone.
    for (std::size_t i = 0; i < args.size() && !args[i].isNil(); ++i) {
        const std::string head = std::string(label) + ":" + std::to_string(i + 1) + ": ";
        if (args[i].isTable()) {
            // The head stands before the dump, on its first line.
            auto chunks = printTableChunks(app, args[i]);
            for (std::size_t c = 0; c < chunks.size(); ++c) console.print(c == 0 ? head + chunks[c] : chunks[c]);
            if (chunks.empty()) console.print(head);
            continue;
        }
        const std::string text = args[i].toString();
        console.print(head + text);
        (void)appendToLog(app, text);
    }
}

Logger::Logger(engine::App& app) : ModuleObject(app), enabled_(configVL(app).debug) {
    setGlobal(app, "kLoggerDebug", Value(kLoggerDebug));
    setGlobal(app, "kLoggerInfo", Value(kLoggerInfo));
    setGlobal(app, "kLoggerWarning", Value(kLoggerWarning));
    setGlobal(app, "kLoggerError", Value(kLoggerError));
    setGlobal(app, "kLoggerCritical", Value(kLoggerCritical));
    setGlobal(app, "customPrint", functionValue(app, "VLLogger", "customPrint",
                                                [](engine::App& a, const std::string& label, const Args& rest) {
                                                    customPrint(a, label, rest);
                                                }));
}

void Logger::emit(std::string_view label, const Args& args) {
    if (enabled_) customPrint(app(), label, args);
}

void Logger::log(const Args& args) {
    if (args.empty()) return;
    const Value& level = args[0];
    // The empty check above is what makes args[0] and begin() + 1 valid here.
    const Args rest(args.begin() + 1, args.end());
    if (level == Value(kLoggerInfo))
        emit("INFO", rest);
    else if (level == Value(kLoggerWarning))
        emit("WARNING", rest);
    else if (level == Value(kLoggerError))
        emit("ERROR", rest);
    else if (level == Value(kLoggerCritical))
        emit("CRITICAL", rest);
    else
        emit("INFO", Args{level});
}

void Logger::bind(Binder<Logger>& b) {
    b.name("VLLogger")
        .function("info", &Logger::info)
        .function("warning", &Logger::warning)
        .function("error", &Logger::error)
        .function("log", &Logger::log);
}

VL_REGISTER_MODULE(modules::VLLogger, moduleValue<Logger>);

}  // namespace vl
