#pragma once
// VLDPad: an on-screen pad of four direction buttons (left, up, right, down, each a default and
// a pressed frame of one sprite sheet), reported as the runtime event "dPad" (DPadEvent):
// "pressed", "moved" and "released", with the button's id. Loading the module defines the
// globals kDPadEvent ("dPad") and kDPadLeft, kDPadUp, kDPadRight, kDPadDown (each its own name,
// the buttons' default ids).
//
// The pad listens from creation, as long as it is on the stage; an invisible rectangle over the
// whole pad (grown by `padding`) catches its touches, and every touch that reaches it is
// consumed. The button under a point is found by cutting the pad's box (centred on its local
// origin) into four triangles meeting at the origin, tested up, right, down, left, edges
// included: the centre and the up/right diagonal belong to up, the right/down diagonal to
// right. Per touch: a press of a free button ("pressed", the touch takes the stage's focus, so
// its later events come here wherever the finger goes; several fingers may hold buttons at
// once), a slide onto another button ("released"
// for the old, "pressed" for the new), a slide within the button ("moved"), a slide off the pad
// (the button stays pressed), the lift ("released").
//
// Hold repeat: with `holdDelayTime`, a press restarts the delay timer ("holdDelayTimerID"); when
// it fires, the refresh timer ("holdRefreshTimerID") sends "pressed" for the last pressed button
// every `holdRefreshTime` ms (75) until that button is released; releasing another button while
// some stay pressed restarts the delay. The repeated "pressed" has the button as its target.
//
// On the desktop the arrow keys drive the pad (the runtime's "key" events "left", "up",
// "right", "down" from engine/sdl/DesktopInput): a key down presses its button as a finger
// would, with the same events and repeat, and the key up releases it.
//
// Ownership: the pad owns its buttons and its touch rectangle; its timers and key listening end
// with it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLEvents.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLTouchFocus.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kDPadEvent = "dPad";
inline constexpr std::string_view kDPadLeft = "kDPadLeft";
inline constexpr std::string_view kDPadUp = "kDPadUp";
inline constexpr std::string_view kDPadRight = "kDPadRight";
inline constexpr std::string_view kDPadDown = "kDPadDown";

enum class DPadDirection { Left, Up, Right, Down };
// "left", "up", "right", "down": the keys of `buttons`, and the desktop's key names.
std::string_view dPadDirectionName(DPadDirection d);

enum class DPadPhase { Pressed, Moved, Released };

// The runtime event "dPad": {name = "dPad", phase, target = the pad (a repeated press: the
// button), button = the button's id}.
struct DPadEvent {
    static constexpr std::string_view kName = kDPadEvent;
    static constexpr EventPhases<DPadPhase, 3> kPhases{{"pressed", "moved", "released"}};
    DPadPhase phase = DPadPhase::Pressed;
    engine::DisplayObjectPtr target;
    std::string button;
    Value toValue() const;
    static DPadEvent fromValue(const Value& record);
};

// One direction's button.
struct DPadButtonParams {
    std::string id{};  // empty: the direction's default id
    Value imageSheet{};  // an image path or a sheet made before
    Value sheetInfo{};   // a sheet-data module name or the sheet data
    std::string defaultImageName{}, overImageName{};
    double xButtonOffset = 0, yButtonOffset = 0;
    std::optional<ReferencePoint> referencePoint{};
    double anchorX = 0.5, anchorY = 0.5;
    static void schema(Schema<DPadButtonParams>& s);
};
// A direction's entry: a record, or false for a direction that is not built.
struct DPadButtonEntry {
    bool built = true;
    DPadButtonParams params{};
};
template <>
struct Convert<DPadButtonEntry> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isNil() || v.isTable() || v.isBool(); }
    static DPadButtonEntry from(const Value& v, const Where& w);
    static Value to(const DPadButtonEntry& e);
};
struct DPadButtonsParams {
    DPadButtonEntry left{}, up{}, right{}, down{};
    std::optional<ImageParams> center{};  // drawn under the buttons
    static void schema(Schema<DPadButtonsParams>& s);
};

struct DPadOptions {
    std::optional<double> x{}, y{};  // absent: centerX - 160, centerY + 75 as the module loaded
    double padding = 0;
    std::optional<double> holdDelayTime{};      // absent: no repeat
    std::optional<double> holdRefreshTime = 75;
    std::optional<ReferencePoint> referencePoint{};
    double anchorX = 0.5, anchorY = 0.5;
    DPadButtonsParams buttons{};
    static void schema(Schema<DPadOptions>& s);
};

