#pragma once
// VLLegalLinks: underlined text links to the maker's privacy policy and terms of service.
// Touching a link (the ended phase of a touch on its area) plays its sound, logs
// "vl_opened_pp" / "vl_opened_tos" and opens the page in a web-view content
// (VLContents.VLContentWebview, reached through the module loader) over the screen, titled with
// the link's label in white; the content's close removes it from the display. The signal paths
// {"VLLegalLinks", "webview", "open"} (after the web view started) and {..., "close"} (when it
// closed) go to the default notification centre, without arguments.
//
// Addresses: each host's root "/" with the query "?app=<bundle id>&locale=<locale>", the bundle
// id from the build settings and the locale from VLI18n, both URL-escaped (a locale code is a
// setting the player's device gives; escaping it keeps the query one query). The hosts are the
// settings `termsOfService` and `privacyPolicy` of vl::ServiceAddresses.
//
// A link group holds, centred on its origin: the label (the `ExternalLink` text style), an
// invisible touch area as wide as the label and 5 units higher, and the underline along the
// label's bottom edge (or the label's centre plus `lineYOffset`), `lineStrokeWidth` thick (1.5)
// in the label's colour. The combined link reads "Privacy Policy and Terms of Service" on one
// line or, with `breakLine`, puts the privacy-policy link one line higher, its left edge on the
// joining word's ("left"), its right edge on the terms link's ("right") or centred; the group
// anchors on its own bounds, so callers place it by its centre.
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/display/Geometry.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLNotification.hpp"

namespace engine {
class App;
}

namespace vl {

// The text style `ExternalLink` of a legal-links stylesheet.
struct ExternalLinkStyle {
    std::string font{};  // "": the system font
    double size = 12;
    engine::Color color{0, 0, 0, 1};
    std::optional<double> lineYOffset{};
    double lineStrokeWidth = 1.5;
    static void schema(Schema<ExternalLinkStyle>& s);
};

struct LegalLinksParams {
    std::string alignPolicy = "left";  // "left" or "right", with breakLine
    bool breakLine = false;
    Value stylesheet{};  // {text = {ExternalLink = ExternalLinkStyle}}
    SoundInfoPtr buttonSound{};
    static void schema(Schema<LegalLinksParams>& s);
    ExternalLinkStyle linkStyle() const;
};

class LegalLinks : public ModuleObject {
public:
    static constexpr double kTouchExtraHeight = 5;
    static constexpr const char* kTermsOfServiceEvent = "vl_opened_tos";
    static constexpr const char* kPrivacyPolicyEvent = "vl_opened_pp";
    static Signal openSignal() { return Signal{"VLLegalLinks", "webview", "open"}; }
    static Signal closeSignal() { return Signal{"VLLegalLinks", "webview", "close"}; }

    using ModuleObject::ModuleObject;
    VL_BOUND(LegalLinks);

    std::string getTermsOfServiceUrl() const;
    std::string getPrivacyPolicyUrl() const;
    engine::GroupPtr newTermsOfService(const LegalLinksParams& params = {});
    engine::GroupPtr newPrivacyPolicy(const LegalLinksParams& params = {});
    engine::GroupPtr newPrivacyPolicyAndTermsOfService(const LegalLinksParams& params = {});

    // One link: the label, the page, the style, the sound and the analytics event (either may
    // be absent).
    engine::GroupPtr newExternalLink(const std::string& label, const std::string& address, const ExternalLinkStyle& style,
                                     const SoundInfoPtr& sound = nullptr,
                                     const std::optional<std::string>& event = std::nullopt);
    // Opens the page in a web-view content titled `title`, and posts the open path.
    void openWebView(const std::string& title, const std::string& address);

private:
    std::string pageAddress(const std::string& host) const;
};

}  // namespace vl
