/*
 * Shows the result of a run and leads on to the home screen, the shop, a Facebook share or the
 * leaderboards. create reads the scene params into params_, then builds the picture from back to
 * front and ties each button to a member function. show adds what must last only while the screen
 * is up, namely the interstitial request, the back key and the menu music, and hide takes back the
 * first two. The share is the one action that answers later, through shareAnswered.
 */
#include "game/Screens/ScreenGameOver/ScreenGameOver.hpp"

#include <cmath>
#include <string>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/NativeUi.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/FacebookShare.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/Sprites/SpriteItem.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLAds.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGameNetwork.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScoreNormalizer.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLStyle.hpp"

namespace game {

namespace {

using menu::wholeNumber;

// Precondition: the shared stack has been set up, because the pointer is dereferenced directly.
vl::BackKeyListenerStack& backKeys(engine::App& app) {
    return *app.get<vl::BackKeyListeners>().getSharedInstance();
}

void buttonSound(engine::App& app) { menu::playSound(app, app.get<VLAudioConfig>().kSFXButtonGeneric); }

}  // namespace

// These strings are the keys that ScreenGame::gameOverListener writes; a key renamed on one side
// only would leave its field at the default.
void GameOverParams::schema(vl::Schema<GameOverParams>& s) {
    s.field("totalScore", &GameOverParams::totalScore)
        .field("highScore", &GameOverParams::highScore)
        .field("coins", &GameOverParams::coins);
}

GameOverParams GameOverParams::from(const vl::Value& params, const vl::Where& where) {
    return vl::schemaOf<GameOverParams>().read(params, where);
}

void ScreenGameOver::create(const engine::SceneEvent& e) {
    params_ = GameOverParams::from(e.params, vl::Where{&app_.console(), "ScreenGameOver", "create"});
    // The log gets the normalized score, while the box below shows the full one.
    menu::logEvent(app_, "gameOver", vl::Value::record({{"score", vl::VLScoreNormalizer::normalize(app_, params_.totalScore)}}));

    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    const auto& group = view();
    const auto self = std::static_pointer_cast<ScreenGameOver>(shared_from_this());
    // Shared by the buttons below: it ties a member function to the release and records the button
    // in buttons_, where button(id) finds it later. It captures locals by reference, so it must
    // not outlive create.
    auto button = [&](const char* id, int style, const char* label, void (ScreenGameOver::*method)(), double x,
                      double y) {
        return menu::addButton(app_, *group, buttons_, {.id = id, .style = style, .label = label, .x = x, .y = y,
                                                        .onRelease = menu::handler(self, method)});
    };

    // 1. The background.
    background_ = app_.get<ScreenBackgroundBuilder>().build();
    background_->setPosition(screen.centerX, screen.centerY);
    // Goes in first, because later insertions are drawn over earlier ones.
    group->insert(background_);

    // 2. The coin balance in the top-right corner.
    balance_ = menu::addCoinBalance(app_, *group);

    // 3. The best score in the top-left corner, its title over the plate's upper half.
    highScoreHolder_ = vl::VLStyle::newHolder(app_, {.style = style::kHolderHighScore, .label = wholeNumber(params_.highScore),
                                                     .x = screen.screenLeft + 66, .y = screen.screenTop + 50});
    highScoreHolder_->setScale(0.74, 0.74);
    group->insert(highScoreHolder_);
    auto title = vl::VLStyle::newText(app_, {.style = style::kTextHighScoreTitle, .label = "HIGHSCORE",
                                             .x = screen.screenLeft + 66, .y = screen.screenTop + 30});
    title->setScale(0.8, 0.8);
    group->insert(title);
    // Both were placed from screenLeft and screenTop, so both are tied to those two edges; the box
    // and its contents are placed from the centre instead.
    for (const engine::DisplayObjectPtr& corner : {highScoreHolder_, title})
        vl::followScreenEdges(app_, corner, vl::ScreenEdge::Start, vl::ScreenEdge::Start);

    // 4. The result box.
    const double boxY = screen.centerY - 36;
    // The box is placed by its centre, so with a height of 220 it reaches from boxY - 110 to boxY
    // + 110. The offsets below count from that centre: the score at -52, the coins title at +18,
    // the coins at +54.
    box_ = vl::VLStyle::newBox(app_, {.style = style::kBoxPanel, .x = screen.centerX, .y = boxY, .width = 308, .height = 220});
    group->insert(box_);
    scoreHolder_ = vl::VLStyle::newHolder(app_, {.style = style::kHolderScore, .label = "SCORE:  " + wholeNumber(params_.totalScore),
                                                 .x = screen.centerX, .y = boxY - 52});
    group->insert(scoreHolder_);
    group->insert(vl::VLStyle::newText(app_, {.style = style::kTextCoinsEarned, .label = "COINS EARNED:",
                                              .x = screen.centerX, .y = boxY + 18}));
    // Text and coin share a group, so one position moves them together.
    auto coins = engine::Group::create();
    coinsText_ = vl::VLStyle::newText(app_, {.style = style::kTextCoinsEarned, .label = wholeNumber(params_.coins)});
    coins->insert(coinsText_);
    auto coin = app_.get<SpriteItem>().create({.type = std::string(kCoinType1)});
    coin->setSequence(kItemRotateSequence);
    coin->play();
    // The text is centred on the group's origin and the coin stands 6 units to its right. With a
    // text 40 wide and a coin 30 wide, x is 20 + 6 + 15 = 41, so the coin begins at 26, where the
    // text ends at 20. The number therefore stays centred under its title, whatever its length.
    // The text's width must be known first, so the label is set before this.
    coin->setPosition(coinsText_->width() / 2 + 6 + coin->width() / 2, 0);
    coins->insert(coin);
    coins->setPosition(screen.centerX, boxY + 54);
    coinsGroup_ = coins;
    group->insert(coins);

    // 5. HOME and RETRY below the box.
    const double buttonsY = boxY + 110 + 48;
    // The row lies 48 below the box's lower edge: with centerY 240, boxY is 204, the edge is at
    // 314 and the buttons are at 362. The two stand 74 to either side of the centre.
    button("btMenu", style::kButtonMenu, "HOME", &ScreenGameOver::backButtonEvent, screen.centerX - 74, buttonsY);
    button("btNext", style::kButtonMenu, "RETRY", &ScreenGameOver::nextButtonEvent, screen.centerX + 74, buttonsY);

    // 6. Share and, on iOS, the leaderboards at the box's lower corners.
    const double cornerY = boxY + 110 - 46, cornerX = 154 - 50;
    // The corner offsets come from half the box's size: 154 - 50 = 104 sideways and 110 - 46 = 64
    // down, so the icons sit inside the box. A change of the box's width or height has to be
    // carried over here by hand.
    button("btFacebook", style::kButtonFacebook, "", &ScreenGameOver::facebookButtonEvent,
                       screen.centerX - cornerX, cornerY);
    if (menu::isIos(app_))
        button("btGameCenter", style::kButtonGameCenter, "", &ScreenGameOver::gameCenterButtonEvent,
                             screen.centerX + cornerX, cornerY);

    // The value refers to the view's own object, so the fields are set on the group itself and
    // code that holds only the view can reach the background and the box.
    const vl::Value fields(std::static_pointer_cast<vl::Object>(group));
    fields.set("background", vl::Value(std::static_pointer_cast<vl::Object>(background_)));
    fields.set("box", vl::Value(std::static_pointer_cast<vl::Object>(box_)));
}

void ScreenGameOver::show(const engine::SceneEvent& e) {
    // Runs once per visit, in the "did" phase; acting on each phase would add the back-key
    // listener twice.
    if (e.phase != "did") return;
    (void)app_.get<vl::VLAds>().showInterstitialIfNoCredits("GameOverScreen");
    std::weak_ptr<ScreenGameOver> weak = std::static_pointer_cast<ScreenGameOver>(shared_from_this());
    // The listener holds the scene weakly, so its place in the stack does not keep the scene
    // alive; the back key then does just what HOME does.
    backKeys(app_).addBackKeyListener(menu::backKeyListener([weak] {
        if (auto s = weak.lock()) s->backButtonEvent();
    }));
    auto& sounds = app_.get<VLAudioConfig>();
    // The run's sounds are stopped before the menu music starts, so the two do not overlap.
    app_.get<vl::VLAudio>().stopGroup(sounds.kGameSoundGroup);
    menu::playSound(app_, sounds.kBGMMenu);
}

void ScreenGameOver::hide(const engine::SceneEvent& e) {
    if (e.phase != "will") return;
    // The background exists only after create, hence the test.
    if (background_) background_->stop();
    auto& ads = app_.get<vl::VLAds>();
    ads.hideBanner();
    // An interstitial still pending from show must not open over the next scene.
    ads.ignorePendingInterstitial();
    backKeys(app_).removeBackKeyListener();
}

void ScreenGameOver::backButtonEvent() {
    buttonSound(app_);
    menu::goToScene(app_, homeScreenSceneFile, kHomeFadeMs, {}, "ScreenGameOver");
}

// Reading the hint also spends it, so call this only when the shop is really about to open. The
// early return uses up one flag per call: with both flags set, the first call clears
// hasNotShownUpgrade and gives 2, the second clears hasNotShownShop and gives 3, and the third
// gives nil. A setting that is absent is not truthy and gives no hint.
vl::Value ScreenGameOver::retryTabHint(engine::App& app) {
    auto& settings = app.get<vl::VLSettingsFile>();
    if (settings.read("hasNotShownUpgrade").truthy()) {
        settings.write("hasNotShownUpgrade", false);
        return 2;
    }
    if (settings.read("hasNotShownShop").truthy()) {
        settings.write("hasNotShownShop", false);
        return 3;
    }
    return {};
}

void ScreenGameOver::nextButtonEvent() {
    buttonSound(app_);
    menu::logEvent(app_, "GameOverNext");
    const vl::Value hint = retryTabHint(app_);
    vl::Value params = vl::Value::table();
    // Without a hint the key is left out, and the shop gets an empty table.
    if (!hint.isNil()) params.set("focusOnTab", hint);
    menu::goToScene(app_, tabShopScreenSceneFile, kShopFadeMs, params, "ScreenGameOver");
}

void ScreenGameOver::facebookButtonEvent() {
    buttonSound(app_);
    menu::logEvent(app_, "facebook-score");
    vl::Value share = facebook::shareRecord(app_, facebook::Share::Score);
    // No share record means nothing to post; the sound and the log entry have already happened by
    // then.
    if (share.isNil()) return;
    // The number itself is passed on, not the text made for the box.
    share.set("descriptionOptions", vl::Value::record({{"score", params_.totalScore}}));
    const auto self = std::static_pointer_cast<ScreenGameOver>(shared_from_this());
    // The callback carries a bare pointer, so it must not run once the scene is gone; self is
    // handed to post beside it.
    facebook::post(app_, share, self, [raw = self.get()](const vl::Value& answer) { raw->shareAnswered(answer); });
}

void ScreenGameOver::shareAnswered(const vl::Value& result) {
    auto& ui = app_.get<engine::NativeUi>();
    // Any answer without a truthy isError counts as posted. Only the error branch reports to the
    // analytics, with the response turned into text.
    if (result["isError"].truthy()) {
        (void)ui.showAlert("Share on Facebook", "Error posting message.", {"Ok"});
        app_.get<vl::VLAnalytics>().sendErrorHit("Failed Facebook Share: " + result["response"].toString());
    } else {
        (void)ui.showAlert("Share on Facebook", "Message posted!", {"Ok"});
    }
}

// The platform is not tested here, because create builds this button on iOS only.
void ScreenGameOver::gameCenterButtonEvent() {
    buttonSound(app_);
    menu::logEvent(app_, "gameCenter");
    app_.get<vl::VLGameNetwork>().showLeaderboard();
}

void ScreenGameOver::displayAds() {
    auto& ads = app_.get<vl::VLAds>();
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    ads.setBannerAnchorPoint(vl::VLAds::bottomCenter);
    ads.setBannerPosition(screen.centerX, screen.screenBottom);
    ads.showBannerIfNoCredits();
}

// The scene must be owned by a shared_ptr from the start, since create and show call
// shared_from_this.
VL_REGISTER_MODULE(modules::Screens::ScreenGameOver,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenGameOver>(app)); });

}  // namespace game
