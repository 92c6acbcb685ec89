// The run controller's score, coins, the marking lines of the last and the best score, the
// effects of collected items and the five power-ups.
#include "engine/App.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/RunSteering.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace game {

namespace {
std::string str(std::string_view v) { return std::string(v); }
}  // namespace

void Game::setScore(double platformPoints) {
    platformPoints_ = platformPoints;
    score_ = run::scoreOf(platformPoints);
    vl::defaultNotificationCentre(app_)->notify(str(kScoreChangedNotification),
                                                {vl::Value(score_), vl::Value(platformPoints_)});
}

void Game::increaseScore(double points) { setScore(platformPoints_ + points); }

void Game::increasePlatformCount(int count) { increaseScore(count * pointsPerPlatform()); }

void Game::resetScore() {
    platformPoints_ = 0;
    score_ = 0;
    vl::defaultNotificationCentre(app_)->notify(str(kScoreChangedNotification), {vl::Value(0), vl::Value(0)});
}

void Game::increaseCoins(int coins) {
    coins_ += coins;
    vl::defaultNotificationCentre(app_)->notify(str(kCoinsChangedNotification), {vl::Value(coins_)});
}

void Game::resetCoins() {
    coins_ = 0;
    vl::defaultNotificationCentre(app_)->notify(str(kCoinsChangedNotification), {vl::Value(0)});
}

// ---- markings ----

std::shared_ptr<vl::HighScoresManager> Game::highScores() {
    auto config = vl::require(app_, vl::configModule(app_, vl::modules::VLConfig::VLHighScoresManagerConfig));
    return vl::HighScoresManager::create(app_, config);
}

void Game::removeMarkings() {
    if (highScoreMarking_) highScoreMarking_->removeSelf();
    if (lastScoreMarking_) lastScoreMarking_->removeSelf();
    highScoreMarking_.reset();
    lastScoreMarking_.reset();
}

void Game::initGameMarkings() {
    removeMarkings();
    lastScorePlatformCount_.reset();
    highScorePlatformCount_.reset();
    vl::Value info = highScores()->getInfoForCategory(str(kHighScoreCategoryDistance));
    const vl::Value last = info["scores"][1], best = info["highScores"][1];
    if (last.isNumber()) lastScorePlatformCount_ = run::platformCountOfScore(last.asNumber(), pointsPerPlatform());
    if (best.isNumber()) highScorePlatformCount_ = run::platformCountOfScore(best.asNumber(), pointsPerPlatform());
}

void Game::updateMarkings(double platformY) {
    lastPlatformY_ = currentPlatformY_;
    currentPlatformY_ = platformY;
    if (highScorePlatformCount_ && *highScorePlatformCount_ == totalPlatformCount_)
        highScoreMarking_ = addMarking("line_highscore");
    else if (lastScorePlatformCount_ && *lastScorePlatformCount_ == totalPlatformCount_)
        lastScoreMarking_ = addMarking("line_lastscore");
}

engine::ImagePtr Game::addMarking(const std::string& frame) {
    auto image = vl::imageFromImageSheet(app_, gameSheet_.imageSheet, *gameSheet_.sheetInfo, frame, true);
    if (!image || !currentPlatformY_) return image;
    image->setAnchor(1, 0.5);
    const double y = lastPlatformY_ ? (*lastPlatformY_ + *currentPlatformY_) / 2 - 20 : *currentPlatformY_ - 40;
    image->setPosition(vl::screenGeometry(app_).screenRight, y);
    cameraGroup_->insert(image);
    return image;
}

}  // namespace game
