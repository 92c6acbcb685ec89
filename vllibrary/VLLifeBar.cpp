/*
 * Shows a value on one or more fill images, each worth barValue, that slide, scale or turn to
 * their share of it, with an optional number label. create builds the layers and works out the
 * travel from empty to full. setValue splits a value into fractions per segment and gives them to
 * chain, which runs them in turn through step, down to animateSegment or a caller's own function.
 * sequence_ ties a chain to the setValue call that began it, so a newer value or stop() ends the
 * older one.
 */
#include "vllibrary/VLLifeBar.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Image.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
// The one list of names, used to check and read the `animation` option, to write it back, to word
// errors and to publish the globals. A new kind needs a row here and a case in animateSegment.
constexpr std::pair<LifeBarAnimation, std::string_view> kKinds[] = {
    {LifeBarAnimation::Move, kLifeBarAnimationMove},
    {LifeBarAnimation::MoveMask, kLifeBarAnimationMoveMask},
    {LifeBarAnimation::ScaleFill, kLifeBarAnimationScaleFill},
    {LifeBarAnimation::ScaleMask, kLifeBarAnimationScaleMask},
    {LifeBarAnimation::Rotate, kLifeBarAnimationRotate},
};
constexpr double kLeastScale = 0.00001;  // a scale never reaches 0

std::string_view kindName(LifeBarAnimation kind) {
    for (const auto& [k, name] : kKinds)
        if (k == kind) return name;
    return kLifeBarAnimationMove;
}

// `format` with each "%s" replaced by the next of `parts` ("%%" and other conversions stay).
std::string substitute(const std::string& format, std::initializer_list<std::string> parts) {
    std::string out;
    auto next = parts.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            // A "%s" beyond the last part is dropped from the text. "%s/%s" with the parts "%d"
            // and "100" becomes "%d/100".
            if (next != parts.end()) out += *next++;
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            // Both signs are copied in one go, so the second cannot start a placeholder: "%%s"
            // stays "%%s".
            out += "%%";
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// A text taken into a number format as it reads.
std::string literal(const std::string& text) {
    std::string out;
    // The result goes through number formatting once more, which turns "%%" into "%". A total that
    // reads "50%" is stored as "50%%" and shows as "50%" again.
    for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}
}  // namespace

}  // namespace vl

// Lets the `animation` option be a known name or a function. An explicit specialisation must be
// declared before anything that would instantiate the template for this type, so it stands ahead
// of the option schemas.
template <>
struct vl::Convert<vl::LifeBarAnimationKind> {
    static constexpr std::string_view kind = "string";
    static bool fits(const Value& v) {
        if (v.isFunction()) return true;
        if (!v.isString()) return false;
        // A misspelt name is turned away here; from() on its own would quietly read it as Move.
        for (const auto& [k, name] : kKinds)
            if (v.asString() == name) return true;
        return false;
    }
    static LifeBarAnimationKind from(const Value& v, const Where&) {
        // A script function receives the bar, the segment counted from 1, the fraction, the
        // animated flag and a completion function. It has to call that last one, because chain
        // moves to the next segment from there and nowhere else.
        if (v.isFunction())
            return LifeBarStep([v](LifeBar& bar, std::size_t segment, double fraction, bool animated, std::function<void()> done) {
                // Wrapped so that the script gets a callable value even when `done` is empty.
                Value doneValue = Function([done](const Args&) {
                    if (done) done();
                    return Value();
                });
                v.call({Value(std::static_pointer_cast<Object>(bar.self())), static_cast<double>(segment), fraction, animated,
                        doneValue});
            });
        for (const auto& [k, name] : kKinds)
            if (v.asString() == name) return k;
        return LifeBarAnimation::Move;
    }
    static Value to(const LifeBarAnimationKind& k) {
        if (const auto* kind = std::get_if<LifeBarAnimation>(&k)) return Value(kindName(*kind));
        // A custom function is not handed back; it reads as nil.
        return Value();
    }
};

