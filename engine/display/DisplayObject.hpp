#pragma once
// engine::DisplayObject: the common base of everything in the display tree.
//
// Sections: paints and blend modes · DisplayObject (transform, size and bounds, tree,
// coordinates, paint, mask, events, numeric properties, physics host) · Group.
//
// Ownership: a parent group owns its children through std::shared_ptr; a child's parent()
// is a non-owning back pointer. Objects are made by the static create() functions of each
// kind and are always held by a shared_ptr. removeSelf() detaches the object (and its
// descendants), dispatches "finalize", drops its listeners, tells its physics body and marks
// it removed, so that holders of a shared or weak pointer can tell (isRemoved()).
//
// Local space: an object's geometry is expressed in its local space, whose origin is its
// anchor point (for a group: the space of its children). localMatrix() maps local space into
// the parent's space: translate(x, y) · rotate(rotation) · scale(xScale, yScale).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Events.hpp"
#include "engine/Value.hpp"
#include "engine/display/Geometry.hpp"
#include "engine/physics/BodyHost.hpp"
#include "engine/transition/PropertyTarget.hpp"

namespace engine {

class Group;
class Texture;
class Mask;

// ---- paints ----

enum class BlendMode { Normal, Add, Multiply, Screen };
// "normal", "add", "multiply", "screen"; nothing for another name.
std::optional<BlendMode> blendModeFromName(std::string_view name);
const char* blendModeName(BlendMode mode);

// How an image fill repeats beyond its texture: "clampToEdge", "repeat", "mirroredRepeat".
enum class WrapMode { ClampToEdge, Repeat, MirroredRepeat };
std::optional<WrapMode> wrapModeFromName(std::string_view name);
const char* wrapModeName(WrapMode mode);

// A two-colour linear gradient: `from` at the edge opposite `direction`, `to` at the edge the
// direction points to ("up": `from` at the bottom, `to` at the top; "down", "left", "right").
struct Gradient {
    Color from{1, 1, 1, 1};
    Color to{0, 0, 0, 1};
    std::string direction = "up";
};

// An image (or a sheet frame) filling a shape. Without scaling, the texture region covers the
// shape's box once; scaleX/scaleY shrink or grow it about the box centre (0.5 repeats it twice
// across when the wrap mode repeats), x/y shift it (fractions of the box), rotation turns it.
struct ImageFill {
    std::shared_ptr<Texture> texture;
    Box source;  // texture pixels of the region used
    double scaleX = 1, scaleY = 1;
    double x = 0, y = 0;
    double rotation = 0;  // degrees
    WrapMode wrapX = WrapMode::ClampToEdge, wrapY = WrapMode::ClampToEdge;
};

// What fills or strokes a shape: nothing, a colour, a gradient or an image.
using Paint = std::variant<std::monostate, Color, Gradient, ImageFill>;

// The texture pixels an image-like object draws and where (local space, content units).
struct TextureRegion {
    std::shared_ptr<Texture> texture;
    Box source;  // texture pixels
    Box dest;    // local space of the object
};

class DisplayObject : public vl::Object, public BodyHost, public PropertyTarget {
public:
    enum class Kind { Group, Rect, RoundedRect, Circle, Line, Polygon, Image, Sprite, Text };

    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;
    ~DisplayObject() override;

    virtual Kind kind() const = 0;
    // This object as a shared pointer (objects are always shared-owned).
    std::shared_ptr<DisplayObject> self();
    std::shared_ptr<const DisplayObject> self() const;

