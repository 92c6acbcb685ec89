#pragma once
// VLPhysicsGroup: a display group whose position is carried by its children. Writing its x or y
// moves every child it holds at that moment by the difference from the recorded value, and
// records the value; the group itself stays at its origin, so bodies inside keep positions in
// the space of the group's parent (a physics body's frame). Children inserted later keep the
// coordinates they are given. Reading x or y gives the recorded value (0 until written), also
// through the dynamic fields and to tweens and transitions.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"

namespace vl {

class PhysicsGroup : public engine::Group {
public:
    static std::shared_ptr<PhysicsGroup> create() { return std::make_shared<PhysicsGroup>(); }
    std::string typeName() const override { return "physicsGroup"; }

    double groupX() const { return x_; }
    double groupY() const { return y_; }
    void setGroupX(double x);
    void setGroupY(double y);

    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

private:
    double x_ = 0, y_ = 0;
};

// The module "vllibrary.VLPhysicsGroup": `newGroup()`.
class PhysicsGroupModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(PhysicsGroupModule);
};

}  // namespace vl
