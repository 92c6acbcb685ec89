#pragma once
// VLPopUp: one modal pop-up at a time over the running screens. openPopUp(name, params) loads
// the pop-up module `name` through the module loader, puts a group on top of the stage with an
// underlay over the visible screen (white at alpha 0.5, taking every touch) and, above it, what
// the module's `new(params)` returns: a display object, which may carry a field `clean` (a
// function without arguments) that closePopUp calls before removing it. A module whose `new`
// gives anything else prints "Module <name> must return a table object" and leaves nothing
// behind. closePopUp(runFunction) takes away whatever parts are there (pop-up, underlay, group)
// and then calls runFunction; it is safe with nothing open. Opening a pop-up while one is open
// closes the first one first (its `clean` runs).
//
// Typed callers may give the pop-up's maker instead of a module name.
#include <functional>
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"

namespace engine {
class App;
}

namespace vl {

class VLPopUp : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(VLPopUp);
    std::string typeName() const override { return "VLPopUp"; }

    // True when a pop-up was shown.
    bool openPopUp(const std::string& name, const Value& params = {});
    bool openPopUp(const std::string& name, const std::function<engine::DisplayObjectPtr()>& make);
    void closePopUp(const std::function<void()>& runFunction = {});

    // ---- the parts (nullptr when closed) ----
    const engine::DisplayObjectPtr& popUp() const { return popUp_; }
    const std::shared_ptr<engine::Rect>& underlay() const { return underlay_; }
    const std::shared_ptr<engine::Group>& group() const { return group_; }

private:
    engine::DisplayObjectPtr popUp_;
    std::shared_ptr<engine::Rect> underlay_;
    std::shared_ptr<engine::Group> group_;
    engine::ScopedConnection underlayTouch_;
};

}  // namespace vl
