/*
 * Builds the menu background from frames of one sheet and keeps its clouds drifting. build inserts
 * the pieces from back to front, so the order of the insert calls is the drawing order, and it
 * places them by offsets from the screen centre. The edge pieces are then tied to their screen
 * edges. Two repeating timers on the clouds group drive addCloud and move, until
 * MenuBackground::stop ends them.
 */
#include "game/Screens/ScreenBackgroundBuilder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Shapes.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/config.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

namespace {

const std::string& sheetImage() {
    static const std::string path = std::string(generalResourcesFolder) + "Background-sheet.png";
    return path;
}
const std::string& sheetData() {
    static const std::string name(modules::assets::General::BackgroundSheet.full());
    return name;
}

// Every picture here goes through this, so the image path and the data module name stay paired.
vl::ImageParams frameParams(const std::string& frame) {
    return {.imageSheet = sheetImage(), .sheetInfo = vl::Value(sheetData()), .name = frame};
}

// A row of `tileWidth`-wide tiles of a frame, each overlapping the last by one unit, enough of
// them to reach past both edges of the screen, and as many more on each side as it takes to
// cover `coverWidth` (the tiles stand where they would without them).
std::shared_ptr<vl::TiledImage> strip(engine::App& app, const std::string& frame, double tileWidth, double height,
                                      double screenWidth, double coverWidth) {
    // One unit of overlap hides the seam between tiles, so each tile advances the strip by its
    // width less one.
    const double step = tileWidth - 1;
    // For a screen 320 wide and tiles of 20, the step is 19 and floor(16.8) + 1 gives 17 tiles,
    // 323 units.
    double tiles = std::floor(screenWidth / step) + 1;
    // Extra tiles come in pairs, one for each side, which keeps the middle ones in place. To cover
    // 360, the 323 units lack 37; 37 / 38 rounds up to 1, so two more make 19 tiles and 361 units.
    // The max gives none when the strip is already wide enough.
    tiles += 2 * std::max(0.0, std::ceil((coverWidth - tiles * step) / (2 * step)));
    return vl::VLStyle::newTiledImage(app, {.image = frameParams(frame), .tileOffsetX = -1, .width = tiles * step,
                                            .height = height, .horizontalTiles = tiles});
}

}  // namespace

engine::DisplayObjectPtr backgroundImage(engine::App& app, const std::string& frame) {
    return vl::VLStyle::newImage(app, frameParams(frame));
}

// ---- clouds ----

MenuClouds::MenuClouds(engine::App& app)
    : TimerControls(app), app_(app), screenWidth_(vl::screenGeometry(app).screenWidth) {}

void MenuClouds::addCloud() {
    // An index into the list, not a cloud number. The list holds three numbers at first and two
    // after any pick, so the range is never empty.
    const auto pick = static_cast<std::size_t>(app_.random().integer(0, static_cast<std::int64_t>(available_.size()) - 1));
    const int number = available_[pick];
    // Refilled before the erase, so only the latest picture is barred: after cloud 2 the list is
    // {1, 3}, and cloud 2 is back one pick later.
    available_ = {1, 2, 3};
    available_.erase(std::find(available_.begin(), available_.end(), number));

    auto image = backgroundImage(app_, kCloudNames[number - 1]);
    // Between 0.002 and 0.027 units per ms, so a 15 ms step moves a cloud by about 0.4 units at
    // most.
    const double speed = 0.002 + app_.random().real() * 0.025;
    image->setY(app_.random().real() * 75);
    // x counts from the screen centre, so this puts the picture's right edge exactly on the left
    // screen edge. The width is the one measured when the group was made.
    image->setX(-(screenWidth_ / 2 + image->width() / 2));
    insert(image);
    clouds_.push_back({std::move(image), number, speed});
}

