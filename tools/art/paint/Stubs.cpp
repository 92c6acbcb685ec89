// Placeholder painters, replaced family by family.
#include "tools/art/paint/Painters.hpp"

namespace art::paint {

namespace { Painter box() { return [](Frame& f) { f.rect(1, 1, f.w - 2, f.h - 2, 4, ink(f.linear(pal::gold, pal::goldDark))); }; } }

// Every painter in this group comes from box(), whose lambda captures nothing, so the returned
// Painter holds no reference to the arguments and can outlive the call. The size is read from the
// Frame when the painter runs, not here: a 100 by 40 frame gets a rectangle at (1, 1) of 98 by 38,
// which leaves one pixel free on each side. A frame 2 wide leaves a width of 0.
Painter hero(Hero who, Pose pose, int step) { return box(); }
Painter heroIcon(Hero who) { return box(); }
Painter mascot(int mood) { return box(); }
// The four arguments do not reach the painter, so all combinations give the same picture and no
// value is out of range here.
Painter tile(Material material, TilePart part, int variant, int stage) { return box(); }
Painter boulder() { return box(); }
Painter snake() { return box(); }
// The step is not checked or wrapped; steps 0 and 5 paint alike, so an animation built from these
// frames stands still.
Painter smoke(int step) { return box(); }
Painter spikes(int step) { return box(); }
Painter coin(int step) { return box(); }
Painter seed(int step) { return box(); }
Painter cornucopia() { return box(); }
Painter hourglass() { return box(); }
Painter magnet() { return box(); }
Painter pie() { return box(); }
Painter shield() { return box(); }
Painter explosion(int step) { return box(); }
Painter goldenMelon(int step) { return box(); }
Painter magnetRings(int step) { return box(); }
Painter sparkle(int step) { return box(); }
Painter orbitStar(int colour, int step) { return box(); }
Painter stoneTile() { return box(); }
// Both values of pressed give the same box, so the two button states cannot be told apart by their
// picture.
Painter startButton(bool pressed) { return box(); }
Painter continueButton(bool pressed) { return box(); }
Painter pauseButton(bool pressed) { return box(); }
Painter hudTop() { return box(); }
Painter hudCorner(bool right) { return box(); }
Painter tiltHint() { return box(); }
Painter scoreLine(bool best) { return box(); }
Painter gameOverBanner() { return box(); }
Painter newHighScoreBanner() { return box(); }
Painter progressBar() { return box(); }
Painter skyStrip() { return box(); }
Painter cloud(int kind) { return box(); }
Painter floorStrip() { return box(); }
Painter ruinCorner() { return box(); }
Painter statue() { return box(); }
Painter iconButton(Icon icon, bool pressed) { return box(); }
// The colour is taken by value and never parsed, so any text, even an empty one, is accepted. A
// painter that does use it must capture its own copy, since the parameter is gone by the time the
// painter runs.
Painter pillButton(std::string colour, bool pressed, bool round) { return box(); }
Painter headerRibbon() { return box(); }
Painter holderPanel(std::string colour) { return box(); }
Painter boxPiece(BoxPiece piece) { return box(); }
Painter titlePlate() { return box(); }
Painter lobbyStrip(int kind) { return box(); }
Painter speechBalloon() { return box(); }
Painter newBadge() { return box(); }
Painter playButton(bool pressed) { return box(); }
Painter gameTitle() { return box(); }
Painter tutorialPage(int page) { return box(); }
Painter tabButton(bool pressed) { return box(); }
Painter shineRays() { return box(); }
Painter amountHolder() { return box(); }
// This does not call hero(), so a change to that painter does not show up here.
Painter allHeroes() { return box(); }
Painter powerUpIcon(PowerUp p) { return box(); }
Painter giftIcon() { return box(); }
Painter noAdsIcon() { return box(); }
Painter coinPack(int size) { return box(); }
Painter reviveIcon() { return box(); }
Painter upgradeBullet(bool on) { return box(); }
Painter ratingBox() { return box(); }
Painter libraryButton(bool pressed) { return box(); }
Painter ratingStar(bool on) { return box(); }
Painter loadingDots(int step) { return box(); }
Painter closeButton(bool pressed) { return box(); }
Painter keyButton(bool pressed) { return box(); }
Painter eraseMark() { return box(); }
Painter resultHolder() { return box(); }
Painter libraryLogo() { return box(); }
Painter libraryFramePiece(FramePiece piece) { return box(); }
Painter miniArrow(bool pressed) { return box(); }
Painter wheelBase() { return box(); }
Painter wheelTop() { return box(); }
// The result is the same gold box as for wheelBase() and wheelTop(), with no cut-out of its own.
Painter wheelMask() { return box(); }
Painter launchScreen() { return box(); }

}  // namespace art::paint
