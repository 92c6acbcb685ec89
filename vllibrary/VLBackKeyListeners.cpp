/*
 * Routes the release of the back key to function values kept in stacks, and asks before closing
 * the application. A started stack receives key events in onKey, which checks the module-wide
 * locks and the stack's own locks before it calls the front entry. The module owns one shared
 * stack and the single confirm-exit function that stacks insert and remove by equality. Stacks
 * look the module up through the App at call time rather than holding a pointer to it.
 */
#include "vllibrary/VLBackKeyListeners.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Drivers.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

// ---- a stack ----

BackKeyListenerStack::BackKeyListenerStack(engine::App& app) : GameObject(app), app_(app), locks_(app) {}

std::shared_ptr<BackKeyListenerStack> BackKeyListenerStack::create(engine::App& app) {
    // The stack is already owned by a shared_ptr when addFeaturesTo receives it; inside the
    // constructor weak_from_this would still be empty.
    return addFeaturesTo(std::make_shared<BackKeyListenerStack>(app));
}

void BackKeyListenerStack::insertBackKeyListener(const Value& listener, std::optional<double> position) {
    // Positions outside 1 to size + 1 are pulled to the nearer end. With 3 listeners, 9 becomes 4
    // and gives offset 3, the end iterator, so the listener is appended; 0 becomes 1 and goes to
    // the front. A fraction is cut off: 2.7 gives offset 1.
    const double at = std::clamp(position.value_or(1), 1.0, static_cast<double>(listeners_.size() + 1));
    listeners_.insert(listeners_.begin() + static_cast<std::ptrdiff_t>(at - 1), listener);
}

void BackKeyListenerStack::addBackKeyListener(const Value& listener) {
    listeners_.clear();
    listeners_.push_back(listener);
}

void BackKeyListenerStack::removeBackKeyListener(const Value& listener) {
    if (listener.isNil()) {
        listeners_.clear();
        return;
    }
    auto at = std::find(listeners_.begin(), listeners_.end(), listener);
    // A listener that is not on the stack leaves it unchanged.
    if (at != listeners_.end()) listeners_.erase(at);
}

void BackKeyListenerStack::addHomeBackKeyListener() {
    // One past the count is the last position insertBackKeyListener accepts, so the listeners
    // already there keep precedence over the exit question.
    insertBackKeyListener(app_.get<BackKeyListeners>().confirmExitListener(), listeners_.size() + 1);
}
void BackKeyListenerStack::removeHomeBackKeyListener() {
    removeBackKeyListener(app_.get<BackKeyListeners>().confirmExitListener());
}
void BackKeyListenerStack::addConfirmExit() { insertBackKeyListener(app_.get<BackKeyListeners>().confirmExitListener()); }
void BackKeyListenerStack::removeConfirmExit() { removeHomeBackKeyListener(); }
// The blocker is an ordinary lock of this stack under a fixed token, so isLocked reports it and
// other stacks are unaffected.
void BackKeyListenerStack::addBackKeyBlocker() { lock(Value(BackKeyListeners::kBlockerToken)); }
void BackKeyListenerStack::removeBackKeyBlocker() { unlock(Value(BackKeyListeners::kBlockerToken)); }

bool BackKeyListenerStack::onKey(const Value& event) {
    const std::string key = event.get("keyName").toString();
    const bool simulator = global(app_, "platform").get("simulator").truthy();
    const bool back = key == "back" || (simulator && key == "b");
    if (event.get("phase").toString() != "up" || !back) return false;
    if (!app_.get<BackKeyListeners>().locks().isTracked() && !listeners_.empty() && !isLocked()) {
        Value top = listeners_.front();  // the listener may change the stack
        top();
    }
    return true;
}

void BackKeyListenerStack::gameObject_onStart(const Args&) {
    std::weak_ptr<Object> self = weak_from_this();
    // The callback uses a bare this, so the connection is kept in listening_ for gameObject_onStop
    // to disconnect.
    listening_ = app_.runtime().addEventListener("key", self, [this](const Value& event) { return onKey(event); });
}

void BackKeyListenerStack::gameObject_onStop(const Args&) { listening_.disconnect(); }

