#pragma once
// The tutorial overlay (module "Screens.ScreenTutorial.ScreenTutorial", the scene file
// tutorialScreenSceneFile): the instruction pages of the style sheet's `tutorial` list, one at a
// time in a box under the "Tutorial" header, with the page counter "i/n" near the box's top
// edge. Loading the module loads the general sound group and sets the globals kInputNext
// ("next") and kInputPrevious ("previous", unused).
//
// The view is a TutorialView, a group carrying the page machine: states "1" .. "n", one per
// page, and the final state "n+1". Entering a page shows its image 16 units below the box
// centre and the counter; leaving it removes the image; the input kInputNext leads to the next
// state. Every touch on the overlay, in its began phase, clicks and sends kInputNext. The final
// state writes the setting "didShowTutorial" true, then calls the opener's `callback` (an
// overlay parameter: the pause overlay's opener shows the pause overlay again) or, without one,
// closes. The back key closes at once on any page, writing nothing and calling no callback.
// Closing covers the overlay once with a touch swallower (disableUI), so touches during the
// 500 ms cross-fade advance nothing, and hides the overlay; entered as a scene rather than an
// overlay (a developer's --scene), it cross-fades home instead.
//
// An empty page list makes the first state the final one: the tutorial is recorded as seen
// while the overlay is made, and it ends (closes, or calls `callback`) on the next frame, once
// it stands, rather than in the middle of being made.
#include <memory>
#include <string>

#include "engine/Connection.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Group.hpp"
#include "engine/scene/SceneManager.hpp"
#include "vllibrary/VLStateMachine.hpp"

namespace engine {
class App;
}

namespace game {

inline constexpr const char* kInputNext = "next";
inline constexpr const char* kInputPrevious = "previous";

class TutorialView : public engine::Group, public vl::StateMachine {
public:
    explicit TutorialView(engine::App& app) : app_(app) {}
    // Its face: the group's and the machine's, the fields `box`, `label`, `currentTutorial`,
    // `callback` and `touchSwallower`, and the methods disableUI and enableUI.
    VL_BOUND(TutorialView);

    // The cover over the whole overlay that takes every touch (made once), and its removal.
    void disableUI();
    void enableUI();

    const engine::DisplayObjectPtr& box() const { return box_; }
    const engine::DisplayObjectPtr& label() const { return label_; }
    const engine::DisplayObjectPtr& currentTutorial() const { return currentTutorial_; }
    const vl::Value& callback() const { return callback_; }
    const engine::DisplayObjectPtr& touchSwallower() const { return touchSwallower_; }

private:
    friend class ScreenTutorial;
    engine::App& app_;
    engine::DisplayObjectPtr box_, label_, currentTutorial_, touchSwallower_;
    vl::Value callback_{};
};

class ScreenTutorial : public engine::Scene {
public:
    static constexpr double kBoxWidth = 258, kBoxHeight = 332;
    static constexpr double kPageOffsetY = 16;
    static constexpr double kHeaderY = 40;
    static constexpr double kHideMs = 500;

    explicit ScreenTutorial(engine::App& app);
    std::string typeName() const override { return "ScreenTutorial"; }

    engine::GroupPtr makeView() override;
    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;

    // The number of pages, and the view with its machine.
    std::size_t pageCount() const { return pages_; }
    std::shared_ptr<TutorialView> tutorialView() const { return std::static_pointer_cast<TutorialView>(view()); }
    // Closing (the back key's action): the cover, then the overlay hides.
    void close();

private:
    bool onTouch(const vl::Value& event);
    // The final state: the setting written, then the callback or the close.
    void finish();
    void end();

    engine::App& app_;
    std::size_t pages_ = 0;
    bool creating_ = false;
    engine::ScopedConnection touch_;
    engine::TimerId deferredEnd_ = 0;
};

}  // namespace game
