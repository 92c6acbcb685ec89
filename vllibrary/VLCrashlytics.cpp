/*
 * Turns error messages and script tracebacks into reports for a native crash plug-in and counts
 * the run's unhandled errors. An unhandled error event enters through onUnhandledError, which
 * updates the count and then runs reportNonFatalError under protection. That method hides secrets,
 * logs the trace and cuts it into frames with framesOf and framesJson before the plug-in gets it.
 * The setters, the log and the report share pass, so they need plugin_ loaded and initialised,
 * which the constructor does before it starts listening.
 */
#include "vllibrary/VLCrashlytics.hpp"

#include <cctype>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNativePluginLoader.hpp"
#include "vllibrary/VLSecrets.hpp"
#include "vllibrary/VLString.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {

// Each "/Users/" stretch up to the last "/Sollex/" before the next "<" reads "sollex/".
std::string iosPaths(std::string line) {
    static constexpr std::string_view kFrom = "/Users/", kTo = "/Sollex/", kInto = "sollex/";
    for (std::size_t at = line.find(kFrom); at != std::string::npos; at = line.find(kFrom, at)) {
        const std::size_t stop = line.find('<', at);
        // The region ends before the next "<", so a path inside "<...>" is rewritten on its own
        // and the text between two paths survives. The view points into line and must not be used
        // after the replace below.
        const std::string_view region = std::string_view(line).substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        const std::size_t end = region.rfind(kTo);
        if (end == std::string_view::npos) {
            // Without "/Sollex/" in the region the path stays as it is; stepping past "/Users/"
            // keeps the next find from matching the same place for ever.
            at += kFrom.size();
            continue;
        }
        // end counts from at, so this length covers the whole stretch:
        // "/Users/a/Sollex/b/Sollex/main.lua:3" becomes "sollex/main.lua:3".
        line.replace(at, end + kTo.size(), kInto);
        at += kInto.size();
    }
    return line;
}

// Guards the std::stod call in frameOf: empty text answers false, so a file ending in a bare ":"
// keeps it and no conversion is tried.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

StackFrame frameOf(std::string_view text) {
    StackFrame f;
    if (const std::size_t in = text.rfind(": in "); in != std::string_view::npos) {
        std::string_view file = text.substr(0, in);
        std::string location(text.substr(in + 5));
        if (const std::size_t colon = file.rfind(':');
            colon != std::string_view::npos && allDigits(file.substr(colon + 1))) {
            f.line = std::stod(std::string(file.substr(colon + 1)));
            file = file.substr(0, colon);
        }
        f.file = file;
        // "P<B:N>" reads "PB:N".
        if (!location.empty() && location.back() == '>') {
            const std::size_t open = location.rfind('<');
            if (open != std::string::npos && open > 0) {
                // The 2 takes off both brackets: "function <main.lua:10>" has 22 characters and
                // its "<" at 9, so the inner text is the 11 characters "main.lua:10".
                const std::string inner = location.substr(open + 1, location.size() - open - 2);
                const std::size_t colon = inner.rfind(':');
                if (colon != std::string::npos && colon > 0 && allDigits(std::string_view(inner).substr(colon + 1)))
                    location = location.substr(0, open) + inner;
            }
        }
        f.location = std::move(location);
    } else if (const std::size_t colon = text.rfind(": "); colon != std::string_view::npos) {
        f.file = text.substr(0, colon);
        f.location = text.substr(colon + 2);
    }
    // Either part can be empty, as in ": in f", and both are when the text has no separator; the
    // placeholders keep both fields filled.
    if (f.file.empty()) f.file = "Unknown file";
    if (f.location.empty()) f.location = "Unknown location";
    return f;
}

}  // namespace

VLCrashlytics::VLCrashlytics(engine::App& app)
    : ModuleObject(app),
      plugin_(loadPlugin(app, kPlugin,
                         {"init", "log", "setString", "setBool", "setFloat", "setInt", "setUserIdentifier",
                          "setUserName", "setUserEmail", kNonFatalOperation, "crash"})) {
    plugin_.call("init");
    (void)setInt(kCountKey, 0);
    listener_ = app.runtime().addEventListener("unhandledError", [this](const Value& event) { return onUnhandledError(event); });
}

// The one road to the plug-in after init; a call that yields no value answers nil.
Value VLCrashlytics::pass(const char* operation, const Args& args) {
    return plugin_.call<Value>(operation, args).value_or(Value());
}

