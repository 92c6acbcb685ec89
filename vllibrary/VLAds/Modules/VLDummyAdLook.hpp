#pragma once
// The look the three dummy networks share (VLDummyBanner, VLDummyInterstitial,
// VLDummyIncentivizedInterstitial): their style sheet, for the library's style factories (text
// styles "DummyBanner" 30, "DummyInterstitial" 40, "DummyVideoTitle" 30 and "DummyVideoCountDown"
// 20, black on grey in the system font; backgrounds "DummyBanner", 320 x 50, and "DummyFullScreen",
// the visible screen), their 44 x 44 close button (a widget image button showing the library's
// "VLClose_button.png" in both states, in the top-right corner of the visible screen), and the
// maker's web site that a touch on a dummy ad opens (the setting `makerWebsite` of
// vl::ServiceAddresses, handed to the system browser); and DummyAdView, what the full-screen
// dummies (the interstitial and the video) are made of: a grey backdrop over the visible
// screen, their content, the close button on top, built hidden on top of the stage; shown in
// front of everything with its close on top of the back-key stack, and gone with it when it
// stops.
#include <functional>
#include <string>

#include "engine/Value.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/widget/Button.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace engine {
class App;
}

namespace vl {

namespace dummy_ads {

inline constexpr double kBannerWidth = 320, kBannerHeight = 50;
inline constexpr double kCloseSize = 44;

// The style sheet above (made anew each call).
Value styleSheet(engine::App& app);
// A styled text of the sheet at (x, y).
engine::DisplayObjectPtr text(engine::App& app, const std::string& style, const std::string& label, double x, double y,
                              std::optional<double> width = std::nullopt);
// A full-screen grey backdrop over the visible screen, centred on it.
engine::DisplayObjectPtr fullScreenBackground(engine::App& app);
// The close button, calling `onClose` when a press is released on it.
engine::widget::ButtonPtr closeButton(engine::App& app, std::function<void()> onClose);
// Opens the maker's web site.
void openMakerWebsite(engine::App& app);
// Whether the app runs in the simulator (where a touch on a dummy interstitial only stops there).
bool inSimulator(engine::App& app);

}  // namespace dummy_ads

// A full-screen dummy ad; its close (button and back key) stops its life cycle.
class DummyAdView : public engine::Group, public GameObject {
public:
    explicit DummyAdView(engine::App& app) : GameObject(app), app_(app) {}
    void close() { gameObject_stop(); }

protected:
    // The backdrop first, its touches given to `touched` (true: taken).
    void addBackdrop(std::function<bool(const engine::TouchEvent&)> touched);
    // The close button last, so that it lies on top; then the view goes hidden onto the stage.
    void addCloseButtonAndPlace();
    // The start's and the stop's part of every dummy view.
    void show();
    void dismiss();

    engine::App& app_;

private:
    std::weak_ptr<DummyAdView> weakView();
    Value closeListener_;
};

}  // namespace vl
