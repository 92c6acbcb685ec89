#pragma once
// engine::Stage: the root group of the content area (320 x 480 content units), and the touch
// delivery of the display tree.
//
// Touch delivery (deliverTouch, called in stage 1 of a frame by TouchInput):
// - Each touch is a TouchEvent (engine/display/TouchEvent.hpp): `phase` ("began", "moved",
//   "ended", "cancelled"), `id`, `x`, `y`, `xStart`, `yStart` (where the touch began), `time`
//   (the virtual clock, ms) and `target` (set for each object it reaches). Its record is made
//   once, when the first dynamic listener hears it, and then travels with it.
// - Without focus, every event is hit-tested anew and goes to the objects under the point,
//   top-most first (a group after its children), until a listener returns true. Hidden
//   objects (and everything in a hidden group) get none, unless they are hit-testable.
//   An object focused for another touch id is passed over.
// - A focus for every touch (setFocus(obj)) or for one touch id (setFocus(obj, id)) sends the
//   touches to that object alone. A touch's own focus is released after its "ended" or
//   "cancelled"; the focus for every touch stays until released.
// - An event that no object consumed goes to the runtime's "touch" listeners.
// - An "ended" within kTapDistance of where the touch began is followed by a TapEvent
//   (`numTaps` 1, `x`, `y`, `time`) to the objects under the point, top-most first, until
//   handled.
// - With multitouch off (the default), a touch that begins while another is down is dropped,
//   with all its later phases; so are touches that begin while touches are locked (a scene
//   transition runs).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/Events.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/TouchEvent.hpp"

namespace engine {

class Runtime;

// A copy of an event record's fields in a new table (for synthetic dispatch of touch copies).
vl::Value copyEvent(const vl::Value& event);

class Stage : public Group {
public:
    static constexpr double kTapDistance = 10;  // content units

    static std::shared_ptr<Stage> create(Runtime& runtime);
    std::string typeName() const override { return "stage"; }

    // ---- focus ----
    // Every touch goes to `object`; nullptr releases this focus.
    void setFocus(const DisplayObjectPtr& object);
    // Touch `id` goes to `object`; nullptr releases the focus of that id.
    void setFocus(const DisplayObjectPtr& object, TouchId id);
    // Releases every focus that `object` holds.
    void releaseFocus(const DisplayObject* object);
    // The focus for every touch, or of one id; nullptr when none (or it was removed).
    DisplayObjectPtr focus() const;
    DisplayObjectPtr focus(TouchId id) const;

    // ---- input switches ----
    bool multitouch() const { return multitouch_; }
    void setMultitouch(bool on) { multitouch_ = on; }
    // Nested locks; touches that begin while any is held are dropped.
    void lockTouches() { ++locks_; }
    void unlockTouches() { if (locks_ > 0) --locks_; }
    bool touchesLocked() const { return locks_ > 0; }
    // Touches now down.
    std::size_t activeTouchCount() const { return touches_.size(); }

    // ---- delivery ----
    // Delivers one touch event now (content units); TouchInput queues these for stage 1.
    void deliverTouch(TouchPhase phase, TouchId id, double x, double y);
    // The objects a content point hits, top-most first, each group after its children.
    std::vector<DisplayObjectPtr> hitTest(double x, double y) const;

protected:
    explicit Stage(Runtime& runtime) : runtime_(runtime) {}

private:
    struct Active {
        double xStart, yStart;
    };
    void collectHits(const DisplayObject& object, const Matrix& world, double x, double y,
                     std::vector<DisplayObjectPtr>& out) const;
    bool deliverToHits(EventPayload& event, TouchId id, double x, double y);
    bool focusedByOther(const DisplayObject* object, TouchId id) const;

    Runtime& runtime_;
    bool multitouch_ = false;
    int locks_ = 0;
    std::map<TouchId, Active> touches_;
    std::weak_ptr<DisplayObject> globalFocus_;
    std::map<TouchId, std::weak_ptr<DisplayObject>> idFocus_;
};

using StagePtr = std::shared_ptr<Stage>;

}  // namespace engine
