/*
 * Renders oscillators and seeded noise into sample buffers, then filters, shapes, mixes and levels
 * them in place. A tone or a noise burst starts a buffer, and the other steps work on what is
 * already there. Filter state starts at zero and lives only within one call. The looped filters
 * therefore run over the buffer first and discard the output, so that the run that writes starts
 * in the state the buffer's end leaves behind.
 */
#include "tools/sound/Synth.hpp"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The correction that takes the step out of a naive saw or square (polyBLEP).
double blep(double p, double dt) {
    // `dt` is the phase per sample, so only samples within one step of the jump are changed. At p
    // = 0 the result is -1, which turns a square's 1 into 0, halfway up the jump.
    if (p < dt) {
        p /= dt;
        return p + p - p * p - 1;
    }
    if (p > 1 - dt) {
        p = (p - 1) / dt;
        return p * p + p + p + 1;
    }
    return 0;
}

double oscillator(Wave w, double p, double dt, double pulse) {
    switch (w) {
        case Wave::Sine: return std::sin(2 * kPi * p);
        case Wave::Triangle: {
            // The shift makes the wave start at zero, without a click: p = 0 gives 0, 0.25 gives
            // -1 and 0.75 gives 1.
            const double q = std::fmod(p + 0.75, 1.0);
            return 1 - 4 * std::abs(q - 0.5);
        }
        case Wave::Square: {
            double v = p < pulse ? 1 : -1;
            v += blep(p, dt);
            // The falling edge sits at p = pulse, so the phase is moved to bring that edge to
            // zero; the correction is subtracted because this step goes down.
            v -= blep(std::fmod(p + 1 - pulse, 1.0), dt);
            return v;
        }
        case Wave::Saw: return 2 * p - 1 - blep(p, dt);
    }
    return 0;
}

}  // namespace

int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// The release is laid over the other stages and counted back from the end, so a sound too short to
// finish its decay still fades out. It falls as a square: halfway through, the level is multiplied
// by a quarter. With a decay of zero the middle branch cannot be reached, so nothing divides by
// zero.
double Envelope::at(double t, double length) const {
    double v;
    if (t < attack)
        v = attack > 0 ? t / attack : 1;
    else if (t < attack + decay)
        v = 1 - (1 - sustain) * (t - attack) / decay;
    else
        v = sustain;
    const double left = length - t;
    if (left < release) v *= std::max(0.0, left / release) * std::max(0.0, left / release);
    return std::max(0.0, v);
}

Buffer tone(const Tone& t) {
    const int n = samplesFor(t.seconds);
    Buffer out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double time = static_cast<double>(i) / kRate;
        const double k = t.seconds > 0 ? time / t.seconds : 0;
        // Equal times give equal ratios, as pitch is heard: a glide from 900 to 300 Hz passes
        // about 520 at its middle. Both frequencies must be above zero.
        double f = t.f0 * std::pow(t.f1 / t.f0, k);
        if (t.vibratoDepth > 0) f *= std::pow(2.0, t.vibratoDepth / 12 * std::sin(2 * kPi * t.vibratoHz * time));
        const double dt = f / kRate;
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(oscillator(t.wave, phase, dt, t.pulse) * t.gain * t.env.at(time, t.seconds));
        // Adding up the phase, instead of computing it from the time, keeps the wave unbroken
        // while the frequency moves. The wrap holds it between 0 and 1, as the oscillator expects.
        phase += dt;
        phase -= std::floor(phase);
    }
    return out;
}

// A state of zero would stay zero for good, which is why the constructor replaces a zero seed. The
// division and subtraction map the 32-bit state to the range -1 to 1.
float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
}

Buffer noise(double seconds, std::uint32_t seed, double gain) {
    Noise n(seed);
    Buffer out(static_cast<std::size_t>(samplesFor(seconds)));
    for (float& s : out) s = static_cast<float>(n.next() * gain);
    return out;
}

void lowPass(Buffer& b, double cutoff) {
    const double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    double y = 0;
    for (float& s : b) {
        y += a * (s - y);
        s = static_cast<float>(y);
    }
}

void highPass(Buffer& b, double cutoff) {
    const double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    double y = 0;
    for (float& s : b) {
        y += a * (s - y);
        s = static_cast<float>(s - y);
    }
}

namespace {
// One step of a state-variable filter; returns the band-pass output.
struct Svf {
    double low = 0, band = 0;
    double step(double x, double centre, double q) {
        // The cap at a sixth of the rate, 7350 Hz, keeps f at 1 or less; large values make this
        // kind of filter unstable.
        const double f = 2 * std::sin(kPi * std::min(centre, kRate / 6.0) / kRate);
        const double high = x - low - band / q;
        band += f * high;
        low += f * band;
        return band;
    }
};
}  // namespace

