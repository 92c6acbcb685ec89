/*
 * Builds a four-way touch pad and turns finger touches and arrow keys into "dPad" runtime events.
 * Both inputs end in pressButton and releaseButton, which share three pieces of state: focused_
 * maps a touch id to the button it holds, pressed_ keeps the held buttons in press order, and two
 * timers drive the hold repeat. The input handlers send the events themselves, so calling
 * pressButton or releaseButton directly changes the state without announcing it. While a button is
 * held, the delay timer starts the refresh timer, which repeats "pressed" for the newest entry of
 * pressed_.
 */
#include "vllibrary/VLDPad.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLMath.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

namespace {

// VLDPad::create walks this array and its own list of entries with one index, so the two must keep
// the same order.
constexpr DPadDirection kDirections[] = {DPadDirection::Left, DPadDirection::Up, DPadDirection::Right, DPadDirection::Down};

std::string_view defaultIdOf(DPadDirection d) {
    switch (d) {
        case DPadDirection::Left: return kDPadLeft;
        case DPadDirection::Up: return kDPadUp;
        case DPadDirection::Right: return kDPadRight;
        case DPadDirection::Down: return kDPadDown;
    }
    // Reached only by a value outside the four enumerators, since each case above returns.
    return kDPadLeft;
}

// The touch ids that stand for the desktop's arrow keys (no finger has them).
constexpr engine::TouchId kKeyTouchBase = engine::TouchId{1} << 62;
// Left gets 2^62, Up 2^62 + 1, Right 2^62 + 2 and Down 2^62 + 3, so four held keys occupy four
// separate entries in focused_. pressButton tells keys from fingers by comparing with the base.
engine::TouchId keyTouch(DPadDirection d) { return kKeyTouchBase + static_cast<engine::TouchId>(d); }

}  // namespace

// onKey compares key names with these strings and the `buttons` property uses them as its keys, so
// changing one changes both.
std::string_view dPadDirectionName(DPadDirection d) {
    switch (d) {
        case DPadDirection::Left: return "left";
        case DPadDirection::Up: return "up";
        case DPadDirection::Right: return "right";
        case DPadDirection::Down: return "down";
    }
    return "left";
}

// ---- the event ----

Value DPadEvent::toValue() const {
    Value e = engine::makeEvent(kName);
    e.set("phase", Value(kPhases.name(phase)));
    e.set("target", Value(std::static_pointer_cast<Object>(target)));
    e.set("button", button);
    return e;
}

DPadEvent DPadEvent::fromValue(const Value& r) {
    return {kPhases.from(r.get("phase"), DPadPhase::Pressed), r.get("target").asObjectOf<engine::DisplayObject>(),
            r.get("button").stringOr("")};
}

// ---- a button ----

DPadButtonPtr DPadButton::create(engine::DisplayObjectPtr defaultImage, engine::DisplayObjectPtr overImage, std::string id) {
    auto b = DPadButtonPtr(new DPadButton());
    b->setAnchorChildren(true);
    b->default_ = std::move(defaultImage);
    b->over_ = std::move(overImage);
    b->id_ = std::move(id);
    b->insert(b->default_);
    b->insert(b->over_);
    // Must follow the assignment of both images, because setPressed dereferences them.
    b->setPressed(false);
    return b;
}

// Both images stay in the group and only their alpha is swapped, so a press inserts and removes
// nothing.
void DPadButton::setPressed(bool pressed) {
    pressed_ = pressed;
    default_->setAlpha(pressed ? 0 : 1);
    over_->setAlpha(pressed ? 1 : 0);
}

// ---- the pad ----

