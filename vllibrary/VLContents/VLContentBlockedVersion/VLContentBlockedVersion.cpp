/*
 * Shows a popup with a title, a confirm button that sends the player to the store, and, when
 * closing is allowed, a later button that the back key also triggers. Creation merges the
 * configuration with the defaults, prepares the two button actions and then builds the display;
 * the start opens the popup on its stack. Both buttons leave through `finish`, which closes the
 * popup and only then dismisses the stack, if asked to, and reports the button. When closing is
 * not allowed, confirming opens the store and the popup stays.
 */
#include "vllibrary/VLContents/VLContentBlockedVersion/VLContentBlockedVersion.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContents/VLContentBlockedVersion/VLContentBlockedVersionData.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStoreRedirector.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl {

namespace {
constexpr const char* kBringToFrontTimer = "bringToFront";

// The content data: the application's configuration module over the default data.
Value contentData(engine::App& app) {
    // The loaded configuration is copied before the defaults go in, so they do not end up in the
    // table the module loader gave out. A configuration that is not a table counts as empty, which
    // leaves the defaults alone.
    const Value config = require(app, configModule(app, modules::VLConfig::VLContentBlockedVersionConfig));
    return VLTable::insertDefaultKeys(config.isTable() ? VLTable::copy(config) : Value::table(),
                                      blockedVersion::defaultData(app));
}

}  // namespace

void BlockedVersionParams::schema(Schema<BlockedVersionParams>& s) {
    using P = BlockedVersionParams;
    s.field("callback", &P::callback).field("finishStack", &P::finishStack).field("canClose", &P::canClose);
    s.field("stylesheet", &P::stylesheet).field("title", &P::title);
}

std::shared_ptr<ContentBlockedVersion> ContentBlockedVersion::create(engine::App& app,
                                                                     const std::shared_ptr<ContentStack>& stack,
                                                                     BlockedVersionParams params) {
    auto content = addFeaturesTo(std::make_shared<ContentBlockedVersion>(app));
    content->params_ = std::move(params);
    content->keepStack(stack);
    // The content stores these actions itself, so capturing it strongly would make it own itself
    // and never be freed. Once it is gone, the actions do nothing.
    std::weak_ptr<ContentBlockedVersion> weak = content;
    content->laterAction_ = Value(Function([weak](const Args&) {
        if (auto self = weak.lock()) self->later();
        return Value();
    }));
    content->confirmAction_ = Value(Function([weak](const Args&) {
        if (auto self = weak.lock()) self->update();
        return Value();
    }));
    // Building comes last because it hands both actions to the buttons by value; an action set
    // afterwards would not reach them.
    const Value data = contentData(app);
    const Value stylesheet = stylesheetParam(app, content->params_.stylesheet, data.get("stylesheet"));
    // The title is the caller's if given, else the one from the data if it is a string, else the
    // built-in one.
    content->build(stylesheet, content->params_.title.value_or(data.get("title").stringOr(blockedVersion::kTitle)));
    return content;
}

// Inserts the box image first, then the title, then the buttons, so that the image lies beneath
// the rest.
void ContentBlockedVersion::build(const Value& stylesheet, const std::string& title) {
    buildShape(stylesheet);
    const Where where{&app().console(), "VLContentBlockedVersion", "new"};
    box_ = VLStyle::newImage(app(), fromValue<ImageParams>(stylesheet.get("image").get("BoxImage"), where));
    // The stylesheet may yield no image; the popup is then built without one.
    if (box_) boxGroup()->insert(box_);

    title_ = VLStyle::newText(app(), {.style = "Title", .styleSheet = stylesheet, .label = title,
                                      .width = kTitleWidth, .align = "center"});
    placeFromStylesheet(*title_, stylesheet, "Title", where);
    boxGroup()->insert(title_);

    // `position` serves both as the button's id and as the stylesheet key it is placed by. The
    // action is captured by value, since the handler runs long after this method's references have
    // ended.
    auto button = [&](const char* style, const char* label, const char* position, const Value& action) {
        auto b = VLStyle::newButton(app(), {.id = position, .style = stylesheet.get("button").get(style),
                                            .label = label,
                                            .onRelease = [action](const engine::widget::ButtonEvent&) { action.call({}); }});
        placeFromStylesheet(*b, stylesheet, position, where);
        boxGroup()->insert(b);
        return b;
    };
    // Without permission to close, laterButton_ stays null, so users of the member or property
    // must allow for that.
    if (params_.canClose) laterButton_ = button("Later", "Later", "LaterButton", laterAction_);
    confirmButton_ = button("Confirm", "Update", "ConfirmButton", confirmAction_);
}

