/*
 * Covers the screen for a set time, then takes itself off its stack and calls back. `create`
 * stacks the layers from back to front: touch lock, launch image, extra content, loading
 * indicator. Starting the content starts the adopted children and then a timer; when it fires,
 * `finish` deactivates the content and pops it, and the callback runs last. Stop, pause and resume
 * are passed to the same children, which is how the default sprite's animation keeps in step with
 * the content.
 */
#include "vllibrary/VLContents/VLContentLoading/VLContentLoading.hpp"

#include "engine/App.hpp"
#include "engine/display/Image.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLoadingScreen.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLTouchLocker.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace vl {

// ---- the loading sprite ----

std::shared_ptr<LoadingSprite> LoadingSprite::create(engine::App& app) {
    auto group = addFeaturesTo(std::make_shared<LoadingSprite>(app));
    const Value style = require(app, libModule(app, modules::VLContents::VLContentLoading::VLContentLoadingStylesheet));
    const auto sheet =
        newImageSheet(app, style.get("imageSheet").toString(), SheetInfoSource(style.get("sheetInfo").toString()));
    engine::SpriteSequence loop;
    loop.name = "loop";
    // "loading4" is listed twice on purpose of timing: the loop has five steps for four pictures,
    // and the last picture fills two of them.
    loop.frames = frameIndexesFromImageSheetByName(
        *sheet.sheetInfo, std::vector<std::string>{"loading1", "loading2", "loading3", "loading4", "loading4"});
    loop.time = kLoopMs;
    group->sprite_ = newSprite(app, sheet.imageSheet, {loop});
    // Without a sprite the group is still returned, only empty; the four handlers below check for
    // this.
    if (group->sprite_) group->insert(group->sprite_);
    return group;
}

void LoadingSprite::gameObject_onStart(const Args&) {
    if (sprite_) sprite_->play();
}
// Stopping only pauses the sprite, which stays in the group, so a later start can play it again.
void LoadingSprite::gameObject_onStop(const Args&) {
    if (sprite_) sprite_->pause();
}
void LoadingSprite::gameObject_onPause(const Args&) {
    if (sprite_) sprite_->pause();
}
void LoadingSprite::gameObject_onResume(const Args&) {
    if (sprite_) sprite_->play();
}

// ---- the content ----

std::shared_ptr<ContentLoading> ContentLoading::create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                       LoadingContentParams params) {
    auto content = addFeaturesTo(std::make_shared<ContentLoading>(app));
    content->params_ = std::move(params);
    content->stack_ = stack;
    const ScreenGeometry screen = screenGeometry(app);

    // Inserted first so that it lies behind everything else in the content.
    content->touchLock_ = app.get<TouchLocker>().newGlobalLocker(*content, kMargin);
    content->insert(content->touchLock_);
    if (!content->params_.disableBackground) {
        // Candidates are tried in order and the first whose image can be created wins. If none
        // can, `launchImage_` stays null and the content has no background.
        for (const auto& candidate : launchImages(app.get<VLLoadingScreen>().launchScreen())) {
            if (auto image = engine::Image::create(app, candidate.file, candidate.width, candidate.height)) {
                image->setPosition(screen.centerX, screen.centerY);
                image->setRotation(candidate.rotation);
                content->launchImage_ = image;
                content->insert(image);
                break;
            }
        }
    }
    if (content->params_.extraContentBuilder) {
        content->extra_ = content->params_.extraContentBuilder();
        content->adopt(content->extra_);
    }
    // A builder replaces the default sprite completely: if it returns null there is no indicator,
    // and no fallback to LoadingSprite.
    content->loading_ =
        content->params_.loadingBuilder ? content->params_.loadingBuilder() : LoadingSprite::create(app);
    if (content->loading_) {
        // Each coordinate falls back by itself: with only `loadingX` given, y is still the screen
        // centre plus `kLoadingYOffset`.
        content->loading_->setPosition(content->params_.loadingX.value_or(screen.centerX),
                                       content->params_.loadingY.value_or(screen.centerY + kLoadingYOffset));
        content->adopt(content->loading_);
    }
    // The children are placed in screen coordinates, so an offset here would shift them all off
    // centre.
    content->setPosition(0, 0);
    return content;
}

