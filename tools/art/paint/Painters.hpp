#pragma once
// The shape templates of every art family. Each returns the painter of one frame; steps of an
// animation are numbered from 0.
#include "tools/art/Sheets.hpp"

namespace art::paint {

// ---- Heroes (Heroes.cpp)
enum class Hero { Nimbo, Roruv, Floater, Zuvi, Badger, Bat };
enum class Pose { Run, Stand, Fall, Hurt, Ball, Marker };
// `step` is the run cycle's step 0..5 (other poses ignore it).
Painter hero(Hero who, Pose pose, int step = 0);
// A hero standing and smiling, for shop icons and menu art.
Painter heroIcon(Hero who);
// The hero mascot of the game-over screen: 0 amazing (jumping for joy), 1 good, 2 ok.
Painter mascot(int mood);

// ---- Platforms (Platforms.cpp)
enum class Material { Rock, Ice, Wood };
enum class TilePart { Left, Middle, Right };
// `variant` 0..2 picks one of the three middles; `stage` 0..3 is a wooden tile's breaking.
Painter tile(Material material, TilePart part, int variant, int stage = 0);

// ---- Blocks (Blocks.cpp)
Painter boulder();
Painter snake();
Painter smoke(int step);   // 0..2: growing and fading
Painter spikes(int step);  // 0..4: from retracted to fully out

// ---- Items (Items.cpp)
Painter coin(int step);  // 0..4: one turn of the spinning seed-coin
Painter seed(int step);  // 0..5: the small seed of the Coins sheet, turning
Painter cornucopia();
Painter hourglass();
Painter magnet();
Painter pie();
Painter shield();
Painter explosion(int step);    // 0..2
Painter goldenMelon(int step);  // 0..5: wing beats
Painter magnetRings(int step);  // 0..2
Painter sparkle(int step);      // 0..5
Painter orbitStar(int colour, int step);  // colour 0 gold, 1 blue, 2 pink; step 0..9

// ---- Game scene UI (GameUi.cpp)
Painter stoneTile();  // the seamless shaft background
Painter startButton(bool pressed);
Painter continueButton(bool pressed);
Painter pauseButton(bool pressed);
Painter hudTop();
Painter hudCorner(bool right);
Painter tiltHint();
Painter scoreLine(bool best);
Painter gameOverBanner();
Painter newHighScoreBanner();
Painter progressBar();

// ---- Menus (Menus.cpp)
Painter skyStrip();
Painter cloud(int kind);  // 0..2
Painter floorStrip();
Painter ruinCorner();
Painter statue();
enum class Icon { Share, Trophy, MoreGames, Gear };
Painter iconButton(Icon icon, bool pressed);
// A two-state pill or round button background in a UI colour.
Painter pillButton(std::string colour, bool pressed, bool round = false);
Painter storeButton(bool pressed);   // the shop's store button: a pill with a cart
Painter checkButton(bool selected);  // the shop's selection checkbox
Painter headerRibbon();
Painter holderPanel(std::string colour);
enum class BoxPiece { Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };
Painter boxPiece(BoxPiece piece);
Painter titlePlate();
Painter lobbyStrip(int kind);
Painter speechBalloon();
Painter newBadge();
Painter playButton(bool pressed);
Painter gameTitle();
Painter tutorialPage(int page);  // 0..5, drawn at the page size

// ---- Shop (Shop.cpp)
Painter tabButton(bool pressed);
Painter shineRays();
Painter amountHolder();
Painter allHeroes();
enum class PowerUp { Cornucopia, Hourglass, Magnet, Pie, Shield };
Painter powerUpIcon(PowerUp p);  // the shop's framed icon
Painter giftIcon();
Painter noAdsIcon();
Painter coinPack(int size);  // 0..4: a few coins to a treasure chest
Painter reviveIcon();
Painter upgradeBullet(bool on);

// ---- Library content screens (Content.cpp)
Painter ratingBox();
Painter libraryButton(bool pressed);
Painter ratingStar(bool on);
Painter loadingDots(int step);  // 0..3
Painter closeButton(bool pressed);
// The web view's close button: a round blue button with a white cross, margin all round.
Painter webViewClose();
Painter keyButton(bool pressed);
Painter eraseMark();
Painter resultHolder();
Painter libraryLogo();
enum class FramePiece { Left, Top, TopLeft, HeaderCentre, HeaderLeft, SimpleCentre, SimpleLeft };
// The library's box frame pieces round a pale inside, or round `inside` (a colour) for a box
// whose body shows its own colour up to the frame.
Painter libraryFramePiece(FramePiece piece, const char* inside = nullptr);
Painter miniArrow(bool pressed);
Painter wheelBase();
Painter wheelTop();
Painter wheelMask();

// ---- Whole screens (Screens.cpp)
Painter launchScreen();

// ---- Masks (Masks.cpp): white shows, black hides
Painter frostMask();  // the freeze's frame of frost round the screen
Painter barMask();    // a bar's fill: a rounded bar inside a black border
Painter panelMask();  // the inside of a panel: a rounded rectangle inside a black border

// ---- Particles (Particles.cpp): white, tinted by the emitter
Painter sparkParticle();  // a soft round glow

}  // namespace art::paint
