#pragma once
// engine::Vibration (App slot): the device's vibration motor. The desktop has none, so a
// vibration is only counted; a test reads the count.
#include <cstddef>

namespace engine {

class App;

class Vibration {
public:
    explicit Vibration(App&) {}
    virtual ~Vibration() = default;
    Vibration(const Vibration&) = delete;
    Vibration& operator=(const Vibration&) = delete;
    // One short vibration.
    virtual void vibrate() { ++count_; }
    // Vibrations asked for so far.
    std::size_t count() const { return count_; }

private:
    std::size_t count_ = 0;
};

}  // namespace engine
