#include "engine/WallClock.hpp"

#include <chrono>

#include "engine/App.hpp"

namespace engine {

WallClock::WallClock(App& app) : frozen_(app.options().headless) {}

double WallClock::now() const { return frozen_ ? frozenAt_ : systemNow(); }

void WallClock::set(double epochSeconds) {
    frozenAt_ = epochSeconds;
    frozen_ = true;
}

double WallClock::systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
