#pragma once
// The typed touch events of the display tree: "touch" (TouchEvent) and "tap" (TapEvent). Their
// record views have exactly the fields dynamic listeners read; the stage makes a record only
// for a dynamic listener.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {

class DisplayObject;

using TouchId = std::uint64_t;
enum class TouchPhase { Began, Moved, Ended, Cancelled };
// "began", "moved", "ended", "cancelled".
const char* touchPhaseName(TouchPhase phase);
std::optional<TouchPhase> touchPhaseFromName(std::string_view name);

// A "touch": {name="touch", phase, id, x, y, xStart, yStart, time, target}.
struct TouchEvent {
    static constexpr std::string_view kName = "touch";
    TouchPhase phase = TouchPhase::Began;
    TouchId id = 0;
    double x = 0, y = 0;            // content units
    double xStart = 0, yStart = 0;  // where the touch began
    double time = 0;                // the virtual clock, ms
    // The object it is delivered to; nullptr for the runtime's listeners.
    std::shared_ptr<DisplayObject> target;

    vl::Value toValue() const;
    static TouchEvent fromValue(const vl::Value& record);
    void setTarget(const vl::ObjectPtr& object);
};

// A "tap" after a short touch: {name="tap", numTaps, x, y, time, target}.
struct TapEvent {
    static constexpr std::string_view kName = "tap";
    int numTaps = 1;
    double x = 0, y = 0;
    double time = 0;
    std::shared_ptr<DisplayObject> target;

    vl::Value toValue() const;
    static TapEvent fromValue(const vl::Value& record);
    void setTarget(const vl::ObjectPtr& object);
};

}  // namespace engine

namespace vl {
// A touch as a callback's argument or result: its record.
template <>
struct Convert<engine::TouchEvent> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static engine::TouchEvent from(const Value& v, const Where&) { return engine::TouchEvent::fromValue(v); }
    static Value to(const engine::TouchEvent& e) { return e.toValue(); }
};
}  // namespace vl