namespace vl {

void LifeBarInset::schema(Schema<LifeBarInset>& s) {
    s.field("left", &LifeBarInset::left).field("top", &LifeBarInset::top);
    s.field("right", &LifeBarInset::right).field("bottom", &LifeBarInset::bottom);
}

void LifeBarVector::schema(Schema<LifeBarVector>& s) { s.field("x", &LifeBarVector::x).field("y", &LifeBarVector::y); }

void LifeBarOptions::schema(Schema<LifeBarOptions>& s) {
    using O = LifeBarOptions;
    s.field("backgroundImage", &O::backgroundImage).field("foregroundImage", &O::foregroundImage);
    s.field("fillImages", &O::fillImages).field("mask", &O::mask).field("initialValue", &O::initialValue);
    s.field("barValue", &O::barValue).field("totalValue", &O::totalValue).field("x", &O::x).field("y", &O::y);
    s.field("fillInset", &O::fillInset).field("fillOffset", &O::fillOffset).field("fillScale", &O::fillScale);
    s.field("maskScale", &O::maskScale).field("fillAnchorX", &O::fillAnchorX).field("fillAnchorY", &O::fillAnchorY);
    s.field("fillReferencePoint", &O::fillReferencePoint).field("speed", &O::speed).field("orientation", &O::orientation);
    s.field("animation", &O::animation).field("transition", &O::transition);
    s.field("initialAngle", &O::initialAngle).field("finalAngle", &O::finalAngle);
    s.field("labelStyle", &O::labelStyle).field("labelOffset", &O::labelOffset).field("labelFormat", &O::labelFormat);
    s.field("valueLabelFormat", &O::valueLabelFormat).field("totalLabelFormat", &O::totalLabelFormat);
    s.field("labelReferencePoint", &O::labelReferencePoint).field("anchorX", &O::anchorX).field("anchorY", &O::anchorY);
}

namespace {
engine::DisplayObjectPtr image(engine::App& app, const ImageParams& params, const std::string& which) {
    auto made = VLStyle::newImage(app, params);
    if (!made) throw Error("ERROR : VLLifeBar : new - " + which + " could not be made");
    return made;
}

// A string is taken as the mask's file. For other values `name` is appended to the resources
// folder with no separator, so the global must end in a slash, as the fallback folder does.
std::string maskFile(engine::App& app, const Value& mask, const char* name) {
    if (mask.isString()) return mask.asString();
    const Value folder = global(app, "generalResourcesFolder");
    return (folder.isString() ? folder.asString() : std::string("assets/General/")) + name;
}
}  // namespace

std::shared_ptr<LifeBar> LifeBar::create(engine::App& app, Options o) {
    // The size measurement below reads the last fill, and setValue falls back to segment 1, so a
    // bar without fills could not work.
    if (o.fillImages.empty()) throw Error("ERROR : VLLifeBar : new - at least one fill image expected");
    auto bar = std::shared_ptr<LifeBar>(new LifeBar(app));
    if (o.backgroundImage) {
        bar->background_ = image(app, *o.backgroundImage, "backgroundImage");
        bar->background_->setPosition(0, 0);
        bar->insert(bar->background_);
    }
    // A reference point that converts wins over fillAnchorX and fillAnchorY. The result is kept in
    // the bar because the Move and Rotate animations set it on the fill again.
    if (auto anchor = convertReferencePointConstantsToAnchor(o.fillReferencePoint)) {
        bar->anchorX_ = anchor->anchorX;
        bar->anchorY_ = anchor->anchorY;
    } else {
        bar->anchorX_ = o.fillAnchorX;
        bar->anchorY_ = o.fillAnchorY;
    }
    bar->fillGroup_ = engine::Group::create();
    for (std::size_t i = 0; i < o.fillImages.size(); ++i) {
        auto fill = image(app, o.fillImages[i], "fill image " + std::to_string(i + 1));
        fill->setAnchor(bar->anchorX_, bar->anchorY_);
        fill->setScale(fill->xScale() * o.fillScale.x, fill->yScale() * o.fillScale.y);
        fill->setPosition(0, 0);
        bar->fillGroup_->insert(fill);
        // Segment s is fills_[s - 1]. The fills share one position, so a later segment lies over
        // the earlier ones.
        bar->fills_.push_back(fill);
    }
    // Measured after scaling. The last fill's size sets the travel for all segments, so fills of
    // different sizes still move along the same path.
    const double w = bar->fills_.back()->contentWidth(), h = bar->fills_.back()->contentHeight();
    // Only false leaves the mask out; nil takes the default file. The MoveMask and ScaleMask
    // animations raise an error when there is none.
    if (o.mask != Value(false)) {
        const std::string file = maskFile(app, o.mask, "mask_life_bar");
        auto mask = engine::Mask::create(app, file);
        if (!mask) throw Error("ERROR : VLLifeBar : new - mask " + file + " could not be made");
        bar->fillGroup_->setMask(mask);
        bar->fillGroup_->setMaskScaleX(o.maskScale.x);
        bar->fillGroup_->setMaskScaleY(o.maskScale.y);
    }
    bar->fillGroup_->setPosition(o.fillOffset.x, o.fillOffset.y);
    // Goes in between the background and the foreground, so that the foreground covers the fills.
    bar->insert(bar->fillGroup_);
    if (o.foregroundImage) {
        bar->foreground_ = image(app, *o.foregroundImage, "foregroundImage");
        bar->foreground_->setPosition(0, 0);
        bar->insert(bar->foreground_);
    }
    // Where an empty fill stands on one axis. With a left inset of 4 and a width of 100,
    // orientation 1 starts at -96 and moves right, orientation -1 starts at 104 and moves left,
    // and 0 starts at 4, leaving the insets as the only movement.
    auto start = [](double inset, double extent, double orientation) {
        return orientation > 0 ? inset - extent : orientation < 0 ? inset + extent : inset;
    };
    bar->finalX_ = -o.fillInset.right;
    bar->initialX_ = start(o.fillInset.left, w, o.orientation.x);
    bar->finalY_ = -o.fillInset.bottom;
    bar->initialY_ = start(o.fillInset.top, h, o.orientation.y);
    // The travel had to be worked out first, since `o` is moved from here on. The move must also
    // come before setValue, which reads speed, barValue and the animation from o_.
    bar->o_ = std::move(o);
    addImprovedTransitionControlsToTable(*bar);
    bar->setPosition(bar->o_.x, bar->o_.y);
    bar->setValue(bar->o_.initialValue);
    return bar;
}

std::shared_ptr<LifeBar> LifeBar::createLabeled(engine::App& app, Options o) {
    // Tests for nil alone, so a mask of false still reaches create and means no mask.
    if (o.mask.isNil()) o.mask = Value(maskFile(app, o.mask, "mask_loading_bar"));
    if (!o.totalValue) o.totalValue = 0;
    // Passes a copy, because the label settings in `o` are still needed below.
    auto bar = create(app, o);
    const std::string total = NumberFormat(o.totalLabelFormat)(*o.totalValue);
    // The total is formatted once and becomes fixed text, while the value's own conversion stays
    // open for the label. With "%s/%s", a value format of "%d" and a total reading "50", the
    // label's format is "%d/50", and 20 shows as "20/50".
    bar->labelFormat_ = substitute(o.labelFormat, {o.valueLabelFormat, literal(total)});
    UpdatableTextStyleParams text;
    text.style = o.labelStyle;
    text.value = 0;
    text.stringFormat = bar->labelFormat_;
    text.referencePoint = o.labelReferencePoint;
    text.anchorX = o.anchorX;
    text.anchorY = o.anchorY;
    text.x = o.labelOffset.x;
    text.y = o.labelOffset.y;
    bar->label_ = VLStyle::newUpdatableText(app, text);
    bar->insert(bar->label_);
    // create set the initial value while there was no label yet. This second call gives the label
    // its number and puts the fills where they already are.
    bar->setValue(o.initialValue);
    return bar;
}

// ---- values ----

double LifeBar::stepTime(double distance) const { return o_.speed > 0 ? distance / o_.speed : kZeroSpeedTime; }

void LifeBar::setValue(double value, bool animated, std::function<void()> onComplete) {
    // Raised before the cancel, so an older chain finds itself outdated at its next turn even if
    // one of its steps still reports completion.
    const std::uint64_t sequence = ++sequence_;
    cancelAllTransitions();
    // This is the target of the last call, not the point an interrupted animation had reached. A
    // new bar has no value and counts from 0.
    const double previous = value_.value_or(0);
    if (label_) {
        if (animated) {
            // The change in value turned into the distance a fill travels for it. With barValue
            // 100 and a travel of 200, going from 0 to 50 gives 100; at speed 100 the label then
            // counts for 100 / 150, two thirds of the time a Move needs for that distance. A
            // barValue of 0 gives no distance and avoids the division.
            const double dx = o_.barValue != 0 ? (value - previous) * (finalX_ - initialX_) / o_.barValue : 0;
            const double dy = o_.barValue != 0 ? (value - previous) * (finalY_ - initialY_) / o_.barValue : 0;
            const double time = o_.speed > 0 ? std::hypot(dx, dy) / (1.5 * o_.speed) : kZeroSpeedTime;
            label_->setValue(value, time, kLabelTick);
        } else {
            label_->setValue(value);
        }
    }
    std::size_t k = 1;
    double p = 0;
    // Zero, a negative value or a barValue that is not positive keeps the defaults: segment 1,
    // empty.
    if (value > 0 && o_.barValue > 0) {
        // Rounding up keeps an exact multiple in the segment it fills. With barValue 100, 250 is
        // segment 3 at 0.5, and 200 is segment 2 at 1, not segment 3 at 0.
        const double segment = std::ceil(value / o_.barValue);
        p = (value - (segment - 1) * o_.barValue) / o_.barValue;
        // Capped while still a double, because converting a value too large for size_t is
        // undefined. One above the number of fills is enough to mark an overflow.
        k = static_cast<std::size_t>(std::min(segment, static_cast<double>(fills_.size()) + 1));
    }
    const std::size_t n = fills_.size();
    // Beyond the last segment the bar shows full, while value_ and the label keep the number as
    // given.
    if (k > n) {
        k = n;
        p = 1;
    }
    value_ = value;
    std::vector<std::pair<std::size_t, double>> driven;
    // Segments that should not be seen moving are set at once, the others are queued. With three
    // fills of 100, going from 50 to 250 queues (1, 1), (2, 1), (3, 0.5), upwards; going from 250
    // to 50 queues (3, 0), (2, 0), (1, 0.5), from the top down. An unchanged value takes the
    // second branch.
    if (previous < value) {
        for (std::size_t s = n; s > k; --s) step(s, 0, false, {});
        for (std::size_t s = 1; s < k; ++s) driven.emplace_back(s, 1);
    } else {
        for (std::size_t s = 1; s < k; ++s) step(s, 1, false, {});
        for (std::size_t s = n; s > k; --s) driven.emplace_back(s, 0);
    }
    // The segment that holds the value comes last, so the queue is never empty and onComplete
    // waits for it.
    driven.emplace_back(k, p);
    chain(std::make_shared<const std::vector<std::pair<std::size_t, double>>>(std::move(driven)), 0, sequence, animated,
          std::move(onComplete));
}

void LifeBar::chain(std::shared_ptr<const std::vector<std::pair<std::size_t, double>>> steps, std::size_t i,
                    std::uint64_t sequence, bool animated, std::function<void()> onComplete) {
    // The replaced call's onComplete is dropped, not run.
    if (sequence != sequence_) return;  // a later setValue took over
    if (i == steps->size()) {
        if (onComplete) onComplete();
        return;
    }
    // The callback may be kept by a running transition or by a script. A strong pointer in it
    // would keep a removed bar alive.
    const std::weak_ptr<LifeBar> weak = std::static_pointer_cast<LifeBar>(self());
    const auto [segment, fraction] = (*steps)[i];
    // Without animation the built-in kinds report completion at once, so the whole queue,
    // onComplete included, runs inside the setValue call.
    step(segment, fraction, animated, [weak, steps, i, sequence, animated, onComplete = std::move(onComplete)] {
        if (auto bar = weak.lock()) bar->chain(steps, i + 1, sequence, animated, onComplete);
    });
}

void LifeBar::step(std::size_t segment, double fraction, bool animated, std::function<void()> done) {
    if (const auto* custom = std::get_if<LifeBarStep>(&o_.animation)) {
        // An empty completion is replaced by one that does nothing, so a custom function can call
        // it without a test. A custom entry that is itself empty falls through to the built-in
        // animation.
        if (*custom) return (*custom)(*this, segment, fraction, animated, done ? std::move(done) : [] {});
    }
    animateSegment(segment, fraction, animated, std::move(done));
}

void LifeBar::tween(const engine::DisplayObjectPtr& object, TweenParams params, double time, std::function<void()> done) {
    params.transition = o_.transition;
    params.time = time;
    if (done) params.onComplete = [done](const Value&) { done(); };
    startTransition(VLTransitionImproved::to(app_, object, std::move(params)));
}

void LifeBar::animateSegment(std::size_t segment, double fraction, bool animated, std::function<void()> done) {
    // Completion is still reported for a segment that does not exist; otherwise a chain waiting on
    // it would stop there.
    if (segment < 1 || segment > fills_.size()) {
        if (done) done();
        return;
    }
    const auto kind = std::get_if<LifeBarAnimation>(&o_.animation) ? std::get<LifeBarAnimation>(o_.animation)
                                                                     : LifeBarAnimation::Move;
    const engine::DisplayObjectPtr& fill = fills_[segment - 1];
    // A straight line from the empty to the full place: from -100 to 0, a fraction of 0.25 gives
    // -75.
    const double tx = initialX_ + fraction * (finalX_ - initialX_), ty = initialY_ + fraction * (finalY_ - initialY_);
    // An axis with an orientation near 0 keeps its full scale, so the bar grows along its own
    // direction alone. Orientation (1, 0) at a fraction of 0.5 and full scale 1 gives 0.5 by 1.
    // The sign plays no part here.
    auto growing = [&](double orientation, double full) {
        const double s = (std::fabs(orientation) >= 0.01 ? fraction : 1) * full;
        return s == 0 ? kLeastScale : s;
    };
    // create applies the initial value through this path, so a mask animation combined with a mask
    // of false already fails while the bar is being built.
    auto needMask = [&] {
        if (!fillGroup_->mask())
            throw Error("ERROR : VLLifeBar : setValue - " + std::string(kindName(kind)) + " needs a mask");
    };
    TweenParams p;
    switch (kind) {
        case LifeBarAnimation::Move: {
            fill->setAnchor(anchorX_, anchorY_);
            if (!animated) {
                fill->setPosition(tx, ty);
                break;
            }
            p.x = tx;
            p.y = ty;
            // The distance is taken from where the fill is now, so a tween that replaces an
            // interrupted one keeps to the same speed over what is left.
            return tween(fill, p, stepTime(std::hypot(tx - fill->x(), ty - fill->y())), std::move(done));
        }
        // The mask belongs to the fill group, so whichever segment is asked for, the same mask
        // moves over all the fills.
        case LifeBarAnimation::MoveMask: {
            needMask();
            if (!animated) {
                fillGroup_->setMaskX(tx);
                fillGroup_->setMaskY(ty);
                break;
            }
            p.maskX = tx;
            p.maskY = ty;
            return tween(fillGroup_, p, stepTime(std::hypot(tx - fillGroup_->maskX(), ty - fillGroup_->maskY())),
                         std::move(done));
        }
        case LifeBarAnimation::ScaleFill: {
            const double sx = growing(o_.orientation.x, o_.fillScale.x), sy = growing(o_.orientation.y, o_.fillScale.y);
            if (!animated) {
                fill->setScale(sx, sy);
                break;
            }
            p.xScale = sx;
            p.yScale = sy;
            // The distance is a difference in scale here, so `speed` means scale per unit of time:
            // a change of 0.5 at speed 0.25 takes 2.
            return tween(fill, p, stepTime(std::hypot(sx - fill->xScale(), sy - fill->yScale())), std::move(done));
        }
        case LifeBarAnimation::ScaleMask: {
            needMask();
            const double sx = growing(o_.orientation.x, o_.maskScale.x), sy = growing(o_.orientation.y, o_.maskScale.y);
            if (!animated) {
                fillGroup_->setMaskScaleX(sx);
                fillGroup_->setMaskScaleY(sy);
                break;
            }
            p.maskScaleX = sx;
            p.maskScaleY = sy;
            return tween(fillGroup_, p,
                         stepTime(std::hypot(sx - fillGroup_->maskScaleX(), sy - fillGroup_->maskScaleY())), std::move(done));
        }
        case LifeBarAnimation::Rotate: {
            fill->setAnchor(anchorX_, anchorY_);
            // From 0 to 180 degrees, a fraction of 0.25 gives 45. The time below is the angle
            // still to turn divided by `speed`, here in degrees.
            const double angle = o_.initialAngle + fraction * (o_.finalAngle - o_.initialAngle);
            if (!animated) {
                fill->setRotation(angle);
                break;
            }
            p.rotation = angle;
            return tween(fill, p, stepTime(std::fabs(angle - fill->rotation())), std::move(done));
        }
    }
    // Reached by the branches without animation. The animated ones have returned and passed `done`
    // to the tween, so it does not run twice.
    if (done) done();
}

void LifeBar::stop() {
    if (label_) label_->stop();
    // Ends the chain as well as the tween in progress, so the remaining segments are not started
    // and onComplete is not run. value_ keeps the target, from which the next setValue counts.
    ++sequence_;
    cancelAllTransitions();
}

// sequence_ is left alone, unlike in stop(), so after resume() the chain goes on with its
// remaining segments.
void LifeBar::pause() {
    if (label_) label_->pause();
    pauseAllTransitions();
}

void LifeBar::resume() {
    if (label_) label_->resume();
    resumeAllTransitions();
}

void LifeBar::bind(Binder<LifeBar>& b) {
    using L = LifeBar;
    // `animated` is read by truthiness, so leaving it out sets the value at once. `labelFormat`
    // gives the option as the caller wrote it, not the format with the total filled in, and nil
    // for a bar without a label.
    b.name("VLLifeBar")
        .include<engine::Group>()
        .method("setValue", [](L& l, double value, const Value& animated, std::function<void()> onComplete) {
            l.setValue(value, animated.truthy(), std::move(onComplete));
        })
        .method("stop", &L::stop)
        .method("pause", &L::pause)
        .method("resume", &L::resume)
        .property("fillImages", [](const L& l) { return l.fillImages(); })
        .property("fillGroup", [](const L& l) { return l.fillGroup(); })
        .property("value", [](const L& l) { return l.value(); })
        .property("barValue", &L::barValue)
        .property("totalValue", [](const L& l) { return l.totalValue(); })
        .property("initialX", &L::initialX)
        .property("initialY", &L::initialY)
        .property("finalX", &L::finalX)
        .property("finalY", &L::finalY)
        .property("initialAngle", [](const L& l) { return l.options().initialAngle; })
        .property("finalAngle", [](const L& l) { return l.options().finalAngle; })
        .property("xOrientation", [](const L& l) { return l.options().orientation.x; })
        .property("yOrientation", [](const L& l) { return l.options().orientation.y; })
        .property("fillXScale", [](const L& l) { return l.options().fillScale.x; })
        .property("fillYScale", [](const L& l) { return l.options().fillScale.y; })
        .property("fillAnchorX", &L::fillAnchorX)
        .property("fillAnchorY", &L::fillAnchorY)
        .property("speed", [](const L& l) { return l.options().speed; })
        .property("transition", [](const L& l) { return l.options().transition; })
        .property("label", [](const L& l) { return l.label(); })
        .property("labelFormat", [](const L& l) { return l.label() ? Value(l.options().labelFormat) : Value(); });
}

LifeBarModule::LifeBarModule(engine::App& app) : ModuleObject(app) {
    // Each name becomes a global that holds its own text, so scripts can write the constant in
    // place of the string. The globals exist once the module's object has been made.
    for (const auto& [kind, name] : kKinds) setGlobal(app, name, Value(name));
}

void LifeBarModule::bind(Binder<LifeBarModule>& b) {
    b.name("VLLifeBar")
        .function("new", [](LifeBarModule& m, const LifeBarOptions& o) { return m.create(o); })
        .function("newLabeled", [](LifeBarModule& m, const LifeBarOptions& o) { return m.createLabeled(o); });
}

VL_REGISTER_MODULE(modules::VLLifeBar, moduleValue<LifeBarModule>);

}  // namespace vl
