/*
 * Steps a fractional read position through the samples, one pitch step per output frame, and
 * blends the two source frames around it. Both output methods run the same walk in play() and
 * differ only in what they do with each value. Position and end state are written back after the
 * walk, so the next buffer carries on from there.
 */
#include "engine/audio/PitchedVoice.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// An empty clip counts as ended from the outset, which keeps play() from reading samples or
// wrapping by a length of zero.
PitchedVoice::PitchedVoice(const std::int16_t* samples, std::size_t frames, int channels, double startFrame,
                           int loops, double pitch)
    : samples_(samples),
      frames_(frames),
      channels_(std::max(1, channels)),
      loops_(loops),
      position_(std::max(0.0, startFrame)),
      pitch_(pitch),
      ended_(frames == 0 || startFrame >= static_cast<double>(frames)) {}

template <typename Put>
std::size_t PitchedVoice::play(std::size_t frames, Put put) {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    double pos = position_.load(std::memory_order_relaxed);
    // Read once per buffer, so a new pitch is heard from the next one; a negative pitch holds the
    // position still.
    const double step = std::max(0.0, pitch_.load(std::memory_order_relaxed));
    bool ended = ended_.load(std::memory_order_relaxed);
    std::size_t i = 0;
    for (; i < frames && !ended; ++i) {
        const std::size_t a = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(a);
        // The frame after the last is the first again while repetitions remain, else the
        // last held (no click at the end).
        const std::size_t b = a + 1 < frames_ ? a + 1 : (loops_ != 0 ? 0 : a);
        for (std::size_t c = 0; c < ch; ++c) {
            const double sa = samples_[a * ch + c];
            const double sb = samples_[b * ch + c];
            put(i, c, sa + (sb - sa) * frac);
        }
        pos += step;
        // One step can pass several repetitions: with 3 frames, position 2 and pitch 7, 9 wraps to
        // 0 and uses up three loops. A count of -1 is never lowered.
        while (pos >= static_cast<double>(frames_)) {
            if (loops_ == 0) {
                ended = true;
                break;
            }
            pos -= static_cast<double>(frames_);
            if (loops_ > 0) --loops_;
        }
    }
    position_.store(pos, std::memory_order_relaxed);
    ended_.store(ended, std::memory_order_relaxed);
    return i;
}

void PitchedVoice::render(std::int16_t* out, std::size_t frames) {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    // An interpolated value lies between two 16-bit samples, so rounding cannot leave the range.
    const std::size_t sounded = play(frames, [out, ch](std::size_t i, std::size_t c, double v) {
        out[i * ch + c] = static_cast<std::int16_t>(std::lround(v));
    });
    std::fill(out + sounded * ch, out + frames * ch, std::int16_t{0});
}

void PitchedVoice::mixInto(float* out, std::size_t frames, float gain) {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    const double k = static_cast<double>(gain) / 32768.0;
    play(frames, [out, ch, k](std::size_t i, std::size_t c, double v) { out[i * ch + c] += static_cast<float>(v * k); });
}

}  // namespace engine
