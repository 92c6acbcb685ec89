#pragma once
// VLSwipe: a swipe detector on any display object, sending the object event "swipe" (SwipeEvent:
// the fields of the touch that triggered it, with `direction` "left", "right", "up" or "down").
//
// A swipe fires while the finger moves, once its travel on an axis passes `xLimit` (`yLimit`),
// or when it lifts, for each axis on which its speed (travel over the touch's duration) is at
// least `speedSensitivity` units a second; an axis with travel counts at any speed when the lift
// comes at the touch-down's time stamp. One move or one lift may fire a horizontal and then a
// vertical swipe. After a swipe the detector ignores that touch (its further moves and its lift)
// until a new one begins; a cancelled touch fires nothing. The detector never consumes a touch;
// it takes the stage's focus for the touch it watches and releases it at a swipe or the lift.
//
// Each detector has a two-state machine (kSwipeStateBegan, the initial state, and
// kSwipeStateEnded: kSwipeInputEnd leads there, kSwipeInputBegin back) and one start time, so a
// second finger on the object restarts it. The object's field `swipeEventListener` refers to its
// detector while one is installed; the object's listener owns the detector, so both end with it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLStateMachine.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kSwipeEvent = "swipe";
inline constexpr std::string_view kSwipeStateBegan = "kSwipeStateBegan";
inline constexpr std::string_view kSwipeStateEnded = "kSwipeStateEnded";
inline constexpr std::string_view kSwipeInputBegin = "kSwipeInputBegin";
inline constexpr std::string_view kSwipeInputEnd = "kSwipeInputEnd";

// The object event "swipe": the touch's record with name "swipe" and `direction`.
struct SwipeEvent {
    static constexpr std::string_view kName = kSwipeEvent;
    engine::TouchEvent touch{};
    std::string direction;  // "left", "right", "up", "down"
    Value toValue() const;
    static SwipeEvent fromValue(const Value& record);
    void setTarget(const ObjectPtr& object) { touch.setTarget(object); }
};

struct SwipeOptions {
    double speedSensitivity = 100;  // content units a second, on one axis, for a swipe at the lift
    std::optional<double> xLimit{}, yLimit{};  // travel beyond which a move swipes; absent: never
    static void schema(Schema<SwipeOptions>& s);
};

class SwipeDetector : public Object, public StateMachine {
public:
    SwipeDetector(engine::App& app, std::weak_ptr<engine::DisplayObject> object, SwipeOptions options);
    std::string typeName() const override { return "swipeDetector"; }
    VL_BOUND(SwipeDetector);
    // The object's touch listener; never consumes.
    bool onTouch(const engine::TouchEvent& e);
    const SwipeOptions& options() const { return options_; }
    std::optional<double> startTime() const { return startTime_; }
    engine::Connection connection;  // the object's listener

private:
    void fire(const engine::TouchEvent& e, const char* direction);
    engine::App& app_;
    std::weak_ptr<engine::DisplayObject> object_;
    SwipeOptions options_;
    std::optional<double> startTime_;
};

// The module "vllibrary.VLSwipe".
class SwipeModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(SwipeModule);
    std::string typeName() const override { return "VLSwipe"; }
    // Installs a detector; nothing when the object has one.
    void addSwipeEventListener(const engine::DisplayObjectPtr& object, SwipeOptions options = {}) const;
    // Removes it; nothing when there is none.
    void removeSwipeEventListener(const engine::DisplayObjectPtr& object) const;
    // The object's detector, or nullptr.
    static std::shared_ptr<SwipeDetector> detectorOf(const engine::DisplayObjectPtr& object);
};

}  // namespace vl
