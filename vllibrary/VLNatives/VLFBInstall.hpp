#pragma once
// VLFBInstall: the install report through the app's own native module VLNFacebook (the bridge
// this game does not load; VLRegister.hpp reports through the Facebook plug-in). Loading it binds
// VLNFacebook when the engine holds it, and otherwise prints "Sollex Enterprise: VLNFacebook
// missing." once and stays inert. `registerInstall()` calls the native's `registerInstall` with
// the `appId` of VLConfig.VLFBConfig (absent when the configuration is).
#include "engine/Binding.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class VLFBInstall : public ModuleObject {
public:
    static constexpr const char* kNative = "VLNFacebook";

    explicit VLFBInstall(engine::App& app) : ModuleObject(app), native_(app, kNative) {}
    VL_BOUND(VLFBInstall);

    void registerInstall();

private:
    Native native_;
};

}  // namespace vl
