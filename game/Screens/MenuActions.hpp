#pragma once
// What the menu screens do over and over: play a button sound, log an analytics event, change
// scene, bind the back key, and call a library service that this build may not have.
//
// The menu scenes are engine::Scene subclasses registered under their scene names: the view is
// built in create, the entry work done in show "did", the exit work in hide "will". callIfPresent
// reaches library modules the build does not have yet by operation name (VLMoreGames): their
// calls are skipped, which is the no-network road; as each such module is
// built, a typed call replaces the call by name.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Modules.hpp"
#include "engine/Value.hpp"
#include "engine/scene/SceneManager.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLStyle.hpp"

namespace engine {
class App;
}

namespace game::menu {

void playSound(engine::App& app, const vl::SoundInfoPtr& sound);
void logEvent(engine::App& app, const std::string& name, const vl::Value& parameters = {});

// A cross-fade of `timeMs` to a scene. A scene that is not part of the build is not entered:
// one warning names it and the screen stays (the button does nothing rather than stop the game).
void goToScene(engine::App& app, std::string_view scene, double timeMs, vl::Value params = {},
               std::string_view caller = "menu");

// A back-key listener (a function value) running `action`.
vl::Value backKeyListener(std::function<void()> action);

// The value of a library module when the build has it, else nil (without a load failure).
vl::Value presentModule(engine::App& app, engine::ModuleId id);
// Calls the function field `operation` of a present library module with `args`; nothing when
// the module or the operation is absent.
void callIfPresent(engine::App& app, engine::ModuleId id, std::string_view operation, const vl::Args& args = {});

// Whether the device is an iOS one (the `platform` record's flag).
bool isIos(engine::App& app);

// A whole number as "%d" shows it.
std::string wholeNumber(double n);

// A screen's buttons by id.
using Buttons = std::map<std::string, engine::DisplayObjectPtr, std::less<>>;
// A styled button inserted into `group` and kept under its id.
engine::DisplayObjectPtr addButton(engine::App& app, engine::Group& group, Buttons& buttons, const vl::ButtonParams& params);
// The button of that id; nullptr for one not built.
engine::DisplayObjectPtr buttonOf(const Buttons& buttons, std::string_view id);
// A release handler calling a screen's method while the screen lives.
template <class S, class R>
engine::widget::ButtonCallback handler(const std::shared_ptr<S>& screen, R (S::*method)()) {
    return [weak = std::weak_ptr<S>(screen), method](const engine::widget::ButtonEvent&) {
        if (auto s = weak.lock()) ((*s).*method)();
    };
}

// BACK (button style 1, drawn at `scale`) in the bottom-left corner, 12 units in from both
// edges, kept as "btBack".
engine::DisplayObjectPtr addBackButton(engine::App& app, engine::Group& group, Buttons& buttons,
                                       engine::widget::ButtonCallback onRelease, double scale = 1);
// Makes `object` take every touch and tap that reaches it, so nothing below gets one.
void swallowTouches(const engine::DisplayObjectPtr& object);

// The back key bound to `action` (replacing the whole stack), or to a screen's method while the
// screen lives; and the stack emptied.
void addBackKeyListener(engine::App& app, std::function<void()> action);
void clearBackKeys(engine::App& app);
template <class S>
void bindBackKey(engine::App& app, const std::shared_ptr<S>& screen, void (S::*method)()) {
    addBackKeyListener(app, [weak = std::weak_ptr<S>(screen), method] {
        if (auto s = weak.lock()) ((*s).*method)();
    });
}

// Handlers as function fields of a screen's view group, for dynamic readers: each calls the
// screen's method while the screen lives.
template <class S>
void exposeHandlers(const engine::GroupPtr& view, const std::shared_ptr<S>& screen,
                    std::initializer_list<std::pair<const char*, void (S::*)()>> handlers) {
    const vl::Value fields(std::static_pointer_cast<vl::Object>(view));
    for (const auto& entry : handlers) {
        fields.set(entry.first, vl::Value(vl::Function([h = handler(screen, entry.second)](const vl::Args&) {
                       h({});
                       return vl::Value(true);
                   })));
    }
}

// The coin balance in the screen's top-right corner: the game sheet's coin corner and, over
// it, the player's coins in text style 11, right-aligned; the text.
engine::DisplayObjectPtr addCoinBalance(engine::App& app, engine::Group& group);

}  // namespace game::menu
