/*
 * Draws a progress bar whose fill images all head for the same fraction together, by sliding,
 * scaling or a custom callback, and offers it to scripts. The module's create calls build, which
 * works out the start and end place and scale of each fill image; after that setValue turns a
 * value into a fraction and setPercent runs each image's animation with it. The two built-in
 * animations end in bringTo, which either places the image or starts a tween, and every animation
 * reports back through a callback that setPercent counts. The later part converts animations and
 * fill images between their typed and dynamic forms, so a script can supply its own animation or
 * call a built-in one.
 */
#include "vllibrary/VLLoadingBar.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/display/Image.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

namespace {

// The milliseconds an animated change of `distance` takes, or nothing when the image goes
// there at once: a change asked without a speed, or at speed 0, could never arrive.
std::optional<double> travelTime(const LoadingBar& bar, const FillImage& fill, double distance) {
    // The two speeds multiply, so the image's own speed does not replace the bar's: 0.5 on the bar
    // and 2 on the image give 1 unit/ms. An image without a speed counts as 0 and goes there at
    // once, whatever the bar's speed is.
    const double rate = bar.speed() * fill.speed.value_or(0);
    if (rate == 0 || !std::isfinite(rate)) return std::nullopt;
    // A negative speed gives the same time as its positive twin. Example: a distance of 100 at a
    // rate of 0.5 takes 200 ms.
    return std::abs(distance / rate);
}

// Brings a fill image to its target, which `to` names for a tween and `place` sets at once:
// at once when not animated or without a speed, else over distance / speed with the bar's
// easing, the tween held in the bar's registry. `arrived` is called when it is there.
void bringTo(LoadingBar& bar, FillImage& fill, bool animated, double distance, const std::function<void()>& place,
             TweenParams to, std::function<void()> arrived) {
    const auto time = animated ? travelTime(bar, fill, distance) : std::nullopt;
    if (!time) {
        place();
        // Here `arrived` runs before bringTo returns, so without animation a whole setPercent, its
        // completion callback included, can finish inside the caller's call.
        return arrived();
    }
    // Time, easing and completion are filled in here, so an animation needs to set only the target
    // properties in `to`.
    to.time = *time;
    to.transition = bar.transition();
    to.onComplete = [arrived = std::move(arrived)](const Value&) { arrived(); };
    bar.startTransition(VLTransitionImproved::to(bar.app(), fill.image, std::move(to)));
}

// Slides the image between its initial and final place. The anchor is set again on each run, since
// the offsets worked out in build hold only for that anchor.
void animateMove(LoadingBar& bar, FillImage& fill, double p, bool animated, std::function<void()> arrived) {
    auto& image = *fill.image;
    image.setAnchor(bar.fillAnchorX(), bar.fillAnchorY());
    TweenParams to;
    to.x = fill.initialX + p * (fill.finalX - fill.initialX);
    to.y = fill.initialY + p * (fill.finalY - fill.initialY);
    // The distance is measured from where the image stands now, not from its initial place, so a
    // change begun halfway takes only the time for the rest. The lambda captures locals by
    // reference, which holds only because bringTo calls it before returning and never stores it.
    bringTo(bar, fill, animated, std::hypot(*to.x - image.x(), *to.y - image.y()),
            [&] { image.setPosition(*to.x, *to.y); }, to, std::move(arrived));
}

// Scales the image between its initial and final scales and leaves its position alone.
void animateScale(LoadingBar& bar, FillImage& fill, double p, bool animated, std::function<void()> arrived) {
    auto& image = *fill.image;
    TweenParams to;
    to.xScale = fill.initialXScale + p * (fill.finalXScale - fill.initialXScale);
    to.yScale = fill.initialYScale + p * (fill.finalYScale - fill.initialYScale);
    // Turns the scale change into a length, so that `speed` means the same here as for a move.
    // Example: a width of 200 going from scale 0.25 to 0.75 counts as 100 units, which at a rate
    // of 0.5 takes 200 ms.
    const double dx = image.width() * (*to.xScale - image.xScale()), dy = image.height() * (*to.yScale - image.yScale());
    bringTo(bar, fill, animated, std::hypot(dx, dy), [&] { image.setScale(*to.xScale, *to.yScale); }, to,
            std::move(arrived));
}

// One axis of a fill image's travel: its start and end offsets and scales.
struct Travel {
    double initial, final, initialScale, finalScale;
};
// Only the sign of `direction` matters. Example with size 200, insets 10 and 5 and scales 0 to 1:
// direction 1 gives offsets -210 to 5 and scales 0 to 1, so fraction 0.5 stands at -102.5 or at
// scale 0.5. Direction 0 leaves the size out, giving -10 to 5, and holds the scale at its maximum.
Travel travelAlong(double direction, double size, double insetStart, double insetEnd, double minScale,
                   double maxScale) {
    Travel t{-insetStart, insetEnd, maxScale, maxScale};
    if (direction > 0) {
        t.initial -= size;
        t.initialScale = minScale;
    } else if (direction < 0) {
        t.initial += size;
        t.finalScale = minScale;
    }
    return t;
}

}  // namespace

