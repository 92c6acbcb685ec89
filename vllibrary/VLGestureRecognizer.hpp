#pragma once
// VLGestureRecognizer: recognises a tap or one of eight swipes made by one or several fingers
// together, and reports it to a callback (gesture, number of fingers, the fingers' latest
// events). Loading the module defines the gesture globals: kGestureTap "kTap",
// kGestureSwipeLeft "kSwipeLeft", kGestureSwipeUpperLeft, kGestureSwipeUpperRight,
// kGestureSwipeBottomLeft, kGestureSwipeBottomRight, kGestureSwipeRight, kGestureSwipeDown,
// kGestureSwipeUp (each "k" and the rest of its name after "kGesture") and kGestureEvent
// "gesture" (defined only).
//
// The recogniser listens on `parentGroup` while started (start turns the engine's multitouch
// on; stop turns it off unless asked to keep it). A touch that begins inside `group` (its local
// |x| below the group's width and |y| below its height) starts a recognition; every touch takes
// the stage's focus for its id until it ends. While recognising, each finger's latest event is
// kept; a move is classified by its travel from where it began (dx right, dy down; H, V the
// least travels, VL, HL the most sideways ones), the first rule that holds:
//     right        dx >= H, |dy| <= VL           bottom right  dx >= H, dy >= V
//     upper right  dx >= H, dy <= -V             bottom left   -dx >= H, dy >= V
//     upper left   -dx >= H, dy <= -V            left          -dx >= H, |dy| <= VL
//     down         dy >= V, |dx| <= HL           up            -dy >= V, |dx| <= HL
// and a lift within `deltaLimitForTap` on both axes is a tap. Once every kept finger carries the
// same gesture the callback hears it, during the move in which the last finger got there; once
// every kept finger has lifted without that, the recognition resets silently.
//
// Ownership: the recogniser is a plain object; its listener holds it weakly and ends with it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLTouchFocus.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kGestureTap = "kTap";
inline constexpr std::string_view kGestureSwipeLeft = "kSwipeLeft";
inline constexpr std::string_view kGestureSwipeUpperLeft = "kSwipeUpperLeft";
inline constexpr std::string_view kGestureSwipeUpperRight = "kSwipeUpperRight";
inline constexpr std::string_view kGestureSwipeBottomLeft = "kSwipeBottomLeft";
inline constexpr std::string_view kGestureSwipeBottomRight = "kSwipeBottomRight";
inline constexpr std::string_view kGestureSwipeRight = "kSwipeRight";
inline constexpr std::string_view kGestureSwipeDown = "kSwipeDown";
inline constexpr std::string_view kGestureSwipeUp = "kSwipeUp";
inline constexpr std::string_view kGestureEvent = "gesture";

// A finger's latest event and the gesture it carries ("" for none).
struct GestureTouch {
    engine::TouchEvent event;
    std::string gesture;
    // The event's record with its `gesture`.
    Value toValue() const;
};
// The fingers' latest events, in the order they were kept; dynamically a map from touch id to
// the event's record.
struct GestureTouches {
    std::vector<std::pair<engine::TouchId, GestureTouch>> fingers;
    const GestureTouch* find(engine::TouchId id) const;
};
template <>
struct Convert<GestureTouches> {
    static Value to(const GestureTouches& t);
};

struct GestureRecognizerOptions {
    engine::DisplayObjectPtr group{};        // required: where a gesture must begin
    engine::DisplayObjectPtr parentGroup{};  // required: carries the listener
    std::function<void(const std::string& gesture, int fingers, const GestureTouches& touches)> callback{};
    double minHorizontalDeltaForSwipe = 30;
    double verticalLimitForHorizontalSwipe = 20;
    double minVerticaDeltaForSwipe = 30;
    double horizontalLimitForVerticalSwipe = 20;
    double deltaLimitForTap = 10;
    static void schema(Schema<GestureRecognizerOptions>& s);
};

class VLGestureRecognizer : public Object {
public:
    using Options = GestureRecognizerOptions;
    // Raises "ERROR : VLGestureRecognizer : new - group and parentGroup are needed" without them.
    static std::shared_ptr<VLGestureRecognizer> create(engine::App& app, Options options);
    VL_BOUND(VLGestureRecognizer);
    std::string typeName() const override { return "gestureRecognizer"; }

    void start();
    void stop(bool keepMultiTouchEnabled = false);
    bool touchEventListener(const engine::TouchEvent& event);
    // The callback when every kept finger carries one gesture, else the reset once all lifted.
    void analiseGestures();
    // The gesture of a move by (dx, dy) ("" for none).
    std::string classify(double dx, double dy) const;

    // ---- fields ----
    const Options& options() const { return options_; }
    const GestureTouches& touches() const { return touches_; }
    const std::vector<engine::TouchId>& touchIDs() const { return touchIDs_; }
    bool startRecognizing() const { return recognizing_; }
    bool started() const { return listening_.connected(); }

private:
    VLGestureRecognizer(engine::App& app, Options options) : app_(app), options_(std::move(options)), focus_(app) {}
    void keep(const engine::TouchEvent& event, std::string gesture);

    engine::App& app_;
    Options options_;
    GestureTouches touches_;
    std::vector<engine::TouchId> touchIDs_;
    bool recognizing_ = false;
    TouchFocus focus_;  // each finger's own focus, so the parent group stays free for the others
    engine::ScopedConnection listening_;
};

// The module "vllibrary.VLGestureRecognizer": `new(params)`; loading it sets the gesture globals.
class GestureRecognizerModule : public ModuleObject {
public:
    explicit GestureRecognizerModule(engine::App& app);
    VL_BOUND(GestureRecognizerModule);
    std::string typeName() const override { return "VLGestureRecognizer"; }
    std::shared_ptr<VLGestureRecognizer> create(GestureRecognizerOptions options) const {
        return VLGestureRecognizer::create(app(), std::move(options));
    }
};

}  // namespace vl
