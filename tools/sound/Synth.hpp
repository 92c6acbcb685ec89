#pragma once
// The sound synthesiser's building blocks: mono float buffers at 44.1 kHz, band-limited
// oscillators with pitch glides, envelopes, seeded noise, one-pole and state-variable
// filters, mixing, and the helpers that make a buffer loop without a click.
#include <cstdint>
#include <functional>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;
using Buffer = std::vector<float>;

int samplesFor(double seconds);

enum class Wave { Sine, Triangle, Square, Saw };

// Attack, decay to the sustain level, release at the end of the sound (seconds).
struct Envelope {
    double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
    // The level at time t of a sound `length` seconds long (release included).
    double at(double t, double length) const;
};

// A tone gliding exponentially from f0 to f1 Hz over its length; `pulse` is the square
// wave's duty cycle. Starts at phase 0.
struct Tone {
    Wave wave = Wave::Sine;
    double f0 = 440, f1 = 440;
    double seconds = 0.1;
    double gain = 0.5;
    Envelope env;
    double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
    double pulse = 0.5;
};
Buffer tone(const Tone& t);

// Seeded white noise (xorshift), the same for the same seed.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
    float next();

private:
    std::uint32_t state_;
};
Buffer noise(double seconds, std::uint32_t seed, double gain = 0.5);

// Filters, applied in place. Cutoffs in Hz; a function of the time in seconds sweeps them.
void lowPass(Buffer& b, double cutoff);
void highPass(Buffer& b, double cutoff);
void bandPass(Buffer& b, const std::function<double(double)>& centre, double q);
// Multiplies by an envelope over the whole buffer.
void shape(Buffer& b, const Envelope& env);
// Multiplies by a function of time (seconds).
void modulate(Buffer& b, const std::function<double(double)>& gain);

// Adds src into dst at `at` seconds (dst grows as needed).
void mixInto(Buffer& dst, const Buffer& src, double at = 0, double gain = 1);
// Adds src into a repeating dst at `at` seconds: what runs past the end goes on at its start.
void mixIntoLooped(Buffer& dst, const Buffer& src, double at = 0);
// Keeps the peak at `peak` (soft limiting above it first).
void normalise(Buffer& b, double peak = 0.85);
// Takes out the offset from zero: a high-pass far below hearing (20 Hz) and then what mean is
// left. `looped`: the buffer repeats, so the filter runs round it and the mean is exact.
void removeDc(Buffer& b, bool looped);
// The mean of the samples.
double meanOf(const Buffer& b);
// Silences the first and last `seconds` with short ramps, so a one-shot starts and ends at 0.
void rampEnds(Buffer& b, double seconds = 0.003);

// Filters a buffer as if it repeated forever (a second pass over it, carrying the filter's
// state round), so that its end runs on into its start.
void lowPassLooped(Buffer& b, double cutoff);
void highPassLooped(Buffer& b, double cutoff);
void bandPassLooped(Buffer& b, double centre, double q);
// Turns a repeating buffer round so that it starts at an upward zero crossing: its first
// sample is the crossing and its last the sample just before it. `within` (seconds, 0: the
// whole buffer) keeps the crossing that near the present start, so a tune still starts on
// its beat.
void startAtZeroCrossing(Buffer& b, double within = 0);

}  // namespace synth
