#include "engine/audio/MixBus.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr std::size_t kRing = PeakLimiter::kLookahead + 1;
}

// ---- PeakLimiter ----

PeakLimiter::PeakLimiter(int channels, int rate)
    : channels_(std::max(1, channels)),
      release_(1 - std::exp(-1.0 / (kReleaseSeconds * std::max(1, rate)))),
      delay_(kRing * static_cast<std::size_t>(channels_), 0.0f),
      need_(kRing, 1.0),
      held_(kRing, 1.0) {}

void PeakLimiter::process(float* samples, std::size_t frames) {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    for (std::size_t f = 0; f < frames; ++f) {
        float* x = samples + f * ch;
        // The newest frame goes into the ring in place of the one just out.
        at_ = (at_ + 1) % kRing;
        double peak = 0;
        for (std::size_t c = 0; c < ch; ++c) {
            peak = std::max(peak, static_cast<double>(std::fabs(x[c])));
            delay_[at_ * ch + c] = x[c];
        }
        need_[at_] = peak > kCeiling ? kCeiling / peak : 1.0;
        // The frame going out now is the oldest in the ring: the one after the newest.
        const std::size_t out = (at_ + 1) % kRing;
        // The least gain any frame from it to the newest needs, released slowly upwards.
        const double least = *std::min_element(need_.begin(), need_.end());
        smooth_ = least <= smooth_ ? least : smooth_ + release_ * (least - smooth_);
        // Averaged over the look-ahead (the ring holds the last kRing held values).
        sum_ += smooth_ - held_[out];
        held_[out] = smooth_;
        if (out == 0) {  // now and then, the exact sum again
            sum_ = 0;
            for (double h : held_) sum_ += h;
        }
        gain_ = std::min(1.0, sum_ / static_cast<double>(kRing));
        for (std::size_t c = 0; c < ch; ++c) x[c] = static_cast<float>(delay_[out * ch + c] * gain_);
    }
}

// ---- MixBus ----

MixBus::MixBus(int channels, int rate) : channels_(std::max(1, channels)), limiter_(channels_, rate) {}

void MixBus::start(int slot, std::unique_ptr<PitchedVoice> voice, double gain) {
    if (!valid(slot)) return;
    std::unique_ptr<PitchedVoice> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        old = std::move(s.voice);
        s.voice = std::move(voice);
        s.gain = static_cast<float>(std::clamp(gain, 0.0, 1.0));
        s.paused = false;
    }
}

void MixBus::halt(int slot) {
    if (!valid(slot)) return;
    std::unique_ptr<PitchedVoice> old;
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::move(slots_[static_cast<std::size_t>(slot)].voice);
}

void MixBus::pause(int slot) {
    if (valid(slot)) slots_[static_cast<std::size_t>(slot)].paused = true;
}

void MixBus::resume(int slot) {
    if (valid(slot)) slots_[static_cast<std::size_t>(slot)].paused = false;
}

void MixBus::setGain(int slot, double gain) {
    if (valid(slot)) slots_[static_cast<std::size_t>(slot)].gain = static_cast<float>(std::clamp(gain, 0.0, 1.0));
}

PitchedVoice* MixBus::voice(int slot) const {
    return valid(slot) ? slots_[static_cast<std::size_t>(slot)].voice.get() : nullptr;
}

void MixBus::render(std::int16_t* out, std::size_t frames) {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    sum_.assign(frames * ch, 0.0f);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Slot& s : slots_)
            if (s.voice && !s.paused) s.voice->mixInto(sum_.data(), frames, s.gain);
    }
    limiter_.process(sum_.data(), frames);
    for (std::size_t i = 0; i < frames * ch; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(sum_[i] * 32768.0f), -32768L, 32767L));
}

}  // namespace engine
