#pragma once
// engine::WallClock (app.get<engine::WallClock>()): the time of day, in seconds since the Unix
// epoch, for what must outlast a run of the game (notification schedules; saved clocks, offers
// and ratings). It is the one reader of the system clock besides the window driver's frame
// pacing; everything else in a frame runs on the virtual clock (engine::Runtime).
//
// A windowed App's wall clock reads the system clock. A headless App's is frozen at
// kHeadlessStart, so that a headless run replays exactly; tests set it and move it on.
namespace engine {

class App;

class WallClock {
public:
    // 2023-11-14 22:13:20 UTC: where a headless App's wall clock stands until it is set.
    static constexpr double kHeadlessStart = 1'700'000'000;

    explicit WallClock(App& app);
    WallClock(const WallClock&) = delete;
    WallClock& operator=(const WallClock&) = delete;

    // Seconds since the epoch, with fraction.
    double now() const;
    // Freezes the clock at `epochSeconds` (it stands there until set or moved again).
    void set(double epochSeconds);
    // Moves the clock on by `seconds`, freezing it there.
    void advance(double seconds) { set(now() + seconds); }
    bool frozen() const { return frozen_; }
    // Follows the system clock (a windowed App's default).
    void followSystemClock() { frozen_ = false; }

    // The system clock itself, seconds since the epoch.
    static double systemNow();

private:
    bool frozen_;
    double frozenAt_ = kHeadlessStart;
};

}  // namespace engine
