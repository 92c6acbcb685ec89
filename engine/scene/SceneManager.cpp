/*
 * Queues scene and overlay requests and carries them out one at a time from step(), which the
 * runtime calls at its scene stage. Each request runs in two halves: an apply function prepares
 * the views and fires the "will" hooks, and a finish function settles the views and fires the
 * "did" hooks. Without an effect the second half follows at once. With one, startEffect() stores
 * the scenes in effect_, later steps fade them by the elapsed time, and finishEffect() runs the
 * second half. The queue stands still while effect_ is set, and hooks can add requests to it but
 * never apply them directly.
 */
#include "engine/scene/SceneManager.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"

namespace engine {

// Fields without a value are left out of the record rather than set empty, and the parent scene is
// not carried over.
vl::Value SceneEvent::toValue() const {
    vl::Value e = makeEvent(name);
    if (!phase.empty()) e.set("phase", phase);
    if (!params.isNil()) e.set("params", params);
    if (!sceneName.empty()) e.set("sceneName", sceneName);
    return e;
}

void SceneOptions::schema(vl::Schema<SceneOptions>& s) {
    s.field("effect", &SceneOptions::effect)
        .field("time", &SceneOptions::time)
        .field("params", &SceneOptions::params)
        .field("isModal", &SceneOptions::isModal);
}

SceneManager::SceneManager(App& app) : app_(app), layer_(Group::create()) {
    app_.get<Display>().stage()->insert(0, layer_);
    // The callback holds a plain `this`, so the connection in stage_ must end no later than the
    // manager.
    stage_ = app_.runtime().setSceneStage([this](double) { step(); });
}

// ---- requests ----

void SceneManager::gotoScene(const std::string& name, SceneOptions options) {
    // Checked here so that the caller gets the error. The module is loaded when the request is
    // applied, and a failure then is printed instead of raised.
    if (!app_.modules().exists(name))
        throw vl::Error("ERROR : SceneManager : gotoScene - no scene module \"" + name + "\"");
    pending_.push_back({RequestKind::Goto, name, std::move(options)});
}

void SceneManager::showOverlay(const std::string& name, SceneOptions options) {
    if (!app_.modules().exists(name))
        throw vl::Error("ERROR : SceneManager : showOverlay - no scene module \"" + name + "\"");
    pending_.push_back({RequestKind::ShowOverlay, name, std::move(options)});
}

void SceneManager::hideOverlay(std::string effect, double time) {
    SceneOptions o;
    o.effect = std::move(effect);
    o.time = time;
    pending_.push_back({RequestKind::HideOverlay, "", std::move(o)});
}

// ---- scenes ----

ScenePtr SceneManager::sceneOf(const std::string& name) {
    ModuleResult r = app_.modules().load(name);
    // A module that fails to load and one whose value is no Scene end the same way: a printed
    // message and nullptr, which callers must check.
    ScenePtr scene = r.ok() ? r.value.asObjectOf<Scene>() : nullptr;
    if (!scene) {
        app_.console().print("ERROR : SceneManager : the module \"" + name + "\" is not a scene" +
                             (r.error.empty() ? std::string() : ": " + r.error));
        return nullptr;
    }
    scene->name_ = name;
    return scene;
}

ScenePtr SceneManager::loadScene(const std::string& name, bool withoutView, vl::Value params) {
    ScenePtr scene = sceneOf(name);
    if (scene && !withoutView && !scene->view_) {
        ensureView(scene, params);
        // A new view starts visible, so a scene loaded ahead is hidden until a request shows it.
        if (scene != current_ && scene != overlay_) scene->view_->setVisible(false);
    }
    return scene;
}

// Does nothing when the view exists, so create runs once per view. The view is put in the layer
// before the hook, which can then fill it. The hook may also purge the scene, so applyGoto and
// applyShowOverlay test view_ again afterwards.
void SceneManager::ensureView(const ScenePtr& scene, const vl::Value& params) {
    if (scene->view_) return;
    scene->view_ = scene->makeView();
    layer_->insert(scene->view_);
    SceneEvent e{"create", "", params, "", nullptr};
    scene->create(e);
}

void SceneManager::destroyScene(const ScenePtr& scene) {
    if (!scene || !scene->view_) return;
    SceneEvent e{"destroy", "", {}, "", nullptr};
    // The hook runs while the view still exists, so it can use its contents. It may also drop the
    // view through the manager, hence the second test.
    scene->destroy(e);
    if (scene->view_) scene->view_->removeSelf();
    scene->view_ = nullptr;
}

void SceneManager::purgeScene(const std::string& name) {
    if (name == currentName_ || (overlay_ && overlay_->name() == name)) return;
    // Asked first so that purging does not load a module merely to destroy its scene.
    if (!app_.modules().isLoaded(name)) return;
    destroyScene(app_.modules().loaded(name).asObjectOf<Scene>());
}

void SceneManager::removeScene(const std::string& name) {
    // The same test as in purgeScene(), needed again because that one returns silently and the
    // module of a scene in use would then be unloaded here.
    if (name == currentName_ || (overlay_ && overlay_->name() == name)) return;
    purgeScene(name);
    app_.modules().unload(name);
}

// ---- the scene stage ----

void SceneManager::step() {
    // One clock reading serves the whole step, so an effect started below counts from this same
    // moment.
    const Ticks now = app_.runtime().ticks();
    if (effect_) {
        const double elapsed = Runtime::toMs(now - effect_->start);
        if (elapsed >= effect_->time) {
            finishEffect();
        } else {
            // Stays below 1, as the end is left to finishEffect(). With a time of 500 and 125 ms
            // elapsed, p is 0.25: the old view gets alpha 0.75 and the new one 0.25.
            const double p = elapsed / effect_->time;
            if (effect_->from && effect_->from->view_) effect_->from->view_->setAlpha(1 - p);
            if (effect_->to && effect_->to->view_) effect_->to->view_->setAlpha(p);
        }
    }
    // Requests made by the hooks themselves are applied in the same stage.
    while (!effect_ && !pending_.empty()) {
        // Taken off the queue before it is applied, because the hooks may append requests
        // meanwhile. If applying it starts an effect, the loop stops and the rest wait.
        Request r = std::move(pending_.front());
        pending_.pop_front();
        apply(r, now);
    }
}

void SceneManager::apply(const Request& r, Ticks now) {
    switch (r.kind) {
        case RequestKind::Goto: applyGoto(r, now); break;
        case RequestKind::ShowOverlay: applyShowOverlay(r, now); break;
        case RequestKind::HideOverlay: applyHideOverlay(r.options, now); break;
    }
}

void SceneManager::startEffect(RequestKind kind, ScenePtr from, ScenePtr to, const SceneOptions& o, Ticks now) {
    // Overrides the alpha of 1 set by the apply functions, so the first frame does not flash the
    // new scene. Hiding an overlay has no `to`.
    if (to && to->view_) to->view_->setAlpha(0);
    effect_ = Effect{kind, std::move(from), std::move(to), o.params, now, o.time};
    app_.get<Display>().stage()->lockTouches();
}

void SceneManager::finishEffect() {
    // The effect is moved out and cleared before the hooks run, so they see isTransitioning()
    // false and touches already unlocked, and step() can go on to the next request.
    Effect e = std::move(*effect_);
    effect_.reset();
    app_.get<Display>().stage()->unlockTouches();
    switch (e.kind) {
        case RequestKind::Goto: finishGoto(e.from, e.to, e.params); break;
        case RequestKind::ShowOverlay: finishShowOverlay(e.to, e.params); break;
        case RequestKind::HideOverlay: finishHideOverlay(e.from); break;
    }
}

void SceneManager::applyGoto(const Request& r, Ticks now) {
    ScenePtr scene = sceneOf(r.name);
    if (!scene) return;
    // Comes before the test for the same scene, so going to the current scene still closes its
    // overlay. Default options have no effect, so the overlay is gone when this returns. If the
    // target was that overlay, it has lost its view and gets a new one below.
    if (overlay_) applyHideOverlay(SceneOptions{}, now);
    if (scene == current_) return;
    ScenePtr from = current_;
    const vl::Value& params = r.options.params;
    ensureView(scene, params);
    if (!scene->view_) return;  // create purged it again
    scene->view_->setVisible(true);
    scene->view_->setAlpha(1);
    scene->view_->toFront();
    if (from) previousName_ = currentName_;
    // Set before the "will" hooks, which therefore already see the new scene as current.
    current_ = scene;
    currentName_ = r.name;
    if (from) from->hide(SceneEvent{"hide", "will", params, "", nullptr});
    scene->show(SceneEvent{"show", "will", params, "", nullptr});
    if (!r.options.effect.empty() && r.options.time > 0)
        startEffect(RequestKind::Goto, from, scene, r.options, now);
    else
        finishGoto(from, scene, params);
}

void SceneManager::finishGoto(const ScenePtr& from, const ScenePtr& to, const vl::Value& params) {
    if (to && to->view_) to->view_->setAlpha(1);
    if (from && from->view_) {
        from->view_->setVisible(false);
        from->view_->setAlpha(1);
    }
    if (from) from->hide(SceneEvent{"hide", "did", params, "", nullptr});
    if (to) to->show(SceneEvent{"show", "did", params, "", nullptr});
    // Comes last, so both "did" hooks run while the old view still exists.
    if (purgeOnChange_ && from && from != current_) destroyScene(from);
}

void SceneManager::applyShowOverlay(const Request& r, Ticks now) {
    ScenePtr o = sceneOf(r.name);
    if (!o) return;
    // Refused because a scene has a single view, and hiding the overlay would destroy the view of
    // the current scene.
    if (o == current_) {
        app_.console().print("ERROR : SceneManager : showOverlay - \"" + r.name + "\" is the current scene");
        return;
    }
    // One overlay at a time: the old one is hidden and destroyed first. Showing the same overlay
    // again thus gives it a new view and another create.
    if (overlay_) applyHideOverlay(SceneOptions{}, now);
    const vl::Value& params = r.options.params;
    ensureView(o, params);
    if (!o->view_) return;
    o->view_->setVisible(true);
    o->view_->setAlpha(1);
    o->view_->toFront();
    if (r.options.isModal) {
        // Invisible but hit-testable, under the overlay and over everything else: swallows
        // every touch and tap that the overlay leaves.
        auto blocker = Rect::create(Display::kContentWidth * 3, Display::kContentHeight * 3);
        blocker->setPosition(Display::kContentWidth / 2, Display::kContentHeight / 2);
        blocker->setVisible(false);
        blocker->setHitTestable(true);
        (void)blocker->on<TouchEvent>([](const TouchEvent&) { return true; });
        (void)blocker->on<TapEvent>([](const TapEvent&) { return true; });
        // Inserting at the index of the overlay's view pushes that view up by one: if it was at 2,
        // the blocker takes 2 and the view moves to 3.
        layer_->insert(*layer_->indexOf(o->view_.get()), blocker);
        blocker_ = blocker;
    }
    overlay_ = o;
    o->show(SceneEvent{"show", "will", params, "", current_});
    if (!r.options.effect.empty() && r.options.time > 0)
        startEffect(RequestKind::ShowOverlay, nullptr, o, r.options, now);
    else
        finishShowOverlay(o, params);
}

void SceneManager::finishShowOverlay(const ScenePtr& o, const vl::Value& params) {
    if (o->view_) o->view_->setAlpha(1);
    o->show(SceneEvent{"show", "did", params, "", current_});
    if (current_) current_->overlayBegan(SceneEvent{"overlayBegan", "", params, o->name(), nullptr});
}

void SceneManager::applyHideOverlay(const SceneOptions& opts, Ticks now) {
    if (!overlay_) return;
    // A copy, because finishHideOverlay() clears overlay_ while still using the scene. During a
    // fade overlay_ stays set, so the scene cannot be purged.
    ScenePtr o = overlay_;
    o->hide(SceneEvent{"hide", "will", {}, "", current_});
    if (!opts.effect.empty() && opts.time > 0)
        startEffect(RequestKind::HideOverlay, o, nullptr, opts, now);
    else
        finishHideOverlay(o);
}

void SceneManager::finishHideOverlay(const ScenePtr& o) {
    if (o->view_) o->view_->setVisible(false);
    o->hide(SceneEvent{"hide", "did", {}, "", current_});
    // The blocker stays until the fade is over and goes before the parent hears that the overlay
    // ended.
    if (blocker_) blocker_->removeSelf();
    blocker_ = nullptr;
    if (overlay_ == o) overlay_ = nullptr;
    if (current_) current_->overlayEnded(SceneEvent{"overlayEnded", "", {}, o->name(), nullptr});
    destroyScene(o);
}

}  // namespace engine
