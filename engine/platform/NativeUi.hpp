#pragma once
// engine::NativeUi: the phone's native user interface, as one service.
//
// Sections: alerts · activity indicator and progress dialog · web popup and web views ·
// system popups (store page, rating, mail composer, share) · opening URLs.
//
// Every answer reaches its listener on a later frame (a 0 ms engine timer), never inside the
// call that caused it. On the desktop the window driver draws the alerts, the indicator, the
// progress dialog and the web panels over the stage and answers alerts by mouse and keys
// (engine/sdl/NativeUiOverlay); headless, nothing answers an alert but a script: tests use
// NativeUiDouble, which answers and inspects everything. The desktop shows none of the system
// popups and hands only http(s) links to its URL opener.
//
// Every listener (alerts, web requests, system popups, the indicator's replacement) may end with
// its owner (engine/Listener.hpp): once the owner is gone it is not called, and a web view whose
// listener ended loads every address, as one without a listener does.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Connection.hpp"
#include "engine/Files.hpp"
#include "engine/Listener.hpp"
#include "engine/Value.hpp"
#include "engine/platform/Deferred.hpp"

namespace engine {

class App;

// A rectangle in content units (x, y = top-left corner).
struct UiRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// ---- alerts ----

using AlertId = std::uint64_t;

// How an alert ended.
struct AlertAnswer {
    AlertId id = 0;
    bool clicked = false;  // false: dismissed without a button (back key, cancelAlert)
    int index = 0;         // the 1-based button clicked; 0 when dismissed
    // {name="completion", action="clicked", index=i} or {name="completion", action="cancelled"}.
    vl::Value toEvent() const;
};
using AlertListener = Listener<void(const AlertAnswer&)>;

struct Alert {
    AlertId id = 0;
    std::string title, message;
    std::vector<std::string> buttons;  // in order; button 1 first
    AlertListener listener;            // may be empty
};

// ---- web popup and web views ----

using WebViewId = std::uint64_t;
// The error code of a load that was cancelled (not a failure the player is told about).
inline constexpr int kWebLoadCancelled = -999;

// One request of a page: the address and, when loading failed, an error code and text.
struct WebRequest {
    WebViewId view = 0;
    std::string url;
    std::optional<int> errorCode;
    std::string errorMessage;
    // {name="urlRequest", url, errorCode (when failed), errorMessage (when failed)}.
    vl::Value toEvent() const;
};
// Answers whether the view loads the address (true) or not.
using WebRequestListener = Listener<bool(const WebRequest&)>;

struct WebLoad {
    std::string url;
    std::optional<int> errorCode;
    bool allowed = false;  // the listener's answer
};

struct WebViewState {
    WebViewId id = 0;
    bool popup = false;           // the web popup (one at a time) rather than a web view
    bool hasBackground = true;    // popup only: drawn over a backdrop
    UiRect rect;
    std::string requestedUrl;     // the last address asked for by the caller
    std::string url;              // the page shown: the last address the listener allowed
    std::vector<WebLoad> requests;  // every request answered, in order
};

struct WebPopupOptions {
    bool hasBackground = true;
    // When set, the address is a file name in this directory ("file://" + its path).
    std::optional<Directory> baseDirectory;
    WebRequestListener urlRequest;  // empty: load everything
};

// ---- system popups ----

// Names: "storePage" (store page), "rateApp" (store rating), "mail" (mail composer),
// "activity" (share sheet), "social" (share to a service).
using PopupListener = Listener<void(const vl::Value& event)>;

// ---- URLs ----

// What stands in for the engine's activity indicator (the library's choice).
using ActivityIndicatorReplacement = Listener<void(bool visible)>;

// Opens a URL outside the app; true when it was handed over.
using UrlOpener = std::function<bool(const std::string& url)>;

struct ProgressDialog {
    bool visible = false;
    std::string title, message;
    std::optional<double> fraction;  // 0..1; nothing = indeterminate
};

class NativeUi {
public:
    explicit NativeUi(App& app);
    virtual ~NativeUi() = default;
    NativeUi(const NativeUi&) = delete;
    NativeUi& operator=(const NativeUi&) = delete;

