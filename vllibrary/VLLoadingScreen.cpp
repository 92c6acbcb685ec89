/*
 * Covers the stage with a launch image and a progress bar while a scene's module loads, then hands
 * over to the scene manager. gotoSceneWithLoading and showLoadingScreen both go through takeDown
 * and then build; what differs is target_, which stays empty for a plain cover. The tweens started
 * in build drive the rest: when the growing fill completes, filled reads target_, takes the cover
 * down and changes scene. That change waits for the tween, not for the load itself.
 */
#include "vllibrary/VLLoadingScreen.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Text.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace vl {

namespace {

// The outer rectangle and the fill share kBarGrey; the inner rectangle between them gets no grey
// and keeps the shape's own colour, which is what sets the two apart.
constexpr double kBarGrey = 0.86, kTextGrey = 0.29;
constexpr double kFillStartWidth = 10, kFillEndWidth = 200;
// The fill starts this far left of the bar's centre, so that it grows from the bar's left end.
constexpr double kFillStartOffset = 98;
constexpr double kFadeInMs = 250;

std::shared_ptr<engine::RoundedRect> barPart(double width, double height, double x, double y,
                                             std::optional<double> grey) {
    auto r = engine::RoundedRect::create(width, height, 8);
    r->setPosition(x, y);
    if (grey) r->setFillColor(*grey);
    return r;
}

}  // namespace

// ---- launch images ----

std::vector<LaunchImage> launchImages(const LaunchScreen& s) {
    const bool androidLike = s.platformName == "android" || s.platformName == "winphone";
    const bool iPhone = s.platformName == "iphone os" && !s.iPad;
    const LaunchImage tall{"Default-568h@2x.png", 320, 568}, plain{"Default.png", 320, 480},
        iphone{"Default~iphone.png", 320, 480}, iphone2x{"Default@2x~iphone.png", 320, 480};
    std::vector<LaunchImage> out;
    // A square screen counts as portrait. Platforms that are neither Android-like nor an iPhone,
    // the iPad among them, fall through to the iPad files.
    if (s.screenWidth <= s.screenHeight) {
        if (androidLike) {
            // An Android-like screen of 320 x 570 tries tall, plain and iphone in that order; at a
            // height of 480 or less tall is left out.
            if (s.screenHeight > 480) out.push_back(tall);
            out.insert(out.end(), {plain, iphone});
        } else if (iPhone) {
            if (s.screenHeight == 568)
                out = {tall, iphone2x};
            else
                out = {s.dense ? iphone2x : iphone};
        } else if (s.dense) {
            out = {{"Default-Portrait@2x~ipad.png", 360, 480}, {"Default@2x~ipad.png", 360, 480},
                   {"Default@2x~iphone.png", 360, 480}};
        } else {
            out = {{"Default-Portrait~ipad.png", 360, 480}, {"Default~ipad.png", 360, 480},
                   {"Default~iphone.png", 360, 480}};
        }
        return out;
    }
    if (androidLike) {
        if (s.screenWidth > 480) out.push_back(tall);
        out.push_back(plain);
    } else if (iPhone) {
        out = {s.screenWidth == 568 ? tall : s.dense ? iphone2x : iphone};
    } else {
        // Returned ahead of the turning loop because these entries already have a landscape size.
        // The others are portrait images: one of 320 x 568 turned by -90 covers 568 x 320.
        return {s.dense ? LaunchImage{"Default-Landscape@2x~ipad.png", 480, 360}
                        : LaunchImage{"Default-Landscape~ipad.png", 480, 360}};
    }
    for (auto& image : out) image.rotation = -90;
    return out;
}

// ---- the loading screen ----

VLLoadingScreen::VLLoadingScreen(engine::App& app) : app_(app) {}

const std::vector<std::string>& VLLoadingScreen::tips() {
    static const std::vector<std::string> all = {"Loading..."};
    return all;
}

LaunchScreen VLLoadingScreen::launchScreen() const {
    const auto& facts = app_.get<engine::DeviceInfo>().facts();
    const ScreenGeometry g = screenGeometry(app_);
    // The larger scale decides, so both axes must be at 0.5 or below: 320 content units over 640
    // pixels give 0.5, which still counts as dense.
    return LaunchScreen{facts.platformName, facts.model == "iPad" || facts.model == "iPad Simulator", g.screenWidth,
                        g.screenHeight, std::max(facts.contentScaleX, facts.contentScaleY) <= 0.5};
}

void VLLoadingScreen::gotoSceneWithLoading(const std::string& scene, LoadingScreenParams params) {
    auto& scenes = app_.get<engine::SceneManager>();
    if (!isPhonePlatform(app_.get<engine::DeviceInfo>().facts().platformName)) {
        scenes.gotoScene(scene, std::move(params.scene));
        return;
    }
    // Checked before takeDown, so an unknown scene name raises the error and leaves a loading
    // screen that is already up untouched.
    if (!app_.modules().exists(scene))
        throw Error("ERROR : VLLoadingScreen : gotoSceneWithLoading - no scene module \"" + scene + "\"");
    // takeDown empties target_, so the new target has to be stored after it. The options are
    // copied rather than moved because loadScene below still reads params.scene.params.
    takeDown();
    target_ = scene;
    targetOptions_ = params.scene;
    build(params);
    scenes.loadScene(scene, true, params.scene.params);
}

