/*
 * Loads modules by name, trying several full names in turn and remembering what it found.
 * `requireResult` answers from the memo or calls `resolve`, which walks the list made by
 * `attempts` and loads each name through `oldRequire` until one succeeds. Failures are kept in
 * `firstFailures_` under the full name tried, where the first message stays, so that later reports
 * can still give the original cause. The global `require` uses the memo, while the function of
 * that name on the module's value does not.
 */
#include "vllibrary/VLRequire.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLString.hpp"

namespace vl {

namespace {
constexpr std::string_view kLoopMessage = "loop or previous error loading module";

std::string messageOf(const std::string& fullName, const engine::ModuleResult& r) {
    switch (r.status) {
        case engine::ModuleStatus::NotFound: return "module '" + fullName + "' not found";
        case engine::ModuleStatus::LoopOrPreviousError: return std::string(kLoopMessage) + " '" + fullName + "'";
        case engine::ModuleStatus::Failed: return r.error;
        case engine::ModuleStatus::Loaded: return {};
    }
    return {};
}
}  // namespace

ModuleName parseModuleName(std::string_view requested) {
    ModuleName m;
    auto parts = stringSplit(requested, "%.");
    if (parts.empty()) return m;
    std::string part = parts.back();
    parts.pop_back();
    for (const auto& p : parts) m.folder += p + ".";
    // The first dash ends the name, so "b-v1-x" is name "b" with version "v1-x". A trailing dash,
    // as in "b-", leaves the version unset.
    auto dash = part.find('-');
    if (dash == std::string::npos) {
        m.name = part;
    } else {
        m.name = part.substr(0, dash);
        if (dash + 1 < part.size()) m.version = part.substr(dash + 1);
    }
    return m;
}

std::optional<std::string> VLRequire::remapping(const std::string& bareName) const {
    auto& configured = VLRequireConfig(app_);
    // The configured table is asked first, so it can override the built-in scene-manager entry.
    if (auto it = configured.find(bareName); it != configured.end()) return it->second;
    if (bareName == kSceneManagerModule) return libModule(app_, modules::ExternalLibraries::sceneManager);
    return std::nullopt;
}

std::vector<RequireAttempt> VLRequire::attempts(const std::string& requested) const {
    ModuleName m = parseModuleName(requested);
    std::string target = requested;
    // Only a request without a version is remapped; naming a version bypasses the table. A mapping
    // without a folder keeps the requested one: "game.A" mapped to "B-v2" gives "game.B-v2".
    if (!m.version) {
        if (auto full = remapping(m.name)) {
            ModuleName to = parseModuleName(*full);
            if (!to.folder.empty()) m.folder = to.folder;
            m.name = to.name;
            m.version = to.version;
            target = m.plain() + (m.version ? "-" + *m.version : "");
        }
    }
    std::vector<RequireAttempt> out;
    // "game.B-v2" is tried as "vllibrary.old.B-v2", then as itself, then as "game.B". A plain
    // unmapped name gives a single attempt, since the check below drops the duplicate.
    if (m.version) out.push_back({std::string(kLegacyPrefix) + m.name + "-" + *m.version, true});
    if (target != m.plain()) out.push_back({target, false});
    out.push_back({m.plain(), false});
    return out;
}

engine::ModuleResult VLRequire::oldRequire(const std::string& name) {
    engine::ModuleResult r = app_.modules().load(name);
    // A module that produced no value counts as loaded and yields the marker true.
    if (r.ok() && r.value.isNil()) r.value = Value(true);
    return r;
}

RequireResult VLRequire::resolve(const std::string& name) {
    RequireResult result;
    for (const auto& attempt : attempts(name)) {
        engine::ModuleResult r = oldRequire(attempt.name);
        if (r.ok()) return {RequireStatus::Loaded, r.value};
        // One attempt that exists but fails, even a silent one, makes the whole result `Failed`
        // unless a later attempt loads.
        if (r.status != engine::ModuleStatus::NotFound) result.status = RequireStatus::Failed;
        if (attempt.silent) {
            // Not reported, but the first message is kept so that a later report can name it.
            if (r.status == engine::ModuleStatus::Failed) firstFailures_.emplace(attempt.name, r.error);
            continue;
        }
        std::string message = messageOf(attempt.name, r);
        // The loader's own error is stored before `report` runs; `emplace` does not overwrite, so
        // `report` then finds this text and not the loop message.
        if (r.status == engine::ModuleStatus::LoopOrPreviousError && !r.error.empty())
            firstFailures_.emplace(attempt.name, r.error);
        if (r.status == engine::ModuleStatus::NotFound) {
            firstFailures_.emplace(attempt.name, message);
            continue;  // a module that does not exist is never reported
        }
        report(attempt.name, message);
    }
    return result;
}

void VLRequire::report(const std::string& fullName, std::string message) {
    auto [it, first] = firstFailures_.emplace(fullName, message);
    // A repeated failure only says that there was an earlier one, so the kept message takes its
    // place. If the first load failed with "x", the next report reads "(loop or previous error)
    // x".
    if (message.find(kLoopMessage) != std::string::npos) message = "(loop or previous error) " + it->second;
    (void)first;
    sendErrorHit(app_, "VLRequire: require for '" + fullName + "' failed with message: " + message);
}

RequireResult VLRequire::requireResult(const std::string& name) {
    // The memo is keyed by the name as requested, before any remapping. Failures are not stored,
    // so a failed name is resolved again on each request.
    if (auto it = memo_.find(name); it != memo_.end()) return {RequireStatus::Loaded, it->second};
    ++resolutions_;
    RequireResult r = resolve(name);
    if (r.status == RequireStatus::Loaded && !r.value.isNil()) memo_.emplace(name, r.value);
    return r;
}

Value VLRequire::require(const std::string& name) { return requireResult(name).value; }

// Takes a full name as it was attempted, which after a remapping differs from the name requested.
std::optional<std::string> VLRequire::failureOf(const std::string& fullName) const {
    auto it = firstFailures_.find(fullName);
    if (it == firstFailures_.end()) return std::nullopt;
    return it->second;
}

VLRequire& vlRequire(engine::App& app) { return app.get<VLRequire>(); }

Value require(engine::App& app, const std::string& name) { return vlRequire(app).require(name); }

std::vector<std::string> stringSplit(std::string_view text, std::string_view separator) {
    return VLString::split(text, separator);
}

// Loading the module installs the global loader `require` and the global `stringSplit`.
VLRequire::VLRequire(engine::App& app) : ModuleObject(app), app_(app) {
    setGlobal(app, "require", functionValue(app, "VLRequire", "require", [](engine::App& a, const Value& name) {
                  return name.isString() ? vl::require(a, name.asString()) : Value();
              }));
    setGlobal(app, "stringSplit",
              functionValue(app, "VLRequire", "stringSplit", withDefaults(&VLString::splitToArray, "")));
}

void VLRequire::bind(Binder<VLRequire>& b) {
    b.name("VLRequire")
        .function("require",
                  [](VLRequire& r, const Value& name) { return name.isString() ? r.resolve(name.asString()).value : Value(); })
        .function("oldRequire", [](VLRequire& r, const Value& name) {
            const std::string full = name.stringOr("");
            engine::ModuleResult result = r.oldRequire(full);
            // Unlike `require`, this raises on failure, with the text `messageOf` makes from the
            // loader's status.
            if (!result.ok()) throw Error(messageOf(full, result));
            return result.value;
        });
}

VL_REGISTER_MODULE(modules::VLRequire, moduleValue<VLRequire>);

}  // namespace vl
