#pragma once
// The library's globals, kept in the App: the library configuration `configVL`, the store flags
// `VLStore`, the loader's remapping `VLRequireConfig`, the globals set by name (module globals
// such as `VLStyle`, functions such as `__vlSendErrorHit`) and the start-up trace.
//
// Sections: configuration records · the library context and its accessors · globals by name ·
// the start-up trace.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace engine {
class App;
}

namespace vl {

// ---- configuration records ----

// The library configuration record `configVL`.
struct ConfigVL {
    // Debug build: the debug overlay, debug warnings and logging, dummy store and ads. A
    // run-time flag (the --debug option), never a compile-time one.
    bool debug = false;
    std::string appstoreID;     // the App Store identifier (a build setting)
    std::string androidBundle;  // the Android package name (a build setting)
    std::string libPath{kLibraryPrefix};                 // prefix of every library module name
    std::string libAssetsFolder = "vllibrary/VLAssets/";  // folder of the library's images
    std::string libConfigPath{kConfigPrefix};            // prefix of every configuration module name
    std::optional<bool> forceImmersive;        // Android immersive mode on Google builds
    std::optional<std::string> nookAppEAN;     // the Nook store's product number
    std::optional<std::string> libFolder;      // the library's folder as a file path
    std::optional<std::string> assetsFolder;   // asset folder of the ads overlay
    // The key that store transactions are checked against before a grant (the App's store
    // key, a build setting). Not part of record(): it is never dumped or printed.
    std::string storeVerificationKey;
    // The install tracker's developer key (VLNatives.VLAppTracker; a build setting). Not part of
    // record(), never printed either.
    std::string appTrackerDevKey;

    // The library's folder as a file path: `libFolder`, else `libPath` with "." turned into "/".
    std::string libraryFolder() const;
    // The record as a value (unset fields absent), for dumps and dynamic readers.
    Value record() const;
};

// The store flags of the build `VLStore` (unset means false).
struct StoreFlags {
    bool apple = false;
    bool google = false;
    bool amazon = false;
    bool microsoft = false;
    bool dummystore = false;            // debug builds: purchases go to the dummy store
    bool bypassOnlineProducts = false;  // every product counts as available at once
    Value record() const;
};

// ---- the library context ----

// One per App (app.get<LibraryContext>()); made with the defaults of this build, `debug` from
// the App's options. The module `VLConfig` sets the release values.
struct LibraryContext {
    explicit LibraryContext(engine::App& app);
    ConfigVL configVL;
    StoreFlags VLStore;
    // Bare module name -> full module name ("widget" -> "vllibrary.widgetLibrary.widget").
    std::map<std::string, std::string> VLRequireConfig;
};

ConfigVL& configVL(engine::App& app);
StoreFlags& VLStore(engine::App& app);
std::map<std::string, std::string>& VLRequireConfig(engine::App& app);
// The full name of a library module under configVL.libPath (the handle's name after
// kLibraryPrefix, joined to the configured path). A handle of another prefix raises vl::Error.
std::string libModule(engine::App& app, engine::ModuleId id);
// The same for a configuration module under configVL.libConfigPath (kConfigPrefix).
std::string configModule(engine::App& app, engine::ModuleId id);

// ---- globals by name (app.globals()) ----

Value global(engine::App& app, std::string_view name);
// Sets a global; nil removes it.
void setGlobal(engine::App& app, std::string_view name, Value value);
// The factory of a module whose value (moduleValue<M>) loading also sets as the global `name`:
// VL_REGISTER_MODULE(modules::VLSettingsFile, moduleValueAsGlobal<VLSettingsFile>("VLSettingsFile")).
template <class M>
engine::ModuleFactory moduleValueAsGlobal(std::string_view name) {
    return [global = std::string(name)](engine::App& app) {
        Value module = moduleValue<M>(app);
        setGlobal(app, global, module);
        return module;
    };
}
// Sends `text` as an analytics error hit through the global `__vlSendErrorHit` when it is a
// function (it never fails toward the caller); prints it on the console when there is none or
// it raised. True when the hit went out.
bool sendErrorHit(engine::App& app, const std::string& text);

// ---- the start-up trace ----

// What one start-up step did with one module or operation.
enum class BootOutcome {
    Loaded,   // the module loaded (or the memo answered)
    Absent,   // no module of that name is part of this build: the step did nothing
    Failed,   // the module is part of the build but raised while loading (the loader reported it)
    Called,   // the operation of a loaded module ran
    Missing,  // the module or its operation is absent: nothing ran
    Skipped,  // the step's condition did not hold (a Windows Phone step on another platform)
    Done,     // a step of the start-up's own (no module involved)
};
const char* bootOutcomeName(BootOutcome outcome);

struct BootRecord {
    std::string step;  // "main 5", "VLLibrary 12", "VL 3"
    std::string what;  // the full module name, or "Module.operation"
    BootOutcome outcome = BootOutcome::Done;
};

// Every step of the start-up in the order it ran (app.get<BootTrace>()).
struct BootTrace {
    std::vector<BootRecord> records;
    void add(std::string step, std::string what, BootOutcome outcome);
    // The `what` of every record with this outcome, in order.
    std::vector<std::string> with(BootOutcome outcome) const;
};

}  // namespace vl
