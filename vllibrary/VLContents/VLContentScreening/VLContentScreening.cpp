/*
 * Lets the player choose a number of stars and turns the vote into a follow-up action. The module
 * object holds the remote configuration and the ready-made actions, and its starsOver merges them
 * into the star list that create hands to the content. From there build lays out one image per
 * entry, a touched star goes through selectIndex, and vote closes the popup and passes the chosen
 * entry's action to runStarAction. The later action is the other way out, shared by its button and
 * the back key. Star numbers count from 1, with 0 for no selection, while the entry and image
 * vectors count from 0.
 */
#include "vllibrary/VLContents/VLContentScreening/VLContentScreening.hpp"

#include "engine/App.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContents/VLContentFeedback/VLContentFeedbackDefaultData.hpp"
#include "vllibrary/VLFeedbackDialogue.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRate.hpp"
#include "vllibrary/VLRating.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTagsManager.hpp"

namespace vl {

namespace {
constexpr const char* kScreeningModule = "VLContentScreening";
// Logged on both ways out; `vl_feedback_action` tells them apart, "cancel" for later and "review"
// for a vote.
constexpr const char* kVoteEvent = "vl_feedback_vote";
constexpr const char* kScreeningHitCategory = "VL-General";
constexpr const char* kScreeningHitAction = "Feedback";

// The defaults are those of the feedback content, so a change to its default data changes this
// popup as well.
Value screeningDefaults(engine::App& app) {
    return require(app, libModule(app, modules::VLContents::VLContentFeedback::VLContentFeedbackDefaultData));
}

// Reads a list indexed from 1. A value that is not a table gives an empty list, and so a popup
// without stars; an entry without a label gets an empty one and keeps its place.
std::vector<StarEntry> entriesOf(const Value& list) {
    std::vector<StarEntry> out;
    if (!list.isTable()) return out;
    for (std::size_t i = 1; i <= list.asTable()->length(); ++i) {
        const Value entry = list.get(static_cast<double>(i));
        out.push_back({entry.get("label").stringOr(""), entry.get("action")});
    }
    return out;
}

// A copy of a content action whose rating stylesheet is `stylesheet` (cleared when nil).
Value withRateStylesheet(const Value& action, const Value& stylesheet) {
    // Both levels that are written to, the action and its `params`, are copied first, so the
    // module's stored actions stay as they were. Deeper values are still shared with the original.
    Value copy = VLTable::shallowcopy(action);
    Value params = action.get("params").isTable() ? VLTable::shallowcopy(action.get("params")) : Value::table();
    params.set("stylesheet", stylesheet);
    copy.set("params", params);
    return copy;
}
}  // namespace

void ScreeningParams::schema(Schema<ScreeningParams>& s) {
    s.field("title", &ScreeningParams::title)
        .field("stars", &ScreeningParams::stars)
        .field("stylesheet", &ScreeningParams::stylesheet);
}

void ScreeningRemoteConfig::schema(Schema<ScreeningRemoteConfig>& s) {
    s.field("message", &ScreeningRemoteConfig::message).field("starsConfig", &ScreeningRemoteConfig::starsConfig);
}

// ---- the module ----

ContentScreeningModule::ContentScreeningModule(engine::App& app)
    : ModuleObject(app), rateAction_(feedback::rateAction(app)), thankAction_(feedback::thankAction(app)) {
    remote_ = fromValue<ScreeningRemoteConfig>(app.get<VLTagsManager>().getTableWithoutDefault("VLContentScreeningConfig"),
                                               Where{&app.console(), kScreeningModule, "VLContentScreeningConfig"});
    engine::App* a = &app;
    // Looks the module up through the app at call time, so the stored function holds no pointer to
    // the module that owns it.
    directRate_ = Value(Function([a](const Args&) {
        a->get<ContentScreeningModule>().directRate();
        return Value();
    }));
}

// Goes straight to the store page with no popup between, and signals an accepted rating only when
// the rate call reports success.
void ContentScreeningModule::directRate() {
    if (app().get<Rate>().rate()) interaction::post(app(), interaction::kAcceptedRating, {Value(true)});
}

// Lays the remote star list over `base`. The remote list sets the number of stars: three remote
// entries over five base ones give three, and seven give seven, the last two having no base entry
// to fall back on.
std::vector<StarEntry> ContentScreeningModule::starsOver(const Value& base) const {
    std::vector<StarEntry> stars = entriesOf(base);
    if (!remote_.starsConfig.isTable()) return stars;
    const Value rateSheet = feedback::customRateStylesheet(app(), base);
    std::vector<StarEntry> out;
    for (std::size_t i = 1; i <= remote_.starsConfig.asTable()->length(); ++i) {
        const Value entry = remote_.starsConfig.get(static_cast<double>(i));
        // i counts from 1, so remote entry 2 falls back on stars[1]. Label and action fall back
        // separately: a remote entry with just a label keeps the base action.
        const StarEntry fallback = i <= stars.size() ? stars[i - 1] : StarEntry{};
        StarEntry star{entry.get("label").stringOr(fallback.label), fallback.action};
        // The two known names select a prepared action carrying the stylesheet derived from the
        // base list. Any other value that is not nil, an unknown name included, means rating
        // directly.
        if (const Value name = entry.get("action"); !name.isNil()) {
            if (name == Value("rateAction"))
                star.action = withRateStylesheet(rateAction_, rateSheet);
            else if (name == Value("thankAction"))
                star.action = withRateStylesheet(thankAction_, rateSheet);
            else
                star.action = directRate_;
        }
        out.push_back(std::move(star));
    }
    return out;
}

engine::DisplayObjectPtr ContentScreeningModule::newContent(const std::shared_ptr<ContentStack>& stack,
                                                            const Args& args) {
    const Where where{&app().console(), kScreeningModule, "new"};
    return ContentScreening::create(app(), stack, fromValue<ScreeningParams>(args.empty() ? Value() : args[0], where));
}

void ContentScreeningModule::bind(Binder<ContentScreeningModule>& b) {
    using M = ContentScreeningModule;
    b.name(kScreeningModule)
        .function("new",
                  [](M& m, const std::shared_ptr<ContentStack>& stack, Args args) { return m.newContent(stack, args); })
        .function("directRate", [](M& m) { m.directRate(); })
        .property("rateAction", [](const M& m) { return m.rateAction(); })
        .property("thankAction", [](const M& m) { return m.thankAction(); });
}

// ---- the content ----

std::shared_ptr<ContentScreening> ContentScreening::create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                           ScreeningParams params) {
    auto content = addFeaturesTo(std::make_shared<ContentScreening>(app));
    content->keepStack(stack);
    std::weak_ptr<ContentScreening> weak = content;
    // One function value serves the later button, the back-key listener and that listener's
    // removal, so it is made once and before build, which copies it into the button. The weak
    // pointer keeps the content from owning itself through it.
    content->laterAction_ = Value(Function([weak](const Args&) {
        if (auto self = weak.lock()) self->later();
        return Value();
    }));
    auto& module = app.get<ContentScreeningModule>();
    const Value data = screeningDefaults(app);
    const Value stylesheet = stylesheetParam(app, params.stylesheet, data.get("stylesheet"));
    // A caller's star table replaces the default list as a whole and is not merged with it; the
    // remote configuration is then laid over whichever was taken.
    content->entries_ = module.starsOver(params.stars.isTable() ? params.stars : data.get("stars"));
    // The first one present wins: the remote message, the caller's title, the default data's
    // title, then the built-in constant. The winner is translated just below, so it may be a
    // translation key.
    const std::string title =
        module.remote().message.value_or(params.title.value_or(data.get("title").stringOr(feedback::kDefaultTitle)));
    content->build(stylesheet, app.get<VLI18n>().t(title));
    return content;
}

