/*
 * Shows banners for completed achievements, one at a time. create has the module fill in missing
 * positions and animations, finds the achievements manager and subscribes to achievement events. A
 * completed event leads to displayAchievement, which builds the banner and runs the in animation;
 * hideAchievement then runs the out animation, removes the banner and has checkAchievementsQueue
 * start the next. notification_ is the busy mark: while it is set, new achievements are queued, so
 * it has to be cleared before the queue is checked.
 */
#include "vllibrary/VLAchievementsDisplay.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLAchievementsManager.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
// Writes `value` under `key` of `record` when the record lacks it.
void fillMissing(const Value& record, const char* key, const Value& value) {
    // A value already present is kept, even false; a record that is not a table is left alone.
    if (record.isTable() && record.get(key).isNil()) record.set(key, value);
}

// An animation completed from the defaults of its role, and its record likewise.
void completeAnimation(BannerAnimation& a, const Value& record, double delay, double x, double y) {
    // The struct is completed first, because the record is then filled from it and the two must
    // agree. Without a table for the animation, the struct alone gets the defaults.
    if (!a.animationTime) a.animationTime = 1000;
    if (!a.animationDelay) a.animationDelay = delay;
    if (!a.x) a.x = x;
    if (!a.y) a.y = y;
    if (!record.isTable()) return;
    fillMissing(record, "animationType", a.animationType);
    fillMissing(record, "animationTime", *a.animationTime);
    fillMissing(record, "animationDelay", *a.animationDelay);
    fillMissing(record, "x", *a.x);
    fillMissing(record, "y", *a.y);
}

// A reference point that converts to an anchor wins; the separate anchor numbers count when it
// does not.
Anchor anchorOf(const Value& referencePoint, double anchorX, double anchorY) {
    if (auto converted = convertReferencePointConstantsToAnchor(referencePoint)) return *converted;
    return {anchorX, anchorY};
}
}  // namespace

void BannerAnimation::schema(Schema<BannerAnimation>& s) {
    using A = BannerAnimation;
    s.field("animationType", &A::animationType)
        .field("animationTime", &A::animationTime)
        .field("animationDelay", &A::animationDelay)
        .field("x", &A::x)
        .field("y", &A::y)
        .field("onStart", &A::onStart)
        .field("onComplete", &A::onComplete);
}

void AchievementsDisplayParams::schema(Schema<AchievementsDisplayParams>& s) {
    using P = AchievementsDisplayParams;
    s.field("notificationX", &P::notificationX)
        .field("notificationY", &P::notificationY)
        .field("stylesheet", &P::stylesheet)
        .field("boxStyle", &P::boxStyle)
        .field("boxWidth", &P::boxWidth)
        .field("boxHeight", &P::boxHeight)
        .field("titleStyle", &P::titleStyle)
        .field("descriptionStyle", &P::descriptionStyle)
        .field("titleXOffset", &P::titleXOffset)
        .field("titleYOffset", &P::titleYOffset)
        .field("descriptionXOffset", &P::descriptionXOffset)
        .field("descriptionYOffset", &P::descriptionYOffset)
        .field("titleAnchorX", &P::titleAnchorX)
        .field("titleAnchorY", &P::titleAnchorY)
        .field("descriptionAnchorX", &P::descriptionAnchorX)
        .field("descriptionAnchorY", &P::descriptionAnchorY)
        .field("titleReferencePoint", &P::titleReferencePoint)
        .field("descriptionReferencePoint", &P::descriptionReferencePoint)
        .field("titleWidth", &P::titleWidth)
        .field("titleHeight", &P::titleHeight)
        .field("descriptionWidth", &P::descriptionWidth)
        .field("descriptionHeight", &P::descriptionHeight)
        .field("titleAlign", &P::titleAlign)
        .field("descriptionAlign", &P::descriptionAlign)
        .field("imageXOffset", &P::imageXOffset)
        .field("imageYOffset", &P::imageYOffset)
        .field("anchorX", &P::anchorX)
        .field("anchorY", &P::anchorY)
        .field("referencePoint", &P::referencePoint)
        .field("notificationXOffset", &P::notificationXOffset)
        .field("notificationYOffset", &P::notificationYOffset)
        .field("animateIn", &P::animateIn)
        .field("animateOut", &P::animateOut)
        .field("displayNotification", &P::displayNotification)
        .field("achievementsManager", &P::achievementsManager)
        .completesRecord();
}

