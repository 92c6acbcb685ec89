#pragma once
// The scene manager (app.get<engine::SceneManager>()): scenes by module name, scene changes
// with an effect, modal overlays, purging.
//
// A scene module's value is an object reference to an engine::Scene (a subclass with its own
// hooks), registered under the scene's name: VL_REGISTER_MODULE(modules::Screens::ScreenHome,
// [](App&) { return vl::Value(std::make_shared<HomeScene>()); }). The module is loaded once;
// the scene's view is made again after every purge, so every entry after a purge runs create
// again.
// removeScene() also unloads the module, so that the next entry makes a new scene object.
//
// Requests (gotoScene, showOverlay, hideOverlay) are applied at the runtime's scene stage,
// after the tick (the same frame's when made before it, else the next frame's), in order. While
// an effect runs, later requests wait for it, and touches are locked. Effects: "" (none: the
// change is complete within the stage) and "crossFade" over `time` ms (any other name is
// treated as a cross-fade).
//
// Hook order of gotoScene(B) from A: B.create (when B has no view), A.hide "will",
// B.show "will", [the effect], A.hide "did", B.show "did", then, when purging on scene change,
// A.destroy (and A's view is removed).
// showOverlay(O): O.create, O.show "will", [effect], O.show "did", parent.overlayBegan.
// hideOverlay: O.hide "will", [effect], O.hide "did", parent.overlayEnded, O.destroy (an
// overlay is always purged when hidden). A scene change first hides an overlay at once.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/Connection.hpp"
#include "engine/Runtime.hpp"
#include "engine/Value.hpp"
#include "engine/display/Group.hpp"

namespace engine {

class App;
class Scene;

struct SceneEvent {
    std::string name;   // "create", "show", "hide", "destroy", "overlayBegan", "overlayEnded"
    std::string phase;  // "will" or "did" for show and hide; empty otherwise
    vl::Value params;   // the params of the change (nil when none)
    // Overlay events: the overlay's scene name (overlayBegan/Ended on the parent), and the
    // parent scene (the overlay's own show and hide).
    std::string sceneName;
    std::shared_ptr<Scene> parent;
    // As a record {name, phase, params, sceneName}.
    vl::Value toValue() const;
};

class Scene : public vl::Object {
public:
    std::string typeName() const override { return "scene"; }
    // The scene's view, made by the manager before create and held by its layer; nullptr
    // before create and after a purge.
    const GroupPtr& view() const { return view_; }
    // The module name the scene was entered by.
    const std::string& name() const { return name_; }

    // The group the manager makes as the scene's view (before create, again after a purge): a
    // plain group unless the scene's view is a group of a kind of its own.
    virtual GroupPtr makeView() { return Group::create(); }

    virtual void create(const SceneEvent&) {}
    virtual void show(const SceneEvent&) {}
    virtual void hide(const SceneEvent&) {}
    virtual void destroy(const SceneEvent&) {}
    virtual void overlayBegan(const SceneEvent&) {}
    virtual void overlayEnded(const SceneEvent&) {}

private:
    friend class SceneManager;
    GroupPtr view_;
    std::string name_;
};

using ScenePtr = std::shared_ptr<Scene>;

struct SceneOptions {
    std::string effect = "";  // "" = immediate; "crossFade"
    double time = 500;        // ms of the effect
    vl::Value params{};       // handed to the hooks
    bool isModal = false;     // overlays: touches do not reach what lies below
    // The record {effect, time, params, isModal} (vl::fromValue).
    static void schema(vl::Schema<SceneOptions>& s);
};

class SceneManager {
public:
    explicit SceneManager(App& app);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Requests a scene change; raises vl::Error when no module has that name.
    void gotoScene(const std::string& name, SceneOptions options = {});
    // Requests an overlay above the current scene; raises vl::Error when no module has that
    // name.
    void showOverlay(const std::string& name, SceneOptions options = {});
    // Requests hiding the overlay (nothing when none is shown then).
    void hideOverlay(std::string effect = "", double time = 500);

    // Loads a scene's module now and, unless `withoutView`, makes its view (hidden) and runs
    // create; nullptr when the module is missing or not a scene.
    ScenePtr loadScene(const std::string& name, bool withoutView = true, vl::Value params = {});
    // destroy and the view removed; the module stays loaded. Not the current scene or overlay.
    void purgeScene(const std::string& name);
    // Purges and unloads the module.
    void removeScene(const std::string& name);
    bool purgeOnSceneChange() const { return purgeOnChange_; }
    void setPurgeOnSceneChange(bool on) { purgeOnChange_ = on; }

    // Names; empty when none.
    const std::string& currentSceneName() const { return currentName_; }
    const std::string& previousSceneName() const { return previousName_; }
    std::string overlayName() const { return overlay_ ? overlay_->name() : std::string(); }
    ScenePtr currentScene() const { return current_; }
    ScenePtr overlay() const { return overlay_; }
    // True while an effect runs.
    bool isTransitioning() const { return effect_.has_value(); }
    // Requests not yet applied.
    std::size_t pendingCount() const { return pending_.size(); }
    // The group holding the scenes' views, at the bottom of the stage: objects inserted into
    // the stage later lie above every scene.
    const GroupPtr& layer() const { return layer_; }

    // The scene stage (installed on the runtime by the constructor, removed with the manager).
    void step();

private:
    enum class RequestKind { Goto, ShowOverlay, HideOverlay };
    struct Request {
        RequestKind kind;
        std::string name;
        SceneOptions options;
    };
    struct Effect {
        RequestKind kind;
        ScenePtr from, to;  // scenes whose views fade out / in
        vl::Value params;
        Ticks start;  // the clock when it began
        double time;  // ms
    };
    ScenePtr sceneOf(const std::string& name);
    void ensureView(const ScenePtr& scene, const vl::Value& params);
    void destroyScene(const ScenePtr& scene);
    void apply(const Request& r, Ticks now);
    void applyGoto(const Request& r, Ticks now);
    void applyShowOverlay(const Request& r, Ticks now);
    void applyHideOverlay(const SceneOptions& o, Ticks now);
    void finishEffect();
    void finishGoto(const ScenePtr& from, const ScenePtr& to, const vl::Value& params);
    void finishShowOverlay(const ScenePtr& o, const vl::Value& params);
    void finishHideOverlay(const ScenePtr& o);
    void startEffect(RequestKind kind, ScenePtr from, ScenePtr to, const SceneOptions& o, Ticks now);

    App& app_;
    GroupPtr layer_;
    bool purgeOnChange_ = false;
    ScenePtr current_, overlay_;
    std::string currentName_, previousName_;
    DisplayObjectPtr blocker_;
    std::deque<Request> pending_;
    std::optional<Effect> effect_;
    ScopedConnection stage_;
};

}  // namespace engine
