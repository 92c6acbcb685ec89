/*
 * Moves a group by shifting its children: each write of x or y adds the difference from the
 * recorded value to every child, and the dynamic property calls take the same path.
 */
#include "vllibrary/VLPhysicsGroup.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void PhysicsGroup::setGroupX(double x) {
    // Going from a recorded 10 to 25 gives 15, so a child at 3 lands at 18.
    const double dx = x - x_;
    const auto children = this->children();
    for (const auto& c : children) c->setX(c->x() + dx);
    x_ = x;
}

void PhysicsGroup::setGroupY(double y) {
    const double dy = y - y_;
    const auto children = this->children();
    for (const auto& c : children) c->setY(c->y() + dy);
    y_ = y;
}

std::optional<double> PhysicsGroup::getProperty(std::string_view name) const {
    // A removed group answers for no property, not even its recorded position.
    if (isRemoved()) return std::nullopt;
    if (name == "x") return x_;
    if (name == "y") return y_;
    return Group::getProperty(name);
}

bool PhysicsGroup::setProperty(std::string_view name, double value) {
    if (isRemoved()) return false;
    if (name == "x") return setGroupX(value), true;
    if (name == "y") return setGroupY(value), true;
    return Group::setProperty(name, value);
}

void PhysicsGroupModule::bind(Binder<PhysicsGroupModule>& b) {
    b.name("VLPhysicsGroup").function("newGroup", [] { return PhysicsGroup::create(); });
}

VL_REGISTER_MODULE(modules::VLPhysicsGroup, moduleValue<PhysicsGroupModule>);

}  // namespace vl