void BackKeyListenerStack::bind(Binder<BackKeyListenerStack>& b) {
    using S = BackKeyListenerStack;
    b.name("VLBackKeyListeners")
        .include<GameObject>()
        .method("insertBackKeyListener", &S::insertBackKeyListener)
        .method("addBackKeyListener", &S::addBackKeyListener)
        .method("removeBackKeyListener", [](S& s, const Value& listener) { s.removeBackKeyListener(listener); })
        .method("addHomeBackKeyListener", &S::addHomeBackKeyListener)
        .method("removeHomeBackKeyListener", &S::removeHomeBackKeyListener)
        .method("addConfirmExit", &S::addConfirmExit)
        .method("removeConfirmExit", &S::removeConfirmExit)
        .method("lock", &S::lock)
        .method("unlock", &S::unlock)
        .method("isLocked", &S::isLocked)
        .method("isLockedBy", &S::isLockedBy)
        .method("addBackKeyBlocker", &S::addBackKeyBlocker)
        .method("removeBackKeyBlocker", &S::removeBackKeyBlocker)
        .method("addQuitAppEvent", [](S&) {})
        .method("removeQuitAppEvent", [](S&) {})
        .property("listeners", &S::listeners);
}

// ---- the module ----

BackKeyListeners::BackKeyListeners(engine::App& app) : ModuleObject(app), locks_(app) {
    // Made once and handed out by reference: removeBackKeyListener finds it by comparing values,
    // so a function built anew for each insertion would not be the value to look for.
    confirmExit_ = Value(Function([&app](const Args&) {
        app.get<BackKeyListeners>().confirmExit();
        return Value();
    }));
    // The stack's constructor and gameObject_onStart do not ask the App for BackKeyListeners,
    // which matters because this module is still being constructed here.
    shared_ = BackKeyListenerStack::create(app);
    shared_->gameObject_start();
}

void BackKeyListeners::confirmExit() {
    if (alertOpen_) return;
    // Set before the alert is shown, so a further press while it is up returns at the check above.
    alertOpen_ = true;
    const VLI18n& i18n = app().get<VLI18n>();
    (void)app().get<engine::NativeUi>().showAlert(
        i18n.t("VLBackKeyListenerExitTitle"), i18n.t("VLBackKeyListenerExitDescription"),
        {i18n.t("VLBackKeyListenerConfirmExit"), i18n.t("VLBackKeyListenerCancelExit")},
        {weak_from_this(), [this](const engine::AlertAnswer& answer) {
             // Cleared for any answer, including one with clicked false, so the next press can ask
             // again. Indexes count from 1 in the order of the labels, so 1 is the confirm button.
             alertOpen_ = false;
             if (answer.clicked && answer.index == 1) engine::requestExit(app());
         }});
}

void BackKeyListeners::bind(Binder<BackKeyListeners>& b) {
    using M = BackKeyListeners;
    // Listener and blocker functions act on the shared stack, but lock, unlock, isLocked and
    // isLockedBy here use the module's own tracker. A blocker added through the module therefore
    // shows in isLocked of the shared stack, not in the module's.
    b.name("VLBackKeyListeners")
        .function("new", [](engine::App& app) { return BackKeyListenerStack::create(app); })
        .function("getSharedInstance", [](M& m) { return m.getSharedInstance(); })
        .function("insertBackKeyListener", [](M& m, const Value& l, std::optional<double> at) {
            m.getSharedInstance()->insertBackKeyListener(l, at);
        })
        .function("addBackKeyListener", [](M& m, const Value& l) { m.getSharedInstance()->addBackKeyListener(l); })
        .function("removeBackKeyListener", [](M& m, const Value& l) { m.getSharedInstance()->removeBackKeyListener(l); })
        .function("addHomeBackKeyListener", [](M& m) { m.getSharedInstance()->addHomeBackKeyListener(); })
        .function("removeHomeBackKeyListener", [](M& m) { m.getSharedInstance()->removeHomeBackKeyListener(); })
        .function("addConfirmExit", [](M& m) { m.getSharedInstance()->addConfirmExit(); })
        .function("removeConfirmExit", [](M& m) { m.getSharedInstance()->removeConfirmExit(); })
        .function("addBackKeyBlocker", [](M& m) { m.getSharedInstance()->addBackKeyBlocker(); })
        .function("removeBackKeyBlocker", [](M& m) { m.getSharedInstance()->removeBackKeyBlocker(); })
        .function("lock", [](M& m, const Value& token) { m.locks().track(token); })
        .function("unlock", [](M& m, const Value& token) { m.locks().untrack(token); })
        .function("isLocked", [](M& m) { return m.locks().isTracked(); })
        .function("isLockedBy", [](M& m, const Value& token) { return m.locks().isTrackedBy(token); })
        .function("addQuitAppEvent", [] {})
        .function("removeQuitAppEvent", [] {});
}

VL_REGISTER_MODULE(modules::VLBackKeyListeners, moduleValue<BackKeyListeners>);

}  // namespace vl
