/*
 * Implements a display object that is dragged by touch and settles on other objects that carry a
 * latch type. Collisions keep a count per latch in reach, a touch pulls the object with a drag
 * joint, and the release picks a latch and pulls the object there with a second joint. A chain of
 * timers watches that travel, with touch listening off until it ends. `active_` gates touches and
 * collisions, and `focused_` holds the id of the dragging touch. The closing part binds this to
 * dynamic values and reads the config record.
 */
#include "vllibrary/VLLatchable.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <variant>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
// A damping ratio of 1 is critical damping, so the joint closes on its target without swinging
// past it. The large force and frequency make it stiff, so the object keeps close to the finger.
void defaultJointConfigurer(engine::TouchJoint& joint) {
    joint.setMaxForce(1000000);
    joint.setFrequency(10000);
    joint.setDampingRatio(1);
}

engine::DisplayObject* displayOf(const Value& v) { return objectOf<engine::DisplayObject>(v).get(); }
}  // namespace

std::optional<std::string> latchTypeOf(const engine::DisplayObject& object) {
    // A type that is not a string is compared by its printed form. The keys of `latchesTo` are
    // converted the same way when the config is read, so a numeric type still matches a numeric
    // key.
    const Value type = object.getField(Value("latchType"));
    if (type.isNil()) return std::nullopt;
    return type.isString() ? type.asString() : type.toString();
}

Latchable::Latchable(engine::App& app, Config config) : GameObject(app), app_(app), config_(std::move(config)) {
    // Filled in here so that newJoint can call the configurer without a test.
    if (!config_.jointConfigurer) config_.jointConfigurer = defaultJointConfigurer;
}

std::shared_ptr<Latchable> Latchable::create(engine::App& app, Config config) {
    auto l = std::make_shared<Latchable>(app, std::move(config));
    addFeaturesTo(l, l->config_.callbacks, l->config_.notifications);
    l->baseRect_ = engine::Rect::create(l->config_.width, l->config_.height);
    l->baseRect_->setPosition(l->config_.offsetX, l->config_.offsetY);
    // The rectangle is not drawn but still takes touches, so the object can be grabbed over its
    // whole configured size. It is inserted before a body is built, so a custom builder already
    // finds it in the group.
    l->baseRect_->setVisible(false);
    l->baseRect_->setHitTestable(true);
    l->insert(l->baseRect_);
    if (l->config_.customBuilder)
        l->config_.customBuilder(*l);
    else if (!l->config_.noBody)
        l->buildDefaultBody();
    return l;
}

void Latchable::buildDefaultBody() {
    engine::FixtureDef fixture;
    fixture.density = config_.density;
    // A sensor reports overlaps without pushing the other body away, so the object can lie on top
    // of a latch.
    fixture.isSensor = true;
    fixture.filter = config_.collisionFilter;
    fixture.shape = config_.shape;
    if (fixture.shape.empty()) {
        const engine::Bounds b = boundsIn(engine::Matrix{});
        // Nothing to hold (a group of no size): no body, rather than a shape physics refuses.
        if (!(b.xMax > b.xMin && b.yMax > b.yMin)) return;
        // The four corners of the bounding box in the object's own coordinates. Bounds from -50 to
        // 50 across and -20 to 20 down give -50,-20, 50,-20, 50,20, -50,20.
        fixture.shape = {b.xMin, b.yMin, b.xMax, b.yMin, b.xMax, b.yMax, b.xMin, b.yMax};
    }
    engine::BodyDef def;
    def.fixtures = {fixture};
    // No gravity and strong damping bring the body to rest when no joint pulls it, and the fixed
    // rotation keeps it upright.
    def.gravityScale = 0;
    def.isFixedRotation = true;
    def.linearDamping = 22;
    (void)app_.get<engine::PhysicsWorld>().addBody(*this, def);
}

// ---- life cycle ----

