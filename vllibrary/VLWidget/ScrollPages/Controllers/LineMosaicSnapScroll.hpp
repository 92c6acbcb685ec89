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
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLWidget/ScrollPages/Models/LineMosaic.hpp"
#include "vllibrary/VLWidget/ScrollPages/ScrollPages.hpp"

namespace engine {
class App;
struct WheelEvent;
}  // namespace engine

namespace vl {

class LineMosaicSnapScroll;

struct SnapScrollPosition {
    double currentPosition = 0, totalPosition = 0;
};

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

// moveToPosition's parameters; without `time` the move lasts |distance| x speed ms, held to
// minTime .. maxTime.
struct ContentMove {
    double pos = 0;
    std::optional<double> time{};
    double minTime = 200, maxTime = 800, speed = 0.5;
    std::function<void()> onComplete{}, onCancel{};
    std::string transition = "linear";
};

// transitionAllPagesToTargetPosition's parameters.
struct PagesTransition {
    bool invertedOrder = false;
    std::vector<PageBuilderPtr> ignoreBuilders{};
    std::string transition = "outQuad";
    double transitionTime = 500, delayStep = 0;
    std::function<void(const engine::DisplayObjectPtr& page)> onStartPageTransition{}, onCompletePageTransition{};
    std::function<void()> onComplete{};
};

class LineMosaicSnapScroll : public ScrollPagesController {
public:
    using Config = LineMosaicSnapScrollConfig;
    static constexpr double kDecay = 0.92, kStopSpeed = 1.6;
    static constexpr double kHandOver = 8;  // units a touch on a page's object goes before the area takes it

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
    // A touch listener of an object on a page that hands a drag of kHandOver or more over to the
    // touch area (the object gets a "cancelled" copy), so a drag that begins on a button scrolls.
    std::function<bool(const engine::TouchEvent&)> newTouchListenerForObjects(std::function<bool(const engine::TouchEvent&)> listener);
    // The frame step (`enterFrame`), and the snap to `index` (or to the page under the focus point).
    void enterFrame();
    void snap(std::optional<double> index = std::nullopt);

    // ---- fields ----
    const std::shared_ptr<engine::Rect>& touchArea() const { return area_; }
    const std::shared_ptr<LineMosaic>& model() const { return model_; }
    double vel() const { return vel_; }
    std::optional<double> toPos() const { return toPos_; }
    double oldPos() const { return oldPos_; }
    bool animatingContent() const { return animating_; }
    bool snappingContent() const { return snapping_; }
    bool isDragging() const { return startPos_.has_value(); }
    double leftFocusOffset() const { return config_.leftFocusOffset; }
    double rightFocusOffset() const { return config_.rightFocusOffset; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;
    void gameObject_onPause(const Args& args) override;
    void gameObject_onResume(const Args& args) override;

private:
    LineMosaicSnapScroll(engine::App& app, std::weak_ptr<ScrollPages> pages, Config config)
        : ScrollPagesController(app), app_(app), pages_(std::move(pages)), config_(std::move(config)) {}
    double contentOffset() const;
    void setContentOffset(double offset);
    bool horizontal() const { return model_->config().scrollableCoord == "x"; }
    bool touch(const engine::TouchEvent& e);
    bool wheel(const engine::WheelEvent& e);

    engine::App& app_;
    std::weak_ptr<ScrollPages> pages_;
    Config config_;
    std::shared_ptr<LineMosaic> model_;
    std::shared_ptr<engine::Rect> area_;
    std::shared_ptr<engine::ProxyTarget> target_;  // the field `toPos`, for the content's tween
    double vel_ = 0, oldPos_ = 0;
    std::optional<double> toPos_{}, startPos_{}, startTouchPos_{};
    bool firstUpdate_ = true, animating_ = false, snapping_ = false;
    double focusedIndex_ = 1;
    engine::ScopedConnection frames_, touch_, wheel_;
};

// The module "vllibrary.VLWidget.ScrollPages.Controllers.LineMosaicSnapScroll": `new(scrollPages, config)`.
class LineMosaicSnapScrollModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(LineMosaicSnapScrollModule);
    std::string typeName() const override { return "LineMosaicSnapScroll"; }
};

}  // namespace vl
