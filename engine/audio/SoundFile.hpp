#pragma once
// Reads the length of a sound file from its headers, without decoding it: RIFF WAVE (any
// sample format: frames = data bytes / block align), Ogg Vorbis and Ogg Opus (the granule
// position of the stream's last page). The null audio back end measures its clips with it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The length in ms of a sound file given its first bytes (`head`; 80 KiB are plenty), its
// last bytes (`tail`, for Ogg) and its size; nothing for an unknown or broken format.
std::optional<double> soundDurationMs(std::string_view head, std::string_view tail, std::uint64_t fileSize);

// The same for a file on disk; nothing when it cannot be read or measured.
std::optional<double> soundFileDurationMs(const std::string& path);

}  // namespace engine
