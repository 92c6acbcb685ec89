#pragma once
// VLWidget.ScrollPages.Controllers.LineMosaicScroll: the scroll pages' controller that scrolls
// freely, with momentum and hard bounds, and never snaps. Its touch area (`maxLimitedSize`
// across, `scrollSize` along, at the bottom of the scroll pages) takes the drags; each frame:
// - dragging or animating, the velocity is the last step of the target `toPos`; otherwise the
//   content coasts, its velocity shrinking to 0.92 of itself each frame while it is above 1.6
//   units, then 0, and the target is the offset plus the velocity;
// - a new target (or the first frame) is clamped to min(0, scrollSize - totalScrollableSize)
//   .. 0 and becomes the content offset, so a flick stops dead at a bound and content shorter
//   than the viewport never moves; pages out of the window go, pages coming in are made, and
//   `onEnterFrame` hears the position.
// A touch down stops all motion at once, and so does a touch on a page's object whose listener
// comes from newTouchListenerForObjects. The mouse is a finger on the desktop; the wheel moves
// the content by the turn, inside the bounds.
//
// The page tweens of transitionAllPagesToTargetPosition count themselves: each counts up when
// it starts and down when it completes; a cancelled one adds to a cancel count, and `onCancel`
// is called when that count equals the tweens started and not completed.
//
// The controller is a game object (the scroll pages' child): it listens only while alive;
// pausing pauses its tweens and timers, stopping cancels them.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicController.hpp"

namespace engine {
class App;
struct WheelEvent;
}  // namespace engine

namespace vl {

class LineMosaicScroll;

struct LineMosaicScrollConfig {
    double scrollSize = 0;  // the viewport's length along the scroll axis
    std::optional<double> startPosition{};
    std::function<void(const std::shared_ptr<LineMosaicScroll>& controller, const SnapScrollPosition& position)> onEnterFrame{};
    static void schema(Schema<LineMosaicScrollConfig>& s);
};

class LineMosaicScroll : public LineMosaicController {
public:
    using Config = LineMosaicScrollConfig;

    // Raises "ERROR : LineMosaicScroll : new - a line mosaic model is needed" for another model.
    static std::shared_ptr<LineMosaicScroll> create(const ScrollPagesPtr& scrollPages, Config config);
    VL_BOUND(LineMosaicScroll);
    std::string typeName() const override { return "LineMosaicScroll"; }

    double getScrollPosition() const { return -contentOffset(); }
    // Stops all motion and jumps there (held to the bounds; one frame step at once unless dead).
    void setScrollPosition(double position);
    void moveToPosition(ContentMove move);
    void transitionAllPagesToTargetPosition(PagesTransition params);
    void removePages(const std::vector<PageBuilderPtr>& builders, PagesTransition params, std::optional<double> newPagesX = {},
                     std::optional<double> newPagesY = {});
    // The near edge of builder `index`'s page along the scroll axis (its line centre minus half
    // its size), and its place across; {0, 0} for an index outside the list.
    LineMosaic::Target getPositionOfBuilderInModel(double index) const;
    // As the shared one, and a "began" first stops the scrolling.
    std::function<bool(const engine::TouchEvent&)> newTouchListenerForObjects(std::function<bool(const engine::TouchEvent&)> listener);
    // The frame step (`enterFrame`).
    void enterFrame() override;

    // ---- fields ----
    // The content offset's range: min(0, scrollSize - totalScrollableSize) .. 0.
    double minOffset() const;

    void gameObject_onStart(const Args& args) override;

private:
    LineMosaicScroll(engine::App& app, std::weak_ptr<ScrollPages> pages, Config config)
        : LineMosaicController(app, std::move(pages)), config_(std::move(config)) {}
    bool touch(const engine::TouchEvent& e) override;
    bool wheel(const engine::WheelEvent& e) override;

    Config config_;
};

// The module "vllibrary.VLWidget.ScrollPages.Controllers.LineMosaicScroll": `new(scrollPages, config)`.
class LineMosaicScrollModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(LineMosaicScrollModule);
    std::string typeName() const override { return "LineMosaicScroll"; }
};

}  // namespace vl
