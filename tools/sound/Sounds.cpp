// The sound effects, one small recipe each: pings and arpeggios for pickups, thuds for hits,
// noise crunches for breaking, clicks for buttons, falling and rising phrases for the end
// of a run and a new best, and hums and hisses that repeat without a click.
#include "tools/sound/Sounds.hpp"

#include <cmath>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The fields are attack, decay, sustain and release. The level climbs in 2 ms and falls to a
// quarter over `decay`; the release is counted back from the end of the sound, so on a short note
// it can cut into the decay.
Envelope pluck(double decay = 0.08, double release = 0.04) { return {0.002, decay, 0.25, release}; }

// Equal start and end frequencies make the ratio in tone() 1, so the pitch holds still. `pulse`
// changes only square waves.
Buffer note(Wave w, double midi, double seconds, double gain, Envelope env = pluck(), double pulse = 0.5) {
    Tone t;
    t.wave = w;
    t.f0 = t.f1 = midiHz(midi);
    t.seconds = seconds;
    t.gain = gain;
    t.env = env;
    t.pulse = pulse;
    return tone(t);
}

// Takes Hz, not note numbers. tone() divides by f0, so it must not be zero. A square made here
// keeps Tone's default duty cycle of one half.
Buffer glide(Wave w, double f0, double f1, double seconds, double gain, Envelope env) {
    Tone t;
    t.wave = w;
    t.f0 = f0;
    t.f1 = f1;
    t.seconds = seconds;
    t.gain = gain;
    t.env = env;
    return tone(t);
}

// Notes one after another, `step` apart, each `len` long; a square and a sine an octave up.
Buffer arpeggio(const std::vector<double>& notes, double step, double len, Wave w, double gain, double pulse = 0.5) {
    Buffer out;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The last note rings 1.8 times as long to close the phrase: a `len` of 0.12 gives 0.216
        // s. `len` may exceed `step`, and then neighbouring notes overlap and add up.
        const double l = i + 1 == notes.size() ? len * 1.8 : len;
        mixInto(out, note(w, notes[i], l, gain, pluck(0.06, l * 0.5), pulse), i * step);
        mixInto(out, note(Wave::Sine, notes[i] + 12, l, gain * 0.35, pluck(0.05, l * 0.5)), i * step);
    }
    return out;
}

// A low hit: a falling sine and a dull burst of noise.
Buffer thud(double f0, double f1, double seconds, double gain, std::uint32_t seed) {
    // Decay and release scale with the length, so long and short thuds keep nearly the same form:
    // 0.26 s gives a decay of 0.156 s and a release of 0.078 s.
    Buffer out = glide(Wave::Sine, f0, f1, seconds, gain, {0.002, seconds * 0.6, 0.1, seconds * 0.3});
    Buffer n = noise(seconds * 0.6, seed, gain * 0.6);
    // Two one-pole filters in a row fall off twice as steeply as one, which leaves only the dull
    // part of the noise.
    lowPass(n, 420);
    lowPass(n, 420);
    // Shaping comes after filtering, because the filter would smear the envelope's edges. The
    // envelope is fitted to the noise's own length, so the burst is over at 60% of the thud.
    shape(n, {0.001, seconds * 0.25, 0.05, seconds * 0.2});
    mixInto(out, n);
    return out;
}

// A voice: a tone gliding from f0 to f1 with a fast vibrato, softened by a low-pass filter.
Buffer warble(Wave w, double f0, double f1, double seconds, double gain, Envelope env, double vibratoHz,
              double vibratoDepth, double cutoff) {
    Buffer b = tone({.wave = w, .f0 = f0, .f1 = f1, .seconds = seconds, .gain = gain, .env = env,
                     .vibratoHz = vibratoHz, .vibratoDepth = vibratoDepth, .pulse = 0.3});
    lowPass(b, cutoff);
    return b;
}

// A short burst of filtered noise.
Buffer grain(double seconds, double centre, double q, double gain, std::uint32_t seed) {
    Buffer n = noise(seconds, seed, gain);
    bandPass(n, [centre](double) { return centre; }, q);
    shape(n, {0.001, seconds * 0.5, 0.2, seconds * 0.4});
    return n;
}