// A null child is ignored, so builders may return nothing. A plain display object is shown but
// gets no lifecycle calls; only a GameObject joins `followers_`. The touch lock and launch image
// bypass this method and are not followers.
void ContentLoading::adopt(const engine::DisplayObjectPtr& child) {
    if (!child) return;
    insert(child);
    if (auto object = std::dynamic_pointer_cast<GameObject>(child)) followers_.push_back(object);
}

// `input` is the lifecycle method to call on each follower. The list holds weak references, so a
// child released meanwhile is skipped. The arguments are empty: children do not receive the stack
// that this content was started with.
void ContentLoading::forward(void (GameObject::*input)(const Args&)) {
    for (const auto& weak : followers_)
        if (auto child = weak.lock()) (child.get()->*input)({});
}

void ContentLoading::gameObject_onStart(const Args& args) {
    active_ = true;
    forward(&GameObject::gameObject_start);
    // The stack passed at start takes precedence over the one remembered from `create`.
    auto stack = args.empty() ? nullptr : args[0].asObjectOf<ContentStack>();
    if (!stack) stack = stack_.lock();
    // The timer holds weak references only, so a pending one keeps neither the content nor the
    // stack alive; if the content is gone when it fires, the callback is not called.
    std::weak_ptr<ContentLoading> weak = std::static_pointer_cast<ContentLoading>(shared_from_this());
    std::weak_ptr<ContentStack> weakStack = stack;
    startTimer(loadingTime(), [weak, weakStack](const TimerEvent&) {
        auto self = weak.lock();
        if (!self) return;
        // Kept before the content leaves: the pop may release it.
        auto callback = self->params_.callback;
        self->finish(weakStack.lock());
        // Called after `finish` has returned, so that the pop has been requested before the
        // callback does anything with the stack.
        if (callback) callback();
    });
}

void ContentLoading::finish(const std::shared_ptr<ContentStack>& stack) {
    deactivate();
    // Holds a reference for the length of the call, as the stack may drop its own while removing
    // the content. With neither a given nor a remembered stack left, the content is only
    // deactivated.
    auto self = std::static_pointer_cast<ContentLoading>(shared_from_this());
    if (auto s = stack ? stack : stack_.lock()) s->popOrStopContent(self);
}

// The children are stopped before the content is deactivated, the reverse of the order at start.
void ContentLoading::gameObject_onStop(const Args&) {
    forward(&GameObject::gameObject_stop);
    deactivate();
}
void ContentLoading::gameObject_onPause(const Args&) { forward(&GameObject::gameObject_pause); }
void ContentLoading::gameObject_onResume(const Args&) { forward(&GameObject::gameObject_resume); }

void ContentLoading::bind(Binder<ContentLoading>& b) {
    using C = ContentLoading;
    b.name("VLContentLoading")
        .include<engine::Group>()
        .include<GameObject>()
        .method("finish", [](C& c, const std::shared_ptr<ContentStack>& stack) { c.finish(stack); })
        .method("deactivate", &C::deactivate)
        .property("active", [](const C& c) { return c.active(); })
        .property("loadingTime", [](const C& c) { return c.loadingTime(); })
        .property("callback", [](const C& c) {
            if (!c.params_.callback) return Value();
            // The copy lets the returned function work even after the content is released. Without
            // a callback the property reads as nil.
            auto f = c.params_.callback;
            return Value(Function([f](const Args&) {
                f();
                return Value();
            }));
        });
}

engine::DisplayObjectPtr ContentLoadingModule::newContent(const std::shared_ptr<ContentStack>& stack,
                                                          const Args& args) {
    const Where where{&app().console(), "VLContentLoading", "new"};
    // With no arguments the conversion is given nil in place of a parameter table; `where` names
    // the origin for its messages.
    return ContentLoading::create(app(), stack,
                                  fromValue<LoadingContentParams>(args.empty() ? Value() : args[0], where));
}

void ContentLoadingModule::bind(Binder<ContentLoadingModule>& b) {
    b.name("VLContentLoading")
        .function("new", [](ContentLoadingModule& m, const std::shared_ptr<ContentStack>& stack, Args args) {
            return m.newContent(stack, args);
        });
}

VL_REGISTER_MODULE(modules::VLContents::VLContentLoading::VLContentLoading, moduleValue<ContentLoadingModule>);

}  // namespace vl
