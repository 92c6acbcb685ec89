#pragma once
// The shape every popup content of the library shares (the forced-update notice, the parental
// gate, the year picker, the rating flow's prompts), its opening and closing animations, and
// the helpers the contents' stylesheets use.
//
// Shape, bottom first: the content's own screen-wide touch lock (margin 8: nothing under the
// popup is touched), `background` (the stylesheet's background style `Default`, centred on the
// screen) and `boxGroup` at the screen centre, which holds the box and every control; the
// stylesheet's positions are relative to it. Built hidden: the content invisible at alpha 0,
// the box invisible at scale 0.001.
//
// Opening (from the content's onStart; 500 ms): `active`, the stack kept as `contentStack`,
// the stack's touch locked (margin 8); the content fades in over 200 ms ("alphaTransition"),
// the box grows to scale 1 over 300 ms after 200 ms with "outBack" ("scaleTransition"); the
// stack's touch unlocks when the growth completes (also when it is cancelled, if the content
// says so). Closing (`close`; 350 ms): deactivated, the stack's touch locked, the fade to 0
// over 200 ms after 150 ms and the box back to 0.001 over 150 ms, each replacing an opening
// tween of its id that still runs; when the fade completes or is cancelled the end step runs
// once: hidden, the stack's touch unlocked, the content leaves through `popOrStopContent` (not
// when its stack stopped it meanwhile: it is leaving already), then the content's own last
// step. Tweens are engine transitions held by the content (its TransitionControls), so they
// pause, resume and stop with it. A content closes once: a second close does nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace engine {
class App;
}

namespace vl {

// A content sheet of the library by its base data module: the image file (the library folder,
// the module's local name with its dots as slashes, ".png") and the data module's full name.
struct ContentSheetPaths {
    std::string imageSheet, sheetInfo;
};
ContentSheetPaths contentSheetPaths(engine::App& app, engine::ModuleId sheetModule);

// The button sound every popup stylesheet of the library plays ("Sounds/snd_generic_button.ogg"
// in the library's assets folder, an effect), one record per App, and its group.
struct ContentButtonSound {
    explicit ContentButtonSound(engine::App& app);
    SoundInfoPtr sound;
    SoundGroupPtr group;
    // A stylesheet's `sound` entry: {sounds = {kSFXButton = the record}, soundsGroup = the group}.
    Value record() const;
};

// A stylesheet parameter: a module path resolved through VLI18n's localizeStylesheet, a record
// as it is, anything else `fallback`.
Value stylesheetParam(engine::App& app, const Value& given, const Value& fallback);
// Places the object at the stylesheet's `positions[name]` ({x, y}; the origin without one) and
// scales it by `scales[name]` ({xScale, yScale}) when the stylesheet has that entry; a field of
// the wrong kind warns through `where` and keeps its default.
void placeFromStylesheet(engine::DisplayObject& object, const Value& stylesheet, std::string_view name,
                         const Where& where);

// A function value as a callback (an empty one for anything else).
std::function<void()> callbackOf(const Value& function);

// What a popup's opening does beyond the common steps.
struct PopupOpening {
    bool unlockOnScaleCancel = false;      // the stack's touch also unlocks when the growth is cancelled
    std::function<void()> onScaleStart{};  // when the box starts growing, after its delay
    std::function<void()> onScaleEnd{};    // when the growth completes or is cancelled
};

class PopupContent : public engine::Group, public GameObject {
public:
    static constexpr double kMargin = 8;
    static constexpr double kOpenFadeMs = 200, kOpenScaleDelayMs = 200, kOpenScaleMs = 300;
    static constexpr double kCloseFadeDelayMs = 150, kCloseFadeMs = 200, kCloseScaleMs = 150;
    static constexpr double kHiddenScale = 0.001;

    explicit PopupContent(engine::App& app) : GameObject(app), app_(app) {}
    engine::App& app() const { return app_; }

    // True from the start until the close begins.
    bool active() const { return active_; }
    bool closing() const { return closing_; }
    // The stack while started.
    std::shared_ptr<ContentStack> contentStack() const { return contentStack_.lock(); }
    const engine::GroupPtr& boxGroup() const { return boxGroup_; }
    const engine::DisplayObjectPtr& background() const { return background_; }
    const engine::DisplayObjectPtr& touchLock() const { return touchLock_; }
    // The stylesheet's button sound; nullptr for a stylesheet without `sound`.
    const SoundInfoPtr& buttonSound() const { return buttonSound_; }
    // When active: no longer active, and the content's back-key handling is removed.
    void deactivate();

    // The closing animation on `stack` (else the one the content is on, else the one it was made
    // for); `callback` after the content left its stack.
    void finish(const std::shared_ptr<ContentStack>& stack, std::function<void()> callback = {}) {
        close(stackOr(stack), std::move(callback));
    }

    // The shared fields (`active`, `contentStack`, `boxGroup`, `background`, `buttonSound`) and
    // `deactivate`, `performTransition`, for the contents' bindings to include.
    static void bind(Binder<PopupContent>& b);
    // `finish(stack, callback)` of a content whose close takes a callback function.
    template <class C>
    static void bindFinish(Binder<C>& b) {
        b.method("finish", [](C& c, const std::shared_ptr<ContentStack>& stack, const Value& callback) {
            c.finish(stack, callbackOf(callback));
        });
    }

protected:
    // The touch lock, the background and the box group, and the button sound (loaded) from the
    // stylesheet; leaves the content hidden.
    void buildShape(const Value& stylesheet);
    using Opening = PopupOpening;
    void open(const std::shared_ptr<ContentStack>& stack, Opening opening = {});
    // The closing animation; `last` runs after the content left its stack. False when it is
    // closing already.
    bool close(const std::shared_ptr<ContentStack>& stack, std::function<void()> last);
    // What every popup's onStop does: deactivate, then clear `active` and `contentStack`.
    void stopped();
    void playButtonSound() const;
    // The content's own back-key handling, removed by deactivate.
    virtual void removeBackKeyHandling() {}
    // The stack the content was made for (held weakly), and the stack an operation acts on: the
    // one given, else the one the content was started on, else the one it was made for.
    void keepStack(const std::shared_ptr<ContentStack>& stack) { madeFor_ = stack; }
    std::shared_ptr<ContentStack> stackOr(const std::shared_ptr<ContentStack>& given) const;

    std::shared_ptr<PopupContent> popupSelf() {
        return std::static_pointer_cast<PopupContent>(shared_from_this());
    }

private:
    engine::App& app_;
    bool active_ = false, closing_ = false, stopped_ = false;
    std::weak_ptr<ContentStack> contentStack_, madeFor_;
    engine::GroupPtr boxGroup_;
    engine::DisplayObjectPtr background_, touchLock_;
    SoundInfoPtr buttonSound_;
};

}  // namespace vl
