#pragma once
// Modules by full dotted name ("vllibrary.VLStyle", "Screens.ScreenHome.ScreenHome").
//
// ModuleRegistry: the process-wide table of factories, filled by static registration in each
// module's .cpp (VL_REGISTER_MODULE) and read-only afterwards.
// Modules: one per App; makes a module's value once, on first request, and remembers it.
// "Not found" (no factory) is distinct from "failed" (the factory raised); a failure is
// remembered, and every later request of that name answers LoopOrPreviousError, as does a
// request of a module from inside its own loading.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Value.hpp"

namespace engine {

class App;
using ModuleFactory = std::function<vl::Value(App&)>;

class ModuleRegistry {
public:
    static ModuleRegistry& global();
    void add(const std::string& name, ModuleFactory factory);
    const ModuleFactory* find(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, ModuleFactory> factories_;
};

struct ModuleRegistration {
    ModuleRegistration(const char* name, ModuleFactory factory) {
        ModuleRegistry::global().add(name, std::move(factory));
    }
};

#define VL_MODULE_CONCAT2(a, b) a##b
#define VL_MODULE_CONCAT(a, b) VL_MODULE_CONCAT2(a, b)
// Registers the factory of module `name` (a full dotted name) at static-initialisation time.
#define VL_REGISTER_MODULE(name, factory) \
    static const ::engine::ModuleRegistration VL_MODULE_CONCAT(vlModuleRegistration_, __LINE__)(name, factory)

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
