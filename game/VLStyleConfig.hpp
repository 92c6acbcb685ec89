#pragma once
// VLStyleConfig (module "VLStyleConfig", app.get<game::VLStyleConfig>()): the game's style sheet.
// Screens name styles by number and never give fonts, sizes, colours or button art themselves.
// Loading the module makes the General sheet ready, builds the two tables and sets them as the
// globals `configVLTextStyle` (text style number -> {font, size, color}) and `configVLStyle`
// (category -> style number -> style record; its "text" is configVLTextStyle itself), which
// VLStyle adopts as its default sheet at its first lookup without a sheet of its own.
//
// The numbers the screens use are named below (kButton..., kBox..., ...), so that a screen and
// the sheet cannot disagree about what a number means. The 21 text styles are all "cartwheel",
// keyed by number (5.1 is a key of its own). Image records name their sheet by image path and
// data module, and the factories' sheet cache finds the sheet the module holds. Start-up step 7
// loads the module.
#include <string>

#include "engine/Value.hpp"
#include "engine/display/Image.hpp"
#include "vllibrary/VLSheetInfo.hpp"

namespace engine {
class App;
}

namespace game {

namespace style {
// Text styles named directly by screens.
inline constexpr int kTextHighScoreTitle = 1;   // the game-over "HIGHSCORE"
inline constexpr int kTextCredits = 3;          // the credits' lines
inline constexpr int kTextCounter = 11;         // coin counters, the HUD's score and coins
inline constexpr int kTextPageCounter = 14;     // the tutorial's "1/6"
inline constexpr int kTextCoinsEarned = 19;     // the game-over "COINS EARNED:" and its value
inline constexpr int kTextOptionLabel = 21;     // option labels, a collected item's rising value

// Button styles.
inline constexpr int kButtonMenu = 1;           // HOME, RETRY, PLAY of the shop, BACK
inline constexpr int kButtonPause = 2;          // CONTINUE, RESTART, EXIT, RESTORE
inline constexpr int kButtonFacebook = 12;
inline constexpr int kButtonGameCenter = 13;
inline constexpr int kButtonOptions = 14;
inline constexpr int kButtonPlay = 15;          // the home screen's big play button
inline constexpr int kButtonMoreGames = 17;
inline constexpr int kButtonContinueRun = 21;   // a run's counting continue button
inline constexpr int kButtonHudPause = 22;
inline constexpr int kButtonStartRun = 23;
inline constexpr int kButtonToggle = 25;        // ON and OFF of the option toggles
inline constexpr int kButtonBuyCoins = 26;      // a shop cell's buy-with-coins button, labelled with the price
inline constexpr int kButtonCheckbox = 27;      // a shop cell's selection checkbox, not selected
inline constexpr int kButtonCheckboxSelected = 28;
inline constexpr int kButtonTab = 29;           // a shop tab not selected
inline constexpr int kButtonTabSelected = 30;
inline constexpr int kButtonBuyStore = 31;      // a shop cell's buy-in-the-store button

inline constexpr int kBorderHud = 1;
inline constexpr int kHeaderTitle = 1;          // screen titles
inline constexpr int kHeaderStartBox = 2;       // "GET READY..."
inline constexpr int kBoxShopPanel = 2;
inline constexpr int kBoxPanel = 3;             // the start, game-over and tutorial boxes
inline constexpr int kBoxShopCard = 4;          // a shop cell's card
inline constexpr int kHeaderCellTitle = 3;      // a shop cell's title
inline constexpr int kTextCellDescription = 17; // a shop cell's description
inline constexpr int kCellShop = 1;             // hero, upgrade and coin-shop cells
inline constexpr int kCellAllCharacters = 3;
inline constexpr int kHolderHighScore = 1;
inline constexpr int kHolderScore = 3;
inline constexpr int kHolderAmount = 5;
inline constexpr int kBackgroundBackdrop = 1;
inline constexpr int kTableViewShop = 1;
}  // namespace style

class VLStyleConfig : public vl::Object {
public:
    // Opens the General sheet (a failure to open it stops the start-up), builds both tables and
    // sets the two globals.
    explicit VLStyleConfig(engine::App& app);
    std::string typeName() const override { return "VLStyleConfig"; }

    const vl::Value& configVLTextStyle() const { return textStyles_; }
    const vl::Value& configVLStyle() const { return styleSheet_; }
    // The General sheet, held for the widget styles.
    const engine::ImageSheetPtr& generalSheet() const { return generalSheet_; }
    const vl::SheetInfoPtr& generalSheetInfo() const { return generalInfo_; }

private:
    engine::ImageSheetPtr generalSheet_;
    vl::SheetInfoPtr generalInfo_;
    vl::Value textStyles_, styleSheet_;
};

// The 21 text styles, a new table each call.
vl::Value textStyleTable();

}  // namespace game