Value VLCrashlytics::log(const std::string& message) { return pass("log", {Value(message)}); }
Value VLCrashlytics::setString(const std::string& key, const std::string& value) {
    return pass("setString", {Value(key), Value(value)});
}
Value VLCrashlytics::setBool(const std::string& key, bool value) { return pass("setBool", {Value(key), Value(value)}); }
Value VLCrashlytics::setFloat(const std::string& key, double value) {
    return pass("setFloat", {Value(key), Value(value)});
}
Value VLCrashlytics::setInt(const std::string& key, double value) { return pass("setInt", {Value(key), Value(value)}); }
Value VLCrashlytics::setUserIdentifier(const std::string& id) {
    // Registered before the call, so the identifier is already among the secrets when the plug-in
    // receives it. The name and the email keep the same order.
    app().get<Secrets>().add(id);
    return pass("setUserIdentifier", {Value(id)});
}
Value VLCrashlytics::setUserName(const std::string& name) {
    app().get<Secrets>().add(name);
    return pass("setUserName", {Value(name)});
}
Value VLCrashlytics::setUserEmail(const std::string& email) {
    app().get<Secrets>().add(email);
    return pass("setUserEmail", {Value(email)});
}
Value VLCrashlytics::crash() { return pass("crash", {}); }

Value VLCrashlytics::reportNonFatalError(const std::optional<std::string>& message,
                                         const std::optional<std::string>& traceback) {
    auto& secrets = app().get<Secrets>();
    const std::string text = secrets.hide(message.value_or(kNoMessage));
    const std::string trace = secrets.hide(
        traceback.value_or(std::string(kNoTraceback) + "\nstack traceback:\n\t[C++]: in the caller of logNonFatalError"));
    (void)log(trace);
    const std::string frames = framesJson(framesOf(trace, platformFlag(app(), "ios")));
    return pass(kNonFatalOperation, {Value(text), Value(frames)});
}

std::vector<StackFrame> VLCrashlytics::framesOf(std::string_view traceback, bool ios) {
    std::vector<std::string> lines = VLString::split(traceback, "\n");
    // Has to come before the frame loop: substr(1) throws on an empty line, while a line of one
    // character only gives an empty frame text.
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    if (ios)
        for (auto& line : lines) line = iosPaths(std::move(line));
    std::size_t first = 0;
    // Only the first header counts; a second one further down is read as a frame. When the header
    // is the last line, first equals the line count and the result is empty.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("stack traceback:") != std::string::npos) {
            first = i + 1;
            break;
        }
    std::vector<StackFrame> frames;
    for (std::size_t i = first; i < lines.size(); ++i) frames.push_back(frameOf(std::string_view(lines[i]).substr(1)));
    return frames;
}

std::string VLCrashlytics::framesJson(const std::vector<StackFrame>& frames) {
    // Written out directly, so the plug-in gets an array even when there are no frames.
    if (frames.empty()) return "[]";
    Value list = Value::table();
    for (const auto& f : frames)
        list.asTable()->push(Value::record({{"file", f.file}, {"line", f.line}, {"location", f.location}}));
    return encodeJson(list);
}

bool VLCrashlytics::onUnhandledError(const Value& event) {
    const bool fromSafeCall = event.get("safeCall").truthy();
    const Value trace = event.get("stackTrace");
    const std::string message = (fromSafeCall ? "(safecall) " : "") + event.get("errorMessage").toString();
    // Counted and sent before the report, so the plug-in already holds the new count when the
    // report arrives, and a failing report still counts.
    ++errors_;
    (void)setInt(kCountKey, errors_);
    const bool debug = configVL(app()).debug;
    if (auto failure = protectedCall([&] {
            // A missing trace is allowed and becomes the fallback text; a trace of another kind,
            // such as a table, is thrown here and ends in the failure branch below.
            if (!trace.isNil() && !trace.isString())
                throw Error("the stack trace is a " + std::string(kindOf(trace)) + ", not a text");
            reportNonFatalError(message, trace.isString() ? std::optional<std::string>(trace.asString()) : std::nullopt);
        })) {
        app().console().print("VLCrashlytics - Error Handling Error: " + *failure);
        printTable(app(), event);
        if (debug)
            app().get<engine::NativeUi>().showAlert(
                "Error Handling Error!",
                "Could not report error due to bad parameters passed to unhandledErrorListener!\n\n" + *failure, {"Ok!"});
    }
    // Reached after a failed report too, so a debug build still shows the original error, with an
    // empty trace when the event carried no text.
    if (debug) {
        const std::string shown = trace.isString() ? trace.asString() : std::string();
        if (fromSafeCall)
            showRecoverableError(app(), message, shown);
        else
            showSeriousError(app(), message, shown);
    }
    return true;
}

void VLCrashlytics::bind(Binder<VLCrashlytics>& b) {
    using C = VLCrashlytics;
    // Scripts get the variant of logNonFatalError that returns the plug-in's answer; the override
    // used through CrashReporter drops it.
    b.name("VLCrashlytics")
        .function("log", &C::log)
        .function("setString", &C::setString)
        .function("setBool", &C::setBool)
        .function("setFloat", &C::setFloat)
        .function("setInt", &C::setInt)
        .function("setUserIdentifier", &C::setUserIdentifier)
        .function("setUserName", &C::setUserName)
        .function("setUserEmail", &C::setUserEmail)
        .function("crash", &C::crash)
        .function("logNonFatalError", &C::reportNonFatalError);
}

VL_REGISTER_MODULE(modules::VLCrashlytics, moduleValue<VLCrashlytics>);

}  // namespace vl