// ---- the module ----

AchievementsDisplayModule::AchievementsDisplayModule(engine::App& app) : ModuleObject(app), screen_(screenGeometry(app)) {
    // Lets scripts name the animation type through a global once the module object has been made.
    setGlobal(app, "kAchievementsDisplayAnimationTypeMove", kAchievementsDisplayAnimationTypeMove);
}

void AchievementsDisplayModule::complete(AchievementsDisplayParams& p, const Value& record) const {
    // The geometry was read when the module was constructed. With screenTop 0 the banner starts at
    // y -25, moves in to y 25 and, after a delay of 500, moves back out to -25, centred across the
    // screen throughout.
    const double top = screen_.screenTop, x = screen_.centerX;
    if (!p.notificationX) p.notificationX = x;
    if (!p.notificationY) p.notificationY = top - 25;
    fillMissing(record, "notificationX", *p.notificationX);
    fillMissing(record, "notificationY", *p.notificationY);
    completeAnimation(p.animateIn, record.get("animateIn"), 0, x, top + 25);
    completeAnimation(p.animateOut, record.get("animateOut"), 500, x, top - 25);
}

void AchievementsDisplayModule::bind(Binder<AchievementsDisplayModule>& b) {
    b.name("VLAchievementsDisplay")
        .function("new", [](engine::App& app, const Where& where, const Value& params, const Value& manager) {
            // A call without parameters gets a fresh table, so the completion still has a record
            // to write to. The typed parameters are read from this same record.
            Value record = params.isNil() ? Value::table() : params;
            return AchievementsDisplay::create(app, fromValue<AchievementsDisplayParams>(record, where, "argument #1"),
                                               manager, record);
        });
}

// ---- the display ----

AchievementsDisplay::AchievementsDisplay(engine::App& app, AchievementsDisplayParams params)
    : app_(app), params_(std::move(params)) {}

std::shared_ptr<AchievementsDisplay> AchievementsDisplay::create(engine::App& app, AchievementsDisplayParams params,
                                                                 Value achievementsManager, Value record) {
    // Must come before the display is used: displayAchievement dereferences notificationX and
    // notificationY without a test. A display made with the constructor alone lacks this step.
    app.get<AchievementsDisplayModule>().complete(params, record);
    auto display = std::make_shared<AchievementsDisplay>(app, std::move(params));
    Value& manager = display->manager_;
    // The manager named in the parameters comes first, then the separate argument, then the
    // global.
    manager = display->params_.achievementsManager;
    if (manager.isNil()) manager = achievementsManager;
    if (manager.isNil()) manager = global(app, "VLAchievementsManager");
    // Called although the value is already in params_, because the call also switches the
    // manager's own banner. It needs manager_ to be chosen first.
    display->setDisplayNotification(display->params_.displayNotification);
    // The callback holds a raw pointer, since a shared one would let the subscription keep the
    // display alive; the weak pointer names the owner.
    display->listening_ = app.runtime().on<AchievementsEvent>(
        display->weak_from_this(), [raw = display.get()](const AchievementsEvent& event) {
            // The flag is read at each event, so switching it needs no new subscription. Phases
            // other than Completed show nothing.
            if (raw->params_.displayNotification && event.phase == AchievementsPhase::Completed)
                raw->displayAchievements(event.achievements);
            return false;
        });
    return display;
}

// The display and the manager's own banner exclude each other: turning this one on turns the other
// off, so an achievement is not announced twice. A native manager is called directly; a script
// table is used through its setShowBanner function, with the manager passed as its first argument.
void AchievementsDisplay::setDisplayNotification(bool flag) {
    params_.displayNotification = flag;
    if (auto manager = objectOf<AchievementsManager>(manager_)) {
        manager->setShowBanner(!flag);
    } else if (Value set = manager_.get("setShowBanner"); set.isFunction()) {
        set(manager_, !flag);
    }
}

