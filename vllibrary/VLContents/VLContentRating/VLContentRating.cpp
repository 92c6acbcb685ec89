/*
 * Turns the rating configuration into a popup and carries out the player's choice. The module
 * object reads the remote settings at construction; create combines them with the caller's
 * parameters and the default data, wraps the three outcomes as function values, and has build lay
 * out the box, message and buttons. Starting locks the back key, opens the popup and registers the
 * back-key action, after which a button or the back key runs one outcome through act, which closes
 * the popup. The lock and the listener have a flag each, so neither is undone twice.
 */
#include "vllibrary/VLContents/VLContentRating/VLContentRating.hpp"

#include "engine/App.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRate.hpp"
#include "vllibrary/VLRating.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTagsManager.hpp"
#include "vllibrary/VLWidget/ButtonOld.hpp"

namespace vl {

namespace {
constexpr const char* kRatingModule = "VLContentRating";
constexpr const char* kRatingHitCategory = "VL-General";
constexpr const char* kHitAction = "Rating";

Value defaults(engine::App& app) {
    return require(app, libModule(app, modules::VLContents::VLContentRating::VLContentRatingDefaultData));
}
}  // namespace

void RatingContentParams::schema(Schema<RatingContentParams>& s) {
    s.field("rateAlert", &RatingContentParams::rateAlert).field("stylesheet", &RatingContentParams::stylesheet);
}

void RatingRemoteConfig::schema(Schema<RatingRemoteConfig>& s) {
    s.field("buttonsOrder", &RatingRemoteConfig::buttonsOrder)
        .field("backKeyClosure", &RatingRemoteConfig::backKeyClosure)
        .field("texts", &RatingRemoteConfig::texts);
}

// ---- the module ----

ContentRatingModule::ContentRatingModule(engine::App& app) : ModuleObject(app) {
    remote_ = fromValue<RatingRemoteConfig>(app.get<VLTagsManager>().getTableWithoutDefault("VLContentRatingConfig"),
                                            Where{&app.console(), kRatingModule, "VLContentRatingConfig"});
}

// Called without arguments, this converts a nil value, so both parameters stay nil and the content
// is built wholly from the default data.
engine::DisplayObjectPtr ContentRatingModule::newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) {
    const Where where{&app().console(), kRatingModule, "new"};
    return ContentRating::create(app(), stack, fromValue<RatingContentParams>(args.empty() ? Value() : args[0], where));
}

void ContentRatingModule::bind(Binder<ContentRatingModule>& b) {
    b.name(kRatingModule).function("new", [](ContentRatingModule& m, const std::shared_ptr<ContentStack>& stack, Args args) {
        return m.newContent(stack, args);
    });
}

// ---- the content ----

std::shared_ptr<ContentRating> ContentRating::create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                     RatingContentParams params) {
    auto content = addFeaturesTo(std::make_shared<ContentRating>(app));
    content->keepStack(stack);
    const Value data = defaults(app);
    // A rate alert that is not a table is dropped in favour of the default one, while a partial
    // table keeps its own keys and gains the absent ones.
    content->rateAlert_ = params.rateAlert.isTable() ? VLTable::insertDefaultKeys(params.rateAlert, data.get("rateAlert"))
                                                     : data.get("rateAlert");
    Value stylesheet = params.stylesheet.isTable() ? VLTable::insertDefaultKeys(params.stylesheet, data.get("stylesheet"))
                                                   : stylesheetParam(app, params.stylesheet, data.get("stylesheet"));
    const RatingRemoteConfig& remote = app.get<ContentRatingModule>().remote();
    // The texts, and the actions below, have to be in place before build runs: it skips a button
    // whose id has no text or no action.
    content->texts_ = remote.texts;

    // The content stores these function values itself, so a strong pointer inside them would be a
    // cycle that keeps it alive for good. With the weak one, a call after the content is gone does
    // nothing and returns nil.
    std::weak_ptr<ContentRating> weak = content;
    auto bound = [weak](void (ContentRating::*f)()) {
        return Value(Function([weak, f](const Args&) {
            if (auto self = weak.lock()) ((*self).*f)();
            return Value();
        }));
    };
    content->actions_ = {{kRateId, bound(&ContentRating::rate)},
                         {kLaterId, bound(&ContentRating::later)},
                         {kNeverId, bound(&ContentRating::never)}};
    // Resolved once and stored, because the same value has to be given to the back-key stack on
    // insertion and again on removal. A configured id such as "close" matches none of the three
    // actions, gives nil, and so falls back to later.
    content->backKeyAction_ = content->action(remote.backKeyClosure);
    if (content->backKeyAction_.isNil()) content->backKeyAction_ = content->action(kLaterId);
    content->build(stylesheet);
    return content;
}

