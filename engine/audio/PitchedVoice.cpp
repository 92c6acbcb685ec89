#include "engine/audio/PitchedVoice.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

PitchedVoice::PitchedVoice(const std::int16_t* samples, std::size_t frames, int channels, double startFrame,
                           int loops, double pitch)
    : samples_(samples),
      frames_(frames),
      channels_(std::max(1, channels)),
      loops_(loops),
      position_(std::max(0.0, startFrame)),
      pitch_(pitch),
      ended_(frames == 0 || startFrame >= static_cast<double>(frames)) {}

void PitchedVoice::render(std::int16_t* out, std::size_t frames) {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    double pos = position_.load(std::memory_order_relaxed);
    const double step = std::max(0.0, pitch_.load(std::memory_order_relaxed));
    bool ended = ended_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < frames; ++i) {
        std::int16_t* o = out + i * ch;
        if (ended) {
            std::fill(o, o + ch, std::int16_t{0});
            continue;
        }
        const std::size_t a = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(a);
        // The frame after the last is the first again while repetitions remain, else the
        // last held (no click at the end).
        const std::size_t b = a + 1 < frames_ ? a + 1 : (loops_ != 0 ? 0 : a);
        for (std::size_t c = 0; c < ch; ++c) {
            const double sa = samples_[a * ch + c];
            const double sb = samples_[b * ch + c];
            o[c] = static_cast<std::int16_t>(std::lround(sa + (sb - sa) * frac));
        }
        pos += step;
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
}

}  // namespace engine