// Looks a style's name or number up in the display's stylesheet, under the given category:
// boxStyle "gold" becomes stylesheet.box.gold when that is a table. A builder or an inline style
// is returned unchanged, and so is a name the stylesheet lacks.
StyleRef AchievementsDisplay::styleIn(const StyleRef& style, const char* category) const {
    if (!params_.stylesheet.isTable() || style.builder || !(style.value.isNumber() || style.value.isString())) return style;
    Value own = params_.stylesheet.get(category).get(style.value);
    return own.isTable() ? StyleRef(own) : style;
}

engine::DisplayObjectPtr AchievementsDisplay::text(const Value& info, const char* key, const char* fallbackKey,
                                                   const char* options, const StyleRef& style, double x, double y,
                                                   double anchorX, double anchorY, const Value& referencePoint,
                                                   std::optional<double> width, std::optional<double> height,
                                                   const std::string& align) {
    Value label = info.get(key);
    if (label.isNil()) label = info.get(fallbackKey);
    // No string under either key means no text object; the caller then leaves that part out of the
    // banner.
    if (!label.isString()) return nullptr;
    TextParams p;
    p.style = styleIn(style, "text");
    p.label = label.asString();
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.align = align;
    const Anchor anchor = anchorOf(referencePoint, anchorX, anchorY);
    p.anchorX = anchor.anchorX;
    p.anchorY = anchor.anchorY;
    p.localize = true;
    p.labelOptions = info.get(options);
    return VLStyle::newText(app_, p);
}

// Builds the banner without showing it. The title, description and image are each optional, so a
// record with none of them still gives a plain box.
std::shared_ptr<Box> AchievementsDisplay::newNotificationForAchievement(const Value& achievement) {
    const AchievementsDisplayParams& p = params_;
    const Value info = achievement.get("info");
    BoxParams box;
    box.style = styleIn(p.boxStyle, "box");
    // The box is made at the origin; displayAchievement moves the finished banner to its starting
    // position.
    box.x = 0;
    box.y = 0;
    box.width = p.boxWidth;
    box.height = p.boxHeight;
    auto banner = VLStyle::newBox(app_, box);
    auto content = engine::Group::create();
    content->setAnchorChildren(true);
    const Anchor anchor = anchorOf(p.referencePoint, p.anchorX, p.anchorY);
    content->setAnchor(anchor.anchorX, anchor.anchorY);
    if (auto title = text(info, "titleLabel", "title", "titleOptions", p.titleStyle, p.titleXOffset, p.titleYOffset,
                          p.titleAnchorX, p.titleAnchorY, p.titleReferencePoint, p.titleWidth, p.titleHeight, p.titleAlign))
        content->insert(title);
    if (auto description = text(info, "descriptionLabel", "description", "descriptionOptions", p.descriptionStyle,
                                p.descriptionXOffset, p.descriptionYOffset, p.descriptionAnchorX, p.descriptionAnchorY,
                                p.descriptionReferencePoint, p.descriptionWidth, p.descriptionHeight, p.descriptionAlign))
        content->insert(description);
    // A picture needs a table or a function here; a plain string, for instance, adds none.
    if (Value image = info.get("image"); image.isTable() || image.isFunction()) {
        Where where{&app_.console(), "VLAchievementsDisplay", "newNotificationForAchievement"};
        if (auto picture = VLStyle::newImage(app_, fromValue<ImageParams>(image, where))) {
            picture->setPosition(p.imageXOffset, p.imageYOffset);
            content->insert(picture);
        }
    }
    content->setPosition(p.notificationXOffset, p.notificationYOffset);
    // The content goes inside the box so that the animation has one object to move and the removal
    // one object to take away.
    banner->insert(content);
    return banner;
}

void AchievementsDisplay::animate(const engine::DisplayObjectPtr& object, const std::string& id,
                                  const BannerAnimation& animation, std::function<void()> done) {
    // Any other type, or no object, skips the tween but still calls done, at once and inside this
    // call. The chain of show, hide and next banner depends on that. The animation's own onStart
    // and onComplete are not called in this case.
    if (animation.animationType != kAchievementsDisplayAnimationTypeMove || !object) {
        if (done) done();
        return;
    }
    TweenParams p;
    p.x = animation.x;
    p.y = animation.y;
    // Needed because scripts can call animate directly, with an animation that was not completed
    // by the module.
    p.time = animation.animationTime.value_or(1000);
    p.delay = animation.animationDelay.value_or(0);
    p.onStart = animation.onStart;
    // The caller's onComplete runs before done, because done may remove the banner or start the
    // next one.
    p.onComplete = [onComplete = animation.onComplete, done = std::move(done)](const Value& o) {
        if (onComplete) onComplete(o);
        if (done) done();
    };
    startTransition(id, VLTransitionImproved::to(app_, TweenObject(object), std::move(p)));
}

