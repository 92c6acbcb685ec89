/*
 * Fetches an HTML page from a configurable server, keeps it in one temporary file and shows it in
 * a web popup above a touch-blocking cover with a close button. init has to come first, because
 * requestFor builds each request from the parameters it stores. cacheScreen and showInterstitial
 * share request, which writes the page file; display then points the popup at that file. The popup
 * asks answerLink about its addresses, and both the close button and an accepted link end in
 * closeAs, which picks the callback to run. A non-null overlay_ is what marks an interstitial as
 * showing.
 */
#include "vllibrary/VLAds/Modules/VLInterstitialHTML.hpp"

#include <cstdio>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/widget/Button.hpp"
#include "vllibrary/VLAds/AdConstants.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

namespace {
// Plain ranges keep the result independent of the C locale, which std::isalnum follows.
bool isAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "scheme://host" of an http(s) address, "" for anything else.
std::string webOrigin(const std::string& url) {
    for (const std::string scheme : {"http://", "https://"}) {
        if (url.rfind(scheme, 0) != 0) continue;
        const auto end = url.find_first_of("/?#", scheme.size());
        // The result starts after the scheme, so http and https pages of one host compare equal; a
        // port stays part of it. With the 7 characters of the http scheme and the first slash at
        // index 12, it is the 5 characters from index 7.
        return url.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size());
    }
    return {};
}
}  // namespace

std::string formEncode(std::string_view value) {
    std::string out;
    for (const char ch : value) {
        // Where char is signed, a byte above 127 passed on uncast would sign-extend and print as
        // more than two digits. A two-byte UTF-8 letter becomes two escapes.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "%0D%0A";
        } else if (c == ' ') {
            out += '+';
        } else if (isAsciiAlnum(c)) {
            out += ch;
        } else {
            // Room for the percent sign, two digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

void InterstitialHTMLParams::schema(Schema<InterstitialHTMLParams>& s) {
    s.field("requestUrl", &InterstitialHTMLParams::requestUrl);
    s.field("requestType", &InterstitialHTMLParams::requestType);
    s.field("requestParams", &InterstitialHTMLParams::requestParams);
}

// Replaces parameters and callbacks only: a cached page stays cached, and a page already on screen
// reports its closing to the new callbacks.
void VLInterstitialHTML::init(InterstitialHTMLParams params, std::function<void()> click, std::function<void()> close) {
    params_ = std::move(params);
    click_ = std::move(click);
    close_ = std::move(close);
}

// A record with a = 1 and b = "x y" gives "a=1&b=x+y&". Without a table of parameters the fields
// are empty, and a GET address still ends in "?".
std::pair<std::string, std::string> VLInterstitialHTML::requestFor() const {
    std::string fields;
    if (params_.requestParams.isTable())
        for (const auto& [key, value] : params_.requestParams.asTable()->entries())
            fields += key.toString() + "=" + formEncode(value.toString()) + "&";
    // Only the exact text "POST" selects a body; an absent or different type falls through to GET.
    if (params_.requestType == "POST") return {params_.requestUrl, fields};
    return {params_.requestUrl + "?" + fields, {}};
}

std::string VLInterstitialHTML::pagePath() const { return app().files().pathFor(kPageFile, engine::Directory::Temporary); }

void VLInterstitialHTML::request(std::function<void(bool ok)> done) {
    engine::HttpRequest req;
    std::tie(req.url, req.body) = requestFor();
    if (params_.requestType == "POST") {
        req.method = "POST";
        req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "text/html"}};
    }
    // The answer arrives later, so the callback, which uses this, is tied to the object's lifetime
    // through the weak pointer.
    const std::weak_ptr<Object> weak = weak_from_this();
    requests_.emplace_back(app().get<engine::Http>().request(
        std::move(req), {weak, [this, done = std::move(done)](const engine::HttpResponse& r) {
                             // The && chain stops before the write when the request failed or the
                             // body is empty, so the page file then keeps its earlier content.
                             const bool ok = !r.isError && !r.response.empty() &&
                                             engine::Files::writeAtomic(pagePath(), r.response);
                             done(ok);
                         }}));
}

void VLInterstitialHTML::cacheScreen(const std::string&) {
    // The tag plays no part: one page serves every tag. The flag follows each answer, so until a
    // first success showInterstitial sends its own request.
    request([this](bool ok) { cached_ = ok; });
}

