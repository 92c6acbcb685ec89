#pragma once
// Small sound files made by the tests themselves (no binary assets in the repository).
#include <string>

namespace testing_support {

// Writes a 16-bit PCM WAV file of `frames` frames: a sine tone of `hz` at half amplitude on
// every channel. Returns `path`.
std::string writeWav(const std::string& path, int frames, int rate = 8000, int channels = 1, double hz = 440);

// The same, `ms` long (rounded to whole frames).
std::string writeWavMs(const std::string& path, double ms, int rate = 8000, int channels = 1, double hz = 440);

}  // namespace testing_support
