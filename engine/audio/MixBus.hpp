#pragma once
// The output stage of the mixer back end: every voice summed in floating point at its gain,
// then a look-ahead peak limiter, then signed 16-bit frames. The sum never wraps and never
// clips hard: where the voices together would pass the limiter's ceiling, the gain comes down
// smoothly just before the peak (over the look-ahead, about 1.5 ms) and goes back up over
// about 80 ms after it, so stacked sounds get quieter for a moment instead of distorting.
// Below the ceiling the mix passes unchanged, only delayed by the look-ahead.
//
// No SDL here, so the whole path is tested headless; engine/sdl/MixerAudio.cpp renders the
// device's buffers with it.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/PitchedVoice.hpp"

namespace engine {

// A stereo-linked look-ahead limiter: y[n] = x[n] * g[n] with |y| <= ceiling for every
// sample. The gain each frame needs (ceiling / its peak, at most 1) is held as the smallest
// over the look-ahead, released slowly, and averaged over the look-ahead; an average of
// values each no larger than the need of the frame at hand is no larger than it either, so the
// ceiling holds without a hard clip, and the gain never steps by more than 1 / (look-ahead + 1)
// from one frame to the next.
class PeakLimiter {
public:
    static constexpr double kCeiling = 0.89;  // about -1 dB of full scale
    static constexpr int kLookahead = 64;     // frames
    static constexpr double kReleaseSeconds = 0.08;

    PeakLimiter(int channels, int rate);

    // In place: `frames` interleaved frames (full scale 1) come out limited and
    // kLookahead frames late (the first kLookahead frames out are silence).
    void process(float* samples, std::size_t frames);
    // The gain applied to the last frame out.
    double gain() const { return gain_; }
    int channels() const { return channels_; }

private:
    int channels_;
    double release_;
    std::size_t at_ = 0;                // ring position of the newest frame
    std::vector<float> delay_;          // kLookahead + 1 frames
    std::vector<double> need_, held_;   // per frame of the ring
    double smooth_ = 1, sum_ = kLookahead + 1.0, gain_ = 1;
};

// The voices of the back end's channels and their sum.
class MixBus {
public:
    static constexpr int kSlots = 32;

    MixBus(int channels, int rate);

    // The thread that owns the bus (the audio service's); `slot` 0..kSlots-1. start()
    // replaces the slot's voice; the mixing thread never uses a voice after halt() returns.
    void start(int slot, std::unique_ptr<PitchedVoice> voice, double gain);
    void halt(int slot);
    void pause(int slot);
    void resume(int slot);
    void setGain(int slot, double gain);
    // The slot's voice, or nullptr (for its pitch and position): the owning thread only.
    PitchedVoice* voice(int slot) const;
    // Whether the slot holds a voice, paused or not.
    bool holds(int slot) const { return voice(slot) != nullptr; }

    // The mixing thread: `frames` output frames of the bus's channel count.
    void render(std::int16_t* out, std::size_t frames);
    const PeakLimiter& limiter() const { return limiter_; }

private:
    struct Slot {
        std::unique_ptr<PitchedVoice> voice;
        std::atomic<float> gain{1};
        std::atomic<bool> paused{false};
    };
    static bool valid(int slot) { return slot >= 0 && slot < kSlots; }

    int channels_;
    mutable std::mutex mutex_;  // the voices; held by render() for one buffer
    std::array<Slot, kSlots> slots_;
    std::vector<float> sum_;
    PeakLimiter limiter_;
};

}  // namespace engine
