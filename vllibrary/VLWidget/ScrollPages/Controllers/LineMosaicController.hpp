#pragma once
// What the scroll pages' controllers over the line mosaic share (LineMosaicSnapScroll,
// LineMosaicScroll, LineSnapScroll): the model they drive, the invisible touch area that takes the
// drags (`maxLimitedSize` across, `scrollSize` along, its top-left corner at the origin of the
// group that holds it), the content offset along the scroll axis, the content move (a tween of the
// target `toPos` under "contentAnimation", `animatingContent` while it runs), the pages' tweens to
// their laid-out places, page removal and the listener that hands a drag on a page's object over
// to the touch area. Not a module: each controller is one.
//
// Ownership: the scroll pages hold the controller (a game-object child) and the touch area; the
// controller refers to the scroll pages weakly; every callback holds the controller weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/transition/PropertyTarget.hpp"
#include "vllibrary/VLWidget/ScrollPages/Models/LineMosaic.hpp"
#include "vllibrary/VLWidget/ScrollPages/ScrollPages.hpp"

namespace engine {
class App;
struct WheelEvent;
}

namespace vl {

// What `onEnterFrame` hears: minus the content offset, and how far the content can go.
struct SnapScrollPosition {
    double currentPosition = 0, totalPosition = 0;
    static void schema(Schema<SnapScrollPosition>& s);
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

// transitionAllPagesToTargetPosition's parameters. The cancel callbacks serve the controllers
// that count their page tweens (LineMosaicScroll).
struct PagesTransition {
    bool invertedOrder = false;
    std::vector<PageBuilderPtr> ignoreBuilders{};
    std::string transition = "outQuad";
    double transitionTime = 500, delayStep = 0;
    std::function<void(const engine::DisplayObjectPtr& page)> onStartPageTransition{}, onCompletePageTransition{},
        onCancelPageTransition{};
    std::function<void()> onComplete{}, onCancel{};
};

class LineMosaicController : public ScrollPagesController {
public:
    static constexpr const char* kContentAnimation = "contentAnimation";
    static constexpr double kHandOver = 8;  // units a touch on a page's object goes before the area takes it
    // The free motion's coasting: each frame the speed shrinks by kDecay while it is above
    // kStopSpeed (units a frame), then it is gone.
    static constexpr double kDecay = 0.92, kStopSpeed = 1.6;

    const std::shared_ptr<engine::Rect>& touchArea() const { return area_; }
    const std::shared_ptr<LineMosaic>& model() const { return model_; }
    std::optional<double> toPos() const { return toPos_; }
    bool animatingContent() const { return animating_; }
    bool isDragging() const { return startPos_.has_value(); }
    engine::App& app() const { return app_; }
    // The scroll axis's coordinate of the content group.
    double contentOffset() const;

    // A touch listener of an object on a page that hands a drag of kHandOver or more over to the
    // touch area (the object gets a "cancelled" copy), so a drag that begins on a button scrolls.
    std::function<bool(const engine::TouchEvent&)> newTouchListenerForObjects(std::function<bool(const engine::TouchEvent&)> listener);

    // The free motion's speed (units a frame) and the target it last followed.
    double vel() const { return vel_; }
    double oldPos() const { return oldPos_; }

    // Pausing pauses the controller's tweens with its timers; resuming resumes them. Stopping
    // cuts the listeners, then every tween of the controller.
    void gameObject_onPause(const Args& args) override;
    void gameObject_onResume(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

    // The shared face: `touchArea`, `toPos`, `animatingContent` and newTouchListenerForObjects.
    static void bind(Binder<LineMosaicController>& b);

protected:
    LineMosaicController(engine::App& app, std::weak_ptr<ScrollPages> pages)
        : ScrollPagesController(app), app_(app), pages_(std::move(pages)) {}
    // The line mosaic of the scroll pages; raises "ERROR : <name> : new - a line mosaic model is
    // needed" for another model.
    static std::shared_ptr<LineMosaic> lineMosaicOf(const ScrollPagesPtr& pages, const char* name);
    // Takes the model, makes the touch area (not inserted) and the target `toPos` of the content
    // tween.
    void attach(std::shared_ptr<LineMosaic> model, double scrollSize);
    void setContentOffset(double offset);
    bool horizontal() const { return model_->config().scrollableCoord == "x"; }
    // The coordinate along the scroll axis of a touch.
    double along(const engine::TouchEvent& e) const { return horizontal() ? e.x : e.y; }
    std::shared_ptr<LineMosaicController> controllerPtr() {
        return std::static_pointer_cast<LineMosaicController>(shared_from_this());
    }

    // The content move: `toPos` tweened from the offset to `move.pos`, `animatingContent` set
    // until it ends; `ended(completed)` runs first at its end, then the move's own callback.
    void animateContent(ContentMove move, std::function<void(LineMosaicController& self, bool completed)> ended);
    void cancelContentAnimation() { ImprovedTransitionControls::cancelTransition(Value(kContentAnimation)); }
    // Each page not ignored and not in place tweened to its target, brought to the front; the
    // pages' callbacks hear their page; onComplete once the last delay and tween time are over.
    // With `counting`, onCancel is called once as many pages were cancelled as had started and
    // not completed.
    void transitionPages(PagesTransition params, bool counting);
    // Each builder removed, the new pages placed at the coordinates given, every page to its
    // target, the invisible pages unloaded at the end.
    void removeAndRelayout(const std::vector<PageBuilderPtr>& builders, PagesTransition params,
                           std::optional<double> newPagesX, std::optional<double> newPagesY, bool counting);

    // Each controller's drags and wheel on the touch area and its frame step. listenToArea
    // connects the first two and listenToFrames the third (the handlers hold the controller
    // weakly); stopListening cuts all three.
    virtual bool touch(const engine::TouchEvent& e) = 0;
    virtual bool wheel(const engine::WheelEvent& e) = 0;
    virtual void enterFrame() = 0;
    void listenToArea();
    void listenToFrames();
    void stopListening();

    // The start of the free-scrolling controllers: at rest at `startOffset`, the drags, wheel
    // and frames heard, one frame step, the visible pages loaded.
    void startFreeMotion(double startOffset);
    // The free motion's target this frame: while a drag or a content move runs, `toPos`, whose
    // last change is the speed; otherwise the coast (the speed decays) from the offset, unless
    // `toPos` is set.
    std::optional<double> followOrCoast();

    engine::App& app_;
    std::weak_ptr<ScrollPages> pages_;
    std::shared_ptr<LineMosaic> model_;
    std::shared_ptr<engine::Rect> area_;
    std::shared_ptr<engine::ProxyTarget> target_;  // the field `toPos`, for the content's tween
    std::optional<double> toPos_{}, startPos_{}, startTouchPos_{};
    bool animating_ = false;
    double vel_ = 0, oldPos_ = 0;
    bool firstUpdate_ = true;  // the first frame step places the content even where it stands
    engine::ScopedConnection frames_, touch_, wheel_;
};

// The faces' readers of the controllers' records.
PagesTransition pagesTransitionOf(const Value& record, bool pagesAsArguments);
ContentMove contentMoveOf(const Value& record);
std::vector<PageBuilderPtr> buildersOf(const LineMosaic& model, const Value& list);

}  // namespace vl