// ---- the bar ----

LoadingBar::LoadingBar(engine::App& app, LoadingBarParams params) : app_(app), params_(std::move(params)) {}

// Must run after the bar is owned by a shared_ptr: its last step runs the animations, and a custom
// one is handed the bar through shared_from_this, which fails inside a constructor.
void LoadingBar::build() {
    // Resolved before the loop below, which places the images by these anchors; a given reference
    // point overwrites both.
    if (params_.fillReferencePoint) {
        const Anchor a = anchorForReferencePoint(*params_.fillReferencePoint);
        params_.fillAnchorX = a.anchorX;
        params_.fillAnchorY = a.anchorY;
    }
    background_ = params_.backgroundImage;
    if (background_) {
        background_->setPosition(0, 0);
        insert(background_);
    }
    // Inserted after the background and before the foreground; keep this order, as it puts the
    // fills between the two.
    fillGroup_ = engine::Group::create();
    insert(fillGroup_);
    // The images get a group of their own inside the masked one, so that the fill offset shifts
    // them against the mask instead of moving the mask along.
    auto images = engine::Group::create();
    fillGroup_->insert(images);
    for (const auto& f : params_.fillImages) {
        // An entry without an image is skipped, so fills_ can be shorter than the list given and
        // its indexes need not match that list.
        if (!f.image) continue;
        f.image->setAnchor(params_.fillAnchorX, params_.fillAnchorY);
        f.image->setPosition(0, 0);
        images->insert(f.image);
        const double w = f.image->contentWidth(), h = f.image->contentHeight();
        // An image's own inset or scale limit wins over the bar's whenever it is set, even when it
        // is set to 0.
        const Travel tx = travelAlong(params_.orientation.x, w, f.fillInsetLeft.value_or(params_.fillInsetLeft),
                                      f.fillInsetRight.value_or(params_.fillInsetRight),
                                      f.minXScale.value_or(params_.minXScale), f.maxXScale.value_or(params_.maxXScale));
        const Travel ty = travelAlong(params_.orientation.y, h, f.fillInsetTop.value_or(params_.fillInsetTop),
                                      f.fillInsetBottom.value_or(params_.fillInsetBottom),
                                      f.minYScale.value_or(params_.minYScale), f.maxYScale.value_or(params_.maxYScale));
        // The values are matched to FillImage's fields by position, and eight doubles stand in a
        // row, so a swapped pair would still compile. Keep this order in step with the struct.
        fills_.push_back({f.image, f.speed, tx.initial, tx.final, ty.initial, ty.final, tx.initialScale,
                          tx.finalScale, ty.initialScale, ty.finalScale, f.animation.value_or(params_.animation)});
    }
    // Without a mask file the mask properties have no effect.
    if (!params_.mask.empty()) {
        fillGroup_->setMask(engine::Mask::create(app_, params_.mask));
        const LoadingBarMask& m = params_.maskProperties;
        fillGroup_->setMaskX(m.maskX);
        fillGroup_->setMaskY(m.maskY);
        fillGroup_->setMaskRotation(m.maskRotation);
        fillGroup_->setMaskScaleX(m.maskScaleX);
        fillGroup_->setMaskScaleY(m.maskScaleY);
    }
    fillGroup_->setAnchor(0.5, 0.5);
    images->setPosition(params_.fillOffsetX, params_.fillOffsetY);
    foreground_ = params_.foregroundImage;
    if (foreground_) {
        foreground_->setPosition(0, 0);
        insert(foreground_);
    }
    const auto& module = app_.get<VLLoadingBar>();
    // Each coordinate falls back by itself, so a bar given only `x` still takes the module's
    // default `y`.
    setPosition(params_.x.value_or(module.defaultX()), params_.y.value_or(module.defaultY()));
    // Comes last because it drives the entries of fills_, which must all be in place by then.
    setValue(params_.initialValue);
}

