#pragma once
// VLCrashlytics: the crash reporter. It reports the app's errors through the engine plug-in
// "plugin.crashlytics" (loaded with VLNativePluginLoader; where it cannot be loaded, the
// desktop among others, the loader's printing mock takes its place, so no report leaves the
// app). The analytics facade loads it first of all and hands it every error hit
// (`logNonFatalError`); the module itself hears every runtime "unhandledError" event (the ones
// safeCall raises among them).
//
// Loading: the plug-in, its `init()`, the run's error count 0 sent with `setInt` under
// kCountKey, and the "unhandledError" listener. For each such event {errorMessage, stackTrace,
// safeCall}: the message as text, "(safecall) " in front when safeCall raised it; the count
// one up and sent again; `logNonFatalError(message, stackTrace)` run protected (a failure prints
// "VLCrashlytics - Error Handling Error: <why>" and the event's dump, and in debug builds shows
// the alert "Error Handling Error!"); in debug builds the error shown as a recoverable
// (safeCall) or serious one; the answer true: the error is handled and the app goes on. Errors
// reported straight through `logNonFatalError` are not counted.
//
// logNonFatalError(message, traceback): without a message kNoMessage, without a traceback the
// caller's stack headed by kNoTraceback (the C++ build keeps no script stack: one frame naming
// the caller); the whole traceback to the plug-in's `log`, then its frames as a JSON array of
// {"file", "line", "location"} with the message to its non-fatal report operation
// (kNonFatalOperation). Both texts go out with the App's secrets and every secret parameter
// hidden (vllibrary/VLSecrets.hpp), so a report carries no key, token or identifier; the user
// identifiers given to setUserIdentifier, setUserName and setUserEmail join those secrets (the
// plug-in receives them, the console never shows them).
//
// A traceback is a message, a header line holding "stack traceback:" and one tab-opened line
// per frame, innermost first (framesOf reads it; without a header every line is a frame):
//   "X: in Y"  file X (a ":<digits>" ending is its line), location Y, where a trailing
//              "<B:N>" after a non-empty P reads "P" "B:N" ("function <main:12>" is
//              "function main:12");
//   "X: Y"     file X, line 0, location Y;
//   otherwise  "Unknown file", 0, "Unknown location".
// On iOS every "/Users/.../Sollex/" stretch (up to the last "/Sollex/" before any "<") reads
// "sollex/" first.
//
// The other operations (log, setString, setBool, setFloat, setInt, setUserIdentifier,
// setUserName, setUserEmail, crash) pass their arguments to the plug-in's operation of the
// same name and answer what it answers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

struct StackFrame {
    std::string file;
    double line = 0;
    std::string location;
    bool operator==(const StackFrame&) const = default;
};

class VLCrashlytics : public ModuleObject, public CrashReporter {
public:
    static constexpr const char* kPlugin = "plugin.crashlytics";
    // The custom integer key of the run's unhandled errors.
    static constexpr const char* kCountKey = "unhandledErrorsThisRun";
    // The plug-in's non-fatal report operation (message, JSON frames).
    static constexpr const char* kNonFatalOperation = "recordNonFatalError";
    static constexpr const char* kNoMessage = "logNonFatalError was called without an error message";
    static constexpr const char* kNoTraceback = "logNonFatalError was called without a traceback";

    explicit VLCrashlytics(engine::App& app);
    VL_BOUND(VLCrashlytics);

    Value log(const std::string& message);
    Value setString(const std::string& key, const std::string& value);
    Value setBool(const std::string& key, bool value);
    Value setFloat(const std::string& key, double value);
    Value setInt(const std::string& key, double value);
    Value setUserIdentifier(const std::string& id);
    Value setUserName(const std::string& name);
    Value setUserEmail(const std::string& email);
    Value crash();
    // The report; what the plug-in's report operation answers.
    Value reportNonFatalError(const std::optional<std::string>& message, const std::optional<std::string>& traceback);
    // The facade's road (CrashReporter).
    void logNonFatalError(const std::optional<std::string>& message,
                          const std::optional<std::string>& traceback) override {
        (void)reportNonFatalError(message, traceback);
    }

    // Unhandled errors of this run.
    int errorCount() const { return errors_; }

    // The frames of a traceback; `ios` applies the iOS path rewrite.
    static std::vector<StackFrame> framesOf(std::string_view traceback, bool ios);
    // Their JSON array text.
    static std::string framesJson(const std::vector<StackFrame>& frames);

private:
    bool onUnhandledError(const Value& event);
    Value pass(const char* operation, const Args& args);

    Native plugin_;
    int errors_ = 0;
    engine::ScopedConnection listener_;
};

}  // namespace vl
