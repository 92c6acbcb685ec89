#pragma once
// VLBackKeyListeners: the hardware back key. A stack of back-key listeners (function values)
// where a press calls only the listener on top (position 1); the confirm-exit listener, shared
// by every stack, asks the player whether to leave and closes the application on the first
// button. Lock tokens (a Tracker), module-wide or of one stack, make the key do nothing while
// held. The release of the back key ("back", or "b" in the simulator) is reported handled in
// every case, so the system's own back action never runs; any other key event passes.
//
// A stack listens to key events while its life cycle is alive; the shared stack is made and
// started when the module loads and lives as long as the App. The confirm-exit listener shows
// the native alert (engine::NativeUi) with the VLI18n.t texts of "VLBackKeyListenerExitTitle",
// "VLBackKeyListenerExitDescription", "VLBackKeyListenerConfirmExit" and
// "VLBackKeyListenerCancelExit", one alert at a time; its first button asks the driver to exit
// (engine::requestExit).
#include <memory>
#include <optional>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLTracker.hpp"

namespace engine {
class App;
}

namespace vl {

class BackKeyListenerStack : public Object, public GameObject {
public:
    explicit BackKeyListenerStack(engine::App& app);
    VL_BOUND(BackKeyListenerStack);
    // A new stack with the life cycle, dead (not listening) until started.
    static std::shared_ptr<BackKeyListenerStack> create(engine::App& app);
    std::string typeName() const override { return "backKeyListeners"; }

    // Inserts at a 1-based position (1, the top, by default; up to the count plus 1).
    void insertBackKeyListener(const Value& listener, std::optional<double> position = std::nullopt);
    // Empties the stack and puts the listener alone on it.
    void addBackKeyListener(const Value& listener);
    // Removes the first occurrence counted from the top; without a listener, empties the stack.
    void removeBackKeyListener(const Value& listener = {});
    // The confirm-exit listener at the bottom / on top; both removals take its first occurrence.
    void addHomeBackKeyListener();
    void removeHomeBackKeyListener();
    void addConfirmExit();
    void removeConfirmExit();

    void lock(const Value& token) { locks_.track(token); }
    void unlock(const Value& token) { locks_.untrack(token); }
    bool isLocked() const { return locks_.isTracked(); }
    bool isLockedBy(const Value& token) const { return locks_.isTrackedBy(token); }
    void addBackKeyBlocker();
    void removeBackKeyBlocker();

    const std::vector<Value>& listeners() const { return listeners_; }
    // What a key event does with this stack: true when it is handled.
    bool onKey(const Value& event);

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    engine::App& app_;
    Tracker locks_;
    std::vector<Value> listeners_;
    engine::ScopedConnection listening_;
};

class BackKeyListeners : public ModuleObject {
public:
    static constexpr const char* kBlockerToken = "VLBackKeyListenersBlockerToken";

    explicit BackKeyListeners(engine::App& app);
    VL_BOUND(BackKeyListeners);

    const std::shared_ptr<BackKeyListenerStack>& getSharedInstance() const { return shared_; }
    // The module-wide locks.
    Tracker& locks() { return locks_; }
    // The confirm-exit listener every stack shares.
    const Value& confirmExitListener() const { return confirmExit_; }
    bool exitAlertOpen() const { return alertOpen_; }

private:
    void confirmExit();
    Tracker locks_;
    Value confirmExit_;
    bool alertOpen_ = false;
    std::shared_ptr<BackKeyListenerStack> shared_;
};

}  // namespace vl