// Both sources are accepted only as strings: a remote entry of another type is passed over and the
// rate alert's own text is tried next.
std::optional<std::string> ContentRating::text(const std::string& key) const {
    if (const Value remote = texts_.get(key); remote.isString()) return remote.asString();
    if (const Value own = rateAlert_.get(key); own.isString()) return own.asString();
    return std::nullopt;
}

Value ContentRating::action(const std::string& id) const {
    for (const auto& [name, fn] : actions_)
        if (name == id) return fn;
    return {};
}

// Gives nullptr for an id that build skipped or that the order leaves out. Should the order name
// an id twice, the leftmost button is the one found.
engine::GroupPtr ContentRating::button(const std::string& id) const {
    for (const auto& [name, b] : buttons_)
        if (name == id) return b;
    return nullptr;
}

// Inserts from back to front, box, message, then button row, so the later pieces draw over the
// box.
void ContentRating::build(const Value& stylesheet) {
    buildShape(stylesheet);
    const Where where{&app().console(), kRatingModule, "new"};
    const auto& i18n = app().get<VLI18n>();
    const Value dimensions = stylesheet.get("boxDimensions");
    box_ = VLStyle::newBox(app(), {.style = "Default",
                                   .styleSheet = stylesheet,
                                   .x = 0,
                                   .y = 0,
                                   .width = dimensions.get("width").numberOr(320),
                                   .height = dimensions.get("height").numberOr(112)});
    boxGroup()->insert(box_);

    title_ = VLStyle::newText(app(), {.style = "Title",
                                      .styleSheet = stylesheet,
                                      .label = i18n.t(text("message").value_or("")),
                                      .width = kTitleWidth,
                                      .align = "center"});
    placeFromStylesheet(*title_, stylesheet, "Title", where);
    boxGroup()->insert(title_);

    row_ = engine::Group::create();
    row_->setPosition(0, kRowY);
    // The default stylesheet has no `offsets`, so its buttons get a gap of 5 and no vertical step.
    // A nonzero y offset adds up from button to button and makes the row a staircase.
    const Value offsets = stylesheet.get("offsets").get("Buttons");
    const double dx = offsets.get("x").numberOr(kButtonGap), dy = offsets.get("y").numberOr(0);
    double x = 0, y = 0;
    for (const std::string& id : app().get<ContentRatingModule>().remote().buttonsOrder) {
        const Value act = action(id);
        const auto label = text(id);
        // An id that is unknown or has no text is left out before x moves on, so it leaves no hole
        // in the row.
        if (act.isNil() || !label) continue;
        auto config = std::make_shared<ButtonOldConfig>();
        config->style = stylesheet.get("button").get(id);
        config->label = i18n.t(*label);
        // The handler holds the function value and not the content, so the button does not keep
        // its own popup alive.
        config->onRelease = [act](const engine::GroupPtr&, const engine::TouchEvent&) { act.call({}); };
        auto b = newButtonOld(app(), std::move(config));
        const Value scale = stylesheet.get("buttonScales").get(id);
        b->setScale(scale.get("xScale").numberOr(1), scale.get("yScale").numberOr(1));
        const double width = b->contentWidth() * b->xScale();
        // x is the button's left edge and the position its centre. At scale 1 with a gap of 5,
        // widths 100 and 80 give centres 50 and 145: the first button moves x to 105, and 105 + 40
        // is 145.
        b->setPosition(x + width / 2, y);
        x += width + dx;
        y += dy;
        row_->insert(b);
        buttons_.emplace_back(id, b);
    }
    // Makes the row's position refer to the middle of its buttons, so it stays centred whether
    // one, two or three are shown.
    row_->setAnchorChildren(true);
    boxGroup()->insert(row_);
}

