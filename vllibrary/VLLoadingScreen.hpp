#pragma once
// VLLoadingScreen: the loading screen over the scene manager (app.get<vl::VLLoadingScreen>(),
// the module "vllibrary.VLLoadingScreen"). It covers the screen with the launch image and a
// filling bar while the next scene's module loads, and changes scene when the bar is full.
//
//   gotoSceneWithLoading(scene, params)  on iOS, Android and Windows Phone: the cover, the
//                                        scene's module preloaded (no view), and the change
//                                        when the bar is full, `loadTime` after the call
//                                        however fast the scene loads; on any other platform
//                                        (the desktop) the change at once
//   showLoadingScreen(params)            the cover alone, until hideLoadingScreen
//   hideLoadingScreen()                  removes the cover at once
//
// One loading screen at a time: a second one while one is up takes its place (the first one's
// tweens are cancelled, its group removed and its scene change dropped).
//
// The loading group lies on top of the stage, above the scenes: the launch image at the
// content centre, then the bar group (fading in over 250 ms) with, in order, an outer rounded
// rectangle 204 x 20, an inner one 200 x 15 in the default fill colour, the fill 10 x 15 that
// grows to 200 wide from the bar's left end over `loadTime`, and the text (a tip, size 11).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "engine/display/Group.hpp"
#include "engine/scene/SceneManager.hpp"

namespace engine {
class App;
}

namespace vl {

class Tween;

// The parameters of gotoSceneWithLoading and showLoadingScreen.
struct LoadingScreenParams {
    std::optional<double> barX{}, barY{};  // the bar's centre; default centerX, centerY + 100
    double loadTime = 5000;                // ms the bar takes to fill
    std::string textFont{};                // default: the engine's default font
    engine::SceneOptions scene{};          // the scene change's options; its params go to the preloading too
};
// The parameter record of the dynamic callers: the four fields above and, in the same record,
// the scene change's options (effect, time, params, isModal).
template <>
struct Convert<LoadingScreenParams> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isNil() || v.isTable(); }
    static LoadingScreenParams from(const Value& v, const Where& where);
};

// What the launch image depends on.
struct LaunchScreen {
    std::string platformName;  // DeviceInfo's: "iphone os", "android", "winphone", ...
    bool iPad = false;         // the model is "iPad" or "iPad Simulator"
    double screenWidth = 320, screenHeight = 480;
    bool dense = false;        // 0.5 content units per pixel or fewer
};

// One launch image to try: a file at the resource root, its size in content units and its turn.
struct LaunchImage {
    std::string file;
    double width = 0, height = 0;
    double rotation = 0;
    friend bool operator==(const LaunchImage&, const LaunchImage&) = default;
};

// The launch images for a screen, in the order they are tried until one exists.
std::vector<LaunchImage> launchImages(const LaunchScreen& screen);

class VLLoadingScreen : public Object {
public:
    explicit VLLoadingScreen(engine::App& app);
    std::string typeName() const override { return "VLLoadingScreen"; }
    // The module's face: the three operations below (the scene manager's face has them too).
    VL_BOUND(VLLoadingScreen);

    // Raises vl::Error when no module has the scene's name.
    void gotoSceneWithLoading(const std::string& scene, LoadingScreenParams params = {});
    void showLoadingScreen(LoadingScreenParams params = {});
    void hideLoadingScreen();

    // The loading group while a loading screen is up, else nullptr.
    const engine::GroupPtr& loadingGroup() const { return group_; }
    // The scene the current loading screen leads to.
    const std::optional<std::string>& pendingTarget() const { return target_; }
    // What the screen is like now (DeviceInfo and the screen geometry).
    LaunchScreen launchScreen() const;
    // The texts the bar shows one of, drawn at random.
    static const std::vector<std::string>& tips();

private:
    void build(const LoadingScreenParams& params);
    void filled();
    // Cancels the loading screen's tweens and removes its group.
    void takeDown();

    engine::App& app_;
    engine::GroupPtr group_;
    std::optional<std::string> target_;
    engine::SceneOptions targetOptions_;
    std::vector<std::shared_ptr<Tween>> tweens_;  // the fade, then the two fill tweens
};

}  // namespace vl