// Masters a one-shot: no offset from zero, the effects' peak (`level` of it for the softer
// ones), and ends that fade in and out.
Buffer finish(Buffer b, double level = 1) {
    // The order matters. Taking out the offset changes the peak, so it comes before normalise; the
    // ramps come last because the filter and the mean would move the ends away from zero again. A
    // `level` of 0.9 gives a peak of 0.414.
    removeDc(b, false);
    normalise(b, kEffectPeak * level);
    rampEnds(b);
    return b;
}

// Masters a loop: no offset, the loops' peak, and a start at an upward zero crossing.
Buffer finishLoop(Buffer b, double level = 1) {
    // The looped filter treats the end as joined to the start. There are no ramps here, since a
    // fade would be heard as a dip at each repeat. The turn comes last and only rotates the
    // samples, so it leaves peak and mean alone.
    removeDc(b, true);
    normalise(b, kLoopPeak * level);
    startAtZeroCrossing(b);
    return b;
}

// ---- one-shots

Buffer buttonClick(double f0, double f1, std::uint32_t seed) {
    Buffer out = glide(Wave::Sine, f0, f1, 0.06, 0.7, {0.001, 0.02, 0.25, 0.025});
    Buffer n = noise(0.012, seed, 0.4);
    highPass(n, 2500);
    shape(n, {0.0005, 0.006, 0.1, 0.004});
    mixInto(out, n);
    return finish(out, 0.9);
}

// Two squares a fifth apart, notes 84 and 91, about 1047 and 1568 Hz. The second enters at 0.06 s,
// 20 ms before the first ends, so there is no gap. The sine doubles it an octave up.
Buffer buttonPlay() {
    Buffer out;
    mixInto(out, note(Wave::Square, 84, 0.08, 0.35, pluck(0.04, 0.03), 0.25));
    mixInto(out, note(Wave::Square, 91, 0.14, 0.35, pluck(0.06, 0.07), 0.25), 0.06);
    mixInto(out, note(Wave::Sine, 103, 0.1, 0.15, pluck(0.04, 0.05)), 0.06);
    lowPass(out, 7000);
    return finish(out);
}

Buffer coinPing() {
    Buffer out;
    mixInto(out, note(Wave::Square, 83, 0.08, 0.3, pluck(0.04, 0.02), 0.5));
    mixInto(out, note(Wave::Sine, 95, 0.08, 0.25, pluck(0.04, 0.02)));
    mixInto(out, note(Wave::Square, 88, 0.22, 0.3, {0.002, 0.06, 0.3, 0.14}, 0.5), 0.07);
    mixInto(out, note(Wave::Sine, 100, 0.22, 0.25, {0.002, 0.06, 0.3, 0.14}), 0.07);
    lowPass(out, 9000);
    return finish(out, 0.95);
}

Buffer cornucopiaCollect() {
    Buffer out = arpeggio({72, 76, 79, 84, 88, 91}, 0.045, 0.12, Wave::Square, 0.3, 0.25);
    // Coins jingling over it.
    for (int i = 0; i < 6; ++i)
        mixInto(out, glide(Wave::Sine, 2400 + i * 190, 2300 + i * 190, 0.07, 0.12, pluck(0.03, 0.03)), 0.12 + i * 0.04);
    lowPass(out, 9000);
    return finish(out);
}

Buffer melonCollect() {
    Buffer out = arpeggio({77, 81, 84, 89, 93}, 0.06, 0.14, Wave::Triangle, 0.5);
    Buffer sparkle = noise(0.25, 77, 0.2);
    highPass(sparkle, 6000);
    // A 30 Hz flutter under a straight fade that reaches zero where the noise ends. Mixed in at
    // 0.22 s, it is over at 0.47 s, just before the last note ends at 0.492 s.
    modulate(sparkle, [](double t) { return (0.5 + 0.5 * std::sin(2 * kPi * 30 * t)) * std::max(0.0, 1 - t / 0.25); });
    mixInto(out, sparkle, 0.22);
    return finish(out);
}