std::shared_ptr<VLDPad> VLDPad::create(engine::App& app, Options o) {
    auto pad = std::shared_ptr<VLDPad>(new VLDPad(app));
    pad->setAnchorChildren(true);
    pad->holdDelayTime_ = o.holdDelayTime;
    pad->holdRefreshTime_ = o.holdRefreshTime;
    // Inserted before the buttons, which puts it beneath them in the group's drawing order.
    if (o.buttons.center)
        if (auto centre = VLStyle::newImage(app, *o.buttons.center)) pad->insert(centre);
    const DPadButtonEntry* entries[] = {&o.buttons.left, &o.buttons.up, &o.buttons.right, &o.buttons.down};
    for (std::size_t i = 0; i < 4; ++i) {
        const DPadDirection d = kDirections[i];
        // Only an explicit false leaves a direction out. A direction that is not mentioned counts
        // as built with empty parameters and raises the error below.
        if (!entries[i]->built) continue;
        const DPadButtonParams& p = entries[i]->params;
        if (p.imageSheet.isNil() || p.sheetInfo.isNil() || p.defaultImageName.empty() || p.overImageName.empty())
            throw Error("ERROR : VLDPad : new - the " + std::string(dPadDirectionName(d)) +
                        " button needs its sheet and both frame names");
        ImageSheetSource sheet = std::string();
        if (p.imageSheet.isString()) sheet = p.imageSheet.asString();
        else if (auto made = p.imageSheet.asObjectOf<engine::ImageSheet>()) sheet = made;
        SheetInfoSource info = std::string();
        if (p.sheetInfo.isString()) info = p.sheetInfo.asString();
        else if (auto data = p.sheetInfo.asObjectOf<SheetInfo>()) info = SheetInfoPtr(data);
        const auto loaded = newImageSheet(app, sheet, info);
        auto normal = imageFromImageSheet(app, loaded.imageSheet, *loaded.sheetInfo, p.defaultImageName);
        auto over = imageFromImageSheet(app, loaded.imageSheet, *loaded.sheetInfo, p.overImageName);
        // Both frames are required, since every press and release sets the alpha of each.
        if (!normal || !over)
            throw Error("ERROR : VLDPad : new - the " + std::string(dPadDirectionName(d)) +
                        " button needs its sheet and both frame names");
        auto button = DPadButton::create(normal, over, p.id.empty() ? std::string(defaultIdOf(d)) : p.id);
        // A reference point, when given, wins over anchorX and anchorY.
        const Anchor a = p.referencePoint ? anchorForReferencePoint(*p.referencePoint) : Anchor{p.anchorX, p.anchorY};
        button->setAnchor(a.anchorX, a.anchorY);
        button->setPosition(p.xButtonOffset, p.yButtonOffset);
        pad->insert(button);
        pad->buttons_[d] = button;
    }
    const Anchor a = o.referencePoint ? anchorForReferencePoint(*o.referencePoint) : Anchor{o.anchorX, o.anchorY};
    pad->setAnchor(a.anchorX, a.anchorY);
    // Asking for the module also loads it, so a pad created from C++ still gets the globals and
    // the default position.
    const auto& module = app.get<DPadModule>();
    pad->setPosition(o.x.value_or(module.defaultX()), o.y.value_or(module.defaultY()));
    // The whole pad area catches touches.
    pad->touchRect_ = engine::Rect::create(pad->width() + 2 * o.padding, pad->height() + 2 * o.padding);
    pad->touchRect_->setPosition(0, 0);  // on the pad's local origin, as the hit test's box
    pad->touchRect_->setVisible(false);
    // Lets the rectangle receive touches although it is invisible.
    pad->touchRect_->setHitTestable(true);
    pad->insert(pad->touchRect_);
    // The pad owns both connections, so a listener holding a strong pointer would form a cycle and
    // the pad would never be destroyed.
    const std::weak_ptr<VLDPad> weak = pad;
    pad->touch_ = pad->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onButtonTouch(e);
    });
    pad->keys_ = app.runtime().addEventListener("key", std::weak_ptr<Object>(pad), [weak](const Value& event) {
        auto self = weak.lock();
        return self && self->onKey(event);
    });
    return pad;
}

// Returns nullptr for a direction that was not built; callers must check.
DPadButtonPtr VLDPad::button(DPadDirection d) const {
    auto it = buttons_.find(d);
    return it == buttons_.end() ? nullptr : it->second;
}

void VLDPad::send(DPadPhase phase, const engine::DisplayObjectPtr& target, const DPadButtonPtr& button) {
    app_.runtime().dispatchEvent(DPadEvent{phase, target, button ? button->id() : std::string()});
}