void Latchable::gameObject_onStart(const Args& args) {
    // The first argument may be absent, nil or a boolean. Anything else throws before a listener
    // is attached, so a failed start leaves no touch or collision handler of this call behind.
    const Value active = args.empty() ? Value() : args[0];
    if (active.isBool()) {
        if (configVL(app_).debug) {
            app_.console().print(
                "VLLatchable : WARNING : DEPRECATED - passing the 'active' flag in VLLatchable gameObject_start is "
                "deprecated. Always set the active status with setLatchControlsActive(true) or "
                "setLatchControlsActive(false) instead.");
            app_.console().print("stack traceback:\n\t[C++]: in VLLatchable:gameObject_start");
        }
    } else if (!active.isNil()) {
        throw Error("VLLatchable : ERROR - onStart received non-nil, non-boolean parameter '" + active.toString() +
                    "' in its second parameter 'active'.");
    }
    listenToTouches();
    // The listeners hold a weak pointer, since a shared one stored within the object's own
    // handlers would keep it alive for good.
    std::weak_ptr<Latchable> weak = std::static_pointer_cast<Latchable>(engine::Group::shared_from_this());
    collisions_ = on<engine::CollisionEvent>(weak, [weak](const engine::CollisionEvent& e) {
        if (auto l = weak.lock()) l->collision(e);
        return false;
    });
    // A missing argument counts as false here, so controls switched on before the start are
    // switched off again. Call setLatchControlsActive(true) after the start.
    setLatchControlsActive(active == Value(true));
    GameObject::gameObject_onStart(args);
}

// Drops both joints, the touch focus and the listeners. The latch counts and the current latch are
// not cleared, so a later start begins with them.
void Latchable::gameObject_onStop(const Args& args) {
    GameObject::gameObject_onStop(args);
    setLatchControlsActive(false);
    collisions_.disconnect();
    finishTouch();
    touches_.disconnect();
}

void Latchable::listenToTouches() {
    std::weak_ptr<Latchable> weak = std::static_pointer_cast<Latchable>(engine::Group::shared_from_this());
    touches_ = on<engine::TouchEvent>(weak, [weak](const engine::TouchEvent& e) {
        auto l = weak.lock();
        return l && l->touch(e);
    });
}

// ---- controls and joints ----

void Latchable::setLatchControlsActive(bool active) {
    active_ = active;
    if (!active_) {
        finishTouch();
        deleteJoint(latchJoint_);
    }
}

// Takes the member by reference so that the member itself is emptied, which makes a second call
// harmless and lets other code test the pointer.
void Latchable::deleteJoint(std::shared_ptr<engine::TouchJoint>& joint) {
    if (!joint) return;
    joint->remove();
    joint.reset();
}

// Ends a drag without choosing a latch, and may be called when no drag runs. The focus is released
// for the stored touch id, and the latch joint stays.
void Latchable::finishTouch() {
    if (focused_) {
        app_.get<engine::Display>().stage()->setFocus(nullptr, *focused_);
        focused_.reset();
    }
    deleteJoint(dragJoint_);
}

void Latchable::deleteJoints() {
    finishTouch();
    deleteJoint(latchJoint_);
}

// Answers null when the object has no live body, as with `noBody` or an empty bounding box.
// Callers must test the result before setting a target.
std::shared_ptr<engine::TouchJoint> Latchable::newJoint(double x, double y) {
    auto body = engine::PhysicsWorld::bodyOf(*this);
    if (!body || !body->exists()) return nullptr;
    auto joint = app_.get<engine::PhysicsWorld>().newTouchJoint(*body, x, y);
    config_.jointConfigurer(*joint);
    return joint;
}

// ---- latches ----

bool Latchable::usable(const engine::DisplayObject* latch) { return latch && !latch->isRemoved(); }

bool Latchable::accepts(const engine::DisplayObject& latch) const {
    const auto type = latchTypeOf(latch);
    return type && config_.latchesTo.count(*type) > 0;
}

int Latchable::latchReferenceCount(const engine::DisplayObject& latch) const {
    for (const auto& [weak, count] : latches_)
        if (weak.lock().get() == &latch) return count;
    // Zero stands for a latch without an entry, which lets the increment below start from it.
    return 0;
}

// Entries whose object is gone are dropped first. A count of zero or less removes the entry or
// adds none, so what is stored is at least 1 and being listed means being in reach or set by hand.
void Latchable::setLatchReferenceCount(engine::DisplayObject& latch, int count) {
    std::erase_if(latches_, [](const auto& entry) { return entry.first.expired(); });
    for (auto it = latches_.begin(); it != latches_.end(); ++it)
        if (it->first.lock().get() == &latch) {
            if (count <= 0)
                latches_.erase(it);
            else
                it->second = count;
            return;
        }
    if (count > 0) latches_.emplace_back(latch.self(), count);
}

