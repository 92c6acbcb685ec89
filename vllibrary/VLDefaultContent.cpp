/*
 * Shows a simple screen, a coloured square with a label, that fades in when started and fades out
 * at a touch. Starting connects the touch listener and runs the fade to alpha 1; a touch calls
 * finish, which disconnects that listener and fades to 0, and the end of that fade takes the
 * content off its stack. The stack's touches are locked during a fade, and stopped_ tells the
 * fade's end whether the content has been stopped already.
 */
#include "vllibrary/VLDefaultContent.hpp"

#include "engine/App.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLTouchLocker.hpp"

namespace vl {

namespace {
// The fades are held under one id of their own, so that fading out replaces fading in.
const Value kFadeId("defaultContentFade");
}  // namespace

std::shared_ptr<DefaultContent> DefaultContent::create(engine::App& app, const std::shared_ptr<ContentStack>& stack) {
    auto content = addFeaturesTo(std::make_shared<DefaultContent>(app));
    // Held weakly: the content does not keep its stack alive, so later uses lock() it and must
    // allow for null.
    content->stack_ = stack;
    const ScreenGeometry screen = screenGeometry(app);
    auto square = engine::Rect::create(100, 100);
    square->setFillColor(0.75, 0.25, 1, 0.75);
    square->setPosition(screen.centerX, screen.centerY);
    content->square_ = square;
    content->insert(square);
    auto label = engine::Text::create(app, {.text = kLabel, .font = "Helvetica", .fontSize = 10, .width = 100,
                                            .align = "center"});
    label->setPosition(screen.centerX, screen.centerY);
    content->label_ = label;
    content->insert(label);
    // Starts transparent; the fade in gameObject_onStart brings it into view.
    content->setAlpha(0);
    return content;
}

// `leave` marks the fade that ends the content's stay: it is then hidden and popped. Without a
// stack the fade still runs, but nothing is locked or popped.
void DefaultContent::fade(double alpha, const std::shared_ptr<ContentStack>& stack, bool leave) {
    std::weak_ptr<DefaultContent> weak = std::static_pointer_cast<DefaultContent>(shared_from_this());
    std::weak_ptr<ContentStack> weakStack = stack;
    if (stack) app_.get<TouchLocker>().lockGlobalTouch(stack, ContentStack::kMargin);
    // Serves completion and cancelling alike, so an interrupted fade also releases the touch lock;
    // weak references let it run after the content or the stack has gone.
    auto done = [weak, weakStack, leave](const std::shared_ptr<engine::PropertyTarget>&) {
        auto self = weak.lock();
        auto stack = weakStack.lock();
        if (leave && self) self->setVisible(false);
        if (stack) TouchLocker::unlockTouch(stack);
        // Stopped meanwhile (its stack popped it): it is leaving already.
        if (leave && self && stack && !self->stopped_) stack->popOrStopContent(self);
    };
    engine::TransitionParams params;
    params.values = {{"alpha", alpha}};
    params.onComplete = done;
    params.onCancel = done;
    transitionTo(std::static_pointer_cast<DefaultContent>(shared_from_this()), std::move(params), kFadeId);
}

void DefaultContent::gameObject_onStart(const Args& args) {
    active_ = true;
    stopped_ = false;
    auto stack = args.empty() ? nullptr : args[0].asObjectOf<ContentStack>();
    if (!stack) stack = stack_.lock();
    // An earlier leaving fade may have hidden the content, so a restart must show it again.
    setVisible(true);
    fade(1, stack, false);
    std::weak_ptr<DefaultContent> weak = std::static_pointer_cast<DefaultContent>(shared_from_this());
    touches_ = on<engine::TouchEvent>(weak, [weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        if (!self || e.phase != engine::TouchPhase::Began) return false;
        self->finish(self->stack_.lock());
        return true;
    });
}

void DefaultContent::finish(const std::shared_ptr<ContentStack>& stack) {
    // Comes before the fade, so that a second touch cannot start another.
    deactivate();
    fade(0, stack, true);
}

void DefaultContent::deactivate() {
    if (!active_) return;
    active_ = false;
    touches_.disconnect();
}

void DefaultContent::gameObject_onStop(const Args&) {
    deactivate();
    active_ = false;
    // Read at the end of a running fade, which then does not pop the content a second time.
    stopped_ = true;
}

void DefaultContent::bind(Binder<DefaultContent>& b) {
    b.name("VLDefaultContent")
        .include<engine::Group>()
        .include<GameObject>()
        .method("finish", [](DefaultContent& c, const std::shared_ptr<ContentStack>& stack) { c.finish(stack); })
        .method("deactivate", &DefaultContent::deactivate)
        .property("active", [](const DefaultContent& c) { return c.active(); });
}

engine::DisplayObjectPtr DefaultContentModule::newContent(const std::shared_ptr<ContentStack>& stack, const Args&) {
    return DefaultContent::create(app(), stack);
}

void DefaultContentModule::bind(Binder<DefaultContentModule>& b) {
    b.name("VLDefaultContent").function("new", [](DefaultContentModule& m, const std::shared_ptr<ContentStack>& stack) {
        return m.newContent(stack, {});
    });
}

VL_REGISTER_MODULE(modules::VLDefaultContent, moduleValue<DefaultContentModule>);

}  // namespace vl
