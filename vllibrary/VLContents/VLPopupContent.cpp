/*
 * Gives popup contents their common frame and life cycle. buildShape makes a hidden tree, open
 * fades and grows it in, close shrinks and fades it out and then takes the content off its stack,
 * and stopped ends its activity. Three flags carry the state between them: active_ while the popup
 * may react, closing_ to let a close through once, and stopped_ to keep a late close transition
 * from popping the content again. Touches on the stack are locked when either transition starts.
 */
#include "vllibrary/VLContents/VLPopupContent.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/transition/Easing.hpp"
#include "vllibrary/VLCompatibleTransition.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTouchLocker.hpp"

namespace vl {

namespace {
const Value kAlphaTransition("alphaTransition");
const Value kScaleTransition("scaleTransition");
}  // namespace

// Turns a module's local id into a file path and also loads the module: `VLAssets.A.B` gives
// `VLAssets/A/B.png` under the library folder.
ContentSheetPaths contentSheetPaths(engine::App& app, engine::ModuleId sheetModule) {
    std::string local(sheetModule.local());
    std::replace(local.begin(), local.end(), '.', '/');
    return {configVL(app).libraryFolder() + local + ".png", libModule(app, sheetModule)};
}

// The group is made from `sound`, so `sound` has to be declared before `group` in the class:
// members are initialised in the order of declaration.
ContentButtonSound::ContentButtonSound(engine::App& app)
    : sound(makeSound({.file = configVL(app).libAssetsFolder + "Sounds/snd_generic_button.ogg", .mediaAPIType = "sfx"})),
      group(std::make_shared<SoundGroup>(std::initializer_list<SoundInfoPtr>{sound})) {}

// The nesting is what buildShape reads back from a stylesheet's `sound` entry, so the keys must
// stay the same in both places.
Value ContentButtonSound::record() const {
    return Value::record({{"sounds", Value::record({{"kSFXButton", Value(sound)}})}, {"soundsGroup", Value(group)}});
}

// A string is resolved through VLI18n and a table is used as it is. Anything else, nil included,
// gives the fallback.
Value stylesheetParam(engine::App& app, const Value& given, const Value& fallback) {
    if (given.isString()) return app.get<VLI18n>().localizeStylesheet(given.asString());
    return given.isTable() ? given : fallback;
}

namespace {
// A piece's place and scale in the stylesheet's "positions" and "scales".
struct Placement {
    double x = 0, y = 0;
    static void schema(Schema<Placement>& s) { s.field("x", &Placement::x).field("y", &Placement::y); }
};
struct Scaling {
    double xScale = 1, yScale = 1;
    static void schema(Schema<Scaling>& s) { s.field("xScale", &Scaling::xScale).field("yScale", &Scaling::yScale); }
};
}  // namespace

void placeFromStylesheet(engine::DisplayObject& object, const Value& stylesheet, std::string_view name,
                         const Where& where) {
    // A piece without an entry is moved to (0, 0), but one without a scale entry keeps the scale
    // it already has.
    const Value at = stylesheet.get("positions").get(name);
    const auto p = at.isTable() ? fromValue<Placement>(at, where) : Placement{};
    object.setPosition(p.x, p.y);
    if (const Value scale = stylesheet.get("scales").get(name); scale.isTable()) {
        const auto s = fromValue<Scaling>(scale, where);
        object.setScale(s.xScale, s.yScale);
    }
}

std::function<void()> callbackOf(const Value& function) {
    // A value that is not a function gives an empty std::function, so callers must test the result
    // before calling it.
    if (!function.isFunction()) return {};
    return [function] { function.call({}); };
}

// Tries the given stack, then the one the popup was opened on, then the one it was made for. The
// result can still be null, which open and close both accept.
std::shared_ptr<ContentStack> PopupContent::stackOr(const std::shared_ptr<ContentStack>& given) const {
    if (given) return given;
    if (auto started = contentStack()) return started;
    return madeFor_.lock();
}

// ---- the shape ----

void PopupContent::buildShape(const Value& stylesheet) {
    const ScreenGeometry screen = screenGeometry(app_);
    auto& locker = app_.get<TouchLocker>();
    // Inserted first, so it lies behind the background and the box.
    touchLock_ = locker.newGlobalLocker(*this, kMargin);
    insert(touchLock_);

    // A stylesheet without sounds leaves buttonSound_ empty, and playButtonSound then does
    // nothing.
    if (const Value sound = stylesheet.get("sound"); sound.isTable()) {
        if (auto group = sound.get("soundsGroup").asObjectOf<SoundGroup>()) app_.get<VLAudio>().loadSoundGroup(group);
        buttonSound_ = sound.get("sounds").get("kSFXButton").asObjectOf<SoundInfo>();
    }

    background_ = VLStyle::newBackground(app_, {.style = "Default", .styleSheet = stylesheet});
    if (background_) {
        background_->setPosition(screen.centerX, screen.centerY);
        insert(background_);
    }
    boxGroup_ = engine::Group::create();
    boxGroup_->setPosition(screen.centerX, screen.centerY);
    insert(boxGroup_);

    // Hidden, transparent and scaled down: these are the values open animates from, so nothing
    // shows until it is called.
    setVisible(false);
    setAlpha(0);
    setPosition(0, 0);
    boxGroup_->setVisible(false);
    boxGroup_->setScale(kHiddenScale, kHiddenScale);
}

// ---- opening and closing ----

void PopupContent::open(const std::shared_ptr<ContentStack>& stack, Opening opening) {
    active_ = true;
    closing_ = false;
    stopped_ = false;
    contentStack_ = stack;
    if (stack) app_.get<TouchLocker>().lockGlobalTouch(stack, kMargin);

    setVisible(true);
    engine::TransitionParams fade;
    fade.time = kOpenFadeMs;
    fade.values = {{"alpha", 1}};
    transitionTo(popupSelf(), std::move(fade), kAlphaTransition);

    std::weak_ptr<ContentStack> weakStack = stack;
    auto unlock = [weakStack](const std::shared_ptr<engine::PropertyTarget>&) {
        if (auto s = weakStack.lock()) TouchLocker::unlockTouch(s);
    };
    boxGroup_->setVisible(true);
    engine::TransitionParams grow;
    grow.time = kOpenScaleMs;
    grow.delay = kOpenScaleDelayMs;
    grow.easing = engine::easingByName("outBack");
    grow.values = {{"xScale", 1}, {"yScale", 1}};
    auto ended = [unlock, f = opening.onScaleEnd](const std::shared_ptr<engine::PropertyTarget>& target) {
        unlock(target);
        if (f) f();
    };
    // onScaleEnd runs on cancel as well as on completion, so a caller can release there what it
    // held for the opening. The touch lock is given back on cancel only if the caller asked for
    // that.
    auto cancelled = [unlock, f = opening.onScaleEnd, also = opening.unlockOnScaleCancel](
                         const std::shared_ptr<engine::PropertyTarget>& target) {
        if (also) unlock(target);
        if (f) f();
    };
    grow.onComplete = ended;
    grow.onCancel = cancelled;
    if (opening.onScaleStart)
        grow.onStart = [f = std::move(opening.onScaleStart)](const std::shared_ptr<engine::PropertyTarget>&) { f(); };
    transitionTo(boxGroup_, std::move(grow), kScaleTransition);
}

// Returns false, without touching `last`, when a close is already under way. Otherwise it
// deactivates at once, so the popup stops reacting before the animation has run.
bool PopupContent::close(const std::shared_ptr<ContentStack>& stack, std::function<void()> last) {
    if (closing_) return false;
    closing_ = true;
    deactivate();
    if (stack) app_.get<TouchLocker>().lockGlobalTouch(stack, kMargin);

    std::weak_ptr<PopupContent> weak = popupSelf();
    std::weak_ptr<ContentStack> weakStack = stack;
    // Shared by the copies of `end` set as onComplete and onCancel, so that whichever fires first
    // does the work and the other returns. Without it the content could be popped and `last`
    // called twice.
    auto ended = std::make_shared<bool>(false);
    auto end = [weak, weakStack, ended, last = std::move(last)](const std::shared_ptr<engine::PropertyTarget>&) {
        if (*ended) return;
        *ended = true;
        auto content = weak.lock();
        auto s = weakStack.lock();
        if (content) content->setVisible(false);
        if (s) TouchLocker::unlockTouch(s);
        // A content stopped during the fade has already left its stack and is not popped again.
        // `last` runs in either case, even when the content or the stack is gone.
        if (content && s && !content->stopped_) s->popOrStopContent(content);
        if (last) last();
    };
    engine::TransitionParams fade;
    fade.time = kCloseFadeMs;
    fade.delay = kCloseFadeDelayMs;
    fade.values = {{"alpha", 0}};
    fade.onComplete = end;
    fade.onCancel = end;
    transitionTo(popupSelf(), std::move(fade), kAlphaTransition);
    // Only the fade carries `end`; the shrink has no handler, so the close finishes when the fade
    // does.
    engine::TransitionParams shrink;
    shrink.time = kCloseScaleMs;
    shrink.values = {{"xScale", kHiddenScale}, {"yScale", kHiddenScale}};
    transitionTo(boxGroup_, std::move(shrink), kScaleTransition);
    return true;
}

// Can be called repeatedly: the flag is cleared before the hook runs, so removeBackKeyHandling is
// called once for each opening.
void PopupContent::deactivate() {
    if (!active_) return;
    active_ = false;
    removeBackKeyHandling();
}

// Forgets the stack too, so a later stackOr without an argument falls back to the stack the popup
// was made for.
void PopupContent::stopped() {
    deactivate();
    active_ = false;
    stopped_ = true;
    contentStack_.reset();
}

void PopupContent::playButtonSound() const {
    if (buttonSound_) app_.get<VLAudio>().playSound(buttonSound_);
}

void PopupContent::bind(Binder<PopupContent>& b) {
    using P = PopupContent;
    b.method("deactivate", &P::deactivate)
        .method("performTransition",
                [](P& p, const Value& object, const Value& params, std::optional<std::string> id) {
                    vl::performTransition(p.app(), static_cast<TransitionControls&>(p), object, params, std::move(id));
                })
        .property("active", [](const P& p) { return p.active(); })
        .property("contentStack", [](const P& p) { return p.contentStack(); })
        .property("boxGroup", [](const P& p) { return p.boxGroup(); })
        .property("background", [](const P& p) { return p.background(); })
        .property("buttonSound", [](const P& p) { return p.buttonSound(); });
}

}  // namespace vl
