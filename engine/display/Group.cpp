#include "engine/display/Group.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Error.hpp"

namespace engine {

namespace {

// The emptied children lists of groups that went, their room kept for the groups filled next.
// Lists are kept by room in classes of powers of two (1, 2–3, 4–7, ... 32–63), at most
// kPerClass in each, in place (keeping one allocates nothing); a longer list, or one that finds
// its class full, is let go. One store a thread: display trees belong to the thread that made
// them. Groups that go after the store (at the thread's end) let their lists go.
class GroupSpareChildren {
public:
    using List = std::vector<DisplayObjectPtr>;
    static constexpr std::size_t kClasses = 6;
    static constexpr std::size_t kPerClass = 32;

    ~GroupSpareChildren() { gone = true; }

    // The store of this thread, nullptr once it went.
    static GroupSpareChildren* get() {
        if (gone) return nullptr;
        thread_local GroupSpareChildren store;
        return &store;
    }

    // Moves into the empty `into` the kept list with the least room of at least `count`.
    bool take(std::size_t count, List& into) {
        for (std::size_t k = classOf(count); k < kClasses; ++k) {
            Class& c = classes_[k];
            std::size_t best = c.count;
            for (std::size_t i = 0; i < c.count; ++i)
                if (c.lists[i].capacity() >= count && (best == c.count || c.lists[i].capacity() < c.lists[best].capacity()))
                    best = i;
            if (best == c.count) continue;
            into = std::move(c.lists[best]);
            if (best != --c.count) c.lists[best] = std::move(c.lists[c.count]);
            return true;
        }
        return false;
    }

    // Keeps the room of the empty `list` when its class has a place.
    void keep(List& list) {
        if (list.capacity() == 0) return;
        const std::size_t k = classOf(list.capacity());
        if (k >= kClasses || classes_[k].count == kPerClass) return;
        Class& c = classes_[k];
        c.lists[c.count++] = std::move(list);
    }

private:
    struct Class {
        std::array<List, kPerClass> lists;
        std::size_t count = 0;
    };
    // 0 for 1, 1 for 2–3, 2 for 4–7, ...
    static std::size_t classOf(std::size_t room) {
        std::size_t k = 0;
        while (room > 1) {
            room >>= 1;
            ++k;
        }
        return k;
    }
    static thread_local bool gone;
    std::array<Class, kClasses> classes_;
};

thread_local bool GroupSpareChildren::gone = false;

// Empties `list` (its children may go with it) and keeps its room for another group.
void groupLetGoChildren(GroupSpareChildren::List& list) {
    list.clear();
    if (GroupSpareChildren* store = GroupSpareChildren::get()) store->keep(list);
}

}  // namespace

std::shared_ptr<Group> Group::create() { return std::shared_ptr<Group>(new Group()); }

Group::~Group() {
    for (const auto& c : children_) c->parent_ = nullptr;
    groupLetGoChildren(children_);
}

void Group::growChildren(std::size_t count, std::size_t fresh) {
    GroupSpareChildren::List room;
    GroupSpareChildren* store = GroupSpareChildren::get();
    if (!store || !store->take(count, room)) room.reserve(std::max(count, fresh));
    room.insert(room.end(), std::make_move_iterator(children_.begin()), std::make_move_iterator(children_.end()));
    children_.swap(room);
    groupLetGoChildren(room);
}

DisplayObjectPtr Group::child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

std::optional<std::size_t> Group::indexOf(const DisplayObject* c) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == c) return i;
    return std::nullopt;
}

void Group::insert(DisplayObjectPtr c) { insert(children_.size(), std::move(c)); }

void Group::insert(std::size_t index, DisplayObjectPtr c) {
    if (!c) throw vl::Error("ERROR : display : insert - no object to insert");
    if (isRemoved()) throw vl::Error("ERROR : display : insert - the group was removed");
    if (c->isRemoved()) throw vl::Error("ERROR : display : insert - the object was removed");
    for (const DisplayObject* p = this; p; p = p->parent_)
        if (p == c.get()) throw vl::Error("ERROR : display : insert - a group cannot hold itself or an ancestor");
    const bool append = index >= children_.size();
    if (c->parent_) {
        Group* old = c->parent_;
        // Moving within this group: an index counted before the move shifts down by one.
        if (old == this) {
            auto at = indexOf(c.get());
            if (!append && at && *at < index) --index;
        }
        old->detach(c.get());
    }
    index = std::min(index, children_.size());
    if (children_.size() == children_.capacity())
        growChildren(children_.size() + 1, std::max<std::size_t>(1, 2 * children_.size()));
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), c);
    c->parent_ = this;
    childrenChanged();
}

bool Group::remove(std::size_t index) {
    if (index >= children_.size()) return false;
    DisplayObjectPtr c = children_[index];
    c->removeSelf();
    return true;
}

bool Group::remove(DisplayObject* c) {
    if (!c || c->parent_ != this) return false;
    c->removeSelf();
    return true;
}

void Group::detach(DisplayObject* c) {
    auto it = std::find_if(children_.begin(), children_.end(), [c](const DisplayObjectPtr& p) { return p.get() == c; });
    if (it == children_.end()) return;
    DisplayObjectPtr keep = *it;  // dies with the caller's own reference, not inside erase
    children_.erase(it);
    c->parent_ = nullptr;
    childrenChanged();
}

