#pragma once
// engine::widget::ScrollView: the UI controls' scroll view (the library reaches it as
// `widget.newScrollView`). A region of `width` x `height` whose top-left corner stands at
// `left`, `top`, holding a content group that a finger drags around inside it: on each axis
// where the content is larger than the region (`scrollWidth` x `scrollHeight`, else the
// content's own extent from the origin), never past its edges. Released, the content runs on
// at the finger's last speed and slows by kFriction a frame until it is slower than kStopSpeed.
// The mouse wheel moves it the same way (engine/input/WheelInput.hpp).
//
// A background of `bgColor` (white) fills the region unless `hideBackground` (it still takes
// the touches); `maskFile`, when given, clips the region: the mask image stretched over it.
// Widgets inside hand a drag over (ScrollContainer) once it went more than kTakeOver units
// along an axis the view scrolls, so a drag that begins on a button scrolls the view.
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/ColorValue.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/widget/Widget.hpp"

namespace engine {

class App;
struct WheelEvent;

namespace widget {

struct ScrollViewOptions {
    double left = 0, top = 0;
    double width = 320, height = 480;
    std::optional<double> scrollWidth{}, scrollHeight{};
    bool hideBackground = false;
    std::optional<Color> bgColor{};
    std::optional<std::string> maskFile{};
    static void schema(vl::Schema<ScrollViewOptions>& s);
};

class ScrollView : public Group, public ScrollContainer {
public:
    static constexpr double kTakeOver = 10;     // content units a finger goes before the view drags
    static constexpr double kFriction = 0.92;   // of the speed, each frame after a release
    static constexpr double kStopSpeed = 0.5;   // content units a frame

    // Raises "ERROR: widget.newScrollView: mask file <name> not found" for a mask it cannot read.
    static std::shared_ptr<ScrollView> create(App& app, ScrollViewOptions options);
    VL_BOUND(ScrollView);
    std::string typeName() const override { return "scrollView"; }

    const GroupPtr& content() const { return content_; }
    const DisplayObjectPtr& background() const { return background_; }
    void insertContent(DisplayObjectPtr object) { content_->insert(std::move(object)); }
    // The content's offset: (0, 0) at the start, negative further along.
    Point getContentPosition() const { return {content_->x(), content_->y()}; }
    // Puts the content at that offset (held inside the limits) and stops a running fling.
    void scrollToPosition(double x, double y);
    bool isDragging() const { return dragging_; }
    bool isMoving() const { return static_cast<bool>(fling_.connected()); }

    bool takeOverTouch(const TouchEvent& move) override;

private:
    ScrollView(App& app, ScrollViewOptions o) : app_(app), o_(std::move(o)) {}
    struct Span {
        double min, max;
        bool scrolls;
    };
    Span span(bool horizontal) const;
    void begin(const TouchEvent& e, double x, double y);
    void dragTo(const TouchEvent& e);
    bool touch(const TouchEvent& e);
    bool wheel(const WheelEvent& e);
    void flingStep();
    bool beyondTakeOver(const TouchEvent& e) const;

    App& app_;
    ScrollViewOptions o_;
    GroupPtr content_;
    DisplayObjectPtr background_;
    bool dragging_ = false, tracking_ = false;
    Point startTouch_, startContent_, lastContent_;
    double lastTime_ = 0, vx_ = 0, vy_ = 0;
    ScopedConnection touch_, wheel_, fling_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace widget
}  // namespace engine
