#pragma once
// VLRegister: at every start the game reports its installation to Facebook, so that Facebook
// can attribute installs to the product's application. Library start-up step 22 calls
// `register` (on every platform): it loads the Facebook plug-in "plugin.facebook.v4" through the
// library's loader and, when the loader yields it, calls its `publishInstall()` from a 0 ms
// timer, so the report goes out after the start-up has finished loading, never during it; when
// the loader yields nothing (the desktop) nothing happens. The same job through the app's native
// module is VLNatives/VLFBInstall.hpp (not loaded by this game).
#include "engine/Binding.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class VLRegister : public ModuleObject {
public:
    static constexpr const char* kPlugin = "plugin.facebook.v4";

    explicit VLRegister(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(VLRegister);

    // `register`: the deferred report, when the plug-in is there.
    void registerInstall();

private:
    Native plugin_;
};

}  // namespace vl