    // ---- transform ----
    double x() const { return x_; }
    double y() const { return y_; }
    // Writing x, y or rotation moves the object's physics body with it.
    void setX(double x);
    void setY(double y);
    void setPosition(double x, double y);
    void translate(double dx, double dy) { setPosition(x_ + dx, y_ + dy); }
    double xScale() const { return xScale_; }
    double yScale() const { return yScale_; }
    // A negative scale mirrors.
    void setXScale(double s) {
        xScale_ = s;
        geometryChanged();
    }
    void setYScale(double s) {
        yScale_ = s;
        geometryChanged();
    }
    void setScale(double sx, double sy) {
        xScale_ = sx;
        yScale_ = sy;
        geometryChanged();
    }
    // Degrees, clockwise on screen.
    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    void rotate(double deltaDegrees) { setRotation(rotation_ + deltaDegrees); }
    // Fractions of the object's box (0 = left/top, 1 = right/bottom); 0.5 by default. A group
    // uses them only when it anchors its children (Group::setAnchorChildren).
    double anchorX() const { return anchorX_; }
    double anchorY() const { return anchorY_; }
    void setAnchorX(double a) {
        anchorX_ = a;
        geometryChanged();
    }
    void setAnchorY(double a) {
        anchorY_ = a;
        geometryChanged();
    }
    void setAnchor(double ax, double ay) {
        anchorX_ = ax;
        anchorY_ = ay;
        geometryChanged();
    }
    // 0..1 (clamped); multiplies down the tree.
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    // A hidden object is not drawn and receives no touches, unless it is hit-testable.
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool isHitTestable() const { return hitTestable_; }
    void setHitTestable(bool h) { hitTestable_ = h; }

    // The local-to-parent matrix.
    virtual Matrix localMatrix() const;
    // The local-to-content matrix (through every ancestor; the stage's is the identity).
    Matrix worldMatrix() const;

    // ---- size and bounds ----
    // Unscaled size of the object's own box, content units. Writable on rectangles and
    // images; other kinds ignore writes (setWidth/setHeight return false).
    virtual double width() const;
    virtual double height() const;
    virtual bool setWidth(double w);
    virtual bool setHeight(double h);
    // Axis-aligned bounds in content coordinates; a group's is the union of its children's,
    // hidden ones included (an empty group: its origin).
    Bounds contentBounds() const;
    double contentWidth() const { return contentBounds().width(); }
    double contentHeight() const { return contentBounds().height(); }
    // Axis-aligned bounds of the geometry mapped by `toTarget` (local space → target space);
    // empty for an empty group.
    virtual Bounds boundsIn(const Matrix& toTarget) const;
    // Whether a part of the geometry mapped by `toTarget` touches `frame` (edges count): for
    // a group, whether one of its leaves' boxes does, found without the whole union. When it
    // does, boundsIn(toTarget) touches `frame` too; when it does not, the union still may.
    virtual bool partTouches(const Matrix& toTarget, const Bounds& frame) const;
    // The object's own box in local space (anchor at the origin).
    Bounds localBox() const;
    // Moves on with every change of what localMatrix() or boundsIn() read: the object's own
    // geometry, and for a group that keeps its children's bounds any change below it, and every
    // measuring of them. So a group whose bounds are kept (Group::keptChildrenBounds) at two
    // moments with one version has the same local matrix and children's bounds at both.
    std::uint64_t geometryVersion() const { return geometryVersion_; }

    // ---- tree ----
    // The parent group, nullptr at the root or when detached (non-owning).
    Group* parent() const { return parent_; }
    bool isRemoved() const { return removed_; }
    // Detaches from the parent, dispatches "finalize" (on this object, then its descendants),
    // removes the listeners and the physics body, and marks the object and its descendants
    // removed. Safe inside the object's own listeners. A second call does nothing.
    void removeSelf();
    // Moves to the top (last drawn) or the bottom of the parent's children.
    void toFront();
    void toBack();

    // ---- coordinates ----
    Point localToContent(double x, double y) const;
    // Nothing when the object's transform is singular (a zero scale).
    std::optional<Point> contentToLocal(double x, double y) const;

