#pragma once
// The look the three dummy networks share (VLDummyBanner, VLDummyInterstitial,
// VLDummyIncentivizedInterstitial): their style sheet, for the library's style factories (text
// styles "DummyBanner" 30, "DummyInterstitial" 40, "DummyVideoTitle" 30 and "DummyVideoCountDown"
// 20, black on grey in the system font; backgrounds "DummyBanner", 320 x 50, and "DummyFullScreen",
// the visible screen), their 44 x 44 close button (a widget image button showing the library's
// "VLClose_button.png" in both states, in the top-right corner of the visible screen), and the
// maker's web site that a touch on a dummy ad opens (the setting `makerWebsite` of
// vl::ServiceAddresses, handed to the system browser).
#include <functional>
#include <string>

#include "engine/Value.hpp"
#include "engine/display/Group.hpp"
#include "engine/widget/Button.hpp"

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
engine::DisplayObjectPtr text(engine::App& app, const std::string& style, const std::string& label, double x,
                              double y, std::optional<double> width = std::nullopt);
// A full-screen grey backdrop over the visible screen, centred on it.
engine::DisplayObjectPtr fullScreenBackground(engine::App& app);
// The close button, calling `onClose` when a press is released on it.
engine::widget::ButtonPtr closeButton(engine::App& app, std::function<void()> onClose);
// Opens the maker's web site.
void openMakerWebsite(engine::App& app);
// Whether the app runs in the simulator (where a touch on a dummy interstitial only stops there).
bool inSimulator(engine::App& app);

}  // namespace dummy_ads

}  // namespace vl
