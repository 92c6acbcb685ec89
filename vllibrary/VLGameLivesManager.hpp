#pragma once
// VLGameLivesManager: a counter of lives held between a minimum and a maximum, also the global
// VLGameLivesManager (set by the module VL). It keeps nothing in storage. Every change of the
// count is announced, synchronously, as the runtime event "lives" (LivesEvent) with the phase
// "changed", and every time the count stands at the minimum, changed or not, with the phase
// "ended" after it.
//
// Its record: {name = "lives", target = the manager, lives (after the change), initialLives,
// phase, increased ("changed" only: whether the count went up)}.
//
// A count is first limited by the maximum, then by the minimum. A new manager takes the initial
// count as given (so `initialLives` may lie outside the bounds) and sets it once, so a count
// outside the bounds is announced clamped and a count at the minimum ends during `new`.
// Loading the module sets the globals kLivesEvent, kLivesEventPhaseChanged and
// kLivesEventPhaseEnded.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLEvents.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kLivesEvent = "lives";

class GameLivesManager;

enum class LivesPhase { Changed, Ended };

// The event "lives" (vllibrary/VLEvents.hpp).
struct LivesEvent {
    static constexpr std::string_view kName = kLivesEvent;
    static constexpr EventPhases<LivesPhase, 2> kPhases{{"changed", "ended"}};
    std::shared_ptr<GameLivesManager> target;
    double lives = 0;
    double initialLives = 0;
    LivesPhase phase = LivesPhase::Changed;
    bool increased = false;  // in the record of "changed" only
    Value toValue() const;
    static LivesEvent fromValue(const Value& record);
};

// The parameters of `new`; the caller's record is completed with the defaults.
struct GameLivesParams {
    double lives = 1;                 // the initial count
    std::optional<double> maxLives{};   // none: no upper bound
    double minLives = 0;
    static void schema(Schema<GameLivesParams>& s);
};

class GameLivesManager : public Object {
public:
    // `new`: a manager at the initial count (see above).
    static std::shared_ptr<GameLivesManager> create(engine::App& app, GameLivesParams params = {});
    GameLivesManager(engine::App& app, GameLivesParams params);
    VL_BOUND(GameLivesManager);
    std::string typeName() const override { return "VLGameLivesManager"; }

    // The count, clamped to the bounds; "changed" when it differs, "ended" when it is the minimum.
    void setLives(double value);
    void increaseLives(double value = 1) { setLives(lives_ + value); }
    void decreaseLives(double value = 1) { increaseLives(-value); }
    void resetLives() { setLives(initialLives_); }

    double lives() const { return lives_; }
    double initialLives() const { return initialLives_; }
    std::optional<double> maxLives() const { return params_.maxLives; }
    double minLives() const { return params_.minLives; }

private:
    void send(LivesPhase phase, bool increased = false);
    engine::App& app_;
    GameLivesParams params_;
    double initialLives_, lives_;
};

// The module "vllibrary.VLGameLivesManager": `new` (parameters record) gives a manager.
class GameLivesModule : public ModuleObject {
public:
    explicit GameLivesModule(engine::App& app);
    VL_BOUND(GameLivesModule);
};

}  // namespace vl
