#pragma once
// VLTextField.VLTextFieldInputHighlightPopup: the content (VLContentStack) into which a
// highlighted text field is lifted while it edits. `new(stack, params)` makes a group with the
// game-object life cycle: a black rectangle filled at alpha 0.8, the screen's size plus 20 x 8,
// centred on the screen and taking every touch, and above it the field group, moved out of its
// parent at the same content position.
//
// Start (content, stack): the pop-up becomes active; the screen is locked against touches on
// the stack (VLTouchLocker, margin 8) and the back key with the pop-up's token, and a back-key
// listener that finishes the pop-up goes on top of the back-key stack; the rectangle's alpha goes
// from 1 to 0.8 in 160 ms ("backgroundAlpha") and the field moves to (textFieldXPosition,
// textFieldYPosition) over `animationTime` (160 ms) with an out-circular easing
// ("textFieldTransition"). When the move ends, the start callback hears the field (if the
// pop-up is still active) and both locks are released; a stop during that move leaves them held
// until the move ends.
//
// finish(): when active, the pop-up becomes inactive, locks again and fades to alpha 0 in 160 ms
// ("popupAlpha"); at the end it releases the locks and asks its stack to pop or stop it; a
// cancelled fade releases the locks. Stop: inactive, its back-key listener off the stack.
#include <functional>
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLTextField/VLTextField.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace vl {

struct TextFieldInputHighlightPopupParams {
    std::shared_ptr<VLTextField> textField{};
    HighlightTextFieldParams highlightTextFieldParams{};
    std::function<void(const std::shared_ptr<VLTextField>& field)> onStartCallback{};
    GameObjectNotifications gameObjectNotifications{};
    static void schema(Schema<TextFieldInputHighlightPopupParams>& s);
};

class TextFieldInputHighlightPopup : public engine::Group, public GameObject, public ImprovedTransitionControls {
public:
    using Params = TextFieldInputHighlightPopupParams;
    static constexpr double kInTime = 160, kFadeTime = 160, kMargin = 8;

    static std::shared_ptr<TextFieldInputHighlightPopup> create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                                Params params);
    VL_BOUND(TextFieldInputHighlightPopup);
    std::string typeName() const override { return "VLTextFieldInputHighlightPopup"; }

    void finish();

    // ---- fields ----
    bool active() const { return active_; }
    const std::shared_ptr<engine::Rect>& background() const { return background_; }
    const std::shared_ptr<VLTextField>& textField() const { return params_.textField; }
    std::shared_ptr<ContentStack> contentStack() const { return stack_.lock(); }
    const Value& backKeyListenerLockTracker() const { return token_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    explicit TextFieldInputHighlightPopup(engine::App& app) : GameObject(app), app_(app) {}
    void lock();
    void unlock();

    engine::App& app_;
    Params params_;
    std::weak_ptr<ContentStack> stack_;
    std::shared_ptr<engine::Rect> background_;
    Value token_ = Value::table();  // the back-key lock's token
    Value backListener_;
    bool active_ = false;
};

class TextFieldInputHighlightPopupModule : public ModuleObject, public ContentFactory {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(TextFieldInputHighlightPopupModule);
    std::string typeName() const override { return "VLTextFieldInputHighlightPopup"; }
    engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) override;
};

}  // namespace vl