class DPadButton : public engine::Group {
public:
    static std::shared_ptr<DPadButton> create(engine::DisplayObjectPtr defaultImage, engine::DisplayObjectPtr overImage,
                                              std::string id);
    VL_BOUND(DPadButton);
    std::string typeName() const override { return "dPadButton"; }
    const std::string& id() const { return id_; }
    bool pressed() const { return pressed_; }
    // Pressed: the over image shows and the default one hides; released: the reverse.
    void setPressed(bool pressed);
    const engine::DisplayObjectPtr& defaultImage() const { return default_; }
    const engine::DisplayObjectPtr& overImage() const { return over_; }

private:
    DPadButton() = default;
    engine::DisplayObjectPtr default_, over_;
    std::string id_;
    bool pressed_ = false;
};
using DPadButtonPtr = std::shared_ptr<DPadButton>;

class VLDPad : public engine::Group, public TimerControls {
public:
    using Options = DPadOptions;
    static constexpr const char* kHoldDelayTimerID = "holdDelayTimerID";
    static constexpr const char* kHoldRefreshTimerID = "holdRefreshTimerID";

    // Raises "ERROR : VLDPad : new - the <direction> button needs its sheet and both frame
    // names" for a button without them.
    static std::shared_ptr<VLDPad> create(engine::App& app, Options options = {});
    VL_BOUND(VLDPad);
    std::string typeName() const override { return "dPad"; }

    // Presses `button` for the touch (releasing the touch's other button first); nothing when
    // the touch holds it already.
    void pressButton(const DPadButtonPtr& button, engine::TouchId touchId);
    void releaseButton(engine::TouchId touchId);
    void releaseAllButtons();
    // The listener of the pad's touches.
    bool onButtonTouch(const engine::TouchEvent& event);
    // The button under a content point; nullptr outside the pad's box.
    DPadButtonPtr buttonAt(double x, double y) const;
    // "pressed" for the last pressed button; without one, the refresh stops.
    void refresh();
    void startHoldDelay();
    void stopHoldDelay();
    void resetHoldDelay();
    void startHoldRefresh();
    void stopHoldRefresh();

    // ---- fields ----
    const std::map<DPadDirection, DPadButtonPtr>& buttons() const { return buttons_; }
    DPadButtonPtr button(DPadDirection d) const;
    const std::map<engine::TouchId, DPadButtonPtr>& focusedTouches() const { return focused_; }
    const std::vector<DPadButtonPtr>& pressedButtons() const { return pressed_; }
    std::optional<double> holdDelayTime() const { return holdDelayTime_; }
    std::optional<double> holdRefreshTime() const { return holdRefreshTime_; }
    const std::shared_ptr<engine::Rect>& touchRect() const { return touchRect_; }

private:
    explicit VLDPad(engine::App& app) : TimerControls(app), app_(app), focus_(app) {}
    void send(DPadPhase phase, const engine::DisplayObjectPtr& target, const DPadButtonPtr& button);
    bool onKey(const Value& event);
    bool onStage() const;

    engine::App& app_;
    std::map<DPadDirection, DPadButtonPtr> buttons_;
    std::map<engine::TouchId, DPadButtonPtr> focused_;
    std::vector<DPadButtonPtr> pressed_;
    std::optional<double> holdDelayTime_, holdRefreshTime_;
    std::shared_ptr<engine::Rect> touchRect_;
    TouchFocus focus_;  // each finger's own focus, so the pad stays free for the others
    engine::ScopedConnection touch_, keys_;
};

// The module "vllibrary.VLDPad": `new(params)`; loading it sets the vocabulary's globals and
// takes the default position from the screen's centre.
class DPadModule : public ModuleObject {
public:
    explicit DPadModule(engine::App& app);
    VL_BOUND(DPadModule);
    std::string typeName() const override { return "VLDPad"; }
    std::shared_ptr<VLDPad> create(DPadOptions options) const;
    double defaultX() const { return defaultX_; }
    double defaultY() const { return defaultY_; }

private:
    double defaultX_ = 0, defaultY_ = 0;
};

}  // namespace vl
