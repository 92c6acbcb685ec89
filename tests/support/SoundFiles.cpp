/*
 * Makes WAV files by building the header and samples in one string, low byte first, and writing it
 * in one go; a failed write throws.
 */
#include "tests/support/SoundFiles.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace testing_support {

namespace {

void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

}  // namespace

std::string writeWav(const std::string& path, int frames, int rate, int channels, double hz) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    std::string out = "RIFF";
    // The RIFF size is the file's length less its first 8 bytes: 8000 mono frames hold 16000 data
    // bytes, so 16036 stands here in a file of 16044.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, static_cast<std::uint32_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put16(out, static_cast<std::uint32_t>(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < frames; ++i) {
        // The peak is 16000 of 32767, and the same sample is repeated for all channels of the
        // frame.
        const auto sample = static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * pi * hz * i / rate)));
        for (int c = 0; c < channels; ++c) put16(out, static_cast<std::uint16_t>(sample));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.write(out.data(), static_cast<std::streamsize>(out.size())))
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string writeWavMs(const std::string& path, double ms, int rate, int channels, double hz) {
    // 12.5 ms at a rate of 8000 gives 100 frames.
    return writeWav(path, static_cast<int>(std::lround(ms * rate / 1000.0)), rate, channels, hz);
}

}  // namespace testing_support
