// The two music loops: a relaxed tune for the menus (C major, 120 beats a minute, 8 bars) and
// a brisker one for the run (G major, 140 beats a minute, 16 bars). Both are a note list for
// a small band (lead, bass, chords, bells, kick, snare, hat). A note holds for its length and
// then dies away over its release, past its end: the chords hold across the bar line and fade
// into the next chord, so the band never falls silent together. The loop is rendered as the
// circle it is (what rings past its end sounds again at its start), then turned to start at a
// zero crossing a moment from the downbeat, so it joins without a click.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/sound/Sounds.hpp"

namespace synth {

namespace {

enum class Part { Lead, Bass, Chord, Bell, Kick, Snare, Hat };

struct Note {
    double beat, beats;
    double midi;
    Part part;
    double velocity = 1;
};

struct Song {
    double bpm;
    int beats;  // length of the loop
    double leadPulse;
    std::vector<Note> notes;
};

// The pitched parts: a main tone and a partner tone (another wave, or the same a little off
// or an octave up) through a low-pass filter.
struct Instrument {
    Wave wave;
    double gain;
    Envelope env;        // its release is shortened for short notes
    double releaseShare;  // the longest release as a share of the note
    Wave partner;
    double partnerRatio, partnerGain;
    double cutoff;  // 0: no filter
    double vibrato;  // depth in semitones on long notes
};

const Instrument& instrumentOf(Part p) {
    static const Instrument lead{Wave::Square, 0.16, {0.008, 0.1, 0.65, 0.08}, 0.4, Wave::Sine, 1, 0.1, 5000, 0.1};
    static const Instrument bass{Wave::Triangle, 0.4, {0.004, 0.12, 0.6, 0.05}, 0.4, Wave::Triangle, 1, 0, 0, 0};
    static const Instrument chord{Wave::Saw, 0.05, {0.06, 0.25, 0.6, 0.15}, 0.4, Wave::Saw, 1.005, 0.05, 1600, 0};
    static const Instrument bell{Wave::Sine, 0.12, {0.002, 0.12, 0.15, 0.1}, 0.5, Wave::Sine, 2, 0.048, 0, 0};
    switch (p) {
        case Part::Lead: return lead;
        case Part::Bass: return bass;
        case Part::Chord: return chord;
        default: return bell;
    }
}

Buffer voice(const Note& n, double seconds, double leadPulse, std::uint32_t seed) {
    Tone t;
    t.f0 = t.f1 = midiHz(n.midi);
    t.seconds = seconds;
    switch (n.part) {
        case Part::Lead:
        case Part::Bass:
        case Part::Chord:
        case Part::Bell: {
            const Instrument& in = instrumentOf(n.part);
            t.wave = in.wave;
            t.pulse = leadPulse;
            t.gain = in.gain * n.velocity;
            // The note sounds for `seconds`, then its release follows.
            t.env = in.env;
            t.env.release = std::min(in.env.release, seconds * in.releaseShare);
            t.seconds = seconds + t.env.release;
            t.vibratoHz = 5.5;
            t.vibratoDepth = seconds > 0.4 ? in.vibrato : 0;
            Buffer b = tone(t);
            if (in.partnerGain > 0) {
                t.wave = in.partner;
                t.f0 = t.f1 = t.f0 * in.partnerRatio;
                t.gain = in.partnerGain * n.velocity;
                mixInto(b, tone(t));
            }
            if (in.cutoff > 0) lowPass(b, in.cutoff);
            return b;
        }
        case Part::Kick:
            t.wave = Wave::Sine;
            t.f0 = 150;
            t.f1 = 42;
            t.gain = 0.55 * n.velocity;
            t.env = {0.001, 0.14, 0.0, std::min(0.05, seconds * 0.3)};
            return tone(t);
        case Part::Snare: {
            Buffer b = noise(seconds, seed, 0.35 * n.velocity);
            bandPass(b, [](double) { return 2000; }, 0.8);
            shape(b, {0.001, 0.09, 0.0, std::min(0.04, seconds * 0.3)});
            t.wave = Wave::Triangle;
            t.f0 = 200;
            t.f1 = 160;
            t.gain = 0.2 * n.velocity;
            t.env = {0.001, 0.06, 0.0, std::min(0.03, seconds * 0.3)};
            mixInto(b, tone(t));
            return b;
        }
        case Part::Hat: {
            Buffer b = noise(seconds, seed, 0.18 * n.velocity);
            highPass(b, 7000);
            shape(b, {0.001, 0.02, 0.0, std::min(0.015, seconds * 0.3)});
            return b;
        }
    }
    return {};
}

Buffer render(const Song& song) {
    const double beat = 60.0 / song.bpm;
    const double length = song.beats * beat;
    Buffer out(static_cast<std::size_t>(samplesFor(length)), 0.0f);
    std::uint32_t seed = 1000;
    for (const Note& n : song.notes) {
        // Each note sounds for its length, drums for a fixed time.
        const double seconds =
            n.part == Part::Kick ? 0.22 : n.part == Part::Snare ? 0.16 : n.part == Part::Hat ? 0.05 : n.beats * beat;
        mixIntoLooped(out, voice(n, seconds, song.leadPulse, ++seed), n.beat * beat);
    }
    removeDc(out, true);
    normalise(out, kMusicPeak);
    startAtZeroCrossing(out, 0.01);
    return out;
}

struct Chord {
    double root;                  // bass note
    std::vector<double> voicing;  // pad notes
};

// Chords, bass and drums for each bar.
void band(Song& s, const std::vector<Chord>& bars, bool driving) {
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        const double b0 = bar * 4.0;
        const Chord& c = bars[bar];
        for (double v : c.voicing) s.notes.push_back({b0, 4, v, Part::Chord});
        if (driving) {
            const double pattern[] = {0, 0, 12, 0, 0, 0, 12, 7};
            for (int i = 0; i < 8; ++i) s.notes.push_back({b0 + i * 0.5, 0.42, c.root + pattern[i], Part::Bass, 0.9});
        } else {
            s.notes.push_back({b0, 0.9, c.root, Part::Bass});
            s.notes.push_back({b0 + 1.5, 0.4, c.root, Part::Bass, 0.8});
            s.notes.push_back({b0 + 2, 0.9, c.root + 7, Part::Bass});
            s.notes.push_back({b0 + 3, 0.9, c.root + 12, Part::Bass, 0.8});
        }
        s.notes.push_back({b0, 0, 0, Part::Kick});
        s.notes.push_back({b0 + 2, 0, 0, Part::Kick});
        if (driving) s.notes.push_back({b0 + 1.5, 0, 0, Part::Kick, 0.7});
        s.notes.push_back({b0 + 1, 0, 0, Part::Snare, driving ? 1 : 0.6});
        s.notes.push_back({b0 + 3, 0, 0, Part::Snare, driving ? 1 : 0.6});
        for (int i = 0; i < 8; ++i)
            if (driving || i % 2 == 1) s.notes.push_back({b0 + i * 0.5, 0, 0, Part::Hat, i % 2 ? 1 : 0.6});
    }
}

// A melody as (beat within the bar, beats, note) per bar.
using Phrase = std::vector<std::vector<std::array<double, 3>>>;

void melody(Song& s, const Phrase& bars, int firstBar, Part part = Part::Lead, double transpose = 0) {
    for (std::size_t i = 0; i < bars.size(); ++i)
        for (const auto& n : bars[i])
            s.notes.push_back({(firstBar + static_cast<double>(i)) * 4 + n[0], n[1] * 0.95, n[2] + transpose, part});
}

// Chord tones rising in eighths, for the bells.
void arpeggios(Song& s, const std::vector<Chord>& bars, int firstBar, int count) {
    for (int bar = firstBar; bar < firstBar + count; ++bar) {
        const auto& v = bars[static_cast<std::size_t>(bar)].voicing;
        for (int i = 0; i < 8; ++i)
            s.notes.push_back({bar * 4.0 + i * 0.5, 0.45, v[static_cast<std::size_t>(i) % v.size()] + 24, Part::Bell, 0.7});
    }
}

}  // namespace