void VLInterstitialHTML::showInterstitial(const std::string&, std::function<void(bool)> loaded) {
    if (cached_) {
        if (loaded) loaded(true);
        return display();
    }
    // This path leaves cached_ alone, so the next show fetches again unless cacheScreen has
    // succeeded meanwhile. As in the cached case, loaded runs before anything is drawn.
    request([this, loaded = std::move(loaded)](bool ok) {
        if (loaded) loaded(ok);
        if (ok) display();
    });
}

void VLInterstitialHTML::display() {
    // A new show first ends the one on screen, close callback included, so there is one overlay at
    // a time.
    if (overlay_) closeAs(false);
    const ScreenGeometry screen = screenGeometry(app());
    overlay_ = engine::Group::create();
    auto cover = engine::Rect::create(screen.screenWidth, screen.screenHeight);
    cover->setPosition(screen.centerX, (screen.screenTop + screen.screenBottom) / 2);
    cover->setFillColor(0, 0, 0, 0.01);
    (void)cover->on<engine::TouchEvent>(overlay_, [](const engine::TouchEvent&) { return true; });
    // The cover goes in before the button, so the button lies above it and gets its own touches.
    overlay_->insert(cover);
    const std::string image = configVL(app()).libAssetsFolder + "VLClose_button.png";
    engine::widget::ButtonOptions close;
    close.id = "closeBtn";
    close.width = close.height = kCloseSize;
    close.defaultFile = close.overFile = image;
    close.emboss = true;
    // The position is the button's centre, so half its size keeps it flush with the corner: a
    // right edge of 320 gives x = 298.
    close.x = screen.screenRight - kCloseSize / 2;
    close.y = screen.screenTop + kCloseSize / 2;
    const std::weak_ptr<Object> weak = weak_from_this();
    close.onRelease = [this, weak](const engine::widget::ButtonEvent&) {
        if (weak.lock()) closeAs(false);
    };
    overlay_->insert(engine::widget::Button::create(app(), std::move(close)));
    app().get<engine::Display>().stage()->insert(overlay_);

    engine::WebPopupOptions options;
    options.hasBackground = true;
    options.baseDirectory = engine::Directory::Temporary;
    options.urlRequest = {weak, [this](const engine::WebRequest& r) { return answerLink(r.url); }};
    (void)app().get<engine::NativeUi>().showWebPopup({screen.screenLeft + kInset, screen.screenTop + kInset,
                                                      screen.screenWidth - 2 * kInset, screen.screenHeight - 2 * kInset},
                                                     kPageFile, std::move(options));
}

// The return value tells the popup whether to load the address itself; an accepted link still
// answers false, because it opens in the system browser instead.
bool VLInterstitialHTML::answerLink(const std::string& url) {
    if (url == "file://" + pagePath()) return true;
    const std::string origin = webOrigin(url);
    if (origin.empty() || origin != webOrigin(params_.requestUrl)) {
        app().console().print("WARNING : VLInterstitialHTML : link - refused '" + url + "'");
        return false;
    }
    // The popup is still inside its own callback here, so closing it waits for the delay. The
    // address is captured by value because the reference may not outlive this call.
    const std::weak_ptr<Object> weak = weak_from_this();
    afterDelay(app(), kLinkDelayMs, [this, weak, url] {
        if (!weak.lock()) return;
        closeAs(true);
        (void)app().get<engine::NativeUi>().openUrl(url);
    });
    return false;
}

void VLInterstitialHTML::closeAs(bool clicked) {
    // Makes a second close harmless: if the close button is released during the link delay, the
    // later closeAs(true) finds no overlay and the click callback does not run.
    if (!overlay_) return;
    overlay_->removeSelf();
    // Cleared before the callback runs, so showing() is already false there and the callback can
    // start another interstitial.
    overlay_.reset();
    (void)app().get<engine::NativeUi>().cancelWebPopup();
    const auto& callback = clicked ? click_ : close_;
    if (callback) callback();
}

void VLInterstitialHTML::bind(Binder<VLInterstitialHTML>& b) {
    using M = VLInterstitialHTML;
    b.name("VLInterstitialHTML")
        .function("init", [](M& m, InterstitialHTMLParams params, std::function<void()> click,
                             std::function<void()> close) { m.init(std::move(params), std::move(click), std::move(close)); })
        .function("showInterstitial",
                  [](M& m, const Value& tag, std::function<void(bool)> loaded) { m.showInterstitial(tag.toString(), std::move(loaded)); })
        .function("cacheScreen", [](M& m, const Value& tag) { m.cacheScreen(tag.toString()); })
        .function("interstitialEnabled", [](M& m, bool enabled) { m.interstitialEnabled(enabled); });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::Modules::VLInterstitialHTML, moduleValue<VLInterstitialHTML>);

}  // namespace vl
