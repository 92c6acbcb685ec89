#pragma once
// VLWidget.ScrollPages.Controllers.LineSnapScroll: the scroll pages' paging controller. At rest
// the near edge of the focused page (`focusedIndex`, from 1) lies on the scroll pages' origin.
// The content follows the finger while it drags (no velocity, no bounds); once the finger lifts,
// a drag of more than 50 units moves the focus one page (towards the far end for a drag towards
// the near end, d < 0, held to the first and the last page) and the content snaps to the focused
// page's near edge: an in-out sine over |distance| x 0.5 ms, held to 200 .. 800 ms, during which
// the touch group is locked (VLTouchLocker) and the touch area does not listen. focusOnItem
// snaps there the same way from the next frame; with setScrollEnabled(false) every touch on the
// touch area is swallowed and ignored. The mouse is a finger on the desktop, and the wheel moves
// the focus one page a notch.
//
// States: idle, dragging (`startTouchPos` set), waiting to snap (`needsSnap`), snapping. The
// touch area lies in its own group `touchGroup`, at the bottom of the scroll pages.
//
// Removal: removePages takes the builders away, tweens the remaining pages to their places (as
// the other controllers do), holds the focus to the pages left and snaps to it. A snap cancelled
// by a stop unlocks the touch group; the next start listens again.
//
// The controller is a game object (the scroll pages' child): it listens only while alive;
// pausing pauses its tweens and timers, stopping cancels them.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicController.hpp"

namespace engine {
class App;
struct WheelEvent;
}  // namespace engine

namespace vl {

class LineSnapScroll;

struct LineSnapScrollConfig {
    double scrollSize = 0;  // the viewport's length along the scroll axis
    double focusedIndex = 1;
    SoundInfoPtr snapSound{};
    std::function<void(const std::shared_ptr<LineSnapScroll>& controller, const SnapScrollPosition& position)> onEnterFrame{};
    static void schema(Schema<LineSnapScrollConfig>& s);
};

class LineSnapScroll : public LineMosaicController {
public:
    using Config = LineSnapScrollConfig;
    static constexpr double kPageSwipe = 50;  // units a drag goes beyond to turn the page

    // Raises "ERROR : LineSnapScroll : new - a line mosaic model is needed" for another model.
    static std::shared_ptr<LineSnapScroll> create(const ScrollPagesPtr& scrollPages, Config config);
    VL_BOUND(LineSnapScroll);
    std::string typeName() const override { return "LineSnapScroll"; }

    // The focus on page `index`, held to 1 .. the number of builders; a new one snaps from the
    // next frame. Nothing without builders.
    void focusOnItem(double index);
    // Snaps to the focused page now (see above).
    void snap();
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    void removePages(const std::vector<PageBuilderPtr>& builders, PagesTransition params, std::optional<double> newPagesX = {},
                     std::optional<double> newPagesY = {});
    // The frame step (`enterFrame`).
    void enterFrame() override;
    // Where the content rests for page `index`: minus its near edge.
    double restingOffset(double index) const;

    // ---- fields ----
    const std::shared_ptr<engine::Group>& touchGroup() const { return touchGroup_; }
    double focusedIndex() const { return focusedIndex_; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    bool needsSnap() const { return needsSnap_; }
    bool snapping() const { return snapping_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    LineSnapScroll(engine::App& app, std::weak_ptr<ScrollPages> pages, Config config)
        : LineMosaicController(app, std::move(pages)), config_(std::move(config)) {}
    bool touch(const engine::TouchEvent& e) override;
    bool wheel(const engine::WheelEvent& e) override;
    void endTouch(const engine::TouchEvent& e);

    Config config_;
    std::shared_ptr<engine::Group> touchGroup_;
    double focusedIndex_ = 1;
    bool scrollEnabled_ = true, needsSnap_ = false, snapping_ = false, listening_ = false;
};

// The module "vllibrary.VLWidget.ScrollPages.Controllers.LineSnapScroll": `new(scrollPages, config)`.
class LineSnapScrollModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(LineSnapScrollModule);
    std::string typeName() const override { return "LineSnapScroll"; }
};

}  // namespace vl
