/*
 * Gives the time from the system clock or from a stored moment, and converts between epoch seconds
 * and local time. set() stores a moment and freezes the clock at it; the zone has its own flag, so
 * freezing the time leaves the zone alone. localTime and toEpoch use the C library's zone rules
 * and no clock state.
 */
#include "engine/WallClock.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/App.hpp"

namespace engine {

WallClock::WallClock(App& app) : frozen_(app.options().headless), systemZone_(!app.options().headless) {}

double WallClock::now() const { return frozen_ ? frozenAt_ : systemNow(); }

void WallClock::set(double epochSeconds) {
    frozenAt_ = epochSeconds;
    frozen_ = true;
}

LocalTime localTime(double epochSeconds) {
    const auto t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            tm.tm_wday + 1,    tm.tm_yday + 1, tm.tm_isdst > 0};
}

double toEpoch(const LocalTime& moment) {
    std::tm tm{};
    tm.tm_year = moment.year - 1900;
    tm.tm_mon = moment.month - 1;
    tm.tm_mday = moment.day;
    tm.tm_hour = moment.hour;
    tm.tm_min = moment.min;
    tm.tm_sec = moment.sec;
    tm.tm_isdst = -1;
    return static_cast<double>(std::mktime(&tm));
}

double WallClock::systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double WallClock::utcOffset(double epochSeconds) const {
    if (!systemZone_) return fixedOffset_;
    const std::time_t t = static_cast<std::time_t>(std::floor(epochSeconds));
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<double>(local.tm_gmtoff);
}

double WallClock::fromLocal(double localSeconds) const {
    // Twice: the offset at the first guess may differ from the one at the answer by a change.
    double guess = localSeconds - utcOffset(localSeconds);
    // Say the offset goes from 3600 to 7200 at epoch T and localSeconds is T + 1800: the first
    // guess reads 7200 and lands at T - 5400, where the offset is 3600, so the answer is T - 1800.
    return localSeconds - utcOffset(guess);
}

}  // namespace engine
