/*
 * Builds a text label with an optional shadow, plays its animation and exposes it to scripts. A
 * script's `new` passes its record through paramsOf, which fills the gaps, then the schema turns
 * it into AnimatedLabelParams and AnimatedLabel::create assembles the group. Both ways an
 * animation can end, the tween's completion and stop, meet in onCompleteAnimation, which hands out
 * the stored callback at most once. The module object must exist before a label is created, since
 * it supplies the default position.
 */
#include "vllibrary/VLAnimatedLabel.hpp"

#include <utility>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

std::shared_ptr<AnimatedLabel> AnimatedLabel::create(engine::App& app, AnimatedLabelParams params) {
    const AnimatedLabelModule& module = app.get<AnimatedLabelModule>();
    auto label = std::make_shared<AnimatedLabel>(app);
    // The shadow goes in before the main text, because children inserted later are drawn over
    // earlier ones.
    if (params.shadowStyle) {
        label->shadow_ = VLStyle::newText(
            app, {.style = *params.shadowStyle, .label = params.label, .x = params.shadowOffsetX, .y = params.shadowOffsetY});
        if (label->shadow_) label->insert(label->shadow_);
    }
    label->text_ = VLStyle::newText(app, {.style = params.defaultStyle, .label = params.label, .x = 0, .y = 0});
    if (label->text_) label->insert(label->text_);
    addImprovedTransitionControlsToTable(*label);
    label->setAnchor(0.5, 0.5);
    label->setPosition(params.x.value_or(module.defaultX()), params.y.value_or(module.defaultY()));
    return label;
}

void AnimatedLabel::play(Callback callback) {
    // Storing comes before the tween starts, so a completion finds this callback. One left from an
    // earlier play is dropped without being called.
    callback_ = std::move(callback);
    TweenParams p;
    p.time = 500;
    // The target is taken from the current position, so plays add up: a label at y 300 rises to
    // 280, and a second play takes it to 260.
    p.y = y() - 20;
    p.xScale = 1.2;
    p.yScale = 1.2;
    p.alpha = 0;
    p.transition = "inQuad";
    // Completion may come after the label is gone; the lock then fails and nothing is called.
    std::weak_ptr<AnimatedLabel> weak = std::static_pointer_cast<AnimatedLabel>(self());
    p.onComplete = [weak](const Value&) {
        if (auto l = weak.lock()) l->onCompleteAnimation();
    };
    startTransition(VLTransitionImproved::to(app_, std::static_pointer_cast<engine::DisplayObject>(self()), std::move(p)));
}

void AnimatedLabel::stop() {
    cancelAllTransitions();
    onCompleteAnimation();
}

void AnimatedLabel::onCompleteAnimation() {
    if (!callback_) return;
    // The callback is moved out and the member emptied before the call, so a callback that calls
    // play again keeps the new one it stores. The explicit reset is needed because a moved-from
    // std::function is left in an unspecified state.
    Callback done = std::move(callback_);
    callback_ = {};
    done();
}

void AnimatedLabel::bind(Binder<AnimatedLabel>& b) {
    b.name("VLAnimatedLabel")
        .include<engine::Group>()
        .method("play", [](AnimatedLabel& l, std::function<void()> cb) { l.play(std::move(cb)); })
        .method("pause", &AnimatedLabel::pause)
        .method("resume", &AnimatedLabel::resume)
        .method("stop", &AnimatedLabel::stop)
        .method("onCompleteAnimation", &AnimatedLabel::onCompleteAnimation)
        .method("pauseAllTransitions", [](AnimatedLabel& l) { l.pauseAllTransitions(); })
        .method("resumeAllTransitions", [](AnimatedLabel& l) { l.resumeAllTransitions(); })
        .method("cancelAllTransitions", [](AnimatedLabel& l) { l.cancelAllTransitions(); })
        .method("pauseTransition", [](AnimatedLabel& l, const Value& id) { l.pauseTransition(id); })
        .method("resumeTransition", [](AnimatedLabel& l, const Value& id) { l.resumeTransition(id); })
        .method("cancelTransition", [](AnimatedLabel& l, const Value& id) { l.cancelTransition(id); })
        .property("callback", [](const AnimatedLabel& l) { return l.hasCallback(); });
}

// ---- the module ----

AnimatedLabelModule::AnimatedLabelModule(engine::App& app) : ModuleObject(app) {
    // Measured once, so later changes of the screen geometry don't move the default position.
    const ScreenGeometry g = screenGeometry(app);
    defaultX_ = g.centerX;
    defaultY_ = g.centerY;
}

std::shared_ptr<AnimatedLabel> AnimatedLabelModule::create(AnimatedLabelParams params) const {
    return AnimatedLabel::create(app(), std::move(params));
}

namespace {
// `new`'s record, completed in place with the defaults.
AnimatedLabelParams paramsOf(const AnimatedLabelModule& m, const Value& given, const Where& where) {
    // A table from the caller is filled itself, not a copy, so a record used for a second label
    // already carries the first call's defaults. shadowStyle gets no default, which keeps the
    // shadow optional.
    Value record = given.isTable() ? given : Value::table();
    auto fillDefault = [&record](const char* key, Value v) {
        if (record.get(key).isNil()) record.set(key, std::move(v));
    };
    fillDefault("label", "");
    fillDefault("defaultStyle", 1);
    fillDefault("shadowOffset", Value::record({{"x", -1}, {"y", 1}}));
    fillDefault("x", m.defaultX());
    fillDefault("y", m.defaultY());
    return fromValue<AnimatedLabelParams>(record, where);
}

struct ShadowOffset {
    // These values cover a partly given offset: {x = 3} becomes (3, 1).
    double x = -1, y = 1;
    static void schema(Schema<ShadowOffset>& s) { s.field("x", &ShadowOffset::x).field("y", &ShadowOffset::y); }
};
}  // namespace

void AnimatedLabelParams::schema(Schema<AnimatedLabelParams>& s) {
    using P = AnimatedLabelParams;
    s.field("label", &P::label).field("defaultStyle", &P::defaultStyle).field("shadowStyle", &P::shadowStyle);
    // The record nests the offset as one table while the struct keeps two plain numbers, so this
    // pair of functions converts in both directions.
    s.field<ShadowOffset>(
        "shadowOffset",
        [](P& p, const ShadowOffset& o) {
            p.shadowOffsetX = o.x;
            p.shadowOffsetY = o.y;
        },
        [](const P& p) { return ShadowOffset{p.shadowOffsetX, p.shadowOffsetY}; });
    s.field("x", &P::x).field("y", &P::y);
}

void AnimatedLabelModule::bind(Binder<AnimatedLabelModule>& b) {
    b.name("VLAnimatedLabel").function("new", [](const AnimatedLabelModule& m, const Value& params, const Where& where) {
        return m.create(paramsOf(m, params, where));
    });
}

VL_REGISTER_MODULE(modules::VLAnimatedLabel, moduleValue<AnimatedLabelModule>);

}  // namespace vl