// Counting handles a latch touched through several contacts: two begins and one end leave 1, so it
// remains a candidate until the second end.
void Latchable::incrementLatchReferenceCount(engine::DisplayObject& latch, int increment) {
    setLatchReferenceCount(latch, latchReferenceCount(latch) + increment);
}

// The result holds raw pointers and does not keep the latches alive, so use it at once and do not
// store it.
std::vector<std::pair<engine::DisplayObject*, int>> Latchable::latches() const {
    std::vector<std::pair<engine::DisplayObject*, int>> out;
    for (const auto& [weak, count] : latches_)
        if (auto l = weak.lock()) out.emplace_back(l.get(), count);
    return out;
}

engine::DisplayObject* Latchable::currentLatch() const { return current_.lock().get(); }

// Picks the nearest listed latch that is not removed, not full and not the current one, and falls
// back to the current latch when there is none. That fallback is not tested for removal here;
// latchTo does it.
engine::DisplayObject* Latchable::getPreferredLatch() {
    engine::DisplayObject* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& [latch, count] : latches()) {
        if (!usable(latch) || latch == currentLatch() || latch == this) continue;
        if (latch->getField(Value("latchFull")) == Value(true)) continue;
        // The distance is the sum of both axis offsets, not the straight line. Offsets of 30 and
        // 40 count 70 and lose to 60 and 0, although the straight line is 50 against 60. On a tie
        // the latch listed first wins.
        const double d = std::fabs(latch->x() - trueX()) + std::fabs(latch->y() - trueY());
        if (d < bestDistance) best = latch, bestDistance = d;
    }
    return best ? best : currentLatch();
}

// Records the latch without moving the object. Null clears the record and releases the joint,
// while a removed latch, the current one or the object itself changes nothing.
void Latchable::setCurrentLatch(engine::DisplayObject* latch) {
    if (!latch) {
        current_.reset();
        deleteJoint(latchJoint_);
        return;
    }
    if (!usable(latch) || latch == currentLatch() || latch == this) return;
    current_ = latch->self();
    // Gives the latch an entry even when no collision brought it in. The previous current latch
    // keeps its own entry.
    setLatchReferenceCount(*latch, 1);
}

void Latchable::cleanLatches() {
    const engine::DisplayObject* current = currentLatch();
    std::erase_if(latches_, [&](const auto& entry) {
        auto l = entry.first.lock();
        if (!l) return true;
        // The current latch stays listed even when it is full or its type is no longer accepted,
        // so this test must come before the one below.
        if (l.get() == current) return false;
        return l->getField(Value("latchFull")) == Value(true) || !accepts(*l);
    });
}

// Does nothing during a drag, and with inactive controls just records the latch. Otherwise it
// starts the pull and the watch on it, or with a null latch goes straight to the end of travel, so
// onLatch and onDidLatch still run.
void Latchable::latchTo(engine::DisplayObject* latch) {
    if (!focused_) setCurrentLatch(latch);
    if (!active_ || focused_) return;
    deleteJoint(latchJoint_);
    finishTouch();
    touches_.disconnect();  // no touches while it travels
    std::weak_ptr<engine::DisplayObject> weakLatch;
    if (latch) weakLatch = latch->self();
    if (usable(latch)) {
        // The joint grips the object at its present position and gets the latch as its target,
        // which pulls it the whole way. Without a body there is no joint, and the first check
        // finds no speed and ends the travel.
        latchJoint_ = newJoint(trueX(), trueY());
        if (latchJoint_) latchJoint_->setTarget(latch->x(), latch->y());
        if (config_.onLatch) config_.onLatch(*this, latch);
        // Measured after onLatch, so a callback that has already put the object on the latch leads
        // to the short end without speed checks.
        const double distance = std::fabs(latch->x() - trueX()) + std::fabs(latch->y() - trueY());
        if (distance == 0) return endTravelSoon(weakLatch);
        travelCheck(latch, 0, Config::kFirstCheckMs);
        return;
    }
    if (config_.onLatch) config_.onLatch(*this, nullptr);
    endTravelSoon(weakLatch);
}

