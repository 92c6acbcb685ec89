#pragma once
// VLContentWebview: a web page shown full screen inside the app: a dark backdrop, a 44-unit
// header with a title and a close button, and the engine's native web view below the header.
// The legal links open the privacy policy and the terms of service in it. It has the game-object
// life cycle but is no stack's content: its caller makes it (on top of the stage, hidden),
// starts it, and it stops itself when closed; the caller drops it in `onClose`.
//
// Started: `finishClosure` goes on top of the back-key stack, the web view is created (the
// screen's width, from just below the header to the bottom) and asked for `link`, and the
// content shows. Every page request of the view is answered by the config's
// `urlRequestListener(self, event)` (true lets the page load; by default everything loads),
// except a failed load (an error code other than -999, a cancelled load): the player is told by
// the translated internet-error alert, the request is refused and the content closes itself 1 ms
// later. Stopped (the close button, the back key, a failed load, the caller): `finishClosure`
// leaves the back-key stack (that listener only), the web view goes, the content hides and
// `onClose(self)` runs; its timers stop with it, so a pending close no longer fires. A second
// stop does nothing.
//
// Where the engine's web views show no pages (the desktop, headless runs: any platform but the
// phones'), the page goes to the system browser instead: the same request, answered by the same
// listener, one frame after the start, and, when allowed, opened through the engine's open-URL;
// the content shows where the page went, and its own close button ends it. A page the system
// cannot open is a failed load.
//
// The whole content swallows touches (a touch locker over the visible screen plus 4 units), so
// nothing under it can be touched, its header's free space and the screen's edges included.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace engine {
class App;
}

namespace vl {

class ContentWebview;

struct WebViewConfig {
    std::string title{};  // the header's text
    std::string link{};   // the page asked for at the start
    Value stylesheet{};   // required: {text = {Title = the title's text style}}
    // Answers each page request; absent: load everything.
    std::function<bool(const std::shared_ptr<ContentWebview>& view, const Value& event)> urlRequestListener{};
    // After the content stopped; absent: nothing.
    std::function<void(const std::shared_ptr<ContentWebview>& view)> onClose{};
    static void schema(Schema<WebViewConfig>& s);
};

class ContentWebview : public engine::Group, public GameObject {
public:
    static constexpr double kHeaderHeight = 44;
    static constexpr double kCloseSize = 44;
    static constexpr double kLockMargin = 4;
    static constexpr double kFailedCloseMs = 1;

    // Made hidden on top of the stage, not started. `record` is the config as given (completed
    // with the two default callbacks and kept as the field `config`).
    static std::shared_ptr<ContentWebview> create(engine::App& app, WebViewConfig config, Value record = {});
    explicit ContentWebview(engine::App& app) : GameObject(app), app_(app) {}
    std::string typeName() const override { return "VLContentWebview"; }
    VL_BOUND(ContentWebview);
    engine::App& app() const { return app_; }

    // Stops it (a second call does nothing).
    void finish();
    // `finish` as a function value: the close button's, the back key's.
    const Value& finishClosure() const { return finishClosure_; }
    const Value& config() const { return record_; }

    const engine::DisplayObjectPtr& touchLocker() const { return touchLocker_; }
    const engine::DisplayObjectPtr& backdrop() const { return backdrop_; }
    const engine::GroupPtr& header() const { return header_; }
    const engine::DisplayObjectPtr& title() const { return title_; }
    const engine::GroupPtr& closeButton() const { return closeButton_; }
    // The native web view while alive (the phones' road).
    std::optional<engine::WebViewId> webView() const { return view_; }
    // The note of where the page went (the system browser's road), while alive.
    const engine::GroupPtr& browserNote() const { return note_; }
    // Where the page is shown: true for the native web view.
    bool showsPagesInApp() const;

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    bool answer(const engine::WebRequest& request);
    void failed();
    void openInBrowser();
    void showBrowserNote();
    std::shared_ptr<ContentWebview> webviewSelf() { return std::static_pointer_cast<ContentWebview>(shared_from_this()); }

    engine::App& app_;
    WebViewConfig config_;
    Value record_, finishClosure_;
    engine::DisplayObjectPtr touchLocker_, backdrop_, title_;
    engine::GroupPtr header_, closeButton_, note_;
    std::optional<engine::WebViewId> view_;
};

// The module "vllibrary.VLContents.VLContentWebview": `new(_, config)` (the first argument, a
// stack for stack contents, is ignored).
class ContentWebviewModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ContentWebviewModule);
    std::shared_ptr<ContentWebview> create(WebViewConfig config) const {
        return ContentWebview::create(app(), std::move(config));
    }
};

}  // namespace vl
