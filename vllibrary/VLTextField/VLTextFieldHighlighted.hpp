#pragma once
// VLTextField.VLTextFieldHighlighted: the text field (VLTextField.VLTextField) which, when editing
// starts, is lifted into a modal pop-up over a dimmed screen (VLTextField.
// VLTextFieldInputHighlightPopup, pushed on `highlightTextFieldParams.contentStack`) and moved to
// a fixed place, by default (centerX, screenTop + 100) in 160 ms; the native field opens only
// when that move has ended. When editing ends it is put back into the parent it was lifted from
// and moves to where it was, over `animationTime` (150 ms by default) with an out-circular
// easing (the field's engine transitions), while the pop-up fades out (160 ms) and leaves the
// stack. Without `highlightTextFieldParams` it edits in place, as the plain field.
//
// The caller's onStartCallback is called first (its answer is not used); its onSubmitCallback
// after the field was lowered. Each lift makes a new pop-up (`textFieldInputHolder`, the last).
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLTextField/VLTextField.hpp"

namespace engine {
class App;
}

namespace vl {

class TextFieldInputHighlightPopup;

class VLTextFieldHighlighted : public VLTextField {
public:
    static constexpr double kLowerTime = 150;

    static std::shared_ptr<VLTextFieldHighlighted> create(engine::App& app, Params params = {});
    VL_BOUND(VLTextFieldHighlighted);
    std::string typeName() const override { return "textFieldHighlighted"; }

    // The lift into a new pop-up, and the way back.
    void lift();
    void lower();

    // ---- fields ----
    const std::optional<HighlightTextFieldParams>& highlightTextFieldParams() const { return highlight_; }
    double originalX() const { return originalX_; }
    double originalY() const { return originalY_; }
    std::shared_ptr<engine::Group> originalParent() const { return originalParent_.lock(); }
    std::shared_ptr<TextFieldInputHighlightPopup> textFieldInputHolder() const { return holder_.lock(); }

private:
    explicit VLTextFieldHighlighted(engine::App& app) : VLTextField(app) {}
    std::optional<HighlightTextFieldParams> highlight_;
    double originalX_ = 0, originalY_ = 0;
    std::weak_ptr<engine::Group> originalParent_;
    std::weak_ptr<TextFieldInputHighlightPopup> holder_;
};

// The module "vllibrary.VLTextField.VLTextFieldHighlighted": `new(config)`.
class TextFieldHighlightedModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(TextFieldHighlightedModule);
    std::string typeName() const override { return "VLTextFieldHighlighted"; }
    std::shared_ptr<VLTextFieldHighlighted> create(TextFieldParams params = {}) const {
        return VLTextFieldHighlighted::create(app(), std::move(params));
    }
};

}  // namespace vl