void ContentScreening::build(const Value& stylesheet, const std::string& title) {
    buildShape(stylesheet);
    const Where where{&app().console(), kScreeningModule, "new"};
    double titleWidth = kImageTitleWidth;
    // A stylesheet with `boxParams` gets a styled box, and the title's wrapping width follows that
    // box's width less a margin. Otherwise the box is a ready-drawn frame of the sheet and the
    // title has a fixed width.
    if (const Value boxParams = stylesheet.get("boxParams"); boxParams.isTable()) {
        const double width = boxParams.get("width").numberOr(kDefaultBoxWidth);
        box_ = VLStyle::newBox(app(), {.style = StyleRef(stylesheet.get("box").get(boxParams.get("style"))),
                                       .styleSheet = stylesheet,
                                       .x = 0,
                                       .y = 0,
                                       .width = width,
                                       .height = boxParams.get("height").numberOr(kDefaultBoxHeight)});
        titleWidth = width - kTitleMargin;
    } else {
        ImageParams image;
        image.imageSheet = stylesheet.get("imageSheet").stringOr("");
        image.sheetInfo = stylesheet.get("sheetInfo");
        image.name = "box_rating";
        box_ = VLStyle::newImage(app(), image);
    }
    // The box may be null, in which case the popup goes on without it; the pieces below are placed
    // in the box group and do not need it.
    if (box_) boxGroup()->insert(box_);

    title_ = VLStyle::newText(app(), {.style = "Title", .styleSheet = stylesheet, .label = title, .width = titleWidth,
                                      .align = "center"});
    placeFromStylesheet(*title_, stylesheet, "Title", where);
    boxGroup()->insert(title_);

    starGroup_ = engine::Group::create();
    const Value offset = stylesheet.get("offsets").get("Stars");
    // Creates one image per entry in the same order, so stars_[i] and entries_[i] belong together;
    // selectIndex and vote rely on that. An x offset of 40 would put the stars at 0, 40 and 80.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto star = VLStyle::of(app()).newStateImage(
            {.imageSheet = stylesheet.get("imageSheet").stringOr(""),
             .sheetInfo = stylesheet.get("sheetInfo"),
             .states = {{Value(true), "ratingstar_on"}, {Value(false), "ratingstar_off"}}});
        star->setImageState(Value(false));
        star->setPosition(static_cast<double>(i) * offset.get("x").numberOr(0),
                          static_cast<double>(i) * offset.get("y").numberOr(0));
        starGroup_->insert(star);
        stars_.push_back(star);
    }
    // Places the row by its middle, so `Stars` needs no change when the remote list alters the
    // number of stars.
    starGroup_->setAnchorChildren(true);
    placeFromStylesheet(*starGroup_, stylesheet, "Stars", where);
    boxGroup()->insert(starGroup_);

    // Starts empty and is filled by selectIndex, which shows the label of the chosen star.
    starText_ = VLStyle::newText(app(), {.style = "Stars", .styleSheet = stylesheet, .label = "", .align = "center"});
    placeFromStylesheet(*starText_, stylesheet, "StarsText", where);
    boxGroup()->insert(starText_);

    const auto& i18n = app().get<VLI18n>();
    std::weak_ptr<ContentScreening> weak = std::static_pointer_cast<ContentScreening>(popupSelf());
    const Value later = laterAction_;
    laterButton_ = VLStyle::newButton(app(), {.id = "LaterButton",
                                              .style = StyleRef(stylesheet.get("button").get("Later")),
                                              .label = i18n.t("VLFeedback Later"),
                                              .onRelease = [later](const engine::widget::ButtonEvent&) { later.call({}); }});
    placeFromStylesheet(*laterButton_, stylesheet, "LaterButton", where);
    boxGroup()->insert(laterButton_);
    const std::string voteLabel = i18n.t("VLFeedback Vote");
    // Two looks of one button under the same id. The disabled one has no release handler, so
    // tapping it casts no vote; selectIndex switches between them.
    vote_ = VLStyle::of(app()).newStateButton(
        {.states = {{.id = "ConfirmButton",
                     .style = StyleRef(stylesheet.get("button").get("ConfirmDisabled")),
                     .label = voteLabel,
                     .state = Value(false)},
                    {.id = "ConfirmButton",
                     .style = StyleRef(stylesheet.get("button").get("ConfirmEnabled")),
                     .label = voteLabel,
                     .onRelease = [weak](const engine::widget::ButtonEvent&) {
                         if (auto self = weak.lock()) self->vote();
                     },
                     .state = Value(true)}},
         .initialState = Value(false)});
    placeFromStylesheet(*vote_, stylesheet, "ConfirmButton", where);
    boxGroup()->insert(vote_);
}