    // ---- alerts: one on screen at a time, the others queued in order ----
    virtual AlertId showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                              AlertListener listener = {});
    // Dismisses a shown or queued alert (its listener learns it was dismissed); false if unknown.
    virtual bool cancelAlert(AlertId id);
    // The alert on screen, nullptr when none.
    const Alert* currentAlert() const { return alerts_.empty() ? nullptr : &alerts_.front(); }
    // Alerts shown or waiting.
    std::size_t alertCount() const { return alerts_.size(); }
    const std::deque<Alert>& alerts() const { return alerts_; }
    // Answers the alert on screen as the player does: by its 1-based button, or dismissed.
    // false when there is none or no such button.
    bool clickAlertButton(int index);
    bool dismissAlert();

    // ---- activity indicator and progress dialog ----
    // What every caller uses: the replacement when one is installed (the library installs its
    // choice of indicator at start-up), else the engine's own.
    virtual void setActivityIndicator(bool visible);
    // The engine's own indicator, whatever replaced it.
    void setEngineActivityIndicator(bool visible);
    // Installs the replacement, in place of any earlier one (whose connection then reports it
    // ended); it stays until its connection ends or its owner goes. An empty one removes the
    // installed replacement. Within the replacement, setActivityIndicator reaches the engine's
    // own, so a replacement may fall back on it.
    [[nodiscard]] Connection replaceActivityIndicator(ActivityIndicatorReplacement replacement);
    bool activityIndicatorReplaced() const { return replacement_.live(); }
    bool activityIndicatorVisible() const { return indicator_; }
    virtual void showProgressDialog(std::string title, std::string message);
    // 0..1 (clamped); nothing = indeterminate.
    virtual void setProgress(std::optional<double> fraction);
    virtual void hideProgressDialog();
    const ProgressDialog& progressDialog() const { return progress_; }

    // ---- web popup: at most one; showing another replaces it ----
    virtual WebViewId showWebPopup(UiRect rect, std::string url, WebPopupOptions options = {});
    virtual bool cancelWebPopup();
    std::optional<WebViewState> webPopup() const;

    // ---- web views ----
    virtual WebViewId createWebView(UiRect rect, WebRequestListener listener = {});
    // Asks the view to load `url`; its listener hears the request on a later frame.
    virtual bool requestUrl(WebViewId id, std::string url);
    virtual bool removeWebView(WebViewId id);
    std::optional<WebViewState> webView(WebViewId id) const;
    // The web views (not the popup), in creation order.
    std::vector<WebViewState> webViews() const;
    // A request made by the page itself (a link followed, a load that failed) of a web view or
    // the popup; the listener answers on a later frame. false when the view is unknown.
    bool navigate(WebViewId id, std::string url, std::optional<int> errorCode = {}, std::string errorMessage = {});

    // ---- system popups ----
    // Whether popup `name` can be shown here (the desktop: none).
    virtual bool canShowPopup(const std::string& name) const;
    // Shows it with `options`; false when it cannot be shown. `listener` hears its result.
    virtual bool showPopup(const std::string& name, const vl::Value& options, PopupListener listener = {});

    // ---- URLs ----
    // Whether openUrl would hand `url` over (an opener is set and the scheme is http or https).
    virtual bool canOpenUrl(const std::string& url) const;
    // Hands an http(s) URL to the opener; any other scheme is refused (false).
    virtual bool openUrl(const std::string& url);
    // The opener (the desktop's spawns xdg-open; none when headless).
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

    // Bumped at every visible change (the drawn overlay redraws on it).
    std::uint64_t revision() const { return revision_; }

    // True for "http://..." and "https://..." addresses without blanks or control characters.
    static bool isWebUrl(const std::string& url);

protected:
    void touch() { ++revision_; }
    // Ends the alert `id` (shown or queued) with `answer`; its listener hears it next frame.
    bool endAlert(AlertId id, AlertAnswer answer);
    WebViewState* findView(WebViewId id);
    const WebViewState* findView(WebViewId id) const;

    App& app_;
    Deferred deferred_;

private:
    struct View {
        WebViewState state;
        WebRequestListener listener;
    };
    std::deque<Alert> alerts_;
    bool indicator_ = false;
    ActivityIndicatorReplacement replacement_;
    bool inReplacement_ = false;
    ProgressDialog progress_;
    std::vector<View> views_;
    std::optional<View> popup_;
    UrlOpener opener_;
    std::uint64_t nextId_ = 1;
    std::uint64_t revision_ = 0;
};

}  // namespace engine
