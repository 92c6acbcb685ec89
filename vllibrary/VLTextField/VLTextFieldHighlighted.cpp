/*
 * Takes a text field out of its parent for as long as it is edited and puts it back afterwards.
 * create() hangs both moves on the plain field's start and submit callbacks: lift() records place
 * and parent and pushes the pop-up, whose callback opens the native field; lower() reverses this
 * on submit. The two share the saved position, a weak parent and a weak pop-up, so lower() depends
 * on an earlier lift().
 */
#include "vllibrary/VLTextField/VLTextFieldHighlighted.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/transition/Easing.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTextField/VLTextFieldInputHighlightPopup.hpp"

namespace vl {

std::shared_ptr<VLTextFieldHighlighted> VLTextFieldHighlighted::create(engine::App& app, Params params) {
    auto f = addFeaturesTo(std::shared_ptr<VLTextFieldHighlighted>(new VLTextFieldHighlighted(app)));
    f->highlight_ = params.highlightTextFieldParams;
    const std::weak_ptr<VLTextFieldHighlighted> weak = f;
    // The caller's callbacks, wrapped: the lift before editing, the way back after it.
    auto start = std::move(params.onStartCallback);
    // Both wrappers end up in the field's own parameters, so they hold it weakly; a strong pointer
    // would make the field keep itself alive. False lets the plain field edit in place, true
    // leaves the opening to the pop-up's callback.
    params.onStartCallback = [weak, start](const std::shared_ptr<VLTextField>& field) {
        if (start) (void)start(field);
        auto self = weak.lock();
        if (!self || !self->highlight_) return false;
        self->lift();
        return true;
    };
    auto submit = std::move(params.onSubmitCallback);
    params.onSubmitCallback = [weak, submit](const std::shared_ptr<VLTextField>& field, const std::string& text) {
        // With the pop-up already gone there is nothing to come back from, and only the caller's
        // callback runs.
        if (auto self = weak.lock(); self && self->textFieldInputHolder()) self->lower();
        if (submit) submit(field, text);
    };
    f->build(std::move(params));
    return f;
}

void VLTextFieldHighlighted::lift() {
    if (!highlight_ || !highlight_->contentStack) return;
    // Taken before the push, since building the pop-up inserts the field into it and changes both
    // its position and its parent.
    originalX_ = x();
    originalY_ = y();
    auto* parent = this->parent();
    originalParent_ = parent ? std::static_pointer_cast<engine::Group>(parent->shared_from_this()) : nullptr;
    const std::weak_ptr<VLTextFieldHighlighted> weak = std::static_pointer_cast<VLTextFieldHighlighted>(shared_from_this());
    auto stack = highlight_->contentStack;
    // The pop-up is pushed by its library path, as any content.
    const Value record = Value::record({{"textField", Value(std::static_pointer_cast<Object>(fieldPtr()))},
                                        {"highlightTextFieldParams", vl::toValue(*highlight_)},
                                        {"onStartCallback", Value(Function([weak](const Args&) {
                                             if (auto self = weak.lock()) self->addEditableTextField();
                                             return Value();
                                         }))}});
    auto made = stack->pushContentAndStart(Value(libModule(app(), modules::VLTextField::VLTextFieldInputHighlightPopup)), {record});
    holder_ = std::dynamic_pointer_cast<TextFieldInputHighlightPopup>(made);
}

void VLTextFieldHighlighted::lower() {
    auto popup = holder_.lock();
    auto parent = originalParent_.lock();
    if (parent) {
        // Measured while the field is still in the pop-up, because the insert changes what its
        // local coordinates refer to. With an unscaled parent whose origin is at content (40, 300)
        // and the field at (160, 100), the new local position is (120, -200), so the field stays
        // put on screen before it glides to the saved x and y.
        const engine::Point content = localToContent(0, 0);
        const auto at = parent->contentToLocal(content.x, content.y);
        parent->insert(std::static_pointer_cast<engine::DisplayObject>(shared_from_this()));
        if (at) setPosition(at->x, at->y);
        engine::TransitionParams t;
        t.time = highlight_ && highlight_->animationTime ? *highlight_->animationTime : kLowerTime;
        t.easing = engine::easingByName("outCirc");
        t.values = {{"x", originalX_}, {"y", originalY_}};
        transitionTo(std::static_pointer_cast<engine::PropertyTarget>(std::static_pointer_cast<engine::DisplayObject>(shared_from_this())),
                     std::move(t));
    }
    // Comes after the field has left, so that fading the pop-up's group does not fade the field
    // too.
    if (popup) popup->finish();
}

void VLTextFieldHighlighted::bind(Binder<VLTextFieldHighlighted>& b) {
    using F = VLTextFieldHighlighted;
    b.name("VLTextFieldHighlighted")
        .include<VLTextField>()
        .property("highlightTextFieldParams",
                  [](const F& f) { return f.highlight_ ? vl::toValue(*f.highlight_) : Value(); })
        .property("textFieldOriginalParams",
                  [](const F& f) {
                      // Built afresh on each read; both numbers are 0 until the first lift, and a
                      // later lift overwrites them.
                      return Value::record({{"originalX", f.originalX_},
                                            {"originalY", f.originalY_},
                                            {"parent", Value(std::static_pointer_cast<Object>(f.originalParent()))}});
                  })
        .property("textFieldInputHolder", [](const F& f) { return f.textFieldInputHolder(); });
}

void TextFieldHighlightedModule::bind(Binder<TextFieldHighlightedModule>& b) {
    b.name("VLTextFieldHighlighted").function("new", &TextFieldHighlightedModule::create);
}

VL_REGISTER_MODULE(modules::VLTextField::VLTextFieldHighlighted, moduleValue<TextFieldHighlightedModule>);

}  // namespace vl