void ContentScreening::gameObject_onStart(const Args& args) {
    auto stack = stackOr(args.empty() ? nullptr : args[0].asObjectOf<ContentStack>());
    open(stack);
    std::weak_ptr<ContentScreening> weak = std::static_pointer_cast<ContentScreening>(popupSelf());
    // The handler does not look at the touch phase, so the star reacts from the first touch and
    // does not wait for the release. Returning true marks the touch as handled, which keeps it
    // from objects behind.
    for (std::size_t i = 0; i < stars_.size(); ++i)
        starTouches_.emplace_back(stars_[i]->on<engine::TouchEvent>(weak, [weak, i](const engine::TouchEvent&) {
            if (auto self = weak.lock()) self->selectIndex(static_cast<int>(i) + 1);
            return true;
        }));
    // Brings the images, the vote button and the stored selection to the same starting point:
    // stars off, voting disabled, 0 selected.
    selectIndex(0);
    defaultNotificationCentre(app())->notify(startSignal());
    interaction::postDisplayed(app());
    app().get<BackKeyListeners>().getSharedInstance()->insertBackKeyListener(laterAction_);
    backKeyListening_ = true;
}

void ContentScreening::gameObject_onStop(const Args&) {
    stopped();
    defaultNotificationCentre(app())->notify(stopSignal());
}

void ContentScreening::removeBackKeyHandling() {
    // Stands ahead of the listener check so that the star touches are dropped even if the back-key
    // listener was not inserted.
    starTouches_.clear();
    if (!backKeyListening_) return;
    backKeyListening_ = false;
    app().get<BackKeyListeners>().getSharedInstance()->removeBackKeyListener(laterAction_);
}