DPadButtonPtr VLDPad::buttonAt(double x, double y) const {
    const auto local = contentToLocal(x, y);
    if (!local) return nullptr;
    // Half sizes, because the pad's box is taken as centred on the local origin. The dividing
    // lines run to the corners, not at 45 degrees: on a 300 by 200 pad the local point (60, 50)
    // lies below the diagonal, which is at y = 40 there, so Up and Right fail and Down matches.
    const double w = width() / 2, h = height() / 2;
    const Point p{local->x, local->y};
    if (std::fabs(p.x) > w || std::fabs(p.y) > h) return nullptr;
    const Point o{0, 0}, tl{-w, -h}, tr{w, -h}, br{w, h}, bl{-w, h};
    struct Piece {
        DPadDirection direction;
        Point a, b;
    };
    const Piece pieces[] = {{DPadDirection::Up, tl, tr},
                            {DPadDirection::Right, tr, br},
                            {DPadDirection::Down, bl, br},
                            {DPadDirection::Left, tl, bl}};
    // The first matching triangle decides. If its direction has no button the result is nullptr,
    // and the neighbouring directions are not tried.
    for (const Piece& piece : pieces)
        if (pPointInTriangle(p, o, piece.a, piece.b)) return button(piece.direction);
    return nullptr;
}

bool VLDPad::onButtonTouch(const engine::TouchEvent& e) {
    auto held = focused_.find(e.id);
    // A copy of the pointer, because pressing or releasing changes the map entry while the old
    // button is still needed for its event.
    const DPadButtonPtr holding = held == focused_.end() ? nullptr : held->second;
    const auto self = std::static_pointer_cast<engine::DisplayObject>(shared_from_this());
    switch (e.phase) {
        case engine::TouchPhase::Began:
            // A finger landing on a button that is already pressed does nothing here, so there is
            // no second "pressed".
            if (auto b = buttonAt(e.x, e.y); b && !b->pressed()) {
                pressButton(b, e.id);
                send(DPadPhase::Pressed, self, b);
            }
            break;
        case engine::TouchPhase::Moved:
            // With no button under the finger nothing changes. A finger that holds nothing and
            // slides onto a button presses it, just as if it had landed there.
            if (auto b = buttonAt(e.x, e.y)) {
                if (b == holding) {
                    send(DPadPhase::Moved, self, b);
                } else {
                    // Sent before pressButton, which releases the old button itself, so listeners
                    // hear "released" for the old button ahead of "pressed" for the new one.
                    if (holding) send(DPadPhase::Released, self, holding);
                    pressButton(b, e.id);
                    send(DPadPhase::Pressed, self, b);
                }
            }
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (holding && holding->pressed()) {
                releaseButton(e.id);
                send(DPadPhase::Released, self, holding);
            }
            break;
    }
    return true;
}

// Key events come from the runtime rather than through the display tree, so the pad must check for
// itself that its topmost ancestor is the stage.
bool VLDPad::onStage() const {
    const engine::DisplayObject* o = this;
    while (o->parent()) o = o->parent();
    return o == app_.get<engine::Display>().stage().get() && !isRemoved();
}

bool VLDPad::onKey(const Value& event) {
    const std::string key = event.get("keyName").stringOr("");
    const std::string phase = event.get("phase").stringOr("");
    for (DPadDirection d : kDirections) {
        if (key != dPadDirectionName(d)) continue;
        auto b = button(d);
        // Returning false leaves the key unconsumed when this direction has no button or the pad
        // is not on the stage.
        if (!b || !onStage()) return false;
        const auto self = std::static_pointer_cast<engine::DisplayObject>(shared_from_this());
        const engine::TouchId id = keyTouch(d);
        // A further "down" for a key already held is consumed without a new press, so the hold
        // timers alone set the repeat rate.
        if (phase == "down" && !focused_.count(id)) {
            pressButton(b, id);
            send(DPadPhase::Pressed, self, b);
        } else if (phase == "up" && focused_.count(id)) {
            releaseButton(id);
            send(DPadPhase::Released, self, b);
        }
        return true;
    }
    return false;
}