void LoadingBar::setValue(double value, bool animated, std::function<void()> onComplete) {
    // An empty range would divide by zero below, so the value is stored as 0, whatever was passed,
    // and the bar goes to fraction 0.
    if (params_.minValue == params_.maxValue) {
        value_ = 0;
        return setPercent(0, animated, std::move(onComplete));
    }
    value_ = value;
    // The divisor is min - max, and abs removes the sign: 45 in 20..120 gives |25 / -100| = 0.25.
    // A descending range works too: 25 in 100..0 gives |-75 / 100| = 0.75. Nothing is clamped, so
    // 150 in 0..100 gives 1.5 and drives the fills past their final places.
    setPercent(std::abs((value - params_.minValue) / (params_.minValue - params_.maxValue)), animated,
               std::move(onComplete));
}

// Starts every fill image towards the same fraction. Called directly, it changes the stored
// percent but leaves the stored value as it was.
void LoadingBar::setPercent(double percent, bool animated, std::function<void()> onComplete) {
    percent_ = percent;
    // Called once, when the last fill image arrives (at once for a bar without fill images).
    auto waiting = std::make_shared<std::size_t>(fills_.size());
    // Shared, like the counter, because every fill image gets its own copy of `arrived` and may
    // call it long after this method has returned.
    auto done = std::make_shared<std::function<void()>>(std::move(onComplete));
    auto arrived = [waiting, done] {
        // With two images the first arrival takes the count from 2 to 1 and returns, and the
        // second reaches 0 and goes on. The test for 0 stops further calls from wrapping the
        // unsigned count. Arrivals are not told apart by image, so a custom animation must call
        // back exactly once.
        if (*waiting == 0 || --*waiting > 0) return;
        if (*done) (*done)();
    };
    if (fills_.empty() && *done) (*done)();
    for (auto& fill : fills_) {
        const LoadingBarAnimationFn* animation = nullptr;
        if (const auto* fn = std::get_if<LoadingBarAnimationFn>(&fill.animation)) {
            animation = fn;
        } else {
            const auto& all = VLLoadingBar::animations();
            auto it = all.find(std::get<std::string>(fill.animation));
            // The pointer stays valid because the map is a static that is never changed.
            if (it != all.end()) animation = &it->second;
        }
        if (animation && *animation)
            (*animation)(*this, fill, percent, animated, arrived);
        else
            arrived();
    }
}

// ---- the module ----

VLLoadingBar::VLLoadingBar(engine::App& app) : app_(app) {
    const ScreenGeometry g = screenGeometry(app);
    // New bars without coordinates stand at the horizontal centre and the top of the screen, as
    // measured when the module is constructed.
    defaultX_ = g.centerX;
    defaultY_ = g.screenTop;
    setGlobal(app, "kLoadingBarAnimationMove", Value(kLoadingBarAnimationMove));
    setGlobal(app, "kLoadingBarAnimationScale", Value(kLoadingBarAnimationScale));
}

// The table that setPercent looks animation names up in; a further built-in animation has to be
// entered here to be found by name.
const std::map<std::string, LoadingBarAnimationFn, std::less<>>& VLLoadingBar::animations() {
    static const std::map<std::string, LoadingBarAnimationFn, std::less<>> all = {
        {std::string(kLoadingBarAnimationMove), animateMove},
        {std::string(kLoadingBarAnimationScale), animateScale},
    };
    return all;
}

std::shared_ptr<LoadingBar> VLLoadingBar::create(LoadingBarParams params) const {
    auto bar = std::make_shared<LoadingBar>(app_, std::move(params));
    // A separate step after make_shared, since build needs the bar to be owned already.
    bar->build();
    return bar;
}

// ---- the faces ----

