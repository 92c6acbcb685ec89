#pragma once
// VLActivityIndicator: the choice of activity indicator. Android 5 and later show the
// progress-dialog plug-in "plugin.dialogue.progressbar" when the app carries it (its operation
// `setActivityIndicator(visible)`); everything else shows the engine's own indicator.
// replaceNative() makes that choice the engine's: from then on every caller of the engine's
// indicator (the shop, the social client, the store transactions) gets it; start-up step 28
// calls it. A plug-in call that fails falls back on the engine's indicator, and
// engine::NativeUi::setEngineActivityIndicator is the engine's own whatever replaced it.
#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
class NativeUi;
}  // namespace engine

namespace vl {

class ActivityIndicator : public ModuleObject {
public:
    static constexpr const char* kPlugin = "plugin.dialogue.progressbar";

    explicit ActivityIndicator(engine::App& app);
    VL_BOUND(ActivityIndicator);

    // Shows or hides the chosen indicator; what the plug-in's operation returns, nil for the
    // engine's own.
    Value setActivityIndicator(bool visible);
    void replaceNative();
    // True when the plug-in was found at load and the device is Android 5 or later.
    bool usesPlugin() const;

private:
    engine::NativeUi& ui_;
    Native plugin_;  // found at load, said nothing of when absent
    engine::ScopedConnection replacement_;  // the engine's indicator replaced: ends with the module
};

}  // namespace vl