    // ---- paint ----
    // Shapes and texts default to a white fill; images tint with their fill colour.
    const Paint& fill() const { return fill_; }
    void setFill(Paint p) { fill_ = std::move(p); }
    // Fractions 0..1.
    void setFillColor(double r, double g, double b, double a = 1) { fill_ = Color{r, g, b, a}; }
    void setFillColor(double gray) { setFillColor(gray, gray, gray, 1); }
    const Paint& stroke() const { return stroke_; }
    void setStroke(Paint p) { stroke_ = std::move(p); }
    void setStrokeColor(double r, double g, double b, double a = 1) { stroke_ = Color{r, g, b, a}; }
    // Content units; 0 draws no stroke.
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double w) { strokeWidth_ = w < 0 ? 0 : w; }
    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode m) { blend_ = m; }
    // The texture pixels this object draws (images and sprites), nothing for other kinds.
    virtual std::optional<TextureRegion> textureRegion() const { return std::nullopt; }

    // ---- mask ----
    // The mask image clipping this object (a group: its children), nullptr when none.
    const std::shared_ptr<Mask>& mask() const { return mask_; }
    void setMask(std::shared_ptr<Mask> m) { mask_ = std::move(m); }
    // Placement of the mask's centre in local space, its scale and rotation (degrees).
    double maskX() const { return maskX_; }
    double maskY() const { return maskY_; }
    double maskScaleX() const { return maskScaleX_; }
    double maskScaleY() const { return maskScaleY_; }
    double maskRotation() const { return maskRotation_; }
    void setMaskX(double v) { maskX_ = v; }
    void setMaskY(double v) { maskY_ = v; }
    void setMaskScaleX(double v) { maskScaleX_ = v; }
    void setMaskScaleY(double v) { maskScaleY_ = v; }
    void setMaskRotation(double v) { maskRotation_ = v; }
    // Mask space (the mask image centred on its origin, content units) to content space.
    Matrix maskMatrix() const;

    // ---- events ----
    // Listeners per event name ("touch", "tap", "sprite", "collision", "finalize", ...); each
    // registration returns its connection. Adding to a removed object does nothing (the
    // connection is not connected), and removal ends every registration.
    Connection addEventListener(std::string_view name, ListenerFn fn);
    // Ended once `owner` is gone.
    Connection addEventListener(std::string_view name, std::weak_ptr<const void> owner, ListenerFn fn);
    Connection addEventListener(std::string_view name, std::weak_ptr<EventListenerObject> object);
    // A typed listener (TouchEvent, TapEvent, CollisionEvent): no record is made for it.
    template <TypedEvent E, class F>
    Connection on(F&& fn) {
        return removed_ ? Connection() : events_.on<E>(std::forward<F>(fn));
    }
    template <TypedEvent E, class F>
    Connection on(std::weak_ptr<const void> owner, F&& fn) {
        return removed_ ? Connection() : events_.on<E>(std::move(owner), std::forward<F>(fn));
    }
    bool removeEventListener(std::string_view name, const EventListenerObject* object);
    bool hasEventListener(std::string_view name) const { return events_.has(name); }
    // Whether any listener may hear this object (false: it has never had one).
    bool mayHaveListeners() const { return !events_.empty(); }
    // Delivers to this object's listeners of event.name, after setting event.target to this
    // object; true when one returned true. The object stays alive during the dispatch.
    bool dispatchEvent(const vl::Value& event);
    template <TypedEvent E>
    bool dispatchEvent(E& event) {
        EventPayload p(event);
        return dispatch(p);
    }
    // The same, stopping at the first listener that returns true (touch and tap delivery).
    bool dispatchUntilHandled(const vl::Value& event);
    // An event on its way (its target becomes this object).
    bool dispatch(EventPayload& payload, bool stopWhenHandled = false);

    // ---- numeric properties by name (PropertyTarget) ----
    // "x", "y", "xScale", "yScale", "rotation", "alpha", "width", "height", "anchorX",
    // "anchorY", "maskX", "maskY", "maskScaleX", "maskScaleY", "maskRotation", "strokeWidth",
    // and readable only "contentWidth", "contentHeight". A removed object has none.
    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    bool propertyTargetAlive() const override { return !removed_; }

    // ---- fields (vl::Object) ----
    // The numeric properties above by name, and the declared `isVisible`, `isHitTestable`,
    // `parent` and `contentBounds` {xMin, yMin, xMax, yMax} (read-only), `dispatchEvent`
    // (object, event); anything else is an ad-hoc field (`bodyId`, `buttons`, ...).
    VL_BOUND(DisplayObject);

    // ---- physics host (BodyHost) ----
    double hostX() const override { return x_; }
    double hostY() const override { return y_; }
    double hostRotation() const override { return rotation_; }
    void setTransformFromBody(double x, double y, double rotationDegrees) override;
    bool hostRemoved() const override { return removed_; }
    vl::ObjectPtr hostObject() override;
    bool hostDispatch(CollisionEvent& event) override { return dispatchEvent(event); }
    bool hostListens(std::string_view name) const override { return events_.has(name); }
    void setBodyLink(std::shared_ptr<BodyLink> link) override { body_ = std::move(link); }
    std::shared_ptr<BodyLink> bodyLink() const override { return body_; }
    BodyLink* bodyLinkPtr() const override { return body_.get(); }

    // ---- hit testing ----
    // True when the local point lies on the object's geometry (groups: never by themselves).
    virtual bool containsLocal(double x, double y) const;