void MenuClouds::move(double time) {
    // lastUpdate_ starts at 0, so the first difference is the timer's whole clock reading; the cap
    // also covers long pauses. At speed 0.02 a gap of 5000 ms moves a cloud 4 units instead of
    // 100.
    const double dt = std::min(time - lastUpdate_, kLongestStepMs);
    lastUpdate_ = time;
    for (auto it = clouds_.begin(); it != clouds_.end();) {
        it->image->translate(dt * it->speed, 0);
        // x is the picture's centre, so a cloud goes only once its left edge is half a width past
        // the screen edge.
        if (it->image->x() > screenWidth_ / 2 + it->image->width()) {
            // The group holds the image as well as the record does: erasing the record alone would
            // leave a cloud standing still on the screen. erase returns the next element, so the
            // loop advances only in the other branch.
            it->image->removeSelf();
            it = clouds_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- the background ----

void MenuBackground::bind(vl::Binder<MenuBackground>& b) {
    b.name("MenuBackground")
        .include<engine::Group>()
        .property("clouds", [](MenuBackground& m) { return std::static_pointer_cast<engine::Group>(m.clouds()); })
        .method("stop", &MenuBackground::stop);
}

ScreenBackgroundBuilder::ScreenBackgroundBuilder(engine::App& app) : app_(app) {
    // The builder holds both for its lifetime; build names its frames through frameParams and does
    // not read these members.
    auto [sheet, info] = vl::newImageSheet(app, sheetImage(), sheetData());
    sheet_ = std::move(sheet);
    info_ = std::move(info);
}

void ScreenBackgroundBuilder::bind(vl::Binder<ScreenBackgroundBuilder>& b) {
    // A call by name without an argument builds the version with statue and shade.
    b.name("ScreenBackgroundBuilder")
        .method("build", vl::withDefaults(&ScreenBackgroundBuilder::build, false));
}

std::shared_ptr<MenuBackground> ScreenBackgroundBuilder::build(bool isHomeScreen) {
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    // Offsets from the screen centre, where the caller places the group.
    const double top = screen.screenTop - screen.centerY, bottom = screen.screenBottom - screen.centerY;
    const double left = screen.screenLeft - screen.centerX, right = screen.screenRight - screen.centerX;
    // What covers the whole screen covers as much as a window may show (the full-screen art's
    // size), so that a window widened later shows no gap; the pieces at an edge follow it.
    const double coverWidth = std::max(screen.screenWidth, kEngineConfig.bgWidth);
    const double coverHeight = std::max(screen.screenHeight, kEngineConfig.bgHeight);
    auto follow = [this](const engine::DisplayObjectPtr& piece, vl::ScreenEdge horizontal, vl::ScreenEdge vertical) {
        vl::followScreenEdges(app_, piece, horizontal, vertical);
    };

    auto clouds = std::make_shared<MenuClouds>(app_);
    auto background = std::make_shared<MenuBackground>(clouds);

    // Behind the sky strip, its lowest colour down to the floor, so that no screen shows a gap
    // between the two.
    auto haze = engine::Rect::create(coverWidth, coverHeight);
    haze->setFillColor(207 / 255.0, 239 / 255.0, 1);
    haze->setPosition((left + right) / 2, (top + bottom) / 2);
    background->insert(haze);

    auto sky = strip(app_, "back_sky", 20, 358, screen.screenWidth, coverWidth);
    sky->setPosition(0, top + 358 / 2.0);
    background->insert(sky);
    follow(sky, vl::ScreenEdge::Centre, vl::ScreenEdge::Start);

    auto leftCorner = backgroundImage(app_, "back02");
    leftCorner->setPosition(left + leftCorner->width() / 2, bottom - leftCorner->height() / 2);
    background->insert(leftCorner);
    follow(leftCorner, vl::ScreenEdge::Start, vl::ScreenEdge::End);
    auto rightCorner = backgroundImage(app_, "back02");
    // Mirrored about its centre, so the half-width inset works as it does on the left.
    rightCorner->setXScale(-1);
    rightCorner->setPosition(right - rightCorner->width() / 2, bottom - rightCorner->height() / 2);
    background->insert(rightCorner);
    follow(rightCorner, vl::ScreenEdge::End, vl::ScreenEdge::End);

    // On a screen 480 high this is -196, and addCloud adds up to 75, so cloud centres lie 44 to
    // 119 units below the top edge.
    clouds->setY(-0.45 * screen.screenHeight + 20);
    background->insert(clouds);

    auto floor = strip(app_, "bot_back", 70, 102, screen.screenWidth, coverWidth);
    floor->setPosition(0, bottom - 102 / 2.0);
    background->insert(floor);
    follow(floor, vl::ScreenEdge::Centre, vl::ScreenEdge::End);

    if (!isHomeScreen) {
        auto statue = backgroundImage(app_, "statue");
        const double floorTop = bottom - 102;
        // The statue's bottom edge lands 48 units below the floor's top edge. It is inserted after
        // the floor, so it stands on the tiles rather than behind them.
        statue->setPosition(0, floorTop + 48 - statue->height() / 2);
        background->insert(statue);
        follow(statue, vl::ScreenEdge::Centre, vl::ScreenEdge::End);
        auto shade = engine::Rect::create(coverWidth, coverHeight);
        shade->setFillColor(0, 0, 0, 190 / 255.0);
        shade->setPosition((left + right) / 2, (top + bottom) / 2);
        // Inserted last so that it darkens every other piece, the moving clouds included.
        background->insert(shade);
    }

    // The timer's first cloud comes only after 11 seconds; without this call the sky would start
    // empty.
    clouds->addCloud();
    // The clouds own these timers, so a strong pointer in the callbacks would make the group keep
    // itself alive. The final 0 in both calls means repeat without end.
    std::weak_ptr<MenuClouds> weak = clouds;
    (void)clouds->startTimer(
        MenuClouds::kNewCloudMs, [weak](const vl::TimerEvent&) {
            if (auto c = weak.lock()) c->addCloud();
        },
        0);
    (void)clouds->startTimer(
        MenuClouds::kStepMs, [weak](const vl::TimerEvent& e) {
            if (auto c = weak.lock()) c->move(e.time);
        },
        0);
    return background;
}

VL_REGISTER_MODULE(modules::Screens::ScreenBackgroundBuilder, vl::moduleValue<ScreenBackgroundBuilder>);

}  // namespace game
