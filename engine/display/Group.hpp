#pragma once
// engine::Group: a display object that holds and draws its children in order (index 0 first,
// the last child on top). Children are owned by the group; each child's parent() points back.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/DisplayObject.hpp"

namespace engine {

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
    // Removes a child as its removeSelf() does; false when it is not a child.
    bool remove(std::size_t index);
    bool remove(DisplayObject* child);

    // Children-anchored: the group's position names where its anchor fraction of the
    // children's bounding box lies (off by default: the position is the children's origin).
    bool anchorChildren() const { return anchorChildren_; }
    void setAnchorChildren(bool on) { anchorChildren_ = on; }

    Matrix localMatrix() const override;
    // The children's bounds in the group's own space; writes are ignored.
    double width() const override;
    double height() const override;
    bool setWidth(double) override { return false; }
    bool setHeight(double) override { return false; }
    Bounds boundsIn(const Matrix& toTarget) const override;
    bool containsLocal(double, double) const override { return false; }

protected:
    Group() = default;
    void markRemoved() override;
    void finalizeTree() override;

private:
    friend class DisplayObject;
    // Takes the child out of the list without marking it removed.
    void detach(DisplayObject* child);
    std::vector<DisplayObjectPtr> children_;
    bool anchorChildren_ = false;
};

using GroupPtr = std::shared_ptr<Group>;

}  // namespace engine
