/*
 * Holds the state of alerts, the activity indicator, the progress dialog and web panels, and bumps
 * a revision counter when that state changes. Alerts wait in a queue whose front is the one on
 * screen; ending one removes it at once and defers its listener. Page requests are deferred too:
 * the view is looked up by id when the request is answered, so one removed meanwhile drops it.
 * Alerts, the popup and web views draw ids from one counter, so an id never matches two of them.
 */
#include "engine/platform/NativeUi.hpp"

#include <algorithm>
#include <cctype>

#include "engine/App.hpp"

namespace engine {

vl::Value AlertAnswer::toEvent() const {
    vl::Value e = makeEvent("completion");
    e.set("action", clicked ? "clicked" : "cancelled");
    if (clicked) e.set("index", index);
    return e;
}

vl::Value WebRequest::toEvent() const {
    vl::Value e = makeEvent("urlRequest");
    e.set("url", url);
    if (errorCode) {
        e.set("errorCode", *errorCode);
        e.set("errorMessage", errorMessage);
    }
    return e;
}

NativeUi::NativeUi(App& app) : app_(app), deferred_(app.runtime()) {}

// ---- alerts ----

AlertId NativeUi::showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                            AlertListener listener) {
    AlertId id = nextId_++;
    alerts_.push_back(Alert{id, std::move(title), std::move(message), std::move(buttons), std::move(listener)});
    touch();
    return id;
}

// Ends an alert at any place in the queue; removing the front one puts the next on screen. A
// second call with the same id finds nothing and returns false, so an alert's listener is
// scheduled once at most.
bool NativeUi::endAlert(AlertId id, AlertAnswer answer) {
    auto it = std::find_if(alerts_.begin(), alerts_.end(), [&](const Alert& a) { return a.id == id; });
    if (it == alerts_.end()) return false;
    // Taken out before the erase, which destroys the alert and the listener with it.
    AlertListener listener = std::move(it->listener);
    alerts_.erase(it);
    touch();
    answer.id = id;
    if (listener) deferred_.after(0, [listener, answer] { listener(answer); });
    return true;
}

bool NativeUi::cancelAlert(AlertId id) { return endAlert(id, AlertAnswer{id, false, 0}); }

bool NativeUi::clickAlertButton(int index) {
    const Alert* a = currentAlert();
    // With three buttons, 1 to 3 are accepted while 0 and 4 are refused. An alert without buttons
    // can't be clicked, only dismissed.
    if (!a || index < 1 || index > static_cast<int>(a->buttons.size())) return false;
    return endAlert(a->id, AlertAnswer{a->id, true, index});
}

bool NativeUi::dismissAlert() {
    const Alert* a = currentAlert();
    return a && endAlert(a->id, AlertAnswer{a->id, false, 0});
}

// ---- indicator and progress ----

Connection NativeUi::replaceActivityIndicator(ActivityIndicatorReplacement replacement) {
    replacement_.end();
    replacement_ = std::move(replacement);
    return replacement_.connection();
}

void NativeUi::setActivityIndicator(bool visible) {
    // A call made from inside the replacement goes to the engine's own indicator; without the
    // flag, such a fallback would recurse endlessly.
    if (!replacement_.live() || inReplacement_) return setEngineActivityIndicator(visible);
    inReplacement_ = true;
    // Clears the flag on every way out, including an exception from the replacement.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inReplacement_};
    auto replacement = replacement_;  // it may replace itself
    replacement(visible);
}

void NativeUi::setEngineActivityIndicator(bool visible) {
    // An unchanged state leaves the revision alone, so repeated calls cause no redraw.
    if (indicator_ == visible) return;
    indicator_ = visible;
    touch();
}

void NativeUi::showProgressDialog(std::string title, std::string message) {
    progress_.visible = true;
    progress_.title = std::move(title);
    progress_.message = std::move(message);
    // Each dialog starts indeterminate, so a fraction set before showing it is lost.
    progress_.fraction.reset();
    touch();
}

void NativeUi::setProgress(std::optional<double> fraction) {
    // For example, 1.3 becomes 1 and -0.2 becomes 0; an empty fraction passes through.
    if (fraction) fraction = std::clamp(*fraction, 0.0, 1.0);
    progress_.fraction = fraction;
    touch();
}

void NativeUi::hideProgressDialog() {
    progress_ = ProgressDialog{};
    touch();
}

// ---- web popup and web views ----