void VLLoadingScreen::showLoadingScreen(LoadingScreenParams params) {
    // With target_ emptied here and not set again, filled returns early and the cover stays up
    // once the bar is full.
    takeDown();
    build(params);
}

void VLLoadingScreen::hideLoadingScreen() { takeDown(); }

void VLLoadingScreen::takeDown() {
    // The tweens go first: a grow tween left running could reach filled while a later screen's
    // target is set and change scene too early. With no screen up the list is empty and group_ is
    // null, so nothing happens.
    for (const auto& tween : tweens_) VLTransitionImproved::cancel(tween);
    tweens_.clear();
    if (group_) group_->removeSelf();
    group_.reset();
    target_.reset();
}

// Overwrites group_ and tweens_ without releasing what they held, so callers run takeDown first.
void VLLoadingScreen::build(const LoadingScreenParams& params) {
    const ScreenGeometry g = screenGeometry(app_);
    group_ = engine::Group::create();
    app_.get<engine::Display>().stage()->insert(group_);
    for (const auto& candidate : launchImages(launchScreen())) {
        // A candidate that yields no image is passed over; if none does, the cover consists of the
        // bar alone.
        if (auto image = engine::Image::create(app_, candidate.file, candidate.width, candidate.height)) {
            image->setPosition(g.centerX, g.centerY);
            image->setRotation(candidate.rotation);
            group_->insert(image);
            break;
        }
    }

    const double x = params.barX.value_or(g.centerX), y = params.barY.value_or(g.centerY + 100);
    auto bar = engine::Group::create();
    group_->insert(bar);
    bar->insert(barPart(204, 20, x, y, kBarGrey));
    bar->insert(barPart(200, 15, x, y, std::nullopt));
    // The fill's centre slides from x - 98 to x while its width grows from 10 to 200, so it ends
    // spanning x - 100 to x + 100, the extent of the inner rectangle. Both tweens must share one
    // duration, or the left end would wander.
    auto fill = barPart(kFillStartWidth, 15, x - kFillStartOffset, y, kBarGrey);
    bar->insert(fill);
    const auto& all = tips();
    // Both bounds are inclusive, hence the size less one; tips must hold at least one text.
    const auto pick = static_cast<std::size_t>(app_.random().integer(0, static_cast<std::int64_t>(all.size()) - 1));
    auto text = engine::Text::create(
        app_, {.text = all[pick], .font = params.textFont.empty() ? engine::Fonts::kSystemFont : params.textFont,
               .fontSize = 11});
    text->setPosition(x, y);
    text->setFillColor(kTextGrey);
    bar->insert(text);

    bar->setAlpha(0);
    TweenParams fade;
    fade.alpha = 1;
    fade.time = kFadeInMs;
    TweenParams slide;
    slide.x = x;
    slide.time = params.loadTime;
    TweenParams grow;
    grow.width = kFillEndWidth;
    grow.time = params.loadTime;
    // Of the two tweens lasting loadTime only this one reports its end, so filled runs once per
    // screen. The callback holds a bare this, so the module must outlive the tween.
    grow.onComplete = [this](const Value&) { filled(); };
    tweens_ = {VLTransitionImproved::to(app_, bar, std::move(fade)), VLTransitionImproved::to(app_, fill, std::move(slide)),
               VLTransitionImproved::to(app_, fill, std::move(grow))};
}

void VLLoadingScreen::filled() {
    if (!target_) return;
    // Target and options are copied out because takeDown resets target_, and the cover is gone
    // before the scene change starts.
    const std::string scene = *target_;
    engine::SceneOptions options = targetOptions_;
    takeDown();
    app_.get<engine::SceneManager>().gotoScene(scene, std::move(options));
}

// ---- the face ----

LoadingScreenParams Convert<LoadingScreenParams>::from(const Value& v, const Where& where) {
    LoadingScreenParams p;
    // Nil arguments give the defaults. Below, an absent loadTime keeps the struct's 5000, and the
    // scene options are read from the same table as the bar's fields.
    if (!v.isTable()) return p;
    p.barX = fromValue<std::optional<double>>(v.get("barX"), where, "field 'barX'");
    p.barY = fromValue<std::optional<double>>(v.get("barY"), where, "field 'barY'");
    p.loadTime = fromValue<std::optional<double>>(v.get("loadTime"), where, "field 'loadTime'").value_or(p.loadTime);
    p.textFont = fromValue<std::optional<std::string>>(v.get("textFont"), where, "field 'textFont'").value_or("");
    p.scene = fromValue<engine::SceneOptions>(v, where);
    return p;
}

void VLLoadingScreen::bind(Binder<VLLoadingScreen>& b) {
    using L = VLLoadingScreen;
    b.name("VLLoadingScreen")
        .function("gotoSceneWithLoading", &L::gotoSceneWithLoading)
        .function("showLoadingScreen", &L::showLoadingScreen)
        .function("hideLoadingScreen", &L::hideLoadingScreen);
}

VL_REGISTER_MODULE(modules::VLLoadingScreen, moduleValue<VLLoadingScreen>);

}  // namespace vl
