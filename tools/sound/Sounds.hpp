#pragma once
// Every sound file the game and the library name, and how each is made.
#include <functional>
#include <string>
#include <vector>

#include "tools/sound/Synth.hpp"

namespace synth {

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
