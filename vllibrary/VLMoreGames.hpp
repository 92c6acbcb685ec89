#pragma once
// VLMoreGames: the entry point of more games. Its one operation `open(address?)` sends the
// "VL-General" hit "Opened More Games" and logs "vl_opened_more_games"; on Windows Phone it then
// dispatches the host event "WP8-WPMoreGames" and answers the host's answer (nothing else
// happens). Elsewhere it posts "kMoreGamesOpenedNotification" and, when the ads facade has a
// more-games network, shows that network's page; otherwise it shows the maker's games page in a
// full-screen content web view (VLContents.VLContentWebview, loaded by name) titled "More Games", stopping
// an open one first. Closing the view posts "kMoreGamesClosedNotification". Loading it loads
// the ads facade, sets the globals kMoreGamesOpenedNotification / kMoreGamesClosedNotification
// (each its own name) and reads VLConfig.VLMoreGamesConfig (missing: "WARNING :
// VLMoreGamesConfig not found", and the address is empty). On the Amazon store the address
// gains "&store=amz".
//
// The page is shown only over https from the games host (the setting `makerGamesPage` of
// vl::ServiceAddresses): `open` with an address elsewhere shows nothing and warns, and the
// page's own requests answer, in this order:
//   an error code                      not loaded
//   "sollex:close..."                  not loaded; the view closes 1 ms later
//   an App Store link (http(s):// or itms-apps:// on `appStoreWebHost`, then "/")
//                                      its scheme becomes "itms-apps://" (the rest untouched),
//                                      opened outside the app; the view closes 1 ms later
//   a Google Play link (http(s):// on `googlePlayWebHost`, or market://, with "?id=" later)
//                                      "market://details?id=" + the text after the first
//                                      "?id=" up to the next "?", opened outside; closes 1 ms later
//   a page of the games host over https  loaded
//   anything else                      not loaded
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// The notifications (as in vllibrary/VLAds/AdConstants.hpp, which the root does not include).
inline constexpr std::string_view kMoreGamesOpened = "kMoreGamesOpenedNotification";
inline constexpr std::string_view kMoreGamesClosed = "kMoreGamesClosedNotification";

class VLMoreGames : public ModuleObject {
public:
    static constexpr double kCloseDelayMs = 1;

    explicit VLMoreGames(engine::App& app);
    VL_BOUND(VLMoreGames);

    // The host's answer on Windows Phone; nothing elsewhere.
    Value open(const std::optional<std::string>& address = std::nullopt);

    // The page's request listener: whether the view loads `url` (see above).
    bool answerRequest(const std::string& url, bool failed);
    // The address of the games page as configured (with "&store=amz" on Amazon).
    std::string pageAddress(const std::optional<std::string>& address) const;
    // Whether `url` is a page of the games host over https.
    bool isGamesPage(const std::string& url) const;

    // The open web view (the content VLContents.VLContentWebview), nil when none.
    const Value& openView() const { return view_; }

private:
    void closeSoon();
    void closed(const Value& view);

    Value config_;
    Value view_;
};

}  // namespace vl