void ContentRating::gameObject_onStart(const Args& args) {
    auto stack = stackOr(args.empty() ? nullptr : args[0].asObjectOf<ContentStack>());
    // The lock comes before the opening so that a back press cannot act on a box still growing.
    // Its flag is set before open too, so the scale-end handler finds it set however early it
    // runs.
    auto keys = app().get<BackKeyListeners>().getSharedInstance();
    keys->lock(backKeyToken_);
    backKeyLocked_ = true;
    std::weak_ptr<ContentRating> weak = std::static_pointer_cast<ContentRating>(popupSelf());
    open(stack, {.unlockOnScaleCancel = true, .onScaleEnd = [weak] {
                     if (auto self = weak.lock()) self->unlockBackKey();
                 }});
    defaultNotificationCentre(app())->notify(startSignal());
    interaction::postDisplayed(app());
    keys->insertBackKeyListener(backKeyAction_);
    backKeyListening_ = true;
}

// Reached both from the end of the growth and from removeBackKeyHandling. The flag lets the first
// caller release the token and turns the second call into a no-op.
void ContentRating::unlockBackKey() {
    if (!backKeyLocked_) return;
    backKeyLocked_ = false;
    app().get<BackKeyListeners>().getSharedInstance()->unlock(backKeyToken_);
}

void ContentRating::gameObject_onStop(const Args&) {
    stopped();
    defaultNotificationCentre(app())->notify(stopSignal());
}

void ContentRating::removeBackKeyHandling() {
    // Done ahead of the listener check because the lock is taken earlier than the listener is
    // inserted; a popup that ends while its box grows would otherwise leave the back key locked.
    unlockBackKey();
    if (!backKeyListening_) return;
    backKeyListening_ = false;
    app().get<BackKeyListeners>().getSharedInstance()->removeBackKeyListener(backKeyAction_);
}

// The shared frame of the three outcomes. Once the popup is no longer active a further tap or back
// press is ignored, so an outcome is not reported twice. The popup closes whatever the outcome
// did.
void ContentRating::act(const std::function<void()>& outcome) {
    if (!active()) return;
    playButtonSound();
    outcome();
    finish(nullptr);
}

void ContentRating::rate() {
    act([this] {
        // This return leaves the lambda and not act, so when no store page was opened the popup
        // still closes, with neither the signal nor the analytics hit.
        if (!app().get<Rate>().rate()) return;
        interaction::post(app(), interaction::kAcceptedRating, {Value(true)});
        app().get<VLAnalytics>().sendEventHit(kRatingHitCategory, kHitAction, "Ok");
    });
}

void ContentRating::later() {
    act([this] {
        app().get<VLAnalytics>().sendEventHit(kRatingHitCategory, kHitAction, "Later");
        interaction::post(app(), interaction::kDelayedRating, {Value(true)});
    });
}

void ContentRating::never() {
    act([this] {
        interaction::post(app(), interaction::kRefusedRating, {Value(true)});
        app().get<VLAnalytics>().sendEventHit(kRatingHitCategory, kHitAction, "Never");
    });
}

void ContentRating::bind(Binder<ContentRating>& b) {
    using C = ContentRating;
    b.name(kRatingModule)
        .include<engine::Group>()
        .include<GameObject>()
        .include<PopupContent>();
    PopupContent::bindFinish(b);
    b.property("title", [](const C& c) { return c.title(); })
        .property("backKeyClosure", [](const C& c) { return c.backKeyAction(); })
        .property("rateButton", [](const C& c) { return c.button(kRateId); })
        .property("rateLaterButton", [](const C& c) { return c.button(kLaterId); })
        .property("rateCancelButton", [](const C& c) { return c.button(kNeverId); });
}

VL_REGISTER_MODULE(modules::VLContents::VLContentRating::VLContentRating, moduleValue<ContentRatingModule>);

}  // namespace vl
