/*
 * Shows a run's score and coins, a pause button, a bar measuring progress towards the stored best
 * score, and a popup when that best is reached. Creation reads the best score first, since the
 * display is built around whether one exists, then subscribes to the notification centre. From
 * then on the run drives the display through notifications; the pause button too just posts one,
 * and the display pauses itself when that notice comes back. Callbacks hold the display weakly, so
 * a late notification, tween completion or tap finds nothing to act on once it is gone.
 */
#include "game/Screens/ScreenGame/Hud.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/SkinsManager.hpp"
#include "game/Sprites/SpriteHero.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLFactoryModule.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"

namespace game {

namespace {

using vl::Value;

// The sheet data is given here as a module name in text, whereas the bar's marker in build passes
// a sheet data object, because its frame comes from the hero skin and not from the game sheet.
vl::ImageParams gameFrame(const std::string& name) {
    return {.imageSheet = std::string(gameResourcesFolder) + "Game-sheet.png",
            .sheetInfo = Value(std::string(modules::assets::ScreenGame::GameSheet.full())),
            .name = name};
}

// The first entry of the category's best scores, when there is one.
std::optional<double> bestScoreOf(engine::App& app, const std::string& category) {
    const Value config = vl::require(app, vl::configModule(app, vl::modules::VLConfig::VLHighScoresManagerConfig));
    const auto best = vl::HighScoresManager(app, config).getHighScoresForCategory(category);
    // An empty list and a first entry that isn't a number both count as having no best score,
    // which leaves the HUD without a progress bar and so without an automatic popup.
    if (best.empty() || !best.front().isNumber()) return std::nullopt;
    return best.front().asNumber();
}

}  // namespace

// The order matters: build decides on the progress bar from bestScore_, so the best score is read
// before it. build and addEventListeners take weak pointers from self(), so they run after
// make_shared and not from the constructor.
std::shared_ptr<Hud> Hud::create(engine::App& app, HudOptions options) {
    vl::VLTransitionImproved::reserveIds(kHighScoreTransition, 1);
    auto hud = std::make_shared<Hud>(app);
    hud->options_ = std::move(options);
    hud->bestScore_ = bestScoreOf(app, hud->options_.highScoreCategory);
    // The target that platform points are measured against is the best score raised to a power,
    // not the score itself. highScore_ is set exactly when bestScore_ is, which lets scoreChanged
    // dereference both once it knows the bar exists.
    if (hud->bestScore_) hud->highScore_ = std::pow(*hud->bestScore_, kHighScoreExponent);
    hud->build();
    hud->addEventListeners();
    return hud;
}

// Runs at build time and again whenever the screen dimensions change, because the border's size
// depends on them; the other elements keep their size and follow the screen edges. The centre is
// the midpoint of the edges, which need not start at 0: with left -40 and right 520, x is 240.
void Hud::placeBorder() {
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    if (border_) border_->removeSelf();
    border_ = vl::VLStyle::newBorder(app_, {.style = style::kBorderHud,
                                            .x = (screen.screenLeft + screen.screenRight) / 2,
                                            .y = (screen.screenTop + screen.screenBottom) / 2,
                                            .width = screen.screenWidth,
                                            .height = screen.screenHeight});
    // Index 0 keeps a rebuilt border before the counters and the button in the group's order; a
    // plain append would put it after them.
    insert(0, border_);
}

void Hud::build() {
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    placeBorder();
    std::weak_ptr<Hud> weakHud = std::static_pointer_cast<Hud>(self());
    (void)vl::defaultNotificationCentre(app_)->registerCallback(
        vl::Signal{"VLScreenDimensionsChanged"}, Value(vl::Function([weakHud](const vl::Args&) {
            // The lock alone isn't enough: someone may still hold the HUD after it has been
            // removed from the display.
            if (auto hud = weakHud.lock(); hud && !hud->isRemoved()) hud->placeBorder();
            return Value();
        })),
        weakHud);
    using vl::ScreenEdge;

    // With anchorX 1, x is the right edge of the text, so longer numbers grow to the left. For the
    // score with screenLeft 0, the 100-wide box spans -18 to 82.
    auto counter = [&](double x) {
        auto text = vl::VLStyle::newText(app_, {.style = style::kTextCounter, .label = "0", .x = x,
                                                .y = screen.screenTop + 18, .width = 100, .align = "right",
                                                .anchorX = 1, .anchorY = 0.5});
        insert(text);
        return text;
    };
    scoreText_ = counter(screen.screenLeft + 82);
    coinText_ = counter(screen.screenRight - 32);
    vl::followScreenEdges(app_, scoreText_, ScreenEdge::Start, ScreenEdge::Start);
    vl::followScreenEdges(app_, coinText_, ScreenEdge::End, ScreenEdge::Start);

    if (bestScore_) {
        vl::ImageParams marker;
        auto skin = app_.get<SkinsManager>().loadedSkin(kSkinTypeHero);
        // The marker uses the skin already loaded for the run; options_.hero matters just when no
        // hero skin is loaded yet.
        if (!skin) skin = app_.get<SpriteHero>().loadHeroSkin(options_.hero);
        marker.imageSheet = skin->imageSheet;
        marker.sheetInfo = Value(std::const_pointer_cast<vl::SheetInfo>(skin->sheetInfo));
        marker.name = "progressbar_you";
        progressBar_ = vl::VLPowerBar::create(app_, {.backgroundImage = gameFrame("progressbar"),
                                                     .markerImage = marker,
                                                     .markerInsetTop = 5,
                                                     .markerInsetBottom = 20,
                                                     .orientation = {0, 1}});
        progressBar_->setPosition(screen.screenRight - 15, screen.screenTop + 155);
        insert(progressBar_);
        vl::followScreenEdges(app_, progressBar_, ScreenEdge::End, ScreenEdge::Start);
    }

    highScoreImage_ = vl::VLStyle::newImage(app_, gameFrame("popup_newhighscore"));
    highScoreImage_->setPosition(screen.centerX, screen.centerY);
    highScoreImage_->setVisible(false);
    insert(highScoreImage_);
    vl::followScreenEdges(app_, highScoreImage_, ScreenEdge::Centre, ScreenEdge::Centre);

    // The HUD holds the button and the button holds this callback, so a strong pointer here would
    // form a cycle that keeps both alive.
    std::weak_ptr<Hud> weak = std::static_pointer_cast<Hud>(self());
    pauseButton_ = vl::VLStyle::newButton(app_, {.id = "pauseButton", .style = style::kButtonHudPause,
                                                 .x = screen.centerX, .y = screen.screenTop + 26,
                                                 .onRelease = [weak](const engine::widget::ButtonEvent&) {
                                                     if (auto hud = weak.lock()) hud->pauseGame();
                                                 }});
    insert(pauseButton_);
    vl::followScreenEdges(app_, pauseButton_, ScreenEdge::Centre, ScreenEdge::Start);
}

void Hud::addEventListeners() {
    // addEventListeners is also callable through the binding; without this check a second call
    // would register every reaction twice.
    if (listening()) return;
    auto centre = vl::defaultNotificationCentre(app_);
    std::weak_ptr<Hud> weak = std::static_pointer_cast<Hud>(self());
    // Wraps a reaction so that it receives the live HUD as an argument; reactions therefore need
    // not capture it, and nothing runs once the HUD is destroyed.
    auto listen = [&](std::string_view signal, std::function<void(Hud&, const vl::Args&)> react) {
        listeners_.emplace_back(centre->registerCallback(
            std::string(signal), Value(vl::Function([weak, react](const vl::Args& args) {
                if (auto hud = weak.lock()) react(*hud, args);
                return Value();
            })),
            weak));
    };
    // A listener gets the centre first, then the payload.
    auto number = [](const vl::Args& args, std::size_t i) { return args.size() > i ? args[i].numberOr(0) : 0.0; };
    // Arguments (centre, 1200, 300) give score 1200 and platform points 300. A missing or
    // non-numeric argument reads as 0.
    listen(kScoreChangedNotification,
           [number](Hud& h, const vl::Args& a) { h.scoreChanged(number(a, 1), number(a, 2)); });
    listen(kCoinsChangedNotification, [number](Hud& h, const vl::Args& a) { h.updateCointText(number(a, 1)); });
    listen(kPauseNotification, [](Hud& h, const vl::Args&) { h.pauseHud(); });
    listen(kResumeNotification, [](Hud& h, const vl::Args&) { h.resumeHud(); });
    listen(kRestartNotification, [](Hud& h, const vl::Args&) { h.restartHud(); });
    listen(kContinueNotification, [](Hud& h, const vl::Args&) { h.hideNewHighScoreAnimation(); });
}

void Hud::removeEventListeners() { listeners_.clear(); }

void Hud::updateScoreText(double score) { vl::setTextOf(*scoreText_, menu::wholeNumber(score)); }

void Hud::updateCointText(double coins) { vl::setTextOf(*coinText_, menu::wholeNumber(coins)); }

// The counter shows the score, while the bar compares platformPoints with highScore_. The text is
// updated before the early return, so it works without a bar.
void Hud::scoreChanged(double score, double platformPoints) {
    updateScoreText(score);
    if (!progressBar_) return;
    // With highScore_ 400, 100 points give 25, and 500 points give 125, capped to 100. A target of
    // 0 counts as full, which avoids dividing by zero.
    const double progress = *highScore_ == 0 ? 100 : std::min(100.0, 100 * platformPoints / *highScore_);
    // Once the bar stands at 100, further points stop here, so the popup isn't started again with
    // each score change. It can appear again after the progress has dropped below 100.
    if (progressBar_->getValue() == progress) return;
    progressBar_->setValue(progress);
    // A best score of 0 fills the bar but shows no popup, as there is no real record to beat.
    if (progress == 100 && *bestScore_ > 0) displayNewHighScoreAnimation();
}

void Hud::popupStep(vl::TweenParams params) {
    startTransition(kHighScoreTransition, vl::VLTransitionImproved::to(app_, highScoreImage_, std::move(params)));
}

// Starts a chain in which each step's completion launches the next: 200 ms growing, ten turns of
// 80 ms, 200 ms shrinking, nominally 1200 ms in all.
void Hud::displayNewHighScoreAnimation() {
    highScoreImage_->setVisible(true);
    app_.get<vl::VLAudio>().playSound(app_.get<VLAudioConfig>().kSFXHighscore);
    highScoreImage_->setScale(0.0001, 0.0001);
    // The previous run of the popup may have left it tilted, since the turns end at -2 degrees and
    // neither the shrinking nor hiding it resets the rotation.
    highScoreImage_->setRotation(0);
    std::weak_ptr<Hud> weak = std::static_pointer_cast<Hud>(self());
    popupStep({.xScale = 1, .yScale = 1, .transition = "outBack", .time = 200,
               .onComplete = [weak](const Value&) {
                   if (auto h = weak.lock()) h->popupTurn(1);
               }});
}

// Ten turns of 80 ms, to 2 degrees, then -2, ...; the tenth ends at -2. Then the popup shrinks
// away. Each step's completion holds only the HUD, weakly, and the next turn's number.
void Hud::popupTurn(int turn) {
    std::weak_ptr<Hud> weak = std::static_pointer_cast<Hud>(self());
    // The turn number travels in the argument, so a popup cut short leaves no counter to reset;
    // the tenth turn's completion arrives here with 11.
    if (turn > 10) {
        popupStep({.xScale = 0.0001, .yScale = 0.0001, .transition = "inBack", .time = 200,
                   .onComplete = [weak](const Value&) {
                       if (auto hud = weak.lock()) hud->highScoreImage_->setVisible(false);
                   }});
        return;
    }
    popupStep({.rotation = turn % 2 == 1 ? 2.0 : -2.0, .transition = "outBack", .time = 80,
               .onComplete = [weak, turn](const Value&) {
                   if (auto h = weak.lock()) h->popupTurn(turn + 1);
               }});
}

// Used on both restart and continue. Hiding the image isn't enough by itself, because a running
// step would go on to launch the following ones.
void Hud::hideNewHighScoreAnimation() {
    highScoreImage_->setVisible(false);
    cancelTransition(highScoreTransitionId_);
}

// While the hero is dying the tap is ignored, without sound or notification. An unset heroIsDying
// means pausing is allowed.
void Hud::pauseGame() {
    if (options_.heroIsDying && options_.heroIsDying()) return;
    app_.get<vl::VLAudio>().playSound(app_.get<VLAudioConfig>().kSFXButtonGeneric);
    vl::defaultNotificationCentre(app_)->notify(std::string(kPauseNotification));
}

// Pausing the transitions holds a popup in mid-step, and resumeHud lets it carry on with the rest
// of its chain.
void Hud::pauseHud() {
    pauseAllTimers();
    pauseAllTransitions();
}

void Hud::resumeHud() {
    resumeAllTimers();
    resumeAllTransitions();
}

// The counters and the bar aren't reset here; they change with the next score and coin
// notifications.
void Hud::restartHud() { hideNewHighScoreAnimation(); }

void Hud::bind(vl::Binder<Hud>& b) {
    b.name("Hud")
        .include<engine::Group>()
        .method("addEventListeners", &Hud::addEventListeners)
        .method("removeEventListeners", &Hud::removeEventListeners)
        .method("displayNewHighScoreAnimation", &Hud::displayNewHighScoreAnimation)
        .method("hideNewHighScoreAnimation", &Hud::hideNewHighScoreAnimation)
        .method("pauseGame", &Hud::pauseGame)
        .method("updateScoreText", &Hud::updateScoreText)
        .method("updateCointText", &Hud::updateCointText)
        .method("pauseHud", &Hud::pauseHud)
        .method("resumeHud", &Hud::resumeHud)
        .method("restartHud", &Hud::restartHud)
        .property("scoreText", [](Hud& h) { return h.scoreText(); })
        .property("coinText", [](Hud& h) { return h.coinText(); })
        .property("highScoreImage", [](Hud& h) { return h.highScoreImage(); })
        .property("progressBar", [](Hud& h) { return std::static_pointer_cast<engine::DisplayObject>(h.progressBar()); })
        .property("highScore", [](Hud& h) { return h.highScore(); });
}

void HudOptions::schema(vl::Schema<HudOptions>& s) {
    s.field("highScoreCategory", &HudOptions::highScoreCategory)
        .field("hero", &HudOptions::hero)
        .field("heroIsDying", &HudOptions::heroIsDying);
}

using HudModule = vl::FactoryModule<Hud, modules::Screens::Hud>;
VL_REGISTER_MODULE(modules::Screens::Hud, vl::moduleValue<HudModule>);

}  // namespace game
