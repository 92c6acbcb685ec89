#pragma once
// VLInterstitialHTML: an interstitial of the older interface (init / showInterstitial /
// cacheScreen / interstitialEnabled), which no module loads and the network registry does not
// list: an HTML page fetched from a configurable ad server and shown in the web popup over the
// whole screen.
//
// init(params, click, close) reads "requestUrl", "requestType" ("POST", else GET) and
// "requestParams" (a record of texts). A request carries every parameter as key "=" encoded
// value "&" (in the record's order, with a trailing "&"): for GET after the URL and "?", for
// POST as the body with "Content-Type: application/x-www-form-urlencoded" and "Accept:
// text/html". The encoding (formEncode): a line feed becomes CR LF, every byte that is no ASCII
// letter, digit or blank becomes "%" and two upper-case hex digits, then each blank "+"
// ("a b&c" -> "a+b%26c"). An error or an empty body is a failure.
//
// showInterstitial(tag, loaded): with a page cached, loaded(true) and it shows; else a request,
// loaded(false) on failure, else loaded(true), the body written to "interstitialHTML.html" in
// the temporary directory, and it shows. cacheScreen(tag): the request, the page written and
// cached (a failure clears the cache); a cached page is shown again and again without a request.
//
// On screen: a full-screen cover that swallows touches with the library's close button
// (44 x 44, id "closeBtn") in the top-right corner, and the web popup inset by 22 on every side
// showing the page file. The popup loads only that page file: any other file URL is refused.
// A link to a page of the ad server's own host (http or https) closes it as clicked 10 ms later
// and goes to the system browser; a link anywhere else is refused and it stays. Closing removes
// the cover and the popup, then calls the click callback (a link) or the close callback (the
// close button), each when given.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "engine/display/Group.hpp"

namespace engine {
class App;
}

namespace vl {

// The encoding of a request parameter's value (see above).
std::string formEncode(std::string_view value);

struct InterstitialHTMLParams {
    std::string requestUrl{};
    std::optional<std::string> requestType{};
    Value requestParams{};
    static void schema(Schema<InterstitialHTMLParams>& s);
};

class VLInterstitialHTML : public ModuleObject {
public:
    static constexpr const char* kPageFile = "interstitialHTML.html";
    static constexpr double kInset = 22, kCloseSize = 44, kLinkDelayMs = 10;

    explicit VLInterstitialHTML(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(VLInterstitialHTML);

    void init(InterstitialHTMLParams params, std::function<void()> click, std::function<void()> close);
    void showInterstitial(const std::string& tag, std::function<void(bool)> loaded);
    void cacheScreen(const std::string& tag);
    void interstitialEnabled(bool enabled) { enabled_ = enabled; }

    bool enabled() const { return enabled_; }
    bool cached() const { return cached_; }
    bool showing() const { return overlay_ != nullptr; }
    const engine::GroupPtr& overlay() const { return overlay_; }
    // The request as it is sent: the URL (with the query for GET) and the POST body.
    std::pair<std::string, std::string> requestFor() const;
    // The page file's path and its URL ("file://" + path).
    std::string pagePath() const;

private:
    void request(std::function<void(bool ok)> done);
    void display();
    bool answerLink(const std::string& url);
    void closeAs(bool clicked);

    InterstitialHTMLParams params_;
    std::function<void()> click_, close_;
    bool enabled_ = false, cached_ = false;
    engine::GroupPtr overlay_;
    std::vector<engine::ScopedConnection> requests_;
};

}  // namespace vl