protected:
    DisplayObject();
    vl::Value ownField(std::string_view name) const override;
    bool setOwnField(std::string_view name, const vl::Value& value) override;
    // Kind-specific numeric properties, asked before the common ones.
    virtual std::optional<double> extraProperty(std::string_view name) const;
    virtual bool setExtraProperty(std::string_view name, double value);
    // Detaching and marking, without finalize (Group overrides to reach its children).
    virtual void markRemoved();
    // Called on the object and every descendant in removal, before marking: dispatches
    // "finalize" (Group overrides to reach its children).
    virtual void finalizeTree();
    void notifyMoved();
    // Tells the groups above that this object's box, or where it lies in its parent, changed:
    // each measures its children again when next asked (Group::childrenBounds). Every setter of
    // a geometry that boundsIn() or localMatrix() reads calls it, subclasses' own included.
    inline void geometryChanged() const;

private:
    friend class Group;
    Group* parent_ = nullptr;
    bool removed_ = false;
    double x_ = 0, y_ = 0, xScale_ = 1, yScale_ = 1, rotation_ = 0;
    mutable double trigRotation_ = 0, trigCos_ = 1, trigSin_ = 0;  // of the last rotation used
    mutable std::uint64_t geometryVersion_ = 0;
    double anchorX_ = 0.5, anchorY_ = 0.5;
    double alpha_ = 1;
    bool visible_ = true, hitTestable_ = false;
    Paint fill_ = Color{1, 1, 1, 1};
    Paint stroke_;
    double strokeWidth_ = 0;
    BlendMode blend_ = BlendMode::Normal;
    std::shared_ptr<Mask> mask_;
    double maskX_ = 0, maskY_ = 0, maskScaleX_ = 1, maskScaleY_ = 1, maskRotation_ = 0;
    EventDispatcher events_;
    std::shared_ptr<BodyLink> body_;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

// The kind's printed name: "group", "rect", "roundedRect", "circle", "line", "polygon",
// "image", "sprite", "text".
const char* kindName(DisplayObject::Kind kind);

// ---- Group ----

// engine::Group: a display object that holds and draws its children in order (index 0 first,
// the last child on top). Children are owned by the group; each child's parent() points back.
// Declared with DisplayObject because the two keep one link together: the child's parent()
// and the group's list of children. The list's room comes from the lists of groups that went
// when one fits (Group.cpp), so a tree that streams groups through (a scrolling level's
// sections and pickups) allocates no children storage once a few have gone.
class Group : public DisplayObject {
public:
    static std::shared_ptr<Group> create();
    // Children that others still hold lose their parent.
    ~Group() override;
    Kind kind() const override { return Kind::Group; }
    std::string typeName() const override { return "group"; }
    // A display object's fields and `numChildren`.
    VL_BOUND(Group);