void bandPass(Buffer& b, const std::function<double(double)>& centre, double q) {
    Svf svf;
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<float>(svf.step(b[i], centre(static_cast<double>(i) / kRate), q));
}

void shape(Buffer& b, const Envelope& env) {
    const double length = static_cast<double>(b.size()) / kRate;
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<float>(b[i] * env.at(static_cast<double>(i) / kRate, length));
}

void modulate(Buffer& b, const std::function<double(double)>& gain) {
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(b[i] * gain(static_cast<double>(i) / kRate));
}

void mixInto(Buffer& dst, const Buffer& src, double at, double gain) {
    const std::size_t start = static_cast<std::size_t>(std::max(0, samplesFor(at)));
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[start + i] += static_cast<float>(src[i] * gain);
}

void mixIntoLooped(Buffer& dst, const Buffer& src, double at) {
    if (dst.empty()) return;
    std::size_t j = static_cast<std::size_t>(std::max(0, samplesFor(at))) % dst.size();
    for (float s : src) {
        dst[j] += s;
        if (++j == dst.size()) j = 0;
    }
}

void normalise(Buffer& b, double peak) {
    double top = 0;
    for (float& s : b) {
        // The curve maps 1 to 1 and lifts middle levels (0.5 becomes about 0.63), so sums beyond 1
        // are bent over, not clipped.
        s = static_cast<float>(std::tanh(s * 1.1) / std::tanh(1.1));
        top = std::max(top, static_cast<double>(std::abs(s)));
    }
    // Silence has no peak to scale by, and dividing by it would fail.
    if (top <= 0) return;
    const double k = peak / top;
    for (float& s : b) s = static_cast<float>(s * k);
}

double meanOf(const Buffer& b) {
    double sum = 0;
    for (float s : b) sum += s;
    return b.empty() ? 0 : sum / static_cast<double>(b.size());
}

void removeDc(Buffer& b, bool looped) {
    constexpr double kCutoff = 20;
    if (looped)
        highPassLooped(b, kCutoff);
    else
        highPass(b, kCutoff);
    const float mean = static_cast<float>(meanOf(b));
    for (float& s : b) s -= mean;
}

void rampEnds(Buffer& b, double seconds) {
    // At most half the buffer, so the two ramps cannot overlap in a short sound; 3 ms is 132
    // samples.
    const std::size_t n = std::min(b.size() / 2, static_cast<std::size_t>(samplesFor(seconds)));
    for (std::size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        b[i] *= k;
        b[b.size() - 1 - i] *= k;
    }
}

void lowPassLooped(Buffer& b, double cutoff) {
    const double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    double y = 0;
    for (float s : b) y += a * (s - y);
    for (float& s : b) {
        y += a * (s - y);
        s = static_cast<float>(y);
    }
}

void highPassLooped(Buffer& b, double cutoff) {
    const double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    double y = 0;
    for (int pass = 0; pass < 2; ++pass)  // the slow filter needs more than one round to settle
        for (float s : b) y += a * (s - y);
    for (float& s : b) {
        y += a * (s - y);
        s = static_cast<float>(s - y);
    }
}

void bandPassLooped(Buffer& b, double centre, double q) {
    Svf svf;
    for (float s : b) svf.step(s, centre, q);
    for (float& s : b) s = static_cast<float>(svf.step(s, centre, q));
}

void startAtZeroCrossing(Buffer& b, double within) {
    if (b.size() < 2) return;
    const std::size_t n = b.size();
    const std::size_t reach = within > 0 ? std::min(n / 2, static_cast<std::size_t>(samplesFor(within))) : n;
    std::size_t best = 0;
    double bestJump = 1e9;
    for (std::size_t k = 0; k < n; ++k) {
        // Nearest first: 0, 1, n-1, 2, n-2, ... while within reach.
        const std::size_t step = (k + 1) / 2;
        if (step > reach) break;
        const std::size_t i = k % 2 ? step % n : (n - step) % n;
        const std::size_t before = (i + n - 1) % n;
        if (b[before] < 0 && b[i] >= 0) {
            const double jump = std::abs(b[before]) + std::abs(b[i]);
            // Strictly less, so among equal jumps the one nearest the present start wins. If there
            // is no upward crossing, `best` stays 0 and the rotation changes nothing.
            if (jump < bestJump) {
                bestJump = jump;
                best = i;
            }
        }
    }
    std::rotate(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(best), b.end());
}

}  // namespace synth
