/*
 * Keeps a display object's transform, tree links, listeners and physics body in step. Geometry
 * setters store the value and advance the geometry version so the groups above measure again;
 * those for position and rotation then tell the body. Matrices are composed on demand up the
 * parent chain, and bounds, coordinates and masks build on them. Access by name ends in the same
 * getters and setters. Removal detaches, then finalizes, then marks, and from then on new
 * listeners and numeric properties are refused.
 */
#include "engine/display/DisplayObject.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// ---- names ----

std::optional<BlendMode> blendModeFromName(std::string_view name) {
    // The match is exact and case-sensitive, so "Add" gives nothing and the caller must handle
    // that.
    if (name == "normal") return BlendMode::Normal;
    if (name == "add") return BlendMode::Add;
    if (name == "multiply") return BlendMode::Multiply;
    if (name == "screen") return BlendMode::Screen;
    return std::nullopt;
}

const char* blendModeName(BlendMode mode) {
    switch (mode) {
        case BlendMode::Normal: return "normal";
        case BlendMode::Add: return "add";
        case BlendMode::Multiply: return "multiply";
        case BlendMode::Screen: return "screen";
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point here when a mode is added.
    return "normal";
}

std::optional<WrapMode> wrapModeFromName(std::string_view name) {
    if (name == "clampToEdge") return WrapMode::ClampToEdge;
    if (name == "repeat") return WrapMode::Repeat;
    if (name == "mirroredRepeat") return WrapMode::MirroredRepeat;
    return std::nullopt;
}

const char* wrapModeName(WrapMode mode) {
    switch (mode) {
        case WrapMode::ClampToEdge: return "clampToEdge";
        case WrapMode::Repeat: return "repeat";
        case WrapMode::MirroredRepeat: return "mirroredRepeat";
    }
    return "clampToEdge";
}

const char* kindName(DisplayObject::Kind kind) {
    switch (kind) {
        case DisplayObject::Kind::Group: return "group";
        case DisplayObject::Kind::Rect: return "rect";
        case DisplayObject::Kind::RoundedRect: return "roundedRect";
        case DisplayObject::Kind::Circle: return "circle";
        case DisplayObject::Kind::Line: return "line";
        case DisplayObject::Kind::Polygon: return "polygon";
        case DisplayObject::Kind::Image: return "image";
        case DisplayObject::Kind::Sprite: return "sprite";
        case DisplayObject::Kind::Text: return "text";
    }
    return "displayObject";
}

// ---- life ----

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

std::shared_ptr<DisplayObject> DisplayObject::self() {
    // shared_from_this() throws when no shared_ptr owns the object, so self(), and with it
    // dispatch and removal, must not be used from a constructor or destructor.
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
}

std::shared_ptr<const DisplayObject> DisplayObject::self() const {
    return std::static_pointer_cast<const DisplayObject>(shared_from_this());
}

// ---- transform ----

void DisplayObject::notifyMoved() {
    if (body_ && !removed_) body_->hostMoved();
}

void DisplayObject::setX(double x) {
    x_ = x;
    geometryChanged();
    notifyMoved();
}

void DisplayObject::setY(double y) {
    y_ = y;
    geometryChanged();
    notifyMoved();
}

// Stores both coordinates before telling the body, which so hears once of the final place; setX()
// followed by setY() would tell it twice, first with the old y.
void DisplayObject::setPosition(double x, double y) {
    x_ = x;
    y_ = y;
    geometryChanged();
    notifyMoved();
}

void DisplayObject::setRotation(double degrees) {
    rotation_ = degrees;
    geometryChanged();
    notifyMoved();
}

// NaN is replaced first because std::clamp would pass it through, both its comparisons being
// false. 1.5 becomes 1 and -0.2 becomes 0.
void DisplayObject::setAlpha(double a) { alpha_ = std::clamp(std::isnan(a) ? 0.0 : a, 0.0, 1.0); }

// Leaves out notifyMoved(), so a movement that came from the body is not reported back to it. The
// groups above are still told that their bounds changed.
void DisplayObject::setTransformFromBody(double x, double y, double rotationDegrees) {
    x_ = x;
    y_ = y;
    rotation_ = rotationDegrees;
    geometryChanged();
}

Matrix DisplayObject::localMatrix() const {
    // translate · rotate · scale, written out; the sine and cosine are kept per rotation.
    if (rotation_ != trigRotation_) {
        // The kept values start as cosine 1 and sine 0 for rotation 0, so an object that was never
        // turned does not get here.
        const Matrix r = Matrix::rotation(rotation_);
        trigCos_ = r.a;
        trigSin_ = r.b;
        trigRotation_ = rotation_;
    }
    // Scale applies along the object's own axes, before the turn: with cosine 0, sine 1 and scales
    // 2 and 3 the first four entries are 0, 2, -3, 0.
    return Matrix{trigCos_ * xScale_, trigSin_ * xScale_, -trigSin_ * yScale_, trigCos_ * yScale_, x_, y_};
}

Matrix DisplayObject::worldMatrix() const {
    Matrix m = localMatrix();
    // Each ancestor multiplies from the left, so a point passes through the object's own transform
    // first and the root's last. Swapping the factors would apply the parents' transforms in local
    // space.
    for (const Group* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

// ---- size and bounds ----

double DisplayObject::width() const { return 0; }
double DisplayObject::height() const { return 0; }
// The refusal reaches setProperty(), which returns this result, so writing "width" by name fails
// for a kind that does not override the setter.
bool DisplayObject::setWidth(double) { return false; }
bool DisplayObject::setHeight(double) { return false; }

Bounds DisplayObject::localBox() const {
    const double w = width(), h = height();
    // The anchor is the origin: width 100 with anchor 0.5 spans -50 to 50, with anchor 0 it spans
    // 0 to 100.
    return Bounds::of(-anchorX_ * w, -anchorY_ * h, (1 - anchorX_) * w, (1 - anchorY_) * h);
}

Bounds DisplayObject::boundsIn(const Matrix& toTarget) const { return localBox().transformed(toTarget); }

bool DisplayObject::partTouches(const Matrix& toTarget, const Bounds& frame) const {
    const Bounds b = boundsIn(toTarget);
    // The comparisons are strict, so a box ending at x = 10 touches a frame starting at 10.
    return !b.empty() && !(frame.xMin > b.xMax || frame.xMax < b.xMin || frame.yMin > b.yMax || frame.yMax < b.yMin);
}

Bounds DisplayObject::contentBounds() const {
    const Matrix world = worldMatrix();
    Bounds b = boundsIn(world);
    if (b.empty()) {
        // An empty group: its origin.
        const Point o = world.apply(0, 0);
        b.add(o);
    }
    return b;
}

bool DisplayObject::containsLocal(double x, double y) const { return localBox().contains(x, y); }

// ---- tree ----

void DisplayObject::finalizeTree() {
    // The event record is built just when someone listens, which keeps the removal of large trees
    // cheap.
    if (events_.has("finalize")) {
        vl::Value e = makeEvent("finalize");
        dispatchEvent(e);
    }
}

void DisplayObject::markRemoved() {
    // Set before the listeners and the body are let go, so code that runs meanwhile already sees a
    // removed object and cannot add listeners to it.
    removed_ = true;
    events_.clear();
    // The body goes with its object; the link is dropped so the object reads as body-less.
    if (auto link = std::move(body_)) link->hostRemoved();
}

void DisplayObject::removeSelf() {
    if (removed_) return;
    // Keeps this object alive while it is taken apart (its parent may hold the last owner).
    auto keep = self();
    if (parent_) parent_->detach(this);
    // Must come before markRemoved(), which clears the listeners and makes getProperty() answer
    // nothing; a "finalize" listener can still read the object's x or width.
    finalizeTree();
    markRemoved();
}

void DisplayObject::toFront() {
    if (!parent_) return;
    auto keep = self();
    // The parent is saved before detach() and set again at the end, because the object goes
    // straight into children_ and not through insert(). With children A, B, C, moving A gives B,
    // C, A.
    Group* p = parent_;
    p->detach(this);
    p->children_.push_back(keep);
    parent_ = p;
}

void DisplayObject::toBack() {
    if (!parent_) return;
    auto keep = self();
    Group* p = parent_;
    p->detach(this);
    // Shifts the other children up by one, so the cost grows with their number: with A, B, C,
    // moving C gives C, A, B.
    p->children_.insert(p->children_.begin(), keep);
    parent_ = p;
}

// ---- coordinates ----

Point DisplayObject::localToContent(double x, double y) const { return worldMatrix().apply(x, y); }

std::optional<Point> DisplayObject::contentToLocal(double x, double y) const {
    // Inverts the matrix of the whole chain, so a zero scale in an ancestor counts as much as the
    // object's own.
    auto inv = worldMatrix().inverse();
    if (!inv) return std::nullopt;
    return inv->apply(x, y);
}

Matrix DisplayObject::maskMatrix() const {
    // Read from right to left, a mask point is scaled, turned and shifted within local space, then
    // carried to content space. The mask therefore follows the object's own movement, and a
    // rotation of 0 skips one product.
    Matrix m = worldMatrix() * Matrix::translation(maskX_, maskY_);
    if (maskRotation_ != 0) m = m * Matrix::rotation(maskRotation_);
    return m * Matrix::scaling(maskScaleX_, maskScaleY_);
}

// ---- events ----

Connection DisplayObject::addEventListener(std::string_view name, ListenerFn fn) {
    if (removed_) return {};
    return events_.add(name, std::move(fn));
}

Connection DisplayObject::addEventListener(std::string_view name, std::weak_ptr<const void> owner, ListenerFn fn) {
    if (removed_) return {};
    return events_.add(name, std::move(owner), std::move(fn));
}

Connection DisplayObject::addEventListener(std::string_view name, std::weak_ptr<EventListenerObject> object) {
    if (removed_) return {};
    return events_.add(name, std::move(object));
}

bool DisplayObject::removeEventListener(std::string_view name, const EventListenerObject* object) {
    return events_.remove(name, object);
}

bool DisplayObject::dispatch(EventPayload& payload, bool stopWhenHandled) {
    // A listener may drop the last other owner; this pointer keeps events_ alive until the
    // dispatch has returned.
    auto keep = self();
    payload.setTarget(keep);
    return events_.dispatch(payload, stopWhenHandled);
}

bool DisplayObject::dispatchEvent(const vl::Value& event) {
    EventPayload p(event);
    return dispatch(p);
}

bool DisplayObject::dispatchUntilHandled(const vl::Value& event) {
    EventPayload p(event);
    return dispatch(p, true);
}

vl::ObjectPtr DisplayObject::hostObject() { return self(); }

// ---- numeric properties ----

std::optional<double> DisplayObject::extraProperty(std::string_view) const { return std::nullopt; }
bool DisplayObject::setExtraProperty(std::string_view, double) { return false; }

std::optional<double> DisplayObject::getProperty(std::string_view n) const {
    if (removed_) return std::nullopt;
    // Asked first, so a kind can add names or answer a common one in its own way; setProperty()
    // keeps the same order.
    if (auto v = extraProperty(n)) return v;
    if (n == "x") return x_;
    if (n == "y") return y_;
    if (n == "xScale") return xScale_;
    if (n == "yScale") return yScale_;
    if (n == "rotation") return rotation_;
    if (n == "alpha") return alpha_;
    if (n == "width") return width();
    if (n == "height") return height();
    if (n == "anchorX") return anchorX_;
    if (n == "anchorY") return anchorY_;
    if (n == "maskX") return maskX_;
    if (n == "maskY") return maskY_;
    if (n == "maskScaleX") return maskScaleX_;
    if (n == "maskScaleY") return maskScaleY_;
    if (n == "maskRotation") return maskRotation_;
    if (n == "strokeWidth") return strokeWidth_;
    if (n == "contentWidth") return contentWidth();
    if (n == "contentHeight") return contentHeight();
    return std::nullopt;
}

bool DisplayObject::setProperty(std::string_view n, double v) {
    if (removed_) return false;
    if (setExtraProperty(n, v)) return true;
    // Uses the setters so that values written by name also get the clamping, the bounds update and
    // the body's notice. The mask fields enter none of these and are stored directly.
    // "contentWidth" and "contentHeight" are missing here, so writing them returns false.
    if (n == "x") setX(v);
    else if (n == "y") setY(v);
    else if (n == "xScale") setXScale(v);
    else if (n == "yScale") setYScale(v);
    else if (n == "rotation") setRotation(v);
    else if (n == "alpha") setAlpha(v);
    else if (n == "width") return setWidth(v);
    else if (n == "height") return setHeight(v);
    else if (n == "anchorX") setAnchorX(v);
    else if (n == "anchorY") setAnchorY(v);
    else if (n == "maskX") maskX_ = v;
    else if (n == "maskY") maskY_ = v;
    else if (n == "maskScaleX") maskScaleX_ = v;
    else if (n == "maskScaleY") maskScaleY_ = v;
    else if (n == "maskRotation") maskRotation_ = v;
    else if (n == "strokeWidth") setStrokeWidth(v);
    else return false;
    return true;
}

// ---- fields ----

vl::Value DisplayObject::ownField(std::string_view name) const {
    auto n = getProperty(name);
    return n ? vl::Value(*n) : vl::Value();
}

bool DisplayObject::setOwnField(std::string_view name, const vl::Value& value) {
    // getProperty() doubles as the test for a known name: a string written to "x" throws below,
    // while an unknown name returns false whatever its value. On a removed object no name is
    // known.
    if (!getProperty(name)) return false;
    if (!value.isNumber())
        throw vl::Error("ERROR : " + typeName() + " : field '" + std::string(name) + "' expected number, got " +
                        std::string(vl::kindOf(value)));
    return setProperty(name, value.asNumber());
}

void DisplayObject::bind(vl::Binder<DisplayObject>& b) {
    b.name("display object")
        .property("isVisible", &DisplayObject::isVisible, &DisplayObject::setVisible)
        .property("isHitTestable", &DisplayObject::isHitTestable, &DisplayObject::setHitTestable)
        .property("parent", [](const DisplayObject& o) { return o.parent() ? vl::Value(o.parent()->self()) : vl::Value(); })
        .property("contentBounds",
                  [](const DisplayObject& o) {
                      // Measured on each read and copied into a new record, so a record kept by
                      // the reader does not follow later moves.
                      const Bounds b = o.contentBounds();
                      return vl::Value::record({{"xMin", b.xMin}, {"yMin", b.yMin}, {"xMax", b.xMax}, {"yMax", b.yMax}});
                  })
        .method("dispatchEvent", [](DisplayObject& o, const vl::Value& event) { return o.dispatchEvent(event); });
}

}  // namespace engine
