#pragma once
// ScreenBackgroundBuilder (module "Screens.ScreenBackgroundBuilder", app.get<...>()): the one
// builder of the menu screens' background, which opens the Background sheet when it loads.
// build(isHomeScreen) gives a new MenuBackground: a group meant to stand at the screen centre,
// holding, bottom to top, the sky's lowest colour over the whole screen, the tiled sky along the top, the two ruin corners, the drifting
// clouds, the tiled floor along the bottom and, away from home, the statue on the floor and a
// darkening layer over everything. Each screen builds its own on creation and stops it on exit.
//
// The clouds drift right: one at once, another every 11 s (never the same picture twice in a
// row, drawn from the App's random source), moved every 15 ms by the time since the last step
// (at most 200 ms of it), each at its own speed; one that has left the right edge is dropped;
// stop() ends both timers. The sky strip has floor(width / 19) + 1 tiles, the floor strip
// floor(width / 69) + 1; the darkening layer is black at 190/255. The sky's lowest colour under
// everything means a taller screen shows no gap between sky and floor. The module's value's
// method `build(isHomeScreen)` is the typed build.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Image.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}

namespace game {

// The clouds' group, with the timer controls that move them.
class MenuClouds : public engine::Group, public vl::TimerControls {
public:
    static constexpr double kNewCloudMs = 11000;
    static constexpr double kStepMs = 15;
    static constexpr double kLongestStepMs = 200;
    // The cloud pictures, numbered from 1.
    static constexpr const char* kCloudNames[] = {"cloud01", "cloud02", "cloud03"};

    explicit MenuClouds(engine::App& app);
    std::string typeName() const override { return "menuClouds"; }

    // Adds a cloud just outside the left edge; the next pick cannot be the same picture.
    void addCloud();
    // Moves every cloud by the time since the last step (capped), dropping those gone right.
    void move(double time);

    struct Cloud {
        engine::DisplayObjectPtr image;
        int number;    // 1..3
        double speed;  // content units per ms
    };
    const std::vector<Cloud>& clouds() const { return clouds_; }
    // The cloud numbers the next pick chooses from.
    const std::vector<int>& availableClouds() const { return available_; }
    double lastUpdate() const { return lastUpdate_; }

private:
    engine::App& app_;
    std::vector<Cloud> clouds_;
    std::vector<int> available_{1, 2, 3};
    double lastUpdate_ = 0;
    double screenWidth_;
};

class MenuBackground : public engine::Group {
public:
    explicit MenuBackground(std::shared_ptr<MenuClouds> clouds) : clouds_(std::move(clouds)) {}
    VL_BOUND(MenuBackground);
    std::string typeName() const override { return "menuBackground"; }

    const std::shared_ptr<MenuClouds>& clouds() const { return clouds_; }
    // Ends the clouds' timers: no new cloud comes and none moves; they stay where they are.
    void stop() { clouds_->stopAllTimers(); }

private:
    std::shared_ptr<MenuClouds> clouds_;
};

class ScreenBackgroundBuilder : public vl::Object {
public:
    explicit ScreenBackgroundBuilder(engine::App& app);
    VL_BOUND(ScreenBackgroundBuilder);
    std::string typeName() const override { return "ScreenBackgroundBuilder"; }

    // A new background; its clouds start at once.
    std::shared_ptr<MenuBackground> build(bool isHomeScreen = false);

private:
    engine::App& app_;
    engine::ImageSheetPtr sheet_;
    vl::SheetInfoPtr info_;
};

// A frame of the Background sheet as an image.
engine::DisplayObjectPtr backgroundImage(engine::App& app, const std::string& frame);

}  // namespace game
