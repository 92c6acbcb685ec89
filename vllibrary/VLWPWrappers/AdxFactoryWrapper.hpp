#pragma once
// AdxFactoryWrapper: the Windows Phone stand-in for the AdX factory VLNAdXFactory and the
// per-instance modules it names (the ad bridges' common ground is WPAdBridge.hpp).
//
// AdX runs several ad units side by side: `new()` of the factory counts instances from 1 (the
// counter starts at 0 when the module loads and is never reset), makes instance n, announces it
// with the call "WP8AdxFactory-new" {instanceName = "WPAdx-<n>"} before any of its messages,
// registers it among the loaded modules under that name and returns the name; the adapter then
// loads it by name (the loader's silent try of a legacy "-<n>" version fails, and the name
// itself finds the instance). An instance answers only the operations of the set, each with its
// number bound, and its `id`; any other member reads nil. Instances and their listeners live until the app
// ends.
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLWPWrappers/WPAdBridge.hpp"

namespace engine {
class App;
}

namespace vl {

// One AdX ad unit (its `id` is its number).
class AdxInstance : public Object {
public:
    AdxInstance(engine::App& app, int id);
    VL_BOUND(AdxInstance);
    std::string typeName() const override { return "AdxInstance"; }
    int id() const { return id_; }
    WPAdBridge& bridge() { return bridge_; }

private:
    int id_;
    WPAdBridge bridge_;
};

class AdxFactoryWrapper : public ModuleObject {
public:
    static constexpr const char* kBase = "WPAdx";

    explicit AdxFactoryWrapper(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(AdxFactoryWrapper);

    // Makes, announces and registers the next instance; its module name ("WPAdx-1", ...).
    std::string newInstance();
    int instanceCount() const { return count_; }

private:
    int count_ = 0;
};

}  // namespace vl
