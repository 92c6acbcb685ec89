#pragma once
// VLContentBlockedVersion: the forced-update popup. It tells the player that this build is out
// of date and sends them to the app's store page. The minimum-version gate (VLVersionChecker)
// pushes it once at start-up on a stack of its own, with `finishStack` and `canClose` = not the
// remote "VersionBlockerPopupDoesntClose".
//
// The popup shape of VLPopupContent: the box "box_rating", the title (as given, untranslated:
// 240 wide, centred), then, only when `canClose`, the Later button, and the Update button.
// - Later (the button, or the back key, its listener on top of the back-key stack while it is
//   open): the button sound, then `finish(stack, "later")`.
// - Update: the button sound, the store page through VLStoreRedirector's `redirect`, then,
//   only when `canClose`,
//   `finish(stack, "update")`. Without `canClose` the popup stays and Update may be pressed
//   again; no back-key listener is added, so the back key goes to whichever was on top.
// - Opening: the popup animation; the stack's touch unlocks when the box has grown (not when
//   its growth is cancelled); from the moment the box starts growing, a 150 ms repeating timer
//   of the content brings its stack to the front of its parent, so nothing made later (a scene,
//   another popup) stays above it.
// - `finish`: the closing animation; at its end the content leaves its stack, with
//   `finishStack` the stack is stopped and removed from the display, then the callback hears
//   the button.
//
// The content data is VLConfig.VLContentBlockedVersionConfig (optional) completed from the
// default data (VLContentBlockedVersionData); the parameters' `stylesheet` replaces the data's
// whole stylesheet and `title` its title. An absent `canClose` counts as false: the popup cannot
// be closed unless the caller says so.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/widget/Button.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"

namespace engine {
class App;
}

namespace vl {

struct BlockedVersionParams {
    std::function<void(const std::string& button)> callback{};  // after the popup left: "later" or "update"
    bool finishStack = false;  // stop and remove the stack after the popup left
    bool canClose = false;     // a Later action and an Update that closes
    Value stylesheet{};        // instead of the data's
    std::optional<std::string> title{};
    static void schema(Schema<BlockedVersionParams>& s);
};

class ContentBlockedVersion : public PopupContent {
public:
    static constexpr double kTitleWidth = 240;
    static constexpr double kBringToFrontMs = 150;

    static std::shared_ptr<ContentBlockedVersion> create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                         BlockedVersionParams params = {});
    explicit ContentBlockedVersion(engine::App& app) : PopupContent(app) {}
    std::string typeName() const override { return "VLContentBlockedVersion"; }
    VL_BOUND(ContentBlockedVersion);

    // The closing animation, then the content leaves, the stack too with `finishStack`, and the
    // callback hears `button`.
    void finish(const std::shared_ptr<ContentStack>& stack, const std::string& button);
    // The two actions, as the buttons and the back key run them.
    void later();
    void update();

    bool canClose() const { return params_.canClose; }
    bool finishStack() const { return params_.finishStack; }
    const engine::DisplayObjectPtr& box() const { return box_; }
    const engine::DisplayObjectPtr& title() const { return title_; }
    // nullptr without `canClose`.
    const engine::widget::ButtonPtr& laterButton() const { return laterButton_; }
    const engine::widget::ButtonPtr& confirmButton() const { return confirmButton_; }
    // The two actions as function values (the Later one is the back-key listener).
    const Value& laterAction() const { return laterAction_; }
    const Value& confirmAction() const { return confirmAction_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

protected:
    void removeBackKeyHandling() override;

private:
    void build(const Value& stylesheet, const std::string& title);

    BlockedVersionParams params_;
    engine::DisplayObjectPtr box_, title_;
    engine::widget::ButtonPtr laterButton_, confirmButton_;
    Value laterAction_, confirmAction_;
    bool backKeyListening_ = false;
};

// The module "vllibrary.VLContents.VLContentBlockedVersion.VLContentBlockedVersion":
// `new(stack, params)`.
class ContentBlockedVersionModule : public ModuleObject, public ContentFactory {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ContentBlockedVersionModule);
    engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) override;
};

}  // namespace vl