void ContentBlockedVersion::gameObject_onStart(const Args& args) {
    // The stack puts itself first in the start arguments. With no arguments, null is passed and
    // stackOr decides.
    auto stack = stackOr(args.empty() ? nullptr : args[0].asObjectOf<ContentStack>());
    std::weak_ptr<ContentBlockedVersion> weak = std::static_pointer_cast<ContentBlockedVersion>(popupSelf());
    std::weak_ptr<ContentStack> weakStack = stack;
    // The timer starts when the opening animation does, and moves the whole stack to the front,
    // not just this content. Both captures are weak, so neither the animation nor the timer keeps
    // the popup or its stack alive.
    open(stack, {.onScaleStart = [weak, weakStack] {
                     auto self = weak.lock();
                     if (!self) return;
                     self->startTimer(kBringToFrontTimer, kBringToFrontMs, [weakStack](const TimerEvent&) {
                         if (auto s = weakStack.lock()) s->toFront();
                     }, 0);
                 }});
    if (params_.canClose) {
        // The back key gets the very value the later button uses, so both close the popup in the
        // same way. The same stored value is needed to remove the listener again, and the flag
        // records that there is one to remove.
        app().get<BackKeyListeners>().getSharedInstance()->insertBackKeyListener(laterAction_);
        backKeyListening_ = true;
    }
}

void ContentBlockedVersion::gameObject_onStop(const Args&) { stopped(); }

// May be called more than once: the flag is cleared before the removal, so a second call does
// nothing. A popup that cannot be closed registered no listener and returns at once.
void ContentBlockedVersion::removeBackKeyHandling() {
    if (!backKeyListening_) return;
    backKeyListening_ = false;
    app().get<BackKeyListeners>().getSharedInstance()->removeBackKeyListener(laterAction_);
}

void ContentBlockedVersion::later() {
    playButtonSound();
    finish(nullptr, "later");
}

// The result of the redirect is ignored, so the popup behaves the same whether or not the store
// opened. With canClose false it stays up and the button can be pressed again.
void ContentBlockedVersion::update() {
    playButtonSound();
    const ConfigVL& config = configVL(app());
    (void)app().get<StoreRedirector>().redirect(
        {.appleID = config.appstoreID, .nookAppEAN = config.nookAppEAN, .bundleID = config.androidBundle});
    if (params_.canClose) finish(nullptr, "update");
}

// The work waits for the closing to complete and is skipped if the popup has been destroyed by
// then. The stack is dismissed before the callback, so a callback that shows something new does
// not have it covered or removed by this stack. `button` reaches the callback as "later" or
// "update" from the two handlers.
void ContentBlockedVersion::finish(const std::shared_ptr<ContentStack>& stack, const std::string& button) {
    auto s = stackOr(stack);
    std::weak_ptr<ContentBlockedVersion> weak = std::static_pointer_cast<ContentBlockedVersion>(popupSelf());
    std::weak_ptr<ContentStack> weakStack = s;
    close(s, [weak, weakStack, button] {
        auto self = weak.lock();
        if (!self) return;
        if (self->params_.finishStack)
            if (auto st = weakStack.lock()) st->dismiss();
        if (self->params_.callback) self->params_.callback(button);
    });
}

void ContentBlockedVersion::bind(Binder<ContentBlockedVersion>& b) {
    using C = ContentBlockedVersion;
    b.name("VLContentBlockedVersion")
        .include<engine::Group>()
        .include<GameObject>()
        .include<PopupContent>()
        .method("finish", [](C& c, const std::shared_ptr<ContentStack>& stack,
                             const std::string& button) { c.finish(stack, button); })
        .property("finishStack", [](const C& c) { return c.finishStack(); })
        .property("canClose", [](const C& c) { return c.canClose(); })
        .property("callback",
                  [](const C& c) {
                      if (!c.params_.callback) return Value();
                      auto f = c.params_.callback;
                      // The wrapper holds its own copy of the callback, so a script may keep it
                      // longer than the popup. A call without arguments passes an empty string as
                      // the button name.
                      return Value(Function([f](const Args& a) {
                          f(a.empty() ? std::string() : a[0].toString());
                          return Value();
                      }));
                  })
        .property("onReleaseLaterButtonEventClosure", [](const C& c) { return c.laterAction(); })
        .property("onReleaseConfirmButtonEventClosure", [](const C& c) { return c.confirmAction(); })
        .property("confirmButton", [](const C& c) { return c.confirmButton(); })
        .property("laterButton", [](const C& c) { return c.laterButton(); })
        .property("title", [](const C& c) { return c.title(); });
}

// The parameters are the first argument, as the stack comes separately. When absent, an empty
// value is converted instead, which leaves the fields to their defaults.
engine::DisplayObjectPtr ContentBlockedVersionModule::newContent(const std::shared_ptr<ContentStack>& stack,
                                                                  const Args& args) {
    const Where where{&app().console(), "VLContentBlockedVersion", "new"};
    return ContentBlockedVersion::create(app(), stack,
                                         fromValue<BlockedVersionParams>(args.empty() ? Value() : args[0], where));
}

// The script `new` goes through newContent as well, so a popup made by script and one made by the
// stack are built alike.
void ContentBlockedVersionModule::bind(Binder<ContentBlockedVersionModule>& b) {
    b.name("VLContentBlockedVersion")
        .function("new", [](ContentBlockedVersionModule& m, const std::shared_ptr<ContentStack>& stack, Args args) {
            return m.newContent(stack, args);
        });
}

VL_REGISTER_MODULE(modules::VLContents::VLContentBlockedVersion::VLContentBlockedVersion,
                   moduleValue<ContentBlockedVersionModule>);

}  // namespace vl
