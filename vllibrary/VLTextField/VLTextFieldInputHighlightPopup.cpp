/*
 * Dims the screen, carries a text field to its editing place and takes itself away again. create()
 * moves the field into the pop-up's group, starting runs the move and then calls the start
 * callback, and finish() fades the group out and has the stack drop it. The active flag decides
 * whether that callback and finish() still have an effect, while the touch and back-key locks
 * cover the two animated phases. The pop-up refers to its stack weakly.
 */
#include "vllibrary/VLTextField/VLTextFieldInputHighlightPopup.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLTouchLocker.hpp"

namespace vl {

std::shared_ptr<TextFieldInputHighlightPopup> TextFieldInputHighlightPopup::create(engine::App& app,
                                                                                  const std::shared_ptr<ContentStack>& stack,
                                                                                  Params params) {
    auto notifications = params.gameObjectNotifications;
    auto p = addFeaturesTo(std::shared_ptr<TextFieldInputHighlightPopup>(new TextFieldInputHighlightPopup(app)), {},
                           std::move(notifications));
    p->params_ = std::move(params);
    p->stack_ = stack;
    const ScreenGeometry g = screenGeometry(app);
    // Being centred, the extra size spreads evenly: a 320 x 480 screen gets 340 x 488, which is 10
    // beyond the left and right edges and 4 beyond the top and bottom.
    p->background_ = engine::Rect::create(g.screenWidth + 20, g.screenHeight + 8);
    p->background_->setPosition(g.centerX, g.centerY);
    p->background_->setFillColor(0, 0, 0, 0.8);
    (void)p->background_->on<engine::TouchEvent>([](const engine::TouchEvent&) { return true; });
    p->insert(p->background_);
    if (auto field = p->params_.textField) {
        // Read before the insert, which changes the field's parent. The content position is then
        // used as a local one, which keeps the field in place only while the pop-up's own
        // coordinates match those of the content.
        const engine::Point at = field->localToContent(0, 0);
        p->insert(field);  // out of its parent, at the same content position
        field->setPosition(at.x, at.y);
    }
    // The listener is stored in the pop-up itself, so a strong pointer here would be a cycle that
    // keeps it alive.
    const std::weak_ptr<TextFieldInputHighlightPopup> weak = p;
    p->backListener_ = Value(Function([weak](const Args&) {
        if (auto self = weak.lock()) self->finish();
        return Value();
    }));
    return p;
}

void TextFieldInputHighlightPopup::lock() {
    if (auto stack = stack_.lock()) app_.get<TouchLocker>().lockGlobalTouch(stack, kMargin);
    auto& locks = app_.get<BackKeyListeners>().locks();
    // The token is tracked at most once, so a second lock() before an unlock() adds nothing and a
    // single unlock() gives the back key free.
    if (!locks.isTrackedBy(token_)) locks.track(token_);
}

void TextFieldInputHighlightPopup::unlock() {
    if (auto stack = stack_.lock()) TouchLocker::unlockTouch(stack);
    auto& locks = app_.get<BackKeyListeners>().locks();
    if (locks.isTrackedBy(token_)) locks.untrack(token_);
}

void TextFieldInputHighlightPopup::gameObject_onStart(const Args& args) {
    GameObject::gameObject_onStart(args);
    active_ = true;
    lock();
    app_.get<BackKeyListeners>().getSharedInstance()->insertBackKeyListener(backListener_);
    // The tween needs 1 as its starting value. It changes the rectangle's object alpha, which is
    // separate from the 0.8 in its fill colour.
    background_->setAlpha(1);
    TweenParams fade;
    fade.alpha = 0.8;
    fade.time = kInTime;
    startTransition("backgroundAlpha", VLTransitionImproved::to(app_, background_, std::move(fade)));
    const auto& h = params_.highlightTextFieldParams;
    const ScreenGeometry g = screenGeometry(app_);
    TweenParams move;
    // Each coordinate falls back on its own: with only x given as 50 and screenTop at -40, the
    // field goes to (50, 60).
    move.x = h.textFieldXPosition.value_or(g.centerX);
    move.y = h.textFieldYPosition.value_or(g.screenTop + 100);
    move.time = h.animationTime.value_or(kInTime);
    move.transition = "outCirc";
    const std::weak_ptr<TextFieldInputHighlightPopup> weak = std::static_pointer_cast<TextFieldInputHighlightPopup>(shared_from_this());
    move.onComplete = [weak](const Value&) {
        auto self = weak.lock();
        if (!self) return;
        // The flag is tested because the pop-up may have been stopped or finished during the move,
        // and the native field must not open then. The unlock stands outside the test, so the
        // locks taken at the start are released either way.
        if (self->active_ && self->params_.onStartCallback) self->params_.onStartCallback(self->params_.textField);
        self->unlock();
    };
    if (params_.textField) startTransition("textFieldTransition", VLTransitionImproved::to(app_, params_.textField, std::move(move)));
}

void TextFieldInputHighlightPopup::gameObject_onStop(const Args& args) {
    // Cleared first, so that a later finish() returns at once and a move still running does not
    // call the start callback.
    active_ = false;
    app_.get<BackKeyListeners>().getSharedInstance()->removeBackKeyListener(backListener_);
    GameObject::gameObject_onStop(args);
}

void TextFieldInputHighlightPopup::finish() {
    // Both the back-key listener and the field's lower() can call this; the first call clears the
    // flag, so a second one starts no new fade and asks for no second pop.
    if (!active_) return;
    active_ = false;
    lock();
    const std::weak_ptr<TextFieldInputHighlightPopup> weak = std::static_pointer_cast<TextFieldInputHighlightPopup>(shared_from_this());
    TweenParams fade;
    fade.alpha = 0;
    fade.time = kFadeTime;
    fade.onComplete = [weak](const Value&) {
        auto self = weak.lock();
        if (!self) return;
        self->unlock();
        if (auto stack = self->stack_.lock()) stack->popOrStopContent(std::static_pointer_cast<engine::DisplayObject>(self));
    };
    // The other release sits in onComplete, so a fade cut short needs its own or touches and the
    // back key would stay locked. The stack is not asked to pop here.
    fade.onCancel = [weak](const Value&) {
        if (auto self = weak.lock()) self->unlock();
    };
    startTransition("popupAlpha", VLTransitionImproved::to(app_, std::static_pointer_cast<engine::DisplayObject>(shared_from_this()),
                                                           std::move(fade)));
}

// ---- the faces ----

void TextFieldInputHighlightPopupParams::schema(Schema<TextFieldInputHighlightPopupParams>& s) {
    using P = TextFieldInputHighlightPopupParams;
    // The first three names must match the keys of the record that the highlighted field's lift()
    // pushes; that record has no notifications, so those keep their default.
    s.field("textField", &P::textField)
        .field("highlightTextFieldParams", &P::highlightTextFieldParams)
        .field("onStartCallback", &P::onStartCallback)
        .field("gameObjectNotifications", &P::gameObjectNotifications);
}

void TextFieldInputHighlightPopup::bind(Binder<TextFieldInputHighlightPopup>& b) {
    using P = TextFieldInputHighlightPopup;
    b.name("VLTextFieldInputHighlightPopup")
        .include<engine::Group>()
        .include<GameObject>()
        .method("finish", &P::finish)
        .property("active", &P::active)
        .property("background", [](const P& p) { return p.background(); })
        .property("textField", [](const P& p) { return p.textField(); })
        .property("contentStack", &P::contentStack)
        .property("backKeyListenerLockTracker", [](const P& p) { return p.backKeyListenerLockTracker(); })
        .property("highlightTextFieldParams", [](const P& p) { return vl::toValue(p.params_.highlightTextFieldParams); });
}

engine::DisplayObjectPtr TextFieldInputHighlightPopupModule::newContent(const std::shared_ptr<ContentStack>& stack,
                                                                        const Args& args) {
    // Without arguments an empty Value is converted, so args[0] is not read from an empty list.
    const Where where{&app().console(), "VLTextFieldInputHighlightPopup", "new"};
    return TextFieldInputHighlightPopup::create(app(), stack,
                                                fromValue<TextFieldInputHighlightPopupParams>(args.empty() ? Value() : args[0], where));
}

void TextFieldInputHighlightPopupModule::bind(Binder<TextFieldInputHighlightPopupModule>& b) {
    b.name("VLTextFieldInputHighlightPopup")
        .function("new", [](TextFieldInputHighlightPopupModule& m, const std::shared_ptr<ContentStack>& stack, Args args) {
            // Goes through the ContentFactory override, so a call of "new" and a call through the
            // factory build the same pop-up.
            return m.newContent(stack, args);
        });
}

// lift() finds the module by this same path, so the two must change together.
VL_REGISTER_MODULE(modules::VLTextField::VLTextFieldInputHighlightPopup, moduleValue<TextFieldInputHighlightPopupModule>);

}  // namespace vl
