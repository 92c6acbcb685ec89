#pragma once
// VLAchievementsReporter: passes every achievement an achievements manager completes
// (VLAchievementsManager.hpp) on to the platform's game network and to Facebook; also the
// global VLAchievementsReporter (set by the module VL). It listens to the runtime event
// "achievements" from the moment it loads (`init`) until `shutdown`, and keeps no state of its
// own. Of a "completed" event (any other phase is ignored), for each achievement in order:
// - with an `achievementID`: VLGameNetwork's `unlockAchievement(id, no callback, showBanner)`
//   (VLGameNetwork.hpp), the module made when first needed: an id its configuration lists is
//   recorded and reported once, with the network's own completion banner when the event's
//   `showBanner` says so; any other id is ignored, and on the desktop nothing is reported.
// - with a `facebookURL`, while VLFB reports a login (`didLogin`) and offers
//   `completeAchievement`: that is called with the URL, no callback, its result unused. The
//   Facebook client offers no such operation yet, so this step does nothing until one does.
// The two steps are independent; an achievement may go to either, both or neither.
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

struct AchievementsEvent;

class AchievementsReporter : public ModuleObject {
public:
    explicit AchievementsReporter(engine::App& app);
    VL_BOUND(AchievementsReporter);

    // Starts listening (again, after a shutdown); listening already, nothing changes.
    void init();
    void shutdown() { listening_.disconnect(); }
    bool listening() const { return listening_.connected(); }

private:
    void report(const AchievementsEvent& event);
    void unlock(const Value& id, bool showBanner);
    void completeOnFacebook(const Value& url);

    engine::ScopedConnection listening_;
};

}  // namespace vl