namespace {
// Copies the numbers, so changing the record does not change the fill. The image is the part that
// lets fillOf find the entry again.
Value fillRecord(const FillImage& f) {
    return Value::record({{"image", Value(std::static_pointer_cast<Object>(f.image))},
                          {"speed", toValue(f.speed)},
                          {"initialX", f.initialX},
                          {"finalX", f.finalX},
                          {"initialY", f.initialY},
                          {"finalY", f.finalY},
                          {"initialXScale", f.initialXScale},
                          {"finalXScale", f.finalXScale},
                          {"initialYScale", f.initialYScale},
                          {"finalYScale", f.finalYScale}});
}

Value barValue(LoadingBar& bar) { return Value(bar.shared_from_this()); }

// A typed animation as a function of the dynamic form.
Value animationValue(LoadingBarAnimationFn animation) {
    return Function([animation](const Args& a) {
        auto bar = a.empty() ? nullptr : objectOf<LoadingBar>(a[0]);
        // The record is traced back to the bar's own entry, because a typed animation works on
        // that FillImage and not on a copy.
        FillImage* fill = bar && a.size() > 1 ? bar->fillOf(a[1]) : nullptr;
        if (!fill) throw Error("ERROR : VLLoadingBar : animation - expected a bar and one of its fill images");
        // Copied out of the arguments because a tween may call it after this function has
        // returned. A missing callback is allowed and ignored below.
        const Value arrived = a.size() > 4 ? a[4] : Value();
        animation(*bar, *fill, a.size() > 2 ? a[2].numberOr(0) : 0, a.size() > 3 && a[3].truthy(), [arrived] {
            if (arrived.isFunction()) arrived();
        });
        return Value();
    });
}
}  // namespace

LoadingBarAnimation Convert<LoadingBarAnimation>::from(const Value& v, const Where&) {
    // A name is kept unchecked; it is looked up each time the bar moves.
    if (v.isString()) return v.asString();
    return LoadingBarAnimationFn([v](LoadingBar& bar, FillImage& fill, double percent, bool animated,
                                     std::function<void()> arrived) {
        // Passes the same five arguments, in the same order, as animationValue reads, so a
        // script's animation can hand them straight on to a built-in one.
        v(barValue(bar), fillRecord(fill), percent, animated, Function([arrived](const Args&) {
              if (arrived) arrived();
              return Value();
          }));
    });
}

// Takes either a record with an `image` key or the image itself, and gives null when the bar has
// no such image. If an image is listed twice, the first entry is found. The pointer leads into
// fills_, so that vector must not be resized while it is in use.
FillImage* LoadingBar::fillOf(const Value& fill) {
    const Value image = fill.isTable() ? fill.get("image") : fill;
    for (auto& f : fills_)
        if (f.image && Value(std::static_pointer_cast<Object>(f.image)) == image) return &f;
    return nullptr;
}

void LoadingBarFill::schema(Schema<LoadingBarFill>& s) {
    using F = LoadingBarFill;
    s.field("image", &F::image)
        .field("speed", &F::speed)
        .field("fillInsetLeft", &F::fillInsetLeft)
        .field("fillInsetTop", &F::fillInsetTop)
        .field("fillInsetRight", &F::fillInsetRight)
        .field("fillInsetBottom", &F::fillInsetBottom)
        .field("maxXScale", &F::maxXScale)
        .field("minXScale", &F::minXScale)
        .field("maxYScale", &F::maxYScale)
        .field("minYScale", &F::minYScale)
        .field("animation", &F::animation);
}

void LoadingBarMask::schema(Schema<LoadingBarMask>& s) {
    using M = LoadingBarMask;
    s.field("maskX", &M::maskX)
        .field("maskY", &M::maskY)
        .field("maskRotation", &M::maskRotation)
        .field("maskScaleX", &M::maskScaleX)
        .field("maskScaleY", &M::maskScaleY);
}

void LoadingBarOrientation::schema(Schema<LoadingBarOrientation>& s) {
    s.field("x", &LoadingBarOrientation::x).field("y", &LoadingBarOrientation::y);
}

