#pragma once
// VLContentLoading: a full-screen content that shows the launch image with a looping loading
// animation for a fixed time, then leaves its stack and calls back. The content stack's
// loading flow shows it on devices before the content asked for.
//
// Layout, bottom first: its own screen-wide touch lock (margin 8), the launch image centred on
// the screen (the first of vl::launchImages that exists; none with `disableBackground`), the
// extra content of `extraContentBuilder`, and the loading object (`loadingBuilder`'s, else the
// loading sprite) at (`loadingX`, `loadingY`), default (centerX, centerY + 100). An extra content
// or loading object with the life cycle follows the content: started, paused, resumed and
// stopped with it (the content's hooks pass each on, so the child holds no link back to the
// content that holds it on the display, and the two never keep each other alive). The content
// is visible at (0, 0) from the start; it has no opening or closing animation and no back-key
// handling.
//
// Started, a one-shot timer of `loadingTime` (5000 ms) on the content: `finish(stack)` (leave
// through `popOrStopContent`), then the callback. The timer pauses with the content. Covered at
// that moment, the content is stopped and marked and leaves once exposed; the callback runs at
// the end of the time all the same.
//
// The loading sprite: the sequence "loop" of the frames loading1, loading2, loading3, loading4,
// loading4 (the last held twice) over 700 ms, forward, endless, from the sheet that
// VLContentLoadingStylesheet names; it carries the life cycle, and starting it plays it.
#include <memory>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Sprite.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace engine {
class App;
}

namespace vl {

// The default loading object: a group holding the sprite, with the life cycle.
class LoadingSprite : public engine::Group, public GameObject {
public:
    static constexpr double kLoopMs = 700;
    static std::shared_ptr<LoadingSprite> create(engine::App& app);
    explicit LoadingSprite(engine::App& app) : GameObject(app) {}
    std::string typeName() const override { return "loadingSprite"; }
    const engine::SpritePtr& sprite() const { return sprite_; }
    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;
    void gameObject_onPause(const Args& args) override;
    void gameObject_onResume(const Args& args) override;

private:
    engine::SpritePtr sprite_;
};

class ContentLoading : public engine::Group, public GameObject {
public:
    static constexpr double kLoadingTimeMs = 5000;
    static constexpr double kMargin = 8;
    static constexpr double kLoadingYOffset = 100;

    static std::shared_ptr<ContentLoading> create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                  LoadingContentParams params = {});
    explicit ContentLoading(engine::App& app) : GameObject(app), app_(app) {}
    std::string typeName() const override { return "VLContentLoading"; }
    VL_BOUND(ContentLoading);
    engine::App& app() const { return app_; }

    double loadingTime() const { return params_.loadingTime.value_or(kLoadingTimeMs); }
    bool active() const { return active_; }
    // Leaves through the stack's popOrStopContent (no animation).
    void finish(const std::shared_ptr<ContentStack>& stack);
    void deactivate() { active_ = false; }

    // Nothing with `disableBackground` or without a launch image file.
    const engine::DisplayObjectPtr& launchImage() const { return launchImage_; }
    const engine::DisplayObjectPtr& extraContent() const { return extra_; }
    const engine::DisplayObjectPtr& loading() const { return loading_; }
    const engine::DisplayObjectPtr& touchLock() const { return touchLock_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;
    void gameObject_onPause(const Args& args) override;
    void gameObject_onResume(const Args& args) override;

private:
    void adopt(const engine::DisplayObjectPtr& child);
    void forward(void (GameObject::*input)(const Args&));

    engine::App& app_;
    LoadingContentParams params_;
    std::weak_ptr<ContentStack> stack_;
    engine::DisplayObjectPtr touchLock_, launchImage_, extra_, loading_;
    std::vector<std::weak_ptr<GameObject>> followers_;  // held by the display
    bool active_ = false;
};

// The module "vllibrary.VLContents.VLContentLoading.VLContentLoading": `new(stack, params)`.
class ContentLoadingModule : public ModuleObject, public ContentFactory {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ContentLoadingModule);
    engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) override;
};

}  // namespace vl
