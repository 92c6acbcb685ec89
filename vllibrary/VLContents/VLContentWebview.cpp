/*
 * Shows one web page over the whole stage through an object that is built once, hidden, and then
 * driven by its start and stop. Starting hooks the back key and takes one of two roads: a native
 * view on phones, or a note plus the system browser elsewhere. Both roads put the page request
 * through the same answer method, which turns load errors into an alert and a delayed close. The
 * close button, the back key and a failed load all meet in finish, and the stop handler undoes
 * what the start set up before it tells the caller.
 */
#include "vllibrary/VLContents/VLContentWebview.hpp"

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/widget/Widget.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTouchLocker.hpp"

namespace vl {

namespace {
constexpr double kBackdropGrey = 0.17;
constexpr double kPressedGrey = 0.75, kPressedScale = 0.9;

// The close button: a touch button whose look is the library's close image; while a touch holds
// it inside its bounds the look is grey and a little smaller, and a release inside closes.
engine::GroupPtr makeCloseButton(engine::App& app, std::function<void()> onRelease) {
    auto button = engine::Group::create();
    auto image = engine::Image::create(app, configVL(app).libAssetsFolder + "VLClose_button.png",
                                       ContentWebview::kCloseSize, ContentWebview::kCloseSize);
    engine::DisplayObjectPtr look = image;
    if (!look) {
        // Without the image the button keeps its place and size, drawn as a plain square.
        auto square = engine::Rect::create(ContentWebview::kCloseSize, ContentWebview::kCloseSize);
        square->setFillColor(1, 1, 1, 0.2);
        look = square;
    }
    button->insert(look);
    auto press = [look](bool down) {
        look->setFillColor(down ? kPressedGrey : 1);
        look->setScale(down ? kPressedScale : 1, down ? kPressedScale : 1);
    };
    // Weak, because a strong pointer held by the button's own touch handler would keep the button
    // alive for good.
    std::weak_ptr<engine::Group> weak = button;
    engine::App* a = &app;
    (void)button->on<engine::TouchEvent>(button, [weak, a, press, onRelease = std::move(onRelease)](
                                                     const engine::TouchEvent& e) {
        auto self = weak.lock();
        if (!self) return true;
        const bool inside = engine::widget::withinBounds(*self, e.x, e.y);
        switch (e.phase) {
            case engine::TouchPhase::Began:
                // With the focus set, later phases of this touch reach the button even when the
                // finger has left it, which is why the move and the release test the bounds again.
                a->get<engine::Display>().stage()->setFocus(self, e.id);
                press(true);
                break;
            case engine::TouchPhase::Moved:
                press(inside);
                break;
            case engine::TouchPhase::Ended:
                press(false);
                // The look is restored first, since the callback may stop the whole content. A
                // release outside the bounds only restores the look.
                if (inside && onRelease) onRelease();
                break;
            case engine::TouchPhase::Cancelled:
                press(false);
                break;
        }
        return true;
    });
    return button;
}

Value callbackValue(std::function<Value(const Args&)> f) { return Value(Function(std::move(f))); }
}  // namespace

// The keys that fromValue reads when the module's new converts a config record; a caller that
// fills the struct itself bypasses them.
void WebViewConfig::schema(Schema<WebViewConfig>& s) {
    using C = WebViewConfig;
    s.field("title", &C::title).field("link", &C::link).field("stylesheet", &C::stylesheet);
    s.field("urlRequestListener", &C::urlRequestListener).field("onClose", &C::onClose);
}

std::shared_ptr<ContentWebview> ContentWebview::create(engine::App& app, WebViewConfig config, Value record) {
    // Checked before anything is built, so a config without the title style throws and leaves
    // nothing on the stage.
    if (!config.stylesheet.get("text").get("Title").isTable())
        throw Error("ERROR : VLContentWebview : new - the config's stylesheet needs text.Title, the title's style");
    auto content = addFeaturesTo(std::make_shared<ContentWebview>(app));
    content->config_ = std::move(config);
    // A caller that passes only the struct gets an empty record, which then holds just the two
    // default callbacks. The defaults go into the record alone: the functions in config_ stay
    // empty, and are tested before each call.
    content->record_ = record.isTable() ? record : Value::table();
    if (content->record_.get("urlRequestListener").isNil())
        content->record_.set("urlRequestListener", callbackValue([](const Args&) { return Value(true); }));
    if (content->record_.get("onClose").isNil())
        content->record_.set("onClose", callbackValue([](const Args&) { return Value(); }));
    // The content owns finishClosure_ and the close button, so a strong pointer in either callback
    // would form a cycle and the content would never be freed.
    std::weak_ptr<ContentWebview> weak = content;
    content->finishClosure_ = callbackValue([weak](const Args&) {
        if (auto self = weak.lock()) self->finish();
        return Value();
    });

    const ScreenGeometry screen = screenGeometry(app);
    // Insertion order is drawing order: the locker lies lowest, then the backdrop, then the
    // header, so the close button gets its touches ahead of the locker.
    content->touchLocker_ = app.get<TouchLocker>().newGlobalLocker(*content, kLockMargin);
    content->insert(content->touchLocker_);
    auto backdrop = engine::Rect::create(screen.screenWidth, screen.screenHeight);
    backdrop->setFillColor(kBackdropGrey, kBackdropGrey, kBackdropGrey);
    backdrop->setPosition(screen.centerX, (screen.screenTop + screen.screenBottom) / 2);
    content->backdrop_ = backdrop;
    content->insert(backdrop);

    content->header_ = engine::Group::create();
    auto filler = engine::Rect::create(screen.screenWidth, kHeaderHeight);
    filler->setPosition(screen.centerX, screen.screenTop + kHeaderHeight / 2);
    filler->setVisible(false);
    content->header_->insert(filler);
    content->title_ = VLStyle::newText(app, {.style = "Title", .styleSheet = content->config_.stylesheet,
                                             .label = content->config_.title, .x = screen.centerX,
                                             .y = screen.screenTop + kHeaderHeight / 2});
    content->header_->insert(content->title_);
    content->closeButton_ = makeCloseButton(app, [weak] {
        if (auto self = weak.lock()) self->finish();
    });
    // Positions are centres, so half the size is taken off: with the right edge at 340 the button
    // sits at x = 318 and ends flush with the edge.
    content->closeButton_->setPosition(screen.screenRight - kCloseSize / 2, screen.screenTop + kHeaderHeight / 2);
    content->header_->insert(content->closeButton_);
    content->insert(content->header_);

    content->setVisible(false);
    app.get<engine::Display>().stage()->insert(content);
    return content;
}

bool ContentWebview::showsPagesInApp() const {
    return isPhonePlatform(app_.get<engine::DeviceInfo>().facts().platformName);
}

// Goes through the life cycle's stop instead of calling gameObject_onStop directly, so pending
// timers end and a repeated call is ignored.
void ContentWebview::finish() { gameObject_stop(); }

void ContentWebview::gameObject_onStart(const Args&) {
    app_.get<BackKeyListeners>().getSharedInstance()->insertBackKeyListener(finishClosure_);
    if (showsPagesInApp()) {
        const ScreenGeometry screen = screenGeometry(app_);
        auto& ui = app_.get<engine::NativeUi>();
        // The page's answers end with the content.
        view_ = ui.createWebView({screen.screenLeft, screen.screenTop + kHeaderHeight, screen.screenWidth,
                                  screen.screenHeight - kHeaderHeight},
                                 {weak_from_this(), [this](const engine::WebRequest& request) { return answer(request); }});
        ui.requestUrl(*view_, config_.link);
    } else {
        showBrowserNote();
        std::weak_ptr<ContentWebview> weak = webviewSelf();
        // The delay lets the start finish and the note appear before the listener or the browser
        // is called; a stop in between cancels it.
        startTimer(0, [weak](const TimerEvent&) {
            if (auto self = weak.lock()) self->openInBrowser();
        });
    }
    setVisible(true);
}

// Errors are handled first, so the config's listener is not asked about a failed load. A cancelled
// load is no failure and goes to the listener like an ordinary request.
bool ContentWebview::answer(const engine::WebRequest& request) {
    if (request.errorCode && *request.errorCode != engine::kWebLoadCancelled) {
        failed();
        return false;
    }
    if (!config_.urlRequestListener) return true;
    return config_.urlRequestListener(webviewSelf(), request.toEvent());
}

void ContentWebview::failed() {
    auto& i18n = app_.get<VLI18n>();
    app_.get<engine::NativeUi>().showAlert(i18n.t("VL Internet Error Title"), i18n.t("VL Internet Error Description"),
                                           {i18n.t("VL Generic Confirm")});
    // The close waits for a timer because this can run inside the web view's own request callback;
    // finishing at once would remove the view before that callback has returned.
    std::weak_ptr<ContentWebview> weak = webviewSelf();
    startTimer(kFailedCloseMs, [weak](const TimerEvent&) {
        if (auto self = weak.lock()) self->finish();
    });
}

void ContentWebview::openInBrowser() {
    // The request is made by hand without an error, so the answer is the listener's. A refusal
    // opens nothing and leaves the note on screen until the content is closed.
    if (!answer(engine::WebRequest{0, config_.link, std::nullopt, {}})) return;
    if (!app_.get<engine::NativeUi>().openUrl(config_.link)) failed();
}

void ContentWebview::showBrowserNote() {
    const ScreenGeometry screen = screenGeometry(app_);
    note_ = engine::Group::create();
    // The middle of the area below the header: a top of -20 and a bottom of 500 give y = 262, with
    // the message at 248 and the address at 280.
    const double y = (screen.screenTop + kHeaderHeight + screen.screenBottom) / 2;
    auto said = engine::Text::create(app_, {.text = app_.get<VLI18n>().t("VLContentWebview Opened In Browser"),
                                            .fontSize = 16, .width = screen.screenWidth - 48, .align = "center"});
    said->setPosition(screen.centerX, y - 14);
    said->setFillColor(1);
    note_->insert(said);
    auto address = engine::Text::create(app_, {.text = config_.link, .fontSize = 11,
                                               .width = screen.screenWidth - 48, .align = "center"});
    address->setPosition(screen.centerX, y + 18);
    address->setFillColor(0.62);
    note_->insert(address);
    insert(note_);
}

void ContentWebview::gameObject_onStop(const Args&) {
    // Needs the very value that the start inserted, which is why the closure is kept as a member.
    app_.get<BackKeyListeners>().getSharedInstance()->removeBackKeyListener(finishClosure_);
    if (view_) {
        app_.get<engine::NativeUi>().removeWebView(*view_);
        view_.reset();
    }
    if (note_) {
        note_->removeSelf();
        note_.reset();
    }
    setVisible(false);
    // Runs last, when the view and note are gone, because the caller may drop its reference here;
    // the shared pointer passed along keeps the object alive during the call.
    if (config_.onClose) config_.onClose(webviewSelf());
}

void ContentWebview::bind(Binder<ContentWebview>& b) {
    using C = ContentWebview;
    b.name("VLContentWebview")
        .include<engine::Group>()
        .include<GameObject>()
        .method("finish", &C::finish)
        .property("finishClosure", [](const C& c) { return c.finishClosure(); })
        .property("config", [](const C& c) { return c.config(); })
        .property("touchLocker", [](const C& c) { return c.touchLocker(); })
        .property("header", [](const C& c) { return c.header(); });
}

void ContentWebviewModule::bind(Binder<ContentWebviewModule>& b) {
    b.name("VLContentWebview").function("new", [](const ContentWebviewModule& m, const Value&, const Value& config,
                                                  const Where& where) {
        // The config is passed twice: converted, as the struct the code works from, and as given,
        // as the record that scripts read back.
        return ContentWebview::create(m.app(), fromValue<WebViewConfig>(config, where), config);
    });
}

VL_REGISTER_MODULE(modules::VLContents::VLContentWebview, moduleValue<ContentWebviewModule>);

}  // namespace vl