Buffer hourglassCollect() {
    Buffer out = arpeggio({69, 72, 76, 81}, 0.07, 0.14, Wave::Triangle, 0.55);
    for (int i = 0; i < 2; ++i) mixInto(out, glide(Wave::Sine, 1500, 1400, 0.03, 0.3, pluck(0.015, 0.01)), 0.32 + i * 0.06);
    return finish(out);
}

Buffer pieCollect() {
    Buffer out = grain(0.12, 700, 0.8, 0.9, 31);
    mixInto(out, arpeggio({67, 71, 74, 79}, 0.06, 0.13, Wave::Square, 0.28, 0.3), 0.06);
    lowPass(out, 8000);
    return finish(out);
}

Buffer starCollect() {
    Buffer out;
    const double notes[] = {76, 80, 83, 88};
    for (int i = 0; i < 4; ++i) {
        Tone t;
        t.wave = Wave::Sine;
        t.f0 = t.f1 = midiHz(notes[i]);
        t.seconds = i == 3 ? 0.3 : 0.18;
        t.gain = 0.45;
        t.env = {0.003, 0.08, 0.35, t.seconds * 0.5};
        t.vibratoHz = 7;
        t.vibratoDepth = 0.15;
        mixInto(out, tone(t), i * 0.05);
        // The same Tone is used again, so the triangle an octave up keeps the sine's length,
        // envelope and vibrato.
        t.wave = Wave::Triangle;
        t.f0 = t.f1 = midiHz(notes[i] + 12);
        t.gain = 0.18;
        mixInto(out, tone(t), i * 0.05);
    }
    return finish(out);
}

Buffer countdownTick() {
    Buffer out = note(Wave::Square, 81, 0.11, 0.35, {0.002, 0.04, 0.3, 0.04}, 0.5);
    mixInto(out, note(Wave::Sine, 93, 0.06, 0.2, pluck(0.03, 0.02)));
    lowPass(out, 6000);
    return finish(out, 0.9);
}

Buffer continueChime() {
    Buffer out = arpeggio({72, 76, 79, 84}, 0.08, 0.16, Wave::Square, 0.3, 0.25);
    mixInto(out, note(Wave::Triangle, 60, 0.5, 0.4, {0.01, 0.2, 0.5, 0.2}));
    lowPass(out, 8000);
    return finish(out);
}

Buffer gameOverPhrase() {
    Buffer out;
    const double notes[] = {67, 64, 60, 55};
    for (int i = 0; i < 4; ++i) {
        Tone t;
        t.wave = Wave::Square;
        t.pulse = 0.35;
        t.f0 = midiHz(notes[i]);
        // Only the last note slides, down a semitone from about 196 to 185 Hz, and it alone gets
        // the vibrato below.
        t.f1 = i == 3 ? midiHz(notes[i] - 1) : t.f0;
        t.seconds = i == 3 ? 0.2 : 0.15;
        t.gain = 0.3;
        t.env = {0.004, 0.06, 0.5, 0.06};
        if (i == 3) {
            t.vibratoHz = 6;
            t.vibratoDepth = 0.3;
        }
        mixInto(out, tone(t), i * 0.13);
        t.wave = Wave::Triangle;
        // Halving both frequencies drops the second voice an octave and keeps their ratio, so the
        // two voices slide in parallel. The phrase ends at 0.39 + 0.2 = 0.59 s.
        t.f0 /= 2;
        t.f1 /= 2;
        t.gain = 0.4;
        mixInto(out, tone(t), i * 0.13);
    }
    lowPass(out, 4000);
    return finish(out);
}

