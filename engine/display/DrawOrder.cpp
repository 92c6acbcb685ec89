/*
 * Recursive walk that hands each visible object its accumulated matrix and alpha, then visits a
 * group's children with those values as their parent's.
 */
#include "engine/display/DrawOrder.hpp"

#include "engine/display/Group.hpp"

namespace engine {

void visitDrawOrder(const DisplayObject& object, const DrawEnter& enter, const DrawLeave& leave,
                    const Matrix& parentWorld, double parentAlpha) {
    if (!object.isVisible() || object.isRemoved()) return;
    const Matrix world = parentWorld * object.localMatrix();
    const double alpha = parentAlpha * object.alpha();
    const bool descend = enter(object, world, alpha);
    if (descend && object.kind() == DisplayObject::Kind::Group) {
        const auto& kids = static_cast<const Group&>(object).children();
        for (std::size_t i = 0; i < kids.size(); ++i) visitDrawOrder(*kids[i], enter, leave, world, alpha);
    }
    // Runs even when enter returned false; the test skips an empty function, which would throw if
    // called.
    if (leave) leave(object);
}

}  // namespace engine
