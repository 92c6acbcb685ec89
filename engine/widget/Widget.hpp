#pragma once
// engine::widget: the UI controls core the library's controls stand on. It keeps the current
// theme (app.get<engine::widget::Themes>()), looks up the theme's frames and tells whether a
// touch point lies inside a control.
//
// A theme is a record per control kind ("button": `width`, `height`, `font`, `fontSize`,
// `labelColor`, `sheet` (an image file), `data` (a sheet-data module) and frame names under
// the frame options' keys) and one flag: the flat theme, under which labels fade while pressed
// and the label defaults differ. The engine knows no sheet data; whoever installs a theme with
// frames installs the lookup that turns its frame names into frame numbers and makes its sheet.
//
// Scroll containers (the scroll view, the library's lists) move the widgets inside them with
// a finger. A widget holding a touch offers each move of it to the containers above it, nearest
// first; a container that wants the drag (the finger went far enough along the way it scrolls)
// takes the touch's focus and handles that move, and the widget gives its press up (the
// button's `_loseFocus`), so a drag that begins on a button scrolls the list under it.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/Value.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/TouchEvent.hpp"

namespace engine {

class App;
class DisplayObject;

namespace widget {

struct Theme {
    vl::Value button{};  // the button options of the theme (nil: none)
    bool flat = false;   // labels fade to half opacity while pressed
    // Frame name of the theme -> its number in the theme's sheet; nothing when unknown.
    std::function<std::optional<std::size_t>(const vl::Value& themeOptions, const std::string& frameName)> frameLookup{};
    // The theme's sheet (from its `sheet` file and `data` module); nullptr when it has none.
    std::function<ImageSheetPtr(const vl::Value& themeOptions)> sheet{};
};

class Themes {
public:
    explicit Themes(App&) {}
    const Theme& current() const { return theme_; }
    void set(Theme theme) { theme_ = std::move(theme); }
    // The frame number that the theme's options name under `key`; nothing without one.
    std::optional<std::size_t> frame(const vl::Value& themeOptions, const std::string& key) const;
    bool isFlat() const { return theme_.flat; }

private:
    Theme theme_{};
};

// Whether the content point (x, y) lies inside the object's bounds on screen (edges included).
bool withinBounds(const DisplayObject& object, double x, double y);

// A display object that scrolls the widgets inside it.
class ScrollContainer {
public:
    virtual ~ScrollContainer() = default;
    // A move of a touch that a widget inside holds. True when the container takes the touch
    // over: it holds the touch's focus from now on and has handled this move.
    virtual bool takeOverTouch(const TouchEvent& move) = 0;
};

// Offers a move to the scroll containers above `object`, nearest first; true when one took it.
bool offerToScrollContainers(const DisplayObject& object, const TouchEvent& move);

}  // namespace widget
}  // namespace engine
