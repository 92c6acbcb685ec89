#pragma once
// VLAchievementsDisplay: the game's own banner for every achievement an achievements manager
// completes (VLAchievementsManager.hpp): a styled box (VLStyle's box) holding the achievement's
// title, description and image (its `info`: `titleLabel` or `title` with `titleOptions`,
// `descriptionLabel` or `description` with `descriptionOptions`, all translation keys, and
// `image`, an image params record; each optional). It slides in from above the top of the
// screen, stays a moment and slides out; one banner at a time, the others waiting in a queue in
// the order they arrived. While it shows banners it tells the manager to ask the game network
// for none of its own (the manager's showBanner is the opposite of `displayNotification`).
//
// `new(params, achievementsManager)` gives a display group, listening from then on to the
// runtime event "achievements" (a "completed" one, while displayNotification is on) until
// `onStop`, ending with the group too. The caller places the group; banners go into it. The
// manager is `achievementsManager` of params, else the second argument, else the global
// VLAchievementsManager.
//
// Parameters (the caller's record is completed with the defaults): where a banner is made,
// (`notificationX`, `notificationY`) = (centerX, screenTop - 25), the screen as it was when
// the module loaded; `stylesheet` (a sheet whose `box` and `text` categories are looked in
// first; an id it lacks goes to the default sheet); `boxStyle` 1, `boxWidth` 200, `boxHeight`
// 50; `titleStyle` and `descriptionStyle` 1, their offsets 0, anchors 0.5 (a reference point
// wins), sizes none, alignment "left"; the image's offsets 0; the content group's anchor 0.5
// (or `referencePoint`) and its place in the box, 0; `animateIn` {animationType 1 (the move,
// kAchievementsDisplayAnimationTypeMove), animationTime 1000, animationDelay 0, x = centerX,
// y = screenTop + 25} and `animateOut` {1, 1000, 500, centerX, screenTop - 25}, each completed
// key by key, with optional `onStart` and `onComplete`; `displayNotification` true.
//
// A move is a linear tween (VLTransitionImproved) to the record's x and y, held under the tween
// id "notificationTransition"; its onComplete runs before the display goes on. With the
// defaults a banner takes 2500 ms: 1000 in, 500 still, 1000 out, then the next one starts at
// once. An animation of any other type is done at once. Turning displayNotification off lets
// the current banner and the queue play out; stopping does not cancel a banner's tweens.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr double kAchievementsDisplayAnimationTypeMove = 1;
inline constexpr std::string_view kNotificationTransition = "notificationTransition";

// An animation record; what is absent comes from the entry's or the exit's defaults.
struct BannerAnimation {
    double animationType = kAchievementsDisplayAnimationTypeMove;
    std::optional<double> animationTime{}, animationDelay{}, x{}, y{};
    TweenCallback onStart{}, onComplete{};
    static void schema(Schema<BannerAnimation>& s);
};

struct AchievementsDisplayParams {
    std::optional<double> notificationX{}, notificationY{};  // else the screen's, at module load
    Value stylesheet{};
    StyleRef boxStyle = 1;
    double boxWidth = 200, boxHeight = 50;
    StyleRef titleStyle = 1, descriptionStyle = 1;
    double titleXOffset = 0, titleYOffset = 0, descriptionXOffset = 0, descriptionYOffset = 0;
    double titleAnchorX = 0.5, titleAnchorY = 0.5, descriptionAnchorX = 0.5, descriptionAnchorY = 0.5;
    Value titleReferencePoint{}, descriptionReferencePoint{};
    std::optional<double> titleWidth{}, titleHeight{}, descriptionWidth{}, descriptionHeight{};
    std::string titleAlign = "left", descriptionAlign = "left";
    double imageXOffset = 0, imageYOffset = 0;
    double anchorX = 0.5, anchorY = 0.5;
    Value referencePoint{};
    double notificationXOffset = 0, notificationYOffset = 0;
    BannerAnimation animateIn{}, animateOut{};
    bool displayNotification = true;
    Value achievementsManager{};
    static void schema(Schema<AchievementsDisplayParams>& s);
};

class AchievementsDisplay : public engine::Group, public ImprovedTransitionControls {
public:
    // `new`: the parameters completed (the screen defaults written into `record` too when given),
    // the manager chosen, the flag applied, listening.
    static std::shared_ptr<AchievementsDisplay> create(engine::App& app, AchievementsDisplayParams params = {},
                                                       Value achievementsManager = {}, Value record = {});
    AchievementsDisplay(engine::App& app, AchievementsDisplayParams params);
    VL_BOUND(AchievementsDisplay);
    std::string typeName() const override { return "VLAchievementsDisplay"; }

    void displayAchievements(const std::vector<Value>& achievements);
    // Shows its banner now, or queues it while one is on screen.
    void displayAchievement(const Value& achievement);
    // Slides the current banner out, removes it and shows the next queued one.
    void hideAchievement();
    // A banner for the achievement, neither placed nor shown.
    std::shared_ptr<Box> newNotificationForAchievement(const Value& achievement);
    // Runs an animation record on an object under a tween id; `done` when it is done.
    void animate(const engine::DisplayObjectPtr& object, const std::string& id, const BannerAnimation& animation,
                 std::function<void()> done);
    void setDisplayNotification(bool flag);
    void enqueueAchievement(const Value& achievement) { queue_.push_back(achievement); }
    // The first queued achievement (nil when none), taken off the queue.
    Value dequeueAchievement();
    void checkAchievementsQueue();
    // Stops listening.
    void onStop() { listening_.disconnect(); }

    const AchievementsDisplayParams& params() const { return params_; }
    const std::deque<Value>& queue() const { return queue_; }
    const std::shared_ptr<Box>& notification() const { return notification_; }
    bool started() const { return listening_.connected(); }
    bool displayNotification() const { return params_.displayNotification; }
    const Value& achievementsManager() const { return manager_; }

private:
    StyleRef styleIn(const StyleRef& style, const char* category) const;
    engine::DisplayObjectPtr text(const Value& info, const char* key, const char* fallbackKey, const char* options,
                                  const StyleRef& style, double x, double y, double anchorX, double anchorY,
                                  const Value& referencePoint, std::optional<double> width, std::optional<double> height,
                                  const std::string& align);

    engine::App& app_;
    AchievementsDisplayParams params_;
    Value manager_;
    std::deque<Value> queue_;
    std::shared_ptr<Box> notification_;
    engine::ScopedConnection listening_;
};

// The module "vllibrary.VLAchievementsDisplay": `new` (params, manager). Loading it fixes the
// screen defaults and sets the global kAchievementsDisplayAnimationTypeMove.
class AchievementsDisplayModule : public ModuleObject {
public:
    explicit AchievementsDisplayModule(engine::App& app);
    VL_BOUND(AchievementsDisplayModule);
    // The parameters completed from the screen as it was when the module loaded.
    void complete(AchievementsDisplayParams& params, const Value& record) const;

private:
    ScreenGeometry screen_;
};

}  // namespace vl