Matrix Group::localMatrix() const {
    Matrix m = DisplayObject::localMatrix();
    if (anchorChildren_) {
        const Bounds& b = childrenBounds();
        if (!b.empty())
            m = m * Matrix::translation(-(b.xMin + anchorX() * b.width()), -(b.yMin + anchorY() * b.height()));
    }
    return m;
}

double Group::width() const { return childrenBounds().width(); }
double Group::height() const { return childrenBounds().height(); }

// Kept bounds. A change of any object's geometry tells its parent, which walks up dropping what
// each group kept (childrenChanged). The walk may stop at a group marked `aboveTold_` because
// of this rule: a marked group has nothing kept above it. Marking happens only in that walk, which
// drops everything kept above before it stops; and a group keeps its bounds only right after
// measuring them, which visits every group below it through boundsIn, and every visit clears the
// mark — so no marked group is left below a group that keeps bounds. For the same reason a change
// below a group that keeps bounds always reaches it, and moves its geometryVersion() on, as
// measuring does: a version seen twice with the bounds kept means nothing below changed between.
namespace {
#ifndef NDEBUG
// Debug builds measure again wherever kept bounds are read and stop on a difference: a geometry
// setter that does not tell its parent shows at once, in the test that uses it.
thread_local bool groupBoundsChecking = false;
#endif
}  // namespace

const Bounds& Group::childrenBounds() const {
    if (!boundsKept_) {
        bounds_ = boundsIn(Matrix{});
        boundsKept_ = true;
        ++geometryVersion_;
    }
#ifndef NDEBUG
    else if (!groupBoundsChecking) {
        groupBoundsChecking = true;
        const Bounds now = boundsIn(Matrix{});
        groupBoundsChecking = false;
        const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
        if (!same(now.xMin, bounds_.xMin) || !same(now.yMin, bounds_.yMin) || !same(now.xMax, bounds_.xMax) ||
            !same(now.yMax, bounds_.yMax)) {
            std::fprintf(stderr, "engine: a group's kept bounds are stale: a geometry setter did not tell its parent\n");
            std::abort();
        }
    }
#endif
    return bounds_;
}

Bounds Group::boundsIn(const Matrix& toTarget) const {
    aboveTold_ = false;
    Bounds b;
    for (const auto& c : children_) b.add(c->boundsIn(toTarget * c->localMatrix()));
    return b;
}

bool Group::partTouches(const Matrix& toTarget, const Bounds& frame) const {
    // With bounds kept, their box under `toTarget` holds every child's (up to the rounding of a
    // different order of products, which the margin covers): clear of the frame, nothing
    // touches; inside it, every leaf does, and there is one.
    if (boundsKept_) {
        if (bounds_.empty()) return false;
        const Bounds t = bounds_.transformed(toTarget);
        const double margin = roundingMargin(t, toTarget);
        if (t.xMax + margin < frame.xMin || t.xMin - margin > frame.xMax || t.yMax + margin < frame.yMin ||
            t.yMin - margin > frame.yMax)
            return false;
        if (t.xMin - margin >= frame.xMin && t.xMax + margin <= frame.xMax && t.yMin - margin >= frame.yMin &&
            t.yMax + margin <= frame.yMax)
            return true;
    }
    // Whether a child touches does not depend on the order the children are asked in, so the
    // walk starts at the one that touched last time: a strip wider than the frame that moves
    // through it finds its touching part at once.
    const std::size_t n = children_.size();
    if (touchHint_ >= n) touchHint_ = 0;
    for (std::size_t k = 0, i = touchHint_; k < n; ++k, i = i + 1 == n ? 0 : i + 1) {
        const auto& c = children_[i];
        if (c->partTouches(toTarget * c->localMatrix(), frame)) {
            touchHint_ = i;
            return true;
        }
    }
    return false;
}

namespace {
// The children snapshots of finalizeTree, one list per nesting depth, kept with their room so
// that taking a tree down allocates nothing once they have grown. A new one has room for
// kRoom children at once, which most groups never pass.
struct Snapshots {
    static constexpr std::size_t kRoom = 32;
    std::vector<std::unique_ptr<std::vector<DisplayObjectPtr>>> lists;
    std::size_t depth = 0;
};
thread_local Snapshots snapshots;
}  // namespace

void Group::finalizeTree() {
    DisplayObject::finalizeTree();
    if (children_.empty()) return;
    // A snapshot: a finalize listener may remove siblings.
    Snapshots& stack = snapshots;
    if (stack.depth == stack.lists.size()) {
        stack.lists.push_back(std::make_unique<std::vector<DisplayObjectPtr>>());
        stack.lists.back()->reserve(Snapshots::kRoom);
    }
    std::vector<DisplayObjectPtr>& snapshot = *stack.lists[stack.depth];
    ++stack.depth;
    struct Leave {
        Snapshots& stack;
        std::vector<DisplayObjectPtr>& snapshot;
        ~Leave() {
            snapshot.clear();
            --stack.depth;
        }
    } leave{stack, snapshot};
    snapshot.assign(children_.begin(), children_.end());
    for (const auto& c : snapshot)
        if (!c->isRemoved()) c->finalizeTree();
}

void Group::markRemoved() {
    DisplayObject::markRemoved();
    boundsKept_ = false;
    std::vector<DisplayObjectPtr> released;
    released.swap(children_);
    for (const auto& c : released) {
        c->parent_ = nullptr;
        if (!c->isRemoved()) c->markRemoved();
    }
    groupLetGoChildren(released);
}

void Group::bind(vl::Binder<Group>& b) {
    b.name("display object").include<DisplayObject>().property("numChildren", &Group::numChildren);
}

}  // namespace engine