// Touches were disconnected by latchTo, and endTravel is what connects them again. A path out of
// latchTo that skipped it would leave the object deaf to touches.
void Latchable::endTravelSoon(const std::weak_ptr<engine::DisplayObject>& latch) {
    std::weak_ptr<Latchable> weak = std::static_pointer_cast<Latchable>(engine::Group::shared_from_this());
    startTimer(std::string(kLatchTravelTimer), 0, [weak, latch](const TimerEvent&) {
        if (auto l = weak.lock()) l->endTravel(latch);
    });
}

// One timer per check, which then plans the next one, with the number of checks passed along. The
// travel ends when the latch is gone, when the body is slow or missing, or when the checks exceed
// kMaxChecks, so a blocked object cannot keep it going.
void Latchable::travelCheck(engine::DisplayObject* latch, int checks, double waitMs) {
    std::weak_ptr<engine::DisplayObject> weakLatch = latch->self();
    std::weak_ptr<Latchable> weak = std::static_pointer_cast<Latchable>(engine::Group::shared_from_this());
    startTimer(std::string(kLatchTravelTimer), waitMs, [weak, weakLatch, checks](const TimerEvent&) {
        auto l = weak.lock();
        if (!l) return;
        auto latch = weakLatch.lock();
        const int made = checks + 1;
        if (!usable(latch.get())) return l->endTravel(weakLatch);
        auto body = engine::PhysicsWorld::bodyOf(*l);
        const engine::PhysicsVec v = body ? body->linearVelocity() : engine::PhysicsVec{};
        if (std::fabs(v.x) + std::fabs(v.y) < Config::kStoppedSpeed || made > Config::kMaxChecks)
            return l->endTravel(weakLatch);
        const double dx = std::fabs(latch->x() - l->trueX()), dy = std::fabs(latch->y() - l->trueY());
        // The wait is estimated along the axis with more way left. With 120 to go in x, 30 in y
        // and an x speed of 300, it is kTravelTimeScale times 0.4.
        const bool alongX = dx >= dy;
        const double distance = alongX ? dx : dy, speed = std::fabs(alongX ? v.x : v.y);
        // The speed limit guards the division: at or below it the estimate would be huge or
        // undefined, so the next check comes with zero wait.
        const double next = speed > Config::kMinEstimateSpeed ? Config::kTravelTimeScale * distance / speed : 0;
        l->travelCheck(latch.get(), made, next);
    });
}

void Latchable::endTravel(const std::weak_ptr<engine::DisplayObject>& latch) {
    // Listening resumes before the callback. If onDidLatch starts another latchTo, that call
    // disconnects touches again; in the reverse order they would be live during the new travel.
    listenToTouches();
    if (config_.onDidLatch) config_.onDidLatch(*this, latch.lock().get());
}

// ---- events ----

void Latchable::collision(const engine::CollisionEvent& e) {
    if (!active_) return;
    // Called for collisions with objects of other kinds too, before the filter for latches below.
    if (config_.onCollision) config_.onCollision(*this, e);
    auto other = std::dynamic_pointer_cast<engine::DisplayObject>(e.other);
    if (!other || other.get() == this || !latchTypeOf(*other)) return;
    if (e.phase == engine::CollisionPhase::Began) {
        if (accepts(*other)) incrementLatchReferenceCount(*other, 1);
        if (config_.onHoverLatch) config_.onHoverLatch(*this, *other, e);
    } else {
        // Taken down without asking whether the type is accepted, so a latch whose type changed
        // while in contact is still released. For one that was not counted, the result of -1
        // stores nothing.
        incrementLatchReferenceCount(*other, -1);
        if (config_.onUnhoverLatch) config_.onUnhoverLatch(*this, *other, e);
    }
}

