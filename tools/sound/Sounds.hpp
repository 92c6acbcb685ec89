#pragma once
// Every sound file the game and the library name, and how each is made: one recipe per file
// (Sounds.cpp: the game's sound records under assets/Sounds/ and the library's button sound
// vllibrary/VLAssets/Sounds/snd_generic_button.ogg, relative to the asset root), the two music
// loops as note lists (Music.cpp). Effects last 50 to 600 ms; a loop is whole cycles of its
// waves, or filtered as if repeating and turned to start at an upward zero crossing. Each file
// is encoded mono 44.1 kHz Ogg Vorbis with a stream serial number hashed from its path, so the
// same recipe always gives the same bytes (tests/tools runs the generator twice and compares).
#include <functional>
#include <string>
#include <vector>

#include "tools/sound/Synth.hpp"

namespace synth {

// The mastered peak of each kind of sound, full scale being 1. The game plays them all at
// volume 1, so a tune and an effect over it stay below full scale together; a loop under
// both is quiet, and the mixer's limiter takes what rare stacks go over.
inline constexpr double kMusicPeak = 0.42;
inline constexpr double kEffectPeak = 0.46;
inline constexpr double kLoopPeak = 0.25;

struct SoundDef {
    std::string path;  // relative to the asset root
    bool loop;         // made to repeat without a click
    std::function<Buffer()> make;
};

std::vector<SoundDef> allSounds();

// The two music loops (Music.cpp).
Buffer menuMusic();
Buffer gameMusic();

// A note's frequency.
double midiHz(double note);

}  // namespace synth
