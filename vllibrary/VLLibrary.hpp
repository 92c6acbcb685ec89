#pragma once
// VLLibrary: the library boot. Loading the module "vllibrary.VLLibrary" runs its thirty steps in
// their fixed order (the table in VLLibrary.cpp is the one place that knows it); each step may
// rely on everything the earlier steps left behind.
//
// A step that names a module nobody has built yet finds it absent and does nothing; the steps
// that are present keep their order. Every step is recorded in the App's vl::BootTrace. The
// steps name modules by the handles of VLModuleNames.hpp, built or not.
//
// BootScript and BootStep are shared with the game's entry script `main` and the module `VL`.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"
#include "vllibrary/VLGlobals.hpp"

namespace engine {
class App;
}

namespace vl {

// The running script of one start-up sequence ("main", "VLLibrary", "VL"): module loads and
// operation calls that record themselves in the App's BootTrace under "<script> <step>".
class BootScript {
public:
    BootScript(engine::App& app, std::string script);

    engine::App& app() { return app_; }
    // Starts step `number`: the records that follow carry its label.
    void step(int number);
    const std::string& label() const { return label_; }

    // Loads a module through the memoising loader; nil when it is absent or failed.
    Value load(const std::string& fullName);
    // Loads a module through the engine's own loader, without remapping (the steps before the
    // library's loader exists). A module that is part of the build but fails raises vl::Error,
    // which stops the start-up; an absent one raises too unless `optional`.
    Value loadWithEngine(const std::string& fullName, bool optional = false);
    // True when a module of that name is part of the build; otherwise records it Absent. Nothing
    // is loaded.
    bool present(const std::string& fullName);
    // Loads a module and sets the global `globalName` to its value (nil when absent).
    Value bindGlobal(std::string_view globalName, const std::string& fullName);
    // Calls operation `op` of a module value (a function field, called without the module as
    // first argument). Nothing, recorded as Missing, when the module or the operation is absent;
    // an error raised by the operation goes on to the caller and stops the start-up.
    std::optional<Value> call(const Value& module, std::string_view moduleName, std::string_view op,
                              const Args& args = {});
    // Records an operation the step called on a module's typed interface.
    void called(std::string what);
    // Records a step that did its own work, or one whose condition did not hold.
    void done(std::string what);
    void skip(std::string what);

    // Values the script holds for its later steps (the boot holds VLAnalytics alone).
    void hold(const std::string& name, Value value) { held_[name] = std::move(value); }
    Value held(const std::string& name) const;

private:
    void record(std::string what, BootOutcome outcome);
    engine::App& app_;
    std::string script_;
    std::string label_;
    std::map<std::string, Value> held_;
};

// One step of a start-up sequence.
struct BootStep {
    int number;
    std::string_view summary;  // what the step leaves behind
    std::function<void(BootScript&)> run;
};

// Runs `steps` in order as script `script`.
void runBootSteps(engine::App& app, const std::string& script, const std::vector<BootStep>& steps);

// The thirty steps of the library boot, in order.
const std::vector<BootStep>& libraryBootSteps();
// True when the global `platform` says Windows Phone (the two steps that only run there).
bool onWindowsPhone(engine::App& app);

}  // namespace vl
