/*
 * Builds the shared parts of the dummy ads and the common life of the full-screen ones. The free
 * functions read the screen geometry on each call and hand a freshly made style sheet to the style
 * factories. A full-screen view is assembled in a fixed order: addBackdrop, then its own content,
 * then addCloseButtonAndPlace, because later children cover earlier ones. After that show and
 * dismiss form a pair around the same closeListener_ value, and both the button and the back key
 * lead to close().
 */
#include "vllibrary/VLAds/Modules/VLDummyAdLook.hpp"

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLStyle.hpp"

namespace vl::dummy_ads {

namespace {
constexpr double kBannerGrey = 0.84, kFullScreenGrey = 0.7;

Value textStyle(double size) {
    return Value::record({{"font", engine::Fonts::kSystemFont}, {"size", size}, {"color", Value::array({0, 0, 0, 1})}});
}
// The same level for red, green and blue gives a neutral grey, fully opaque: 0.84 becomes {0.84,
// 0.84, 0.84, 1}.
Value grey(double level) { return Value::array({level, level, level, 1}); }
}  // namespace

Value styleSheet(engine::App& app) {
    // Read at each call, so that the full-screen background gets the screen size of the moment and
    // not one from start-up.
    const ScreenGeometry screen = screenGeometry(app);
    return Value::record({
        {"text", Value::record({{"DummyBanner", textStyle(30)},
                                {"DummyInterstitial", textStyle(40)},
                                {"DummyVideoTitle", textStyle(30)},
                                {"DummyVideoCountDown", textStyle(20)}})},
        {"background", Value::record({{"DummyBanner", Value::record({{"color", grey(kBannerGrey)},
                                                                     {"width", kBannerWidth},
                                                                     {"height", kBannerHeight}})},
                                      {"DummyFullScreen", Value::record({{"color", grey(kFullScreenGrey)},
                                                                         {"width", screen.screenWidth},
                                                                         {"height", screen.screenHeight}})}})},
    });
}

engine::DisplayObjectPtr text(engine::App& app, const std::string& style, const std::string& label, double x, double y,
                              std::optional<double> width) {
    return VLStyle::newMultilineText(app, {.style = style,
                                           .styleSheet = styleSheet(app),
                                           .label = label,
                                           .x = x,
                                           .y = y,
                                           .width = width,
                                           .align = std::string("center")});
}

engine::DisplayObjectPtr fullScreenBackground(engine::App& app) {
    const ScreenGeometry screen = screenGeometry(app);
    auto background = VLStyle::newBackground(app, {.style = "DummyFullScreen", .styleSheet = styleSheet(app)});
    // The vertical middle is the mean of top and bottom, as the visible screen need not start at
    // 0: a top of -20 and a bottom of 500 give 240.
    background->setPosition(screen.centerX, (screen.screenTop + screen.screenBottom) / 2);
    return background;
}

engine::widget::ButtonPtr closeButton(engine::App& app, std::function<void()> onClose) {
    const ScreenGeometry screen = screenGeometry(app);
    const std::string image = configVL(app).libAssetsFolder + "VLClose_button.png";
    engine::widget::ButtonOptions options;
    options.id = "VLDummyAdClose";
    options.width = kCloseSize;
    options.height = kCloseSize;
    options.defaultFile = image;
    options.overFile = image;
    // The position is that of the button's centre, so half its size, 22, is taken off the edges.
    // With a right edge at 320 and a top at 0 the centre is (298, 22) and the button spans 276 to
    // 320 across.
    options.x = screen.screenRight - kCloseSize / 2;
    options.y = screen.screenTop + kCloseSize / 2;
    options.onRelease = [onClose = std::move(onClose)](const engine::widget::ButtonEvent&) {
        // An empty onClose is allowed; the press then does nothing.
        if (onClose) onClose();
    };
    return engine::widget::Button::create(app, std::move(options));
}

// The result of openUrl is dropped, so callers can't tell whether a browser came up.
void openMakerWebsite(engine::App& app) {
    (void)app.get<engine::NativeUi>().openUrl(app.get<ServiceAddresses>().makerWebsite);
}

bool inSimulator(engine::App& app) { return app.get<Devices>().platform().simulator; }

}  // namespace vl::dummy_ads

namespace vl {

// Needs a view that a shared_ptr already owns, so neither this nor the methods that use it can be
// called from a constructor.
std::weak_ptr<DummyAdView> DummyAdView::weakView() { return std::static_pointer_cast<DummyAdView>(shared_from_this()); }

void DummyAdView::addBackdrop(std::function<bool(const engine::TouchEvent&)> touched) {
    auto backdrop = dummy_ads::fullScreenBackground(app_);
    (void)backdrop->on<engine::TouchEvent>(weakView(), std::move(touched));
    insert(backdrop);
}

void DummyAdView::addCloseButtonAndPlace() {
    // Both close handlers hold the view weakly. The view owns the button and closeListener_, so a
    // strong pointer in either would form a cycle and keep the view alive for good.
    const std::weak_ptr<DummyAdView> weak = weakView();
    insert(dummy_ads::closeButton(app_, [weak] {
        if (auto self = weak.lock()) self->close();
    }));
    // Kept in a member because dismiss must hand the back-key stack the same value that show put
    // there.
    closeListener_ = Value(Function([weak](const Args&) {
        if (auto self = weak.lock()) self->close();
        return Value();
    }));
    // Hidden before it joins the stage, so a prepared ad can wait there unseen until show.
    setVisible(false);
    app_.get<engine::Display>().stage()->insert(std::static_pointer_cast<DummyAdView>(shared_from_this()));
}

void DummyAdView::show() {
    setVisible(true);
    // Other objects may have joined the stage since the view was placed, so it is raised again
    // when shown.
    toFront();
    app_.get<BackKeyListeners>().getSharedInstance()->insertBackKeyListener(closeListener_);
}

void DummyAdView::dismiss() {
    // The listener goes first, so that the back key no longer reaches a view that has left the
    // stage.
    app_.get<BackKeyListeners>().getSharedInstance()->removeBackKeyListener(closeListener_);
    removeSelf();
}

}  // namespace vl
