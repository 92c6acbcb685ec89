#pragma once
// engine::NativeUiDouble: the native UI of tests. Everything the base service keeps is
// inspectable (alerts(), currentAlert(), webViews(), progressDialog(), ...) and answerable
// (clickAlertButton, dismissAlert, navigate); on top of that the double records every call,
// scripts which system popups can be shown, answers a shown popup, and opens any URL
// (recorded) with a scripted answer. Nothing reaches the desktop.
//
//   auto ui = std::make_shared<NativeUiDouble>(app);
//   app.put<NativeUi>(ui);
//   ...  // the code under test shows an alert
//   ui->clickAlertButton(1);  app.runtime().advanceFrames(1);
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/NativeUi.hpp"

namespace engine {

class NativeUiDouble : public NativeUi {
public:
    struct Call {
        std::string operation;  // "showAlert", "cancelAlert", "setActivityIndicator", ...
        vl::Value args;         // the call's arguments as a record
    };
    struct ShownPopup {
        std::string name;
        vl::Value options;
        PopupListener listener;
    };

    explicit NativeUiDouble(App& app) : NativeUi(app) {}

    AlertId showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                      AlertListener listener = {}) override;
    bool cancelAlert(AlertId id) override;
    void setActivityIndicator(bool visible) override;
    void showProgressDialog(std::string title, std::string message) override;
    void setProgress(std::optional<double> fraction) override;
    void hideProgressDialog() override;
    WebViewId showWebPopup(UiRect rect, std::string url, WebPopupOptions options = {}) override;
    bool cancelWebPopup() override;
    WebViewId createWebView(UiRect rect, WebRequestListener listener = {}) override;
    bool requestUrl(WebViewId id, std::string url) override;
    bool removeWebView(WebViewId id) override;
    bool canShowPopup(const std::string& name) const override;
    bool showPopup(const std::string& name, const vl::Value& options, PopupListener listener = {}) override;
    bool canOpenUrl(const std::string& url) const override;
    bool openUrl(const std::string& url) override;

    // ---- scripting ----
    // Makes popup `name` showable or not (all are unavailable at first).
    void setPopupAvailable(const std::string& name, bool available) { popups_[name] = available; }
    // Hands `event` to the listener of the last popup shown (on the next frame); false when none.
    bool answerPopup(const vl::Value& event);
    // How openUrl answers (default: true for any address).
    void setOpenUrlAnswer(std::function<bool(const std::string&)> answer) { openAnswer_ = std::move(answer); }
    // Answers the alert on screen by the label of its button; false when no button has it.
    bool clickAlertButton(const std::string& label);
    using NativeUi::clickAlertButton;

    // ---- inspection ----
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(const std::string& operation) const;
    // Every alert ever shown, in order (those answered included).
    const std::vector<Alert>& shownAlerts() const { return shownAlerts_; }
    const std::vector<ShownPopup>& shownPopups() const { return shownPopups_; }
    // Every address openUrl was asked to open, whatever its scheme.
    const std::vector<std::string>& openedUrls() const { return opened_; }
    // How many times the activity indicator was switched on.
    int indicatorShows() const { return indicatorShows_; }

private:
    void record(std::string operation, vl::Value args) { calls_.push_back({std::move(operation), std::move(args)}); }
    std::vector<Call> calls_;
    std::vector<Alert> shownAlerts_;
    std::vector<ShownPopup> shownPopups_;
    std::vector<std::string> opened_;
    std::map<std::string, bool> popups_;
    std::function<bool(const std::string&)> openAnswer_;
    int indicatorShows_ = 0;
};

}  // namespace engine
