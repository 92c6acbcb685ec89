#pragma once
// engine::WallClock (app.get<engine::WallClock>()): the time of day, in seconds since the Unix
// epoch, for what must outlast a run of the game (notification schedules; saved clocks, offers
// and ratings). It is the one reader of the system clock besides the window driver's frame
// pacing; everything else in a frame runs on the virtual clock (engine::Runtime).
//
// A windowed App's wall clock reads the system clock. A headless App's is frozen at
// kHeadlessStart, so that a headless run replays exactly; tests set it and move it on.
//
// LocalTime is a moment broken down in the device's time zone, as a calendar shows it; the
// conversions are the system's (its zone and daylight-saving rules), so they agree with each
// other on one machine: toEpoch(localTime(t)) is t for any whole second t.
//
// A wall clock's own local time (utcOffset, fromLocal: what "nine in the morning" means for a
// notification window) follows the system's time zone in a windowed App, its daylight-saving
// changes included; a headless App's is UTC unless a test fixes another offset.
namespace engine {

class App;

struct LocalTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, min = 0, sec = 0;
    int wday = 1;  // 1 = Sunday .. 7 = Saturday
    int yday = 1;  // 1 = the first of January
    bool isdst = false;
};
// The local calendar moment of `epochSeconds` (the fraction dropped).
LocalTime localTime(double epochSeconds);
// The epoch seconds of a local moment. Fields out of their range roll over into the next larger
// one (day 33 of a 30-day month is the 3rd of the next month); wday, yday and isdst are not
// read (the zone's rules decide whether daylight saving applies at that moment).
double toEpoch(const LocalTime& moment);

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
