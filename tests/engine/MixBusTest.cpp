// The mixer back end's output stage: voices summed at their gains and paused or not, and the
// limiter that keeps the sum inside 16 bits without wrapping or clipping hard.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/MixBus.hpp"

namespace {

using engine::MixBus;
using engine::PeakLimiter;
using engine::PitchedVoice;

constexpr int kRate = 44100;
constexpr std::size_t kDelay = PeakLimiter::kLookahead;
constexpr int kCeiling = static_cast<int>(PeakLimiter::kCeiling * 32768) + 1;

// `frames` stereo frames of a sine at `level` of full scale.
std::vector<std::int16_t> sine(std::size_t frames, double hz, double level) {
    std::vector<std::int16_t> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] =
            static_cast<std::int16_t>(std::lround(level * 32767 * std::sin(2 * 3.14159265358979 * hz * i / kRate)));
    return s;
}

std::vector<std::int16_t> render(MixBus& bus, std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    // In device-sized buffers, as the mixer asks for them.
    for (std::size_t at = 0; at < frames; at += 1024) bus.render(out.data() + at * 2, std::min<std::size_t>(1024, frames - at));
    return out;
}

int peakOf(const std::vector<std::int16_t>& s, std::size_t from = 0) {
    int p = 0;
    for (std::size_t i = from; i < s.size(); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

TEST(MixBus, BelowTheCeilingTheSumPassesUnchangedOnlyLater) {
    // Two quiet tones, one at half gain: out comes their sum, the look-ahead later, exactly.
    const auto a = sine(8192, 440, 0.3), b = sine(8192, 660, 0.4);
    MixBus bus(2, kRate);
    bus.start(0, std::make_unique<PitchedVoice>(a.data(), 8192, 2, 0, 0, 1), 1);
    bus.start(5, std::make_unique<PitchedVoice>(b.data(), 8192, 2, 0, 0, 1), 0.5);
    const auto out = render(bus, 8192 + kDelay);
    for (std::size_t i = 0; i < 8192 * 2; ++i) {
        const double expected = a[i] + b[i] * 0.5;
        ASSERT_NEAR(out[i + kDelay * 2], expected, 1.0) << "sample " << i;
    }
    for (std::size_t i = 0; i < kDelay * 2; ++i) ASSERT_EQ(out[i], 0);
    EXPECT_DOUBLE_EQ(bus.limiter().gain(), 1);
}

TEST(MixBus, EveryChannelAtFullScaleNeitherWrapsNorClips) {
    // Thirty-two full-scale square waves in phase: 32 times full scale going in.
    std::vector<std::int16_t> square(4410 * 2);
    for (std::size_t i = 0; i < 4410; ++i) square[2 * i] = square[2 * i + 1] = (i / 50) % 2 ? -32768 : 32767;
    MixBus bus(2, kRate);
    for (int slot = 0; slot < MixBus::kSlots; ++slot)
        bus.start(slot, std::make_unique<PitchedVoice>(square.data(), 4410, 2, 0, -1, 1), 1);
    const auto out = render(bus, kRate);
    EXPECT_LE(peakOf(out), kCeiling);
    // The sign follows the input's: nothing wrapped round.
    for (std::size_t i = kDelay * 2 + 4; i < out.size(); ++i) {
        const std::size_t frame = i / 2 - kDelay;
        const bool high = (frame % 4410 / 50) % 2 == 0;
        ASSERT_TRUE(high ? out[i] >= 0 : out[i] <= 0) << "sample " << i;
    }
    // Steady loud input settles at the ceiling rather than far below it.
    EXPECT_GE(peakOf(out, out.size() / 2), static_cast<int>(PeakLimiter::kCeiling * 32768 * 0.97));
}

TEST(MixBus, AStackOfSoundsDipsSmoothlyAndComesBack) {
    // A steady tone at 0.6, and a burst at 0.7 over it for 100 ms: together they would pass
    // full scale. The tone dips for the burst and is whole again a little later.
    const std::size_t n = kRate;
    const auto tone = sine(n, 220, 0.6), burst = sine(kRate / 10, 880, 0.7);
    MixBus bus(2, kRate);
    bus.start(0, std::make_unique<PitchedVoice>(tone.data(), n, 2, 0, 0, 1), 1);
    auto out = render(bus, kRate / 5);
    bus.start(1, std::make_unique<PitchedVoice>(burst.data(), kRate / 10, 2, 0, 0, 1), 1);
    std::vector<double> gains;
    for (int i = 0; i < 64; ++i) {
        const auto part = render(bus, 441);
        out.insert(out.end(), part.begin(), part.end());
        gains.push_back(bus.limiter().gain());
    }
    EXPECT_LE(peakOf(out), kCeiling);
    EXPECT_LT(*std::min_element(gains.begin(), gains.end()), 0.9) << "the burst took the gain down";
    // No jumps: the gain moves by at most 1 / (look-ahead + 1) a frame, so 10 ms apart the
    // readings differ by no more than 441 such steps (and far less on the way back up).
    for (std::size_t i = 1; i < gains.size(); ++i) EXPECT_LE(std::abs(gains[i] - gains[i - 1]), 441.0 / 65);
    // 640 ms after the burst began, the tone is back at its own level.
    EXPECT_GT(bus.limiter().gain(), 0.99);
    bus.halt(1);
    EXPECT_FALSE(bus.holds(1));
}

TEST(MixBus, PausedAndHaltedVoicesAreSilentAndKeepTheirPlace) {
    const auto a = sine(4096, 440, 0.5);
    MixBus bus(2, kRate);
    bus.start(3, std::make_unique<PitchedVoice>(a.data(), 4096, 2, 0, 0, 1), 1);
    render(bus, 1000);
    bus.pause(3);
    EXPECT_EQ(peakOf(render(bus, 2000), kDelay * 2), 0);
    EXPECT_TRUE(bus.holds(3));
    EXPECT_DOUBLE_EQ(bus.voice(3)->position(), 1000);
    bus.resume(3);
    bus.setGain(3, 0.25);
    const auto resumed = render(bus, 1000);
    EXPECT_NEAR(peakOf(resumed, kDelay * 2), 0.5 * 0.25 * 32767, 2);
    bus.halt(3);
    EXPECT_FALSE(bus.holds(3));
    EXPECT_EQ(peakOf(render(bus, 1000), kDelay * 2), 0);
    // Slots outside the bus are ignored.
    bus.start(MixBus::kSlots, std::make_unique<PitchedVoice>(a.data(), 4096, 2, 0, 0, 1), 1);
    EXPECT_EQ(bus.voice(-1), nullptr);
}

}  // namespace