void AchievementsDisplay::displayAchievements(const std::vector<Value>& achievements) {
    // With three achievements and no banner showing, the first is displayed and the other two are
    // queued, unless the animations finish at once.
    for (const auto& a : achievements) displayAchievement(a);
}

void AchievementsDisplay::displayAchievement(const Value& achievement) {
    // A banner counts as showing until its out animation has ended, so an achievement that arrives
    // while it leaves is queued too.
    if (notification_) {
        enqueueAchievement(achievement);
        return;
    }
    auto banner = newNotificationForAchievement(achievement);
    banner->setPosition(*params_.notificationX, *params_.notificationY);
    insert(banner);
    // Must be set before animate: without a tween the callback runs immediately, and
    // hideAchievement does nothing while notification_ is empty, so the banner would stay.
    notification_ = banner;
    // A weak pointer keeps a running tween from holding the display alive. The cast is needed
    // because weak_from_this is typed for the base Object.
    std::weak_ptr<Object> weak = weak_from_this();
    animate(banner, std::string(kNotificationTransition), params_.animateIn, [weak] {
        if (auto self = std::static_pointer_cast<AchievementsDisplay>(weak.lock())) self->hideAchievement();
    });
}

void AchievementsDisplay::hideAchievement() {
    // Calling this with no banner on display does nothing.
    if (!notification_) return;
    std::weak_ptr<Object> weak = weak_from_this();
    // The banner is captured by shared pointer, so it can be removed even when the display itself
    // has gone by the end of the tween.
    animate(notification_, std::string(kNotificationTransition), params_.animateOut, [weak, banner = notification_] {
        banner->removeSelf();
        auto self = std::static_pointer_cast<AchievementsDisplay>(weak.lock());
        if (!self) return;
        // Cleared before the queue is checked; otherwise displayAchievement would find the display
        // busy and put the next achievement back in the queue. The comparison keeps a late
        // callback from clearing a newer banner.
        if (self->notification_ == banner) self->notification_.reset();
        self->checkAchievementsQueue();
    });
}

Value AchievementsDisplay::dequeueAchievement() {
    if (queue_.empty()) return Value();
    // Copied before pop_front, which destroys the element that front() refers to. The order is
    // first in, first out.
    Value first = queue_.front();
    queue_.pop_front();
    return first;
}

void AchievementsDisplay::checkAchievementsQueue() {
    // A nil value means the queue is empty. Each banner that ends its out animation comes back
    // here, so the queue drains one by one.
    if (Value next = dequeueAchievement(); !next.isNil()) displayAchievement(next);
}

void AchievementsDisplay::bind(Binder<AchievementsDisplay>& b) {
    using D = AchievementsDisplay;
    // Assigning displayNotification goes through setDisplayNotification and so switches the
    // manager's banner as well. The queue property builds a new list on each read; changing that
    // list does not change what is waiting.
    b.name("VLAchievementsDisplay")
        .include<engine::Group>()
        .method("displayAchievements", &D::displayAchievements)
        .method("displayAchievement", &D::displayAchievement)
        .method("hideAchievement", &D::hideAchievement)
        .method("newNotificationForAchievement", &D::newNotificationForAchievement)
        .method("animate", &D::animate)
        .method("setDisplayNotification", &D::setDisplayNotification)
        .method("enqueueAchievement", &D::enqueueAchievement)
        .method("dequeueAchievement", &D::dequeueAchievement)
        .method("checkAchievementsQueue", &D::checkAchievementsQueue)
        .method("onStop", &D::onStop)
        .property("queue", [](const D& d) { return toValue(std::vector<Value>(d.queue().begin(), d.queue().end())); })
        .property("notification", &D::notification)
        .property("started", &D::started)
        .property("displayNotification", &D::displayNotification, &D::setDisplayNotification)
        .property("achievementsManager", &D::achievementsManager);
}

VL_REGISTER_MODULE(modules::VLAchievementsDisplay, moduleValue<AchievementsDisplayModule>);

}  // namespace vl