void LoadingBarParams::schema(Schema<LoadingBarParams>& s) {
    using P = LoadingBarParams;
    s.field("initialValue", &P::initialValue)
        .field("maxValue", &P::maxValue)
        .field("minValue", &P::minValue)
        .field("x", &P::x)
        .field("y", &P::y)
        .field("fillOffsetX", &P::fillOffsetX)
        .field("fillOffsetY", &P::fillOffsetY)
        .field("fillInsetLeft", &P::fillInsetLeft)
        .field("fillInsetTop", &P::fillInsetTop)
        .field("fillInsetRight", &P::fillInsetRight)
        .field("fillInsetBottom", &P::fillInsetBottom)
        .field("backgroundImage", &P::backgroundImage)
        .field("foregroundImage", &P::foregroundImage)
        .field("maxXScale", &P::maxXScale)
        .field("minXScale", &P::minXScale)
        .field("maxYScale", &P::maxYScale)
        .field("minYScale", &P::minYScale)
        .field("fillImages", &P::fillImages)
        .field("fillAnchorX", &P::fillAnchorX)
        .field("fillAnchorY", &P::fillAnchorY)
        .field("fillReferencePoint", &P::fillReferencePoint)
        .field("mask", &P::mask)
        .field("maskProperties", &P::maskProperties)
        .field("speed", &P::speed)
        .field("orientation", &P::orientation)
        .field("animation", &P::animation)
        .field("transition", &P::transition);
}

void LoadingBar::bind(Binder<LoadingBar>& b) {
    using L = LoadingBar;
    b.name("loadingBar")
        .include<engine::Group>()
        .include<ImprovedTransitionControls>()
        .method("setValue",
                [](L& bar, double value, std::optional<bool> animated, std::function<void()> onComplete) {
                    bar.setValue(value, animated.value_or(false), std::move(onComplete));
                })
        .method("setPercent",
                [](L& bar, double percent, std::optional<bool> animated, std::function<void()> onComplete) {
                    bar.setPercent(percent, animated.value_or(false), std::move(onComplete));
                })
        .method("stop", &L::stop)
        .method("pause", &L::pause)
        .method("resume", &L::resume)
        .property("fillImages",
                  [](L& bar) {
                      Value list = Value::table();
                      // A new list is built on each read, so changes a script makes to it do not
                      // reach the bar.
                      for (const auto& f : bar.fillImages()) list.asTable()->push(fillRecord(f));
                      return list;
                  })
        .property("background", &L::background)
        .property("foreground", &L::foreground)
        .property("fillGroup", &L::fillGroup)
        .property("minValue", &L::minValue)
        .property("maxValue", &L::maxValue)
        .property("fillAnchorX", &L::fillAnchorX)
        .property("fillAnchorY", &L::fillAnchorY)
        .property("speed", &L::speed)
        .property("orientation", [](const L& bar) { return toValue(bar.orientation()); })
        .property("transition", &L::transition)
        .property("value", &L::value)
        .property("percent", &L::percent);
}

void VLLoadingBar::bind(Binder<VLLoadingBar>& b) {
    using M = VLLoadingBar;
    using Bar = std::shared_ptr<LoadingBar>;
    // Turns a nil bar into an error that names the argument, before anything is dereferenced. The
    // functions below capture it by value because they outlive this call.
    const auto barOf = [](const Bar& bar, const Where& where) -> LoadingBar& {
        if (!bar) throw Error(where.error("argument #1 expected a loading bar, got nil"));
        return *bar;
    };
    b.name("VLLoadingBar")
        .function("new", &M::create)
        .function("setValue",
                  [barOf](const Bar& bar, double value, std::optional<bool> animated, std::function<void()> onComplete,
                          const Where& where) { barOf(bar, where).setValue(value, animated.value_or(false), onComplete); })
        .function("setPercent",
                  [barOf](const Bar& bar, double percent, std::optional<bool> animated,
                          std::function<void()> onComplete,
                          const Where& where) { barOf(bar, where).setPercent(percent, animated.value_or(false), onComplete); })
        .function("stop", [barOf](const Bar& bar, const Where& where) { barOf(bar, where).stop(); })
        .function("pause", [barOf](const Bar& bar, const Where& where) { barOf(bar, where).pause(); })
        .function("resume", [barOf](const Bar& bar, const Where& where) { barOf(bar, where).resume(); })
        .constant("animationMove", Value(animationMove))
        .constant("animationScale", Value(animationScale))
        .property("animations", [](const M&) {
            Value all = Value::table();
            // Each read builds a new table of wrappers; adding an entry to it does not make a new
            // name known to setPercent.
            for (const auto& [name, animation] : animations()) all.set(name, animationValue(animation));
            return all;
        });
}

VL_REGISTER_MODULE(modules::VLLoadingBar, moduleValue<VLLoadingBar>);

}  // namespace vl
