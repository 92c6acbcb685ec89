#pragma once
// VLTouchLocker: an invisible, hit-testable rectangle that answers every touch and tap as
// handled, so nothing beneath it reacts while a content animates. A group locked by
// lockGlobalTouch (over the visible screen) or lockLocalTouch (over its own content bounds)
// carries its blocker on top of its children and in its field `touchLock`; a new lock replaces
// the old one.
#include <memory>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"

namespace engine {
class App;
}

namespace vl {

class TouchLocker : public ModuleObject {
public:
    explicit TouchLocker(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(TouchLocker);

    // A blocker of (base size + 2 x margin), its top-left corner at (left - margin,
    // top - margin) after left and top are snapped to whole numbers; inserted nowhere.
    static std::shared_ptr<engine::Rect> newBlocker(double margin, double baseWidth, double baseHeight, double left = 0,
                                                    double top = 0);
    // Blockers over the visible screen or the group's content bounds, in the group's
    // coordinates; inserted nowhere.
    std::shared_ptr<engine::Rect> newGlobalLocker(const engine::Group& group, double margin = 0) const;
    static std::shared_ptr<engine::Rect> newLocalLocker(const engine::Group& group, double margin = 0);
    void lockGlobalTouch(const std::shared_ptr<engine::Group>& group, double margin = 0) const;
    static void lockLocalTouch(const std::shared_ptr<engine::Group>& group, double margin = 0);
    static void unlockTouch(const std::shared_ptr<engine::Group>& group);
    // The group's blocker; nullptr when it has none.
    static std::shared_ptr<engine::Rect> touchLockOf(const engine::Group& group);
};

}  // namespace vl