Buffer menuMusic() {
    Song s{120, 32, 0.3, {}};
    const Chord C{48, {60, 64, 67}}, Am{45, {57, 60, 64}}, F{41, {57, 60, 65}}, G{43, {55, 59, 62}};
    const std::vector<Chord> bars = {C, Am, F, G, C, Am, F, C};
    band(s, bars, false);
    melody(s,
           {{{0, 1, 76}, {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 1, 72}, {3, 1, 74}},
            {{0, 1.5, 76}, {1.5, 0.5, 72}, {2, 2, 69}},
            {{0, 1, 77}, {1, 0.5, 81}, {1.5, 0.5, 77}, {2, 1, 72}, {3, 1, 74}},
            {{0, 1, 71}, {1, 1, 74}, {2, 2, 79}},
            {{0, 0.5, 76}, {0.5, 0.5, 77}, {1, 1, 79}, {2, 1, 84}, {3, 1, 79}},
            {{0, 1, 81}, {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 2, 72}},
            {{0, 1, 77}, {1, 1, 76}, {2, 1, 74}, {3, 1, 71}},
            {{0, 2.5, 72}}},
           0);
    arpeggios(s, bars, 4, 3);
    return render(s);
}

Buffer gameMusic() {
    Song s{140, 64, 0.25, {}};
    const Chord G{43, {55, 59, 62}}, Em{40, {52, 55, 59}}, C{48, {52, 55, 60}}, D{50, {50, 54, 57}},
        Bm{47, {50, 54, 59}};
    const std::vector<Chord> bars = {G, Em, C, D, G, Em, C, D, C, D, Bm, Em, C, D, G, G};
    band(s, bars, true);
    const Phrase a = {{{0, 0.5, 74}, {0.5, 0.5, 79}, {1, 1, 83}, {2, 0.5, 81}, {2.5, 0.5, 79}, {3, 1, 74}},
                      {{0, 0.5, 76}, {0.5, 0.5, 79}, {1, 1.5, 83}, {2.5, 0.5, 81}, {3, 1, 79}},
                      {{0, 0.5, 76}, {0.5, 0.5, 79}, {1, 1, 84}, {2, 0.5, 83}, {2.5, 0.5, 81}, {3, 1, 79}},
                      {{0, 1, 78}, {1, 1, 81}, {2, 1.5, 86}}};
    Phrase a2 = a;
    a2[3] = {{0, 0.5, 78}, {0.5, 0.5, 79}, {1, 1, 81}, {2, 0.5, 83}, {2.5, 0.5, 81}, {3, 1, 78}};
    const Phrase b = {{{0, 1.5, 79}, {1.5, 0.5, 76}, {2, 1, 79}, {3, 1, 84}},
                      {{0, 1.5, 81}, {1.5, 0.5, 78}, {2, 1, 81}, {3, 1, 86}},
                      {{0, 1, 83}, {1, 0.5, 81}, {1.5, 0.5, 78}, {2, 2, 74}},
                      {{0, 1, 76}, {1, 1, 79}, {2, 1, 83}, {3, 1, 88}}};
    const Phrase c = {{{0, 0.5, 88}, {0.5, 0.5, 86}, {1, 0.5, 84}, {1.5, 0.5, 83}, {2, 1, 81}, {3, 1, 79}},
                      {{0, 0.5, 78}, {0.5, 0.5, 79}, {1, 1, 81}, {2, 1, 86}, {3, 1, 84}},
                      {{0, 2, 83}, {2, 1, 81}, {3, 1, 79}},
                      {{0, 2, 79}, {2, 0.5, 74}, {2.5, 0.5, 79}}};
    melody(s, a, 0);
    melody(s, a2, 4);
    melody(s, b, 8);
    melody(s, c, 12);
    arpeggios(s, bars, 8, 4);
    return render(s);
}

}  // namespace synth
