/*
 * Intercepts the native UI calls of the code under test, logging them with their arguments before
 * anything else happens. Alerts, the indicator, progress and web views then go on to the base
 * class, which holds their state. System popups and URL opening are answered here from scripted
 * maps and functions, without the base class. The queries canShowPopup and canOpenUrl leave no
 * entry in the log.
 */
#include "engine/platform/NativeUiDouble.hpp"

namespace engine {

namespace {
vl::Value rectRecord(const UiRect& r) {
    return vl::Value::record({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
}
vl::Value list(const std::vector<std::string>& items) {
    vl::Value t = vl::Value::table();
    for (const auto& s : items) t.asTable()->push(s);
    return t;
}
}  // namespace

AlertId NativeUiDouble::showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                                  AlertListener listener) {
    // The arguments are copied, not moved, because the log, the base class and shownAlerts_ each
    // take them in turn.
    record("showAlert", vl::Value::record({{"title", title}, {"message", message}, {"buttons", list(buttons)}}));
    AlertId id = NativeUi::showAlert(title, message, buttons, listener);
    // This copy is independent of the base class's own list, so the alert can still be inspected
    // after it has been answered.
    shownAlerts_.push_back(Alert{id, title, message, buttons, listener});
    return id;
}

bool NativeUiDouble::cancelAlert(AlertId id) {
    record("cancelAlert", vl::Value::record({{"id", static_cast<double>(id)}}));
    return NativeUi::cancelAlert(id);
}

void NativeUiDouble::setActivityIndicator(bool visible) {
    record("setActivityIndicator", vl::Value::record({{"visible", visible}}));
    // Must run before the base call, while the previous visibility can still be read. A repeated
    // true does not count: true, true, false, true gives 2.
    if (visible && !activityIndicatorVisible()) ++indicatorShows_;
    NativeUi::setActivityIndicator(visible);
}

void NativeUiDouble::showProgressDialog(std::string title, std::string message) {
    record("showProgressDialog", vl::Value::record({{"title", title}, {"message", message}}));
    NativeUi::showProgressDialog(std::move(title), std::move(message));
}

void NativeUiDouble::setProgress(std::optional<double> fraction) {
    // An absent fraction is logged as an empty table, which keeps it distinct from a fraction of
    // 0.
    record("setProgress", fraction ? vl::Value::record({{"fraction", *fraction}}) : vl::Value::table());
    NativeUi::setProgress(fraction);
}

void NativeUiDouble::hideProgressDialog() {
    record("hideProgressDialog", vl::Value::table());
    NativeUi::hideProgressDialog();
}

WebViewId NativeUiDouble::showWebPopup(UiRect rect, std::string url, WebPopupOptions options) {
    // Logged before url and options are moved away below. Of the options, hasBackground alone
    // enters the log.
    record("showWebPopup", vl::Value::record({{"rect", rectRecord(rect)},
                                              {"url", url},
                                              {"hasBackground", options.hasBackground}}));
    return NativeUi::showWebPopup(rect, std::move(url), std::move(options));
}

bool NativeUiDouble::cancelWebPopup() {
    record("cancelWebPopup", vl::Value::table());
    return NativeUi::cancelWebPopup();
}

WebViewId NativeUiDouble::createWebView(UiRect rect, WebRequestListener listener) {
    record("createWebView", vl::Value::record({{"rect", rectRecord(rect)}}));
    return NativeUi::createWebView(rect, std::move(listener));
}

bool NativeUiDouble::requestUrl(WebViewId id, std::string url) {
    record("requestUrl", vl::Value::record({{"id", static_cast<double>(id)}, {"url", url}}));
    return NativeUi::requestUrl(id, std::move(url));
}

bool NativeUiDouble::removeWebView(WebViewId id) {
    record("removeWebView", vl::Value::record({{"id", static_cast<double>(id)}}));
    return NativeUi::removeWebView(id);
}

bool NativeUiDouble::canShowPopup(const std::string& name) const {
    auto it = popups_.find(name);
    // A name that was never scripted and one set to false give the same answer; find adds no entry
    // for the unknown name.
    return it != popups_.end() && it->second;
}

bool NativeUiDouble::showPopup(const std::string& name, const vl::Value& options, PopupListener listener) {
    record("showPopup", vl::Value::record({{"name", name}, {"options", options}}));
    // A refused popup is already in calls() but does not enter shownPopups_, so answerPopup cannot
    // reach its listener.
    if (!canShowPopup(name)) return false;
    shownPopups_.push_back({name, options, std::move(listener)});
    return true;
}

bool NativeUiDouble::answerPopup(const vl::Value& event) {
    if (shownPopups_.empty()) return false;
    // The listener is copied into the deferred call because shownPopups_ may reallocate before it
    // runs. The popup stays in the list, so a second answer goes to the same listener. True is
    // returned even when the popup was shown without a listener.
    PopupListener listener = shownPopups_.back().listener;
    if (listener) deferred_.after(0, [listener, event] { listener(event); });
    return true;
}

bool NativeUiDouble::canOpenUrl(const std::string& url) const { return openAnswer_ ? openAnswer_(url) : true; }

bool NativeUiDouble::openUrl(const std::string& url) {
    record("openUrl", vl::Value::record({{"url", url}}));
    // The address is kept whatever the scripted answer is, so a refused URL is listed too.
    opened_.push_back(url);
    return canOpenUrl(url);
}

bool NativeUiDouble::clickAlertButton(const std::string& label) {
    const Alert* a = currentAlert();
    if (!a) return false;
    // Turns the label into the 1-based number the base class takes: with buttons "OK" and
    // "Cancel", "Cancel" is found at i = 1 and clicks 2. Among equal labels the first one wins.
    for (std::size_t i = 0; i < a->buttons.size(); ++i)
        if (a->buttons[i] == label) return NativeUi::clickAlertButton(static_cast<int>(i) + 1);
    return false;
}

std::vector<NativeUiDouble::Call> NativeUiDouble::callsOf(const std::string& operation) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.operation == operation) out.push_back(c);
    return out;
}

}  // namespace engine
