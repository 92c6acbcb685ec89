#pragma once
// VLWidget.ScrollPages.Controllers.LineMosaicSnapScroll: the scroll pages' controller that
// scrolls with momentum and comes to rest with a page on the focus point. An invisible touch
// area (`maxLimitedSize` across, `scrollSize` along, at the bottom of the scroll pages) takes
// the drags; each frame:
// - dragging or animating, the velocity is the last step of the target; otherwise the content
//   coasts, its velocity shrinking to 0.92 of itself each frame while it is above 1.6, then 0;
// - a new target is applied inside the bounds (0 down to -totalScrollableSize, moved in by the
//   sizes of the `leftFocusOffset` first and `rightFocusOffset` last builders and by
//   `borderOffset`); past a bound it rubber-bands to bound ± 2 sqrt(overshoot) and stops;
//   pages out of the window go, pages coming in are made, `onEnterFrame` hears the position;
// - at rest off a page centre, it snaps: the page under the focus point (never one of the
//   offset pages) comes to the focus point with an in-out sine over 200 to 800 ms (0.5 ms a
//   unit), touches swallowed meanwhile.
// The mouse is a finger on the desktop, and the wheel moves the focus one page a notch.
//
// Motion states: at rest, dragging (`startPos` set), coasting, animating (moveToPosition),
// snapping. The controller is a game object (the scroll pages' child): it listens only while
// alive; pausing pauses its tweens and timers, stopping cancels them.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicController.hpp"

namespace engine {
class App;
struct WheelEvent;
}  // namespace engine

namespace vl {

class LineMosaicSnapScroll;

struct LineMosaicSnapScrollConfig {
    double scrollSize = 0;  // the viewport's length along the scroll axis
    double touchAreaOffsetX = 0, touchAreaOffsetY = 0;
    std::optional<double> startPosition{};
    double focusedIndex = 1;
    double leftFocusOffset = 0, rightFocusOffset = 0;  // must be equal
    double borderOffset = 0;
    SoundInfoPtr snapSound{};
    std::function<void(LineMosaicSnapScroll& controller, const SnapScrollPosition& position)> onEnterFrame{};
};

class LineMosaicSnapScroll : public LineMosaicController {
public:
    using Config = LineMosaicSnapScrollConfig;

    // Raises "LineMosaicSnapScroll :: Error known issue when leftFocusOffset and rightFocusOffset
    // are different" when they differ, and "ERROR : LineMosaicSnapScroll : new - a line mosaic
    // model is needed" for another model.
    static std::shared_ptr<LineMosaicSnapScroll> create(const ScrollPagesPtr& scrollPages, Config config);
    VL_BOUND(LineMosaicSnapScroll);
    std::string typeName() const override { return "LineMosaicSnapScroll"; }

    double getScrollPosition() const { return -contentOffset(); }
    // Stops all motion and jumps there (one frame step at once unless dead; before the start,
    // the start applies it).
    void setScrollPosition(double position);
    void moveToPosition(ContentMove move);
    // The focus on builder `index` (held to the list); ignored while snapping.
    void focusOnItem(double index);
    double getFocusedIndex() const { return focusedIndex_; }
    LineMosaic::Target getPositionOfBuilderInModel(double index) const;
    void transitionAllPagesToTargetPosition(PagesTransition params);
    void removePages(const std::vector<PageBuilderPtr>& builders, PagesTransition params, std::optional<double> newPagesX = {},
                     std::optional<double> newPagesY = {});
    // The frame step (`enterFrame`), and the snap to `index` (or to the page under the focus point).
    void enterFrame() override;
    void snap(std::optional<double> index = std::nullopt);

    // ---- fields ----
    bool snappingContent() const { return snapping_; }
    double leftFocusOffset() const { return config_.leftFocusOffset; }
    double rightFocusOffset() const { return config_.rightFocusOffset; }

    void gameObject_onStart(const Args& args) override;

private:
    LineMosaicSnapScroll(engine::App& app, std::weak_ptr<ScrollPages> pages, Config config)
        : LineMosaicController(app, std::move(pages)), config_(std::move(config)) {}
    bool touch(const engine::TouchEvent& e) override;
    bool wheel(const engine::WheelEvent& e) override;

    Config config_;
    bool snapping_ = false;
    double focusedIndex_ = 1;
};

// The module "vllibrary.VLWidget.ScrollPages.Controllers.LineMosaicSnapScroll": `new(scrollPages, config)`.
class LineMosaicSnapScrollModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(LineMosaicSnapScrollModule);
    std::string typeName() const override { return "LineMosaicSnapScroll"; }
};

}  // namespace vl