Buffer highScoreFanfare() {
    Buffer out;
    const double notes[] = {72, 76, 79};
    // Each note is as long as the step, 0.08 s, so they meet end to end, and the third stops at
    // 0.24 s, where the held note and its chord start.
    for (int i = 0; i < 3; ++i) {
        mixInto(out, note(Wave::Square, notes[i], 0.08, 0.3, {0.003, 0.04, 0.5, 0.03}, 0.25), i * 0.08);
        mixInto(out, note(Wave::Triangle, notes[i] - 12, 0.08, 0.3, {0.003, 0.04, 0.5, 0.03}), i * 0.08);
    }
    Tone last;
    last.wave = Wave::Square;
    last.pulse = 0.25;
    last.f0 = last.f1 = midiHz(84);
    last.seconds = 0.34;
    last.gain = 0.32;
    last.env = {0.004, 0.08, 0.6, 0.12};
    last.vibratoHz = 6;
    last.vibratoDepth = 0.12;
    mixInto(out, tone(last), 0.24);
    for (double n : {60.0, 64.0, 67.0}) mixInto(out, note(Wave::Triangle, n, 0.34, 0.18, {0.01, 0.1, 0.6, 0.12}), 0.24);
    lowPass(out, 9000);
    return finish(out);
}

// A hero's "ouch": a thud under a short falling voice of the hero's own pitch.
Buffer damage(double f0, double f1, Wave voice, std::uint32_t seed) {
    Buffer out = thud(170, 52, 0.2, 0.9, seed);
    mixInto(out, warble(voice, f0, f1, 0.17, 0.3, {0.004, 0.05, 0.6, 0.06}, 28, 0.6, 3200), 0.015);
    return finish(out);
}

Buffer rockCrumble() {
    Buffer out = thud(95, 38, 0.26, 0.9, 5);
    for (int i = 0; i < 8; ++i) {
        // The i % 3 term breaks up the even spacing: the first four pieces start at 0.02, 0.075,
        // 0.13 and 0.155 s.
        const double at = 0.02 + i * 0.045 + (i % 3) * 0.01;
        // Lengths alternate between 50 and 80 ms, and the remainder scatters the centres from 600
        // Hz to below 1500: i = 6 gives 1422 and i = 7 drops to 659. A seed for each grain keeps
        // the same noise from being heard twice.
        mixInto(out, grain(0.05 + (i % 2) * 0.03, 600 + (i * 137) % 900, 1.2, 0.8, 100 + i), at);
    }
    return finish(out);
}

Buffer snakeDefeat() {
    Buffer out = glide(Wave::Sine, 620, 210, 0.06, 0.7, pluck(0.03, 0.02));
    mixInto(out, warble(Wave::Square, 900, 300, 0.22, 0.3, {0.005, 0.05, 0.6, 0.08}, 18, 0.5, 4000), 0.06);
    return finish(out);
}

Buffer spearShing() {
    Buffer out;
    // The partials are not whole multiples of the lowest (3310 / 2100 is about 1.58), which gives
    // the ring its metallic colour. Naming the pair's type once lets the other entries be plain
    // braces.
    for (auto [f, g] : {std::pair{2100.0, 0.4}, {3310.0, 0.25}, {5230.0, 0.15}})
        mixInto(out, glide(Wave::Sine, f, f * 0.995, 0.24, g, {0.001, 0.05, 0.3, 0.15}));
    Buffer n = noise(0.05, 9, 0.3);
    highPass(n, 4000);
    shape(n, {0.001, 0.02, 0.2, 0.02});
    mixInto(out, n);
    return finish(out, 0.9);
}

Buffer spearRetract() {
    Buffer n = noise(0.25, 13, 0.7);
    // The centre falls exponentially from 3000 Hz to a fifth of that, 600 Hz. The 0.25 must match
    // the noise's length for the sweep to finish with it.
    bandPass(n, [](double t) { return 3000 * std::pow(0.2, t / 0.25); }, 2);
    shape(n, {0.01, 0.1, 0.6, 0.08});
    mixInto(n, glide(Wave::Triangle, 420, 150, 0.25, 0.35, {0.01, 0.1, 0.6, 0.08}));
    return finish(n, 0.9);
}

Buffer spearTip() {
    Buffer out;
    mixInto(out, glide(Wave::Sine, 3000, 2950, 0.09, 0.5, {0.001, 0.03, 0.2, 0.04}));
    mixInto(out, glide(Wave::Sine, 4700, 4650, 0.07, 0.3, {0.001, 0.02, 0.2, 0.03}));
    return finish(out, 0.85);
}