void VLDPad::pressButton(const DPadButtonPtr& button, engine::TouchId touchId) {
    if (!button) return;
    auto held = focused_.find(touchId);
    if (held != focused_.end() && held->second == button) return;
    // A touch holds at most one button. The release erases the entry behind `held`, so that
    // iterator must not be used after this.
    if (held != focused_.end()) releaseButton(touchId);
    button->setPressed(true);
    // Arrow keys have no finger whose later events could be directed here, so only real touches
    // take the focus.
    if (touchId < kKeyTouchBase) {
        const std::weak_ptr<VLDPad> weak = std::static_pointer_cast<VLDPad>(shared_from_this());
        focus_.take(touchId, [weak](const engine::TouchEvent& e) {
            auto self = weak.lock();
            return self && self->onButtonTouch(e);
        });
    }
    focused_[touchId] = button;
    // Appending makes this the newest press, the one refresh() repeats.
    pressed_.push_back(button);
    // The new button waits the full delay before repeating. With a delay of 500 ms and a refresh
    // of 75 ms, pressing a second button at 300 ms moves the start of the repeat from 500 to 800
    // ms.
    resetHoldDelay();
    stopHoldRefresh();
}

void VLDPad::releaseButton(engine::TouchId touchId) {
    auto held = focused_.find(touchId);
    if (held == focused_.end()) return;
    // Copied out because the map entry is erased below while the button is still needed.
    const DPadButtonPtr button = held->second;
    button->setPressed(false);
    focus_.release(touchId);
    focused_.erase(held);
    if (!pressed_.empty() && pressed_.back() == button) {
        stopHoldDelay();
        stopHoldRefresh();
    }
    if (auto it = std::find(pressed_.begin(), pressed_.end(), button); it != pressed_.end()) pressed_.erase(it);
    // Buttons still held start over with a fresh delay. With left and then up pressed, releasing
    // up leaves left as the last entry, and left repeats after the delay; releasing left instead
    // makes up wait again.
    if (!pressed_.empty()) {
        resetHoldDelay();
        stopHoldRefresh();
    }
}

void VLDPad::releaseAllButtons() {
    // The ids are collected first, since releaseButton erases from focused_ and would invalidate a
    // loop running over it. No "released" events are sent.
    std::vector<engine::TouchId> ids;
    for (const auto& [id, button] : focused_) ids.push_back(id);
    for (engine::TouchId id : ids) releaseButton(id);
    stopHoldDelay();
    stopHoldRefresh();
}

void VLDPad::refresh() {
    if (pressed_.empty()) {
        stopHoldRefresh();
        return;
    }
    // The copy keeps the button alive and fixed even if a listener releases it during the
    // dispatch.
    const DPadButtonPtr last = pressed_.back();
    send(DPadPhase::Pressed, last, last);
}

void VLDPad::startHoldDelay() {
    // Without a delay time no timer starts, and since only this timer calls startHoldRefresh,
    // holding a button does not repeat by itself.
    if (!holdDelayTime_) return;
    const std::weak_ptr<VLDPad> weak = std::static_pointer_cast<VLDPad>(shared_from_this());
    startTimer(kHoldDelayTimerID, *holdDelayTime_, [weak](const TimerEvent&) {
        if (auto self = weak.lock()) self->startHoldRefresh();
    });
}

void VLDPad::stopHoldDelay() { stopTimer(Value(kHoldDelayTimerID)); }

void VLDPad::resetHoldDelay() {
    // Stopping first discards the time already waited, so the delay is counted from now.
    stopHoldDelay();
    startHoldDelay();
}

void VLDPad::startHoldRefresh() {
    if (!holdRefreshTime_) return;
    const std::weak_ptr<VLDPad> weak = std::static_pointer_cast<VLDPad>(shared_from_this());
    // The closing 0 makes this timer run until it is stopped; the delay timer passes no count.
    startTimer(
        kHoldRefreshTimerID, *holdRefreshTime_,
        [weak](const TimerEvent&) {
            if (auto self = weak.lock()) self->refresh();
        },
        0);
}

void VLDPad::stopHoldRefresh() { stopTimer(Value(kHoldRefreshTimerID)); }

// ---- the faces ----

void DPadButtonParams::schema(Schema<DPadButtonParams>& s) {
    using P = DPadButtonParams;
    s.field("id", &P::id)
        .field("imageSheet", &P::imageSheet)
        .field("sheetInfo", &P::sheetInfo)
        .field("defaultImageName", &P::defaultImageName)
        .field("overImageName", &P::overImageName)
        .field("xButtonOffset", &P::xButtonOffset)
        .field("yButtonOffset", &P::yButtonOffset)
        .field("referencePoint", &P::referencePoint)
        .field("anchorX", &P::anchorX)
        .field("anchorY", &P::anchorY);
}