bool Latchable::touch(const engine::TouchEvent& e) {
    if (!active_) return false;
    if (config_.onTouch) config_.onTouch(*this, e);
    // Tested again because onTouch may have switched the controls off, and going on would then
    // create a joint on an inactive object.
    if (!active_) return false;
    engine::Stage& stage = *app_.get<engine::Display>().stage();
    if (e.phase == engine::TouchPhase::Began) {
        // A second finger takes the drag over: the first touch loses its focus, and its later
        // events no longer match `focused_`.
        if (focused_) stage.setFocus(nullptr, *focused_);
        focused_.reset();
        deleteJoint(dragJoint_);
        deleteJoint(latchJoint_);
        stage.setFocus(self(), e.id);
        focused_ = e.id;
        // Gripped at the touch point and not at the centre, so the object does not jump under the
        // finger.
        dragJoint_ = newJoint(e.x, e.y);
    } else if (focused_ && *focused_ == e.id) {
        if (e.phase == engine::TouchPhase::Moved) {
            if (dragJoint_) dragJoint_->setTarget(e.x, e.y);
        } else {
            // Reached for a phase other than began or moved, so a cancelled touch settles like an
            // ended one. The drag must be finished first, because latchTo returns early while
            // `focused_` is set.
            finishTouch();
            // With no other latch in reach this is the current one, so a dropped object travels
            // back to it. With neither, it stays where it was let go.
            if (auto* latch = getPreferredLatch()) latchTo(latch);
        }
    }
    return true;
}

void Latchable::bind(Binder<Latchable>& b) {
    using L = Latchable;
    // The dynamic face. Object arguments that are nil or of another kind arrive as null: latchTo
    // and setCurrentLatch treat that as no latch, and the two count methods ignore it.
    b.name("VLLatchable")
        .include<engine::Group>()
        .include<GameObject>()
        .method("setLatchControlsActive", [](L& l, const Value& active) { l.setLatchControlsActive(active == Value(true)); })
        .method("finishTouch", &L::finishTouch)
        .method("deleteJoints", &L::deleteJoints)
        .method("getPreferredLatch", [](L& l) { return l.getPreferredLatch() ? Value(l.getPreferredLatch()->self()) : Value(); })
        .method("latchTo", [](L& l, const Value& latch) { l.latchTo(displayOf(latch)); })
        .method("setCurrentLatch", [](L& l, const Value& latch) { l.setCurrentLatch(displayOf(latch)); })
        .method("cleanLatches", &L::cleanLatches)
        .method("setLatchReferenceCount",
                [](L& l, const std::shared_ptr<engine::DisplayObject>& latch, int count) {
                    if (latch) l.setLatchReferenceCount(*latch, count);
                })
        .method("incrementLatchReferenceCount",
                [](L& l, const std::shared_ptr<engine::DisplayObject>& latch, int increment) {
                    if (latch) l.incrementLatchReferenceCount(*latch, increment);
                })
        .property("latchControlsActive", &L::latchControlsActive)
        .property("latchesTo", [](const L& l) {
            // Built anew from the typed set, so writing to the returned table does not change
            // which latches are accepted.
            Value set = Value::table();
            for (const auto& type : l.latchesTo()) set.set(Value(type), true);
            return set;
        })
        .property("isFocused", [](const L& l) { return l.isFocused() ? Value(static_cast<double>(*l.isFocused())) : Value(); })
        .property("baseRect", &L::baseRect)
        .property("dragJoint", &L::dragJoint)
        .property("latchJoint", &L::latchJoint)
        .property("currentLatch", [](const L& l) { return l.currentLatch() ? Value(l.currentLatch()->self()) : Value(); })
        .property("latches", [](const L& l) {
            Value out = Value::table();
            for (const auto& [latch, count] : l.latches()) out.set(Value(latch->self()), count);
            return out;
        });
}

namespace {
// The "gameObject" part of a config record.
struct GameObjectPart {
    GameObjectCallbacks callbacks{};
    GameObjectNotifications notifications{};
    static void schema(Schema<GameObjectPart>& s) {
        s.field("callbacks", &GameObjectPart::callbacks).field("notifications", &GameObjectPart::notifications);
    }
};

Value selfOf(Latchable& l) { return Value(std::static_pointer_cast<engine::DisplayObject>(l.self())); }
Value latchValue(engine::DisplayObject* o) { return o ? Value(o->self()) : Value(); }
}  // namespace