Buffer woodCrack() {
    Buffer out = glide(Wave::Sine, 230, 120, 0.06, 0.5, pluck(0.03, 0.02));
    const double at[] = {0.0, 0.025, 0.045, 0.08, 0.11};
    for (int i = 0; i < 5; ++i) mixInto(out, grain(0.03, 1800 + i * 300, 2.5, 1.2, 200 + i), at[i]);
    return finish(out);
}

Buffer heavyFall() {
    Buffer out = thud(120, 34, 0.36, 1, 21);
    // The debris starts at 0.1 s and its last piece ends at 0.37 s, a little after the 0.36 s
    // thud, so mixInto lengthens the buffer.
    for (int i = 0; i < 5; ++i) mixInto(out, grain(0.07, 450 + i * 110, 1, 0.6, 300 + i), 0.1 + i * 0.05);
    return finish(out);
}

Buffer lightFall() {
    Buffer whoosh = noise(0.2, 41, 0.5);
    bandPass(whoosh, [](double t) { return 1500 * std::pow(0.27, t / 0.2); }, 1.5);
    shape(whoosh, {0.06, 0.08, 0.6, 0.05});
    Buffer out = whoosh;
    // The landing comes at 0.16 s, while the 0.2 s whoosh is in its release, so the two join
    // without a gap.
    mixInto(out, thud(210, 70, 0.15, 0.8, 43), 0.16);
    return finish(out);
}

// ---- loops

// All of their frequencies make whole cycles over the loop's length.
Buffer magnetHum() {
    const int n = samplesFor(0.5);
    Buffer out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Swings between 0.5 and 1 four times in the half second. The tones make 55, 110, 165 and
        // 440 cycles, so the end meets the start; a new frequency here must be a multiple of 2 Hz.
        const double wobble = 0.75 + 0.25 * std::sin(2 * kPi * 8 * t);
        const double v = 0.5 * std::sin(2 * kPi * 110 * t) + 0.25 * std::sin(2 * kPi * 220 * t) +
                         0.12 * std::sin(2 * kPi * 330 * t + 0.0) + 0.06 * std::sin(2 * kPi * 880 * t);
        out[static_cast<std::size_t>(i)] = static_cast<float>(v * wobble);
    }
    return finishLoop(out);
}

Buffer hourglassTicking() {
    const int n = samplesFor(0.5);
    Buffer out(static_cast<std::size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[static_cast<std::size_t>(i)] = static_cast<float>(0.08 * std::sin(2 * kPi * 220 * t));
    }
    // Tick and tock, each over well before the loop comes round.
    Buffer tick = glide(Wave::Sine, 1400, 1350, 0.035, 0.6, {0.001, 0.012, 0.15, 0.015});
    mixInto(tick, grain(0.02, 2500, 3, 0.5, 61));
    Buffer tock = glide(Wave::Sine, 1000, 960, 0.04, 0.55, {0.001, 0.014, 0.15, 0.018});
    mixInto(tock, grain(0.02, 1800, 3, 0.5, 62));
    mixInto(out, tick, 0);
    mixInto(out, tock, 0.25);
    // The tock ends at 0.29 s, so nothing is cut; the resize holds the loop to exactly n samples,
    // which the 110 whole cycles of the 220 Hz tone depend on.
    out.resize(static_cast<std::size_t>(n));
    return finishLoop(out);
}

Buffer snakeHiss() {
    Buffer b = noise(0.6, 71, 0.6);
    bandPassLooped(b, 5200, 1.4);
    // The slow swell makes one cycle in 0.6 s and the fast one 15, so the gain runs on smoothly
    // from end to start. A new length needs new frequencies.
    modulate(b, [](double t) {
        return (0.6 + 0.4 * std::sin(2 * kPi * t / 0.6)) * (0.7 + 0.3 * std::sin(2 * kPi * 25 * t));
    });
    return finishLoop(b);
}