DPadButtonEntry Convert<DPadButtonEntry>::from(const Value& v, const Where& w) {
    if (v.isBool() && !v.truthy()) return {false, {}};
    // Nil and true both become an empty record with default parameters, which still counts as
    // built.
    return {true, vl::fromValue<DPadButtonParams>(v.isTable() ? v : Value(), w)};
}

Value Convert<DPadButtonEntry>::to(const DPadButtonEntry& e) {
    // Writing false back keeps the entry unbuilt when the value is read again.
    if (!e.built) return Value(false);
    return vl::toValue(e.params);
}

void DPadButtonsParams::schema(Schema<DPadButtonsParams>& s) {
    using P = DPadButtonsParams;
    s.field("left", &P::left).field("up", &P::up).field("right", &P::right).field("down", &P::down).field("center", &P::center);
}

void DPadOptions::schema(Schema<DPadOptions>& s) {
    using O = DPadOptions;
    s.field("x", &O::x)
        .field("y", &O::y)
        .field("padding", &O::padding)
        .field("holdDelayTime", &O::holdDelayTime)
        .field("holdRefreshTime", &O::holdRefreshTime)
        .field("referencePoint", &O::referencePoint)
        .field("anchorX", &O::anchorX)
        .field("anchorY", &O::anchorY)
        .field("buttons", &O::buttons);
}

void DPadButton::bind(Binder<DPadButton>& b) {
    using B = DPadButton;
    b.name("dPadButton")
        .include<engine::Group>()
        .property("id", [](const B& x) { return x.id(); })
        .property("pressed", &B::pressed)
        .method("setPressed", &B::setPressed);
}

void VLDPad::bind(Binder<VLDPad>& b) {
    using P = VLDPad;
    b.name("VLDPad")
        .include<engine::Group>()
        .include<TimerControls>()
        .method("pressButton", &P::pressButton)
        .method("releaseButton", &P::releaseButton)
        .method("releaseAllButtons", &P::releaseAllButtons)
        .method("onButtonTouch", [](P& p, const Value& event) { return p.onButtonTouch(engine::TouchEvent::fromValue(event)); })
        .method("buttonAt", &P::buttonAt)
        .method("refresh", &P::refresh)
        .method("startHoldDelay", &P::startHoldDelay)
        .method("stopHoldDelay", &P::stopHoldDelay)
        .method("resetHoldDelay", &P::resetHoldDelay)
        .method("startHoldRefresh", &P::startHoldRefresh)
        .method("stopHoldRefresh", &P::stopHoldRefresh)
        .property("buttons",
                  [](const P& p) {
                      // A new table is made on every read, so changing it in a script does not
                      // change the pad. Directions without a button are absent.
                      Value t = Value::table();
                      for (const auto& [d, button] : p.buttons()) t.set(std::string(dPadDirectionName(d)), Value(button));
                      return t;
                  })
        .property("focusedTouches",
                  [](const P& p) {
                      Value t = Value::table();
                      for (const auto& [id, button] : p.focusedTouches()) t.set(static_cast<double>(id), Value(button));
                      return t;
                  })
        .property("pressedButtons", [](const P& p) { return p.pressedButtons(); })
        .property("holdDelayTime", &P::holdDelayTime)
        .property("holdRefreshTime", &P::holdRefreshTime)
        .constant("holdDelayTimerID", kHoldDelayTimerID)
        .constant("holdRefreshTimerID", kHoldRefreshTimerID);
}

DPadModule::DPadModule(engine::App& app) : ModuleObject(app) {
    const ScreenGeometry g = screenGeometry(app);
    // Read once as the module loads; pads created later use the same numbers. A screen centre of
    // (240, 160) gives the default position (80, 235).
    defaultX_ = g.centerX - 160;
    defaultY_ = g.centerY + 75;
    setGlobal(app, "kDPadEvent", kDPadEvent);
    for (DPadDirection d : kDirections) setGlobal(app, std::string(defaultIdOf(d)), defaultIdOf(d));
}

std::shared_ptr<VLDPad> DPadModule::create(DPadOptions options) const { return VLDPad::create(app(), std::move(options)); }

void DPadModule::bind(Binder<DPadModule>& b) { b.name("VLDPad").function("new", &DPadModule::create); }

VL_REGISTER_MODULE(modules::VLDPad, moduleValue<DPadModule>);

}  // namespace vl
