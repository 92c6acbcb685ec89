#pragma once
// Modules by full dotted name ("vllibrary.VLStyle", "Screens.ScreenHome.ScreenHome").
//
// ModuleId: a module's name, declared once as a constant (engine::modules below,
// vllibrary/VLModuleNames.hpp, game/ModuleNames.hpp) and used by its registration, the boot
// tables, the scenes and every caller, so that a misspelt name does not compile.
// ModuleRegistry: the process-wide table of factories, filled by static registration in each
// module's .cpp (VL_REGISTER_MODULE) and read-only afterwards. A second registration of a name
// is refused and recorded; checkUnique() turns the record into an error at start-up.
// Modules: one per App; makes a module's value once, on first request, and remembers it.
// "Not found" (no factory) is distinct from "failed" (the factory raised); a failure is
// remembered, and every later request of that name answers LoopOrPreviousError, as does a
// request of a module from inside its own loading.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"

namespace engine {

class App;
using ModuleFactory = std::function<vl::Value(App&)>;

// The full dotted name of one module. `prefix` is the leading folder path that a configuration
// may move (the library's "vllibrary.", the configuration modules' "VLConfig."): local() is the
// name after it, which the library joins to its configured path (vl::libModule).
class ModuleId {
public:
    explicit consteval ModuleId(std::string_view fullName, std::string_view prefix = {})
        : full_(fullName), prefix_(prefix) {
        // Raised during constant evaluation: a malformed declaration does not compile.
        if (fullName.size() <= prefix.size() || fullName.substr(0, prefix.size()) != prefix)
            throw std::logic_error("a module name is its prefix followed by a name");
    }
    constexpr std::string_view full() const { return full_; }
    constexpr std::string_view prefix() const { return prefix_; }
    constexpr std::string_view local() const { return full_.substr(prefix_.size()); }
    // A handle stands wherever a module name is taken.
    operator std::string() const { return std::string(full_); }
    friend constexpr bool operator==(ModuleId a, ModuleId b) { return a.full_ == b.full_; }

private:
    std::string_view full_;
    std::string_view prefix_;
};

// The engine's own modules that scripts name.
namespace modules {
// The engine's library of UI controls (not part of this build).
inline constexpr ModuleId widget{"widget"};
// The local notifications plug-in (engine/platform/LocalNotifications.hpp).
inline constexpr ModuleId notificationsPlugin{"plugin.notifications"};
}  // namespace modules

class ModuleRegistry {
public:
    static ModuleRegistry& global();
    // Adds a factory. A name that has one already keeps its first; the refusal is recorded.
    void add(ModuleId name, ModuleFactory factory);
    const ModuleFactory* find(const std::string& name) const;
    std::vector<std::string> names() const;
    // Every refused registration's name, in the order they were made.
    const std::vector<std::string>& duplicates() const { return duplicates_; }
    // Raises vl::Error naming each name registered more than once; nothing when there is none.
    // The start-up calls it first: two modules claiming one name is a fault of the build.
    void checkUnique() const;

private:
    std::map<std::string, ModuleFactory> factories_;
    std::vector<std::string> duplicates_;
};

struct ModuleRegistration {
    ModuleRegistration(ModuleId name, ModuleFactory factory) { ModuleRegistry::global().add(name, std::move(factory)); }
};

#define VL_MODULE_CONCAT2(a, b) a##b
#define VL_MODULE_CONCAT(a, b) VL_MODULE_CONCAT2(a, b)
// Registers the factory of module `id` (an engine::ModuleId) at static-initialisation time.
#define VL_REGISTER_MODULE(id, factory) \
    static const ::engine::ModuleRegistration VL_MODULE_CONCAT(vlModuleRegistration_, __COUNTER__)(id, factory)

enum class ModuleStatus { Loaded, NotFound, Failed, LoopOrPreviousError };

struct ModuleResult {
    ModuleStatus status = ModuleStatus::NotFound;
    vl::Value value;    // the module's value when Loaded (may be nil or false)
    std::string error;  // the error text when Failed; the first failure's text afterwards
    bool ok() const { return status == ModuleStatus::Loaded; }
};

class Modules {
public:
    explicit Modules(App& app) : app_(app) {}

    // Loads (once) and returns module `name`.
    ModuleResult load(const std::string& name);
    // True when a factory exists for `name` (in this App or the registry).
    bool exists(const std::string& name) const;
    // True when `name` was loaded successfully.
    bool isLoaded(const std::string& name) const;
    // The loaded value, nil when not loaded.
    vl::Value loaded(const std::string& name) const;
    // Installs a value as if `name` had loaded (tests, stand-ins).
    void preload(const std::string& name, vl::Value value);
    // A factory for this App only, taking precedence over the registry (test doubles).
    void installFactory(const std::string& name, ModuleFactory factory);
    // Forgets a loaded module, so the next request makes it anew.
    void unload(const std::string& name);
    // Names in the order their loading finished successfully.
    const std::vector<std::string>& trace() const { return trace_; }

private:
    enum class State { Loading, Loaded, Failed };
    struct Entry {
        State state;
        vl::Value value;
        std::string error;
    };
    const ModuleFactory* factory(const std::string& name) const;
    App& app_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, ModuleFactory> local_;
    std::vector<std::string> trace_;
};

}  // namespace engine