Buffer iceSlide() {
    Buffer b = noise(0.6, 83, 0.5);
    bandPassLooped(b, 6500, 2);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Whole cycles over 0.6 s: 6 for the flutter, 1200 and 1800 for the two tones. The tones
        // are added after the gain, so they do not flutter.
        b[i] = static_cast<float>(b[i] * (0.7 + 0.3 * std::sin(2 * kPi * 10 * t)) + 0.05 * std::sin(2 * kPi * 2000 * t) +
                                  0.03 * std::sin(2 * kPi * 3000 * t));
    }
    return finishLoop(b, 0.85);
}

Buffer ballRoll() {
    Buffer b = noise(0.5, 97, 0.8);
    lowPassLooped(b, 260);
    lowPassLooped(b, 260);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Three swells and 30 cycles of the 60 Hz tone fill the half second exactly, so neither
        // jumps at the join.
        b[i] = static_cast<float>(b[i] * (0.65 + 0.35 * std::sin(2 * kPi * 6 * t)) + 0.06 * std::sin(2 * kPi * 60 * t));
    }
    return finishLoop(b);
}

}  // namespace

// Note 69 is 440 Hz and twelve steps double it: 81 gives 880 and 60 about 261.6. Fractions of a
// note work too.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Only lists the recipes: no sound is made until an entry's `make` is called. The flag does not
// alter the recipe, so the two have to agree: the effects flagged true end in finishLoop, the
// others in finish. The lambdas fix the arguments of recipes that several files share.
std::vector<SoundDef> allSounds() {
    const std::string s = "assets/Sounds/";
    return {
        {s + "bgm_menu.ogg", true, menuMusic},
        {s + "bgm_game.ogg", true, gameMusic},
        {s + "sfx_button_generic.ogg", false, [] { return buttonClick(1900, 1200, 1); }},
        {s + "sfx_button_play.ogg", false, buttonPlay},
        {s + "sfx_collect_coin.ogg", false, coinPing},
        {s + "sfx_collect_cornucopia.ogg", false, cornucopiaCollect},
        {s + "sfx_collect_golden_watermelon.ogg", false, melonCollect},
        {s + "sfx_collect_hourglass.ogg", false, hourglassCollect},
        {s + "sfx_collect_pie.ogg", false, pieCollect},
        {s + "sfx_collect_star.ogg", false, starCollect},
        {s + "sfx_powerup_magnet_loop.ogg", true, magnetHum},
        {s + "sfx_powerup_hourglass_loop.ogg", true, hourglassTicking},
        {s + "sfx_continue_countdown.ogg", false, countdownTick},
        {s + "sfx_continue.ogg", false, continueChime},
        {s + "sfx_game_over.ogg", false, gameOverPhrase},
        {s + "sfx_highscore.ogg", false, highScoreFanfare},
        {s + "sfx_damage_bill.ogg", false, [] { return damage(780, 420, Wave::Square, 11); }},
        {s + "sfx_damage_pixie.ogg", false, [] { return damage(1040, 660, Wave::Triangle, 12); }},
        {s + "sfx_damage_nimbo.ogg", false, [] { return damage(560, 330, Wave::Square, 13); }},
        {s + "sfx_damage_voz.ogg", false, [] { return damage(330, 185, Wave::Saw, 14); }},
        {s + "sfx_destroy_bobcat.ogg", false, rockCrumble},
        {s + "sfx_destroy_snake.ogg", false, snakeDefeat},
        {s + "sfx_enemy_snake_loop.ogg", true, snakeHiss},
        {s + "sfx_enemy_spear_complete.ogg", false, spearShing},
        {s + "sfx_enemy_spear_retract.ogg", false, spearRetract},
        {s + "sfx_enemy_spear_tip.ogg", false, spearTip},
        {s + "sfx_platform_crack.ogg", false, woodCrack},
        {s + "sfx_platform_fall_fat.ogg", false, heavyFall},
        {s + "sfx_platform_fall.ogg", false, lightFall},
        {s + "sfx_platform_ice_loop.ogg", true, iceSlide},
        {s + "sfx_ball_roll.ogg", true, ballRoll},
        // The library's popups.
        {"vllibrary/VLAssets/Sounds/snd_generic_button.ogg", false, [] { return buttonClick(1250, 900, 2); }},
    };
}

}  // namespace synth