void LatchableConfig::schema(Schema<LatchableConfig>& s) {
    using C = LatchableConfig;
    using F1 = std::function<void(const Value&)>;
    using F2 = std::function<void(const Value&, const Value&)>;
    using F3 = std::function<void(const Value&, const Value&, const Value&)>;
    s.field<GameObjectPart>("gameObject", [](C& c, GameObjectPart part) {
        // The nested record is flattened into the two members that create hands to addFeaturesTo.
        c.callbacks = std::move(part.callbacks);
        c.notifications = std::move(part.notifications);
    });
    // The latch types are the keys, a type counting while its value is true.
    s.field<TablePtr>("latchesTo", [](C& c, const TablePtr& set) {
        for (const auto& [type, on] : set->entries())
            if (on.truthy()) c.latchesTo.insert(type.isString() ? type.asString() : type.toString());
    });
    s.field("width", &C::width).field("height", &C::height).field("offsetX", &C::offsetX).field("offsetY", &C::offsetY);
    s.field("density", &C::density).field("shape", &C::shape).field("collisionFilter", &C::collisionFilter);
    // false: no body; a function builds it.
    s.field<std::variant<bool, F1>>("customBuilder", [](C& c, const std::variant<bool, F1>& v) {
        // True leaves both `noBody` and the builder unset, so the default body is built.
        if (const bool* flag = std::get_if<bool>(&v)) c.noBody = !*flag;
        else if (const F1& f = std::get<F1>(v)) c.customBuilder = [f](Latchable& l) { f(selfOf(l)); };
    });
    s.field<F1>("jointConfigurer", [](C& c, F1 f) {
        // The test matters: a wrapper around an empty function would itself count as set, and the
        // constructor would then not put the default configurer in. The hooks below rely on it in
        // the same way, since they are tested before they are called.
        if (f) c.jointConfigurer = [f](engine::TouchJoint& j) { f(Value(std::static_pointer_cast<Object>(j.shared_from_this()))); };
    });
    s.field<F2>("onCollision", [](C& c, F2 f) {
        if (f) c.onCollision = [f](Latchable& l, const engine::CollisionEvent& e) { f(selfOf(l), e.toValue()); };
    });
    for (const auto& hover : {std::pair{"onHoverLatch", &C::onHoverLatch}, std::pair{"onUnhoverLatch", &C::onUnhoverLatch}}) {
        // A copy of the member pointer for the setter, which is run when a record is read, after
        // this loop has ended.
        const auto slot = hover.second;
        s.field<F3>(hover.first, [slot](C& c, F3 f) {
            if (f)
                c.*slot = [f](Latchable& l, engine::DisplayObject& latch, const engine::CollisionEvent& e) {
                    f(selfOf(l), Value(latch.self()), e.toValue());
                };
        });
    }
    s.field<F2>("onTouch", [](C& c, F2 f) {
        if (f) c.onTouch = [f](Latchable& l, const engine::TouchEvent& e) { f(selfOf(l), e.toValue()); };
    });
    for (const auto& latch : {std::pair{"onLatch", &C::onLatch}, std::pair{"onDidLatch", &C::onDidLatch}}) {
        const auto slot = latch.second;
        s.field<F2>(latch.first, [slot](C& c, F2 f) {
            // A null latch reaches the callback as nil, which is how it learns that the object
            // settled on nothing.
            if (f) c.*slot = [f](Latchable& l, engine::DisplayObject* at) { f(selfOf(l), latchValue(at)); };
        });
    }
}

void LatchableModule::bind(Binder<LatchableModule>& b) {
    b.name("VLLatchable").function("new", [](engine::App& app, const Value& config, const Where& where) {
        // The caller's record, completed in place (a wrong-kind size replaced), is the latchable's
        // `config`.
        Value record = config.isTable() ? config : Value::table();
        // Read before the record is completed, so the zeros and empty tables filled in below do
        // not override the defaults of the typed config.
        LatchableConfig typed = schemaOf<LatchableConfig>().read(record, where);
        if (!record.get("gameObject").isTable()) record.set("gameObject", Value::table());
        if (!record.get("latchesTo").isTable()) record.set("latchesTo", Value::table());
        for (const char* key : {"width", "height", "offsetX", "offsetY"})
            if (!record.get(key).isNumber()) record.set(key, 0);
        auto latchable = Latchable::create(app, std::move(typed));
        // Set after create has returned, so a custom builder cannot read the `config` field yet.
        latchable->setField(Value("config"), record);
        return latchable;
    });
}

VL_REGISTER_MODULE(modules::VLLatchable, moduleValue<LatchableModule>);

}  // namespace vl
