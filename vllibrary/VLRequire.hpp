#pragma once
// VLRequire: the memoising module loader. Every module request of the library and the game goes
// through it from the first step of the library boot on. It remaps bare module names
// (VLRequireConfig, then the built-in scene-manager entry), resolves versioned names to the
// library's legacy copies under "vllibrary.old.", and never raises: a module that cannot be
// loaded yields nothing, and the failure is reported (through the global `__vlSendErrorHit`
// when it exists, on the console before) unless the module simply does not exist.
//
// The underlying loader is the App's engine::Modules (one value per full name, "not found"
// distinct from "failed", a failure remembered).
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// The legacy prefix: the library's `old` folder (fixed, not derived from libPath).
inline constexpr std::string_view kLegacyPrefix = "vllibrary.old.";
// The scene manager's bare module name; the loader maps it to modules::ExternalLibraries::sceneManager
// under libPath.
inline constexpr std::string_view kSceneManagerModule = "sceneManager";

// A requested name in three parts: "vllibrary.old.VLStyle-v1" is folder "vllibrary.old.",
// name "VLStyle", version "v1".
struct ModuleName {
    std::string folder;  // the folder path with its trailing ".", or empty
    std::string name;
    std::optional<std::string> version;  // the text after the first "-", when not empty
    // folder + name
    std::string plain() const { return folder + name; }
};
ModuleName parseModuleName(std::string_view requested);

// One attempt of a resolution: the full name tried, and whether its failure stays silent.
struct RequireAttempt {
    std::string name;
    bool silent = false;
    bool operator==(const RequireAttempt&) const = default;
};

// What a resolution gave.
enum class RequireStatus { Loaded, NotFound, Failed };
struct RequireResult {
    RequireStatus status = RequireStatus::NotFound;
    Value value;  // the module's value when Loaded (true for a module that gave nil)
};

// One per App (app.get<VLRequire>()), the module "vllibrary.VLRequire": made, it installs the
// global loader `require` (memoised) and the global `stringSplit`; its value offers `require`
// (the resolution without the memo) and `oldRequire` (the underlying loader, which raises).
class VLRequire : public ModuleObject {
public:
    explicit VLRequire(engine::App& app);
    VL_BOUND(VLRequire);

    // The global module loader: the memo answers a repeated request without parsing; otherwise
    // `load` runs and a result that is not nil is remembered (false included).
    Value require(const std::string& name);
    // The same, telling "not found" from "failed".
    RequireResult requireResult(const std::string& name);
    // `require` of the module: the resolution without the memo.
    RequireResult resolve(const std::string& name);
    // `oldRequire`: the underlying loader, without remapping or reports.
    engine::ModuleResult oldRequire(const std::string& name);
    // The attempts a resolution of `name` makes, in order.
    std::vector<RequireAttempt> attempts(const std::string& name) const;

    // How many requests were resolved rather than answered by the memo.
    std::size_t resolutions() const { return resolutions_; }
    // The message of the first failure to load `fullName` ("module '<name>' not found" for one
    // that does not exist); nothing when it never failed.
    std::optional<std::string> failureOf(const std::string& fullName) const;
    // The remapping entry for a bare name (VLRequireConfig first, then the built-in one).
    std::optional<std::string> remapping(const std::string& bareName) const;

private:
    void report(const std::string& fullName, std::string message);
    engine::App& app_;
    std::unordered_map<std::string, Value> memo_;
    std::map<std::string, std::string> firstFailures_;
    std::size_t resolutions_ = 0;
};

// The App's loader.
VLRequire& vlRequire(engine::App& app);
// The global module loader of the App: the module's value, or nil.
Value require(engine::App& app, const std::string& name);

// The global text splitter: VLString::split (see VLString.hpp for the rules).
std::vector<std::string> stringSplit(std::string_view text, std::string_view separator);

}  // namespace vl
