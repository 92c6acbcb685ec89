#pragma once
// VLAchievementsReporter: passes every achievement an achievements manager completes
// (VLAchievementsManager.hpp) on to the platform's game network and to Facebook; also the
// global VLAchievementsReporter (set by the module VL). It listens to the runtime event
// "achievements" from the moment it loads (`init`) until `shutdown`, and keeps no state of its
// own. Of a "completed" event (any other phase is ignored), for each achievement in order:
// - with an `achievementID`: the game network unlocks it, showing its own completion banner
//   when the event's `showBanner` says so. The game network is the module VLGameNetwork when the
//   build has it (its `unlockAchievement(id, nil, showBanner)`, which knows the configured
//   achievements); until then the platform's game network itself (engine::gameNetwork) is asked
//   to unlock the id at 100 per cent; on the desktop there is none, and nothing happens.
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