WebViewState* NativeUi::findView(WebViewId id) {
    if (popup_ && popup_->state.id == id) return &popup_->state;
    for (auto& v : views_)
        if (v.state.id == id) return &v.state;
    return nullptr;
}

// The search modifies nothing, so casting const away here changes no state.
const WebViewState* NativeUi::findView(WebViewId id) const { return const_cast<NativeUi*>(this)->findView(id); }

WebViewId NativeUi::showWebPopup(UiRect rect, std::string url, WebPopupOptions options) {
    if (options.baseDirectory) url = "file://" + app_.files().pathFor(url, *options.baseDirectory);
    View v;
    v.state.id = nextId_++;
    v.state.popup = true;
    v.state.hasBackground = options.hasBackground;
    v.state.rect = rect;
    v.state.requestedUrl = url;
    v.listener = std::move(options.urlRequest);
    // Overwrites any earlier popup. The new one has a fresh id, so requests still pending for the
    // old one find no view and are dropped.
    popup_ = std::move(v);
    touch();
    navigate(popup_->state.id, url);
    return popup_->state.id;
}

bool NativeUi::cancelWebPopup() {
    if (!popup_) return false;
    popup_.reset();
    touch();
    return true;
}

std::optional<WebViewState> NativeUi::webPopup() const {
    if (!popup_) return std::nullopt;
    return popup_->state;
}

WebViewId NativeUi::createWebView(UiRect rect, WebRequestListener listener) {
    View v;
    v.state.id = nextId_++;
    v.state.popup = false;
    v.state.rect = rect;
    v.listener = std::move(listener);
    views_.push_back(std::move(v));
    touch();
    return views_.back().state.id;
}

bool NativeUi::requestUrl(WebViewId id, std::string url) {
    WebViewState* s = findView(id);
    if (!s) return false;
    // Changes at once, whereas the page shown changes only when the deferred request is allowed.
    s->requestedUrl = url;
    return navigate(id, std::move(url));
}

bool NativeUi::removeWebView(WebViewId id) {
    // Searches the web views alone, so the popup's id gives false here.
    auto it = std::find_if(views_.begin(), views_.end(), [&](const View& v) { return v.state.id == id; });
    if (it == views_.end()) return false;
    views_.erase(it);
    touch();
    return true;
}

std::optional<WebViewState> NativeUi::webView(WebViewId id) const {
    const WebViewState* s = findView(id);
    if (!s) return std::nullopt;
    return *s;
}

std::vector<WebViewState> NativeUi::webViews() const {
    std::vector<WebViewState> out;
    for (const auto& v : views_) out.push_back(v.state);
    return out;
}

// Checks the view now and again when the deferred call runs. The result only says that the request
// was queued, not that the listener allowed it.
bool NativeUi::navigate(WebViewId id, std::string url, std::optional<int> errorCode, std::string errorMessage) {
    if (!findView(id)) return false;
    WebRequest request{id, std::move(url), errorCode, std::move(errorMessage)};
    deferred_.after(0, [this, request] {
        // Copied out of the view because the listener may remove that view while it is running.
        WebRequestListener listener;
        if (popup_ && popup_->state.id == request.view) listener = popup_->listener;
        for (auto& v : views_)
            if (v.state.id == request.view) listener = v.listener;
        if (!findView(request.view)) return;  // removed before its request was answered
        bool allowed = listener.live() ? listener(request) : true;
        // The listener may have removed the view or the popup.
        WebViewState* s = findView(request.view);
        if (!s) return;
        // Blocked and failed requests are recorded as well, but only an allowed one without an
        // error becomes the page shown.
        s->requests.push_back({request.url, request.errorCode, allowed});
        if (allowed && !request.errorCode) s->url = request.url;
        touch();
    });
    return true;
}

// ---- system popups ----

bool NativeUi::canShowPopup(const std::string&) const { return false; }

bool NativeUi::showPopup(const std::string& name, const vl::Value&, PopupListener) { return canShowPopup(name); }

// ---- URLs ----

bool NativeUi::isWebUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t rest = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    if (rest == 0 || url.size() <= rest) return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool NativeUi::canOpenUrl(const std::string& url) const { return opener_ && isWebUrl(url); }

bool NativeUi::openUrl(const std::string& url) {
    // Goes through the virtual check, so a subclass that overrides canOpenUrl also decides what is
    // opened here.
    if (!canOpenUrl(url)) return false;
    return opener_(url);
}

}  // namespace engine