    std::size_t numChildren() const { return children_.size(); }
    // The child at 0-based `index` (0 = bottom); nullptr when out of range.
    DisplayObjectPtr child(std::size_t index) const;
    // Children in draw order (the last on top).
    const std::vector<DisplayObjectPtr>& children() const { return children_; }
    std::optional<std::size_t> indexOf(const DisplayObject* child) const;

    // Inserts on top. A child of another group (or of this one) moves here; its local x and y
    // stay as they are. Raises vl::Error for a removed object, a removed group, or a group
    // inserted into itself or one of its descendants.
    void insert(DisplayObjectPtr child);
    // Inserts at the 0-based `index` (clamped to 0..numChildren; 0 = bottom).
    void insert(std::size_t index, DisplayObjectPtr child);
    // Room for `count` children in all, for a group that is about to be filled.
    void reserveChildren(std::size_t count) {
        if (children_.capacity() < count) growChildren(count, count);
    }
    // Removes a child as its removeSelf() does; false when it is not a child.
    bool remove(std::size_t index);
    bool remove(DisplayObject* child);

    // Children-anchored: the group's position names where its anchor fraction of the
    // children's bounding box lies (off by default: the position is the children's origin).
    bool anchorChildren() const { return anchorChildren_; }
    void setAnchorChildren(bool on) {
        anchorChildren_ = on;
        geometryChanged();
    }

    // The children's bounds in the group's own space, boundsIn(Matrix{}) to the bit, measured
    // when first asked after a change below the group and kept until the next: what a
    // children-anchored group's matrix, width() and height() read.
    const Bounds& childrenBounds() const;
    // The same when kept, without measuring: nullptr after a change below not measured since.
    const Bounds* keptChildrenBounds() const { return boundsKept_ ? &childrenBounds() : nullptr; }

    Matrix localMatrix() const override;
    // The children's bounds in the group's own space; writes are ignored.
    double width() const override;
    double height() const override;
    bool setWidth(double) override { return false; }
    bool setHeight(double) override { return false; }
    Bounds boundsIn(const Matrix& toTarget) const override;
    // (A subclass that changes boundsIn changes this alike.)
    bool partTouches(const Matrix& toTarget, const Bounds& frame) const override;
    bool containsLocal(double, double) const override { return false; }

protected:
    Group() = default;
    void markRemoved() override;
    void finalizeTree() override;

private:
    friend class DisplayObject;
    // Takes the child out of the list without marking it removed.
    void detach(DisplayObject* child);
    // Gives the children's list room for `count` at least, keeping the children in order: the
    // room of a list a group let go when one has it (Group.cpp), else new room for `fresh`.
    void growChildren(std::size_t count, std::size_t fresh);
    // Something below changed: the kept bounds of this group and of the groups above go.
    // The walk stops at a group that already told the groups above since it was last measured
    // with them (they have nothing kept then: see Group.cpp).
    void childrenChanged() {
        for (Group* g = this; g; g = g->parent_) {
            ++g->geometryVersion_;
            g->boundsKept_ = false;
            if (g->aboveTold_) return;
            g->aboveTold_ = true;
        }
    }
    std::vector<DisplayObjectPtr> children_;
    bool anchorChildren_ = false;
    mutable bool boundsKept_ = false;  // bounds_ holds the children's bounds
    mutable bool aboveTold_ = false;   // the groups above were told of a change since this one was measured
    mutable Bounds bounds_;
    mutable std::size_t touchHint_ = 0;  // the child that touched in the last partTouches
};

inline void DisplayObject::geometryChanged() const {
    ++geometryVersion_;
    if (parent_) parent_->childrenChanged();
}

using GroupPtr = std::shared_ptr<Group>;

}  // namespace engine
