#pragma once
// engine::WallClock (app.get<engine::WallClock>()): the time of day, in seconds since the Unix
// epoch, for what must outlast a run of the game (notification schedules; saved clocks, offers
// and ratings). It is the one reader of the system clock besides the window driver's frame
// pacing; everything else in a frame runs on the virtual clock (engine::Runtime).
//
// A windowed App's wall clock reads the system clock. A headless App's is frozen at
// kHeadlessStart, so that a headless run replays exactly; tests set it and move it on.
//
// Local time (what "nine in the morning" means for a notification window): a windowed App
// follows the system's time zone, its daylight-saving changes included; a headless App's local
// time is UTC unless a test fixes another offset.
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

    // Seconds that local time is ahead of UTC at `epochSeconds` (negative west of Greenwich).
    double utcOffset(double epochSeconds) const;
    // Fixes the local time zone at `seconds` ahead of UTC, all year round.
    void setUtcOffset(double seconds) {
        fixedOffset_ = seconds;
        systemZone_ = false;
    }
    // The epoch time of a local wall time given as seconds since the local epoch (the local
    // day count times 86400 plus the time of day); on a daylight-saving change the offset in
    // force at the result counts.
    double fromLocal(double localSeconds) const;

private:
    bool frozen_;
    double frozenAt_ = kHeadlessStart;
    bool systemZone_;
    double fixedOffset_ = 0;
};

}  // namespace engine