// Lights the first k stars: k = 3 turns on indices 0, 1 and 2 and turns off the rest. With k at 0
// or past the last entry the label text stays as it was, yet the selection and the vote button
// still follow k.
void ContentScreening::selectIndex(int k) {
    for (std::size_t i = 0; i < stars_.size(); ++i) stars_[i]->setImageState(Value(static_cast<int>(i) < k));
    if (k >= 1 && k <= static_cast<int>(entries_.size())) {
        const std::string& label = entries_[static_cast<std::size_t>(k - 1)].label;
        // An empty label skips the translation and clears the text left by the star chosen before.
        setTextOf(*starText_, label.empty() ? label : app().get<VLI18n>().t(label));
    }
    vote_->setState(Value(k > 0));
    selected_ = k;
}

// Leaves without a vote. The analytics calls come after finish and still use this object; the
// caller's locked pointer in laterAction_ keeps it alive until they are done.
void ContentScreening::later() {
    playButtonSound();
    interaction::post(app(), interaction::kCancelFeedback);
    finish(nullptr);
    auto& analytics = app().get<VLAnalytics>();
    analytics.logEvent(kVoteEvent, Value::record({{"vl_feedback_action", "cancel"}}));
    analytics.sendEventHit(kScreeningHitCategory, kScreeningHitAction, "Later");
}

void ContentScreening::vote() {
    // The index below is selected_ - 1, which needs a selection of at least 1, so the vote has to
    // stop here when no star is chosen. The second test ignores a tap on a popup that is no longer
    // active.
    if (!voteEnabled() || !active()) return;
    playButtonSound();
    // Four stars read entries_[3]. A selection past the list, which selectIndex allows, gives nil,
    // and runStarAction then does nothing.
    const Value action =
        selected_ <= static_cast<int>(entries_.size()) ? entries_[static_cast<std::size_t>(selected_ - 1)].action : Value();
    interaction::post(app(), interaction::kAcceptedFeedback);
    auto& analytics = app().get<VLAnalytics>();
    analytics.logEvent(kVoteEvent, Value::record({{"vl_feedback_stars", selected_}, {"vl_feedback_action", "review"}}));
    analytics.sendEventHit(kScreeningHitCategory, kScreeningHitAction, "Confirm", static_cast<double>(selected_));
    std::weak_ptr<ContentScreening> weak = std::static_pointer_cast<ContentScreening>(popupSelf());
    // The stack is looked up before the popup is closed, for the follow-up to use. Both pointers
    // are weak, so a pending callback keeps neither alive: without the content the action is
    // dropped, and without the stack it runs with no holder.
    std::weak_ptr<ContentStack> holder = stackOr(nullptr);
    finish(nullptr, [weak, holder, action] {
        if (auto self = weak.lock()) self->runStarAction(action, holder.lock());
    });
}

// Carries out an entry's action. A function, such as the module's direct rating, is called as it
// is; a table names a content in `config` with its `params`; anything else, nil included, is
// ignored.
void ContentScreening::runStarAction(const Value& action, const std::shared_ptr<ContentStack>& holder) {
    if (action.isFunction()) {
        action.call({});
        return;
    }
    if (!action.isTable()) return;
    const Value params = action.get("params");
    // A stack named in the parameters comes first, then the one this popup was on, if the action
    // asks for it with `passContentStack`. With neither, the action goes to runAction below.
    std::shared_ptr<ContentStack> target = objectOf<ContentStack>(params.get("contentStack"));
    if (!target && action.get("passContentStack").truthy()) target = holder;
    if (target) {
        target->pushContentAndStart(action.get("config"), {params});
        return;
    }
    (void)runAction(app(), action.get("config"), params, kScreeningModule);
}

void ContentScreening::bind(Binder<ContentScreening>& b) {
    using C = ContentScreening;
    b.name(kScreeningModule)
        .include<engine::Group>()
        .include<GameObject>()
        .include<PopupContent>();
    PopupContent::bindFinish(b);
    // Takes the same star number as a touch, so a script's selectIndex(2) lights two stars and
    // enables voting; 0 clears the selection.
    b.method("selectIndex", [](C& c, int k) { c.selectIndex(k); })
        .property("selectedIndex", [](const C& c) { return c.selectedIndex(); })
        .property("title", [](const C& c) { return c.title(); })
        .property("starsText", [](const C& c) { return c.starText(); })
        .property("laterButton", [](const C& c) { return c.laterButton(); })
        .property("confirmButton", [](const C& c) { return c.voteButton(); })
        .property("onReleaseLaterButtonEventClosure", [](const C& c) { return c.laterAction(); });
}

VL_REGISTER_MODULE(modules::VLContents::VLContentScreening::VLContentScreening, moduleValue<ContentScreeningModule>);

}  // namespace vl
