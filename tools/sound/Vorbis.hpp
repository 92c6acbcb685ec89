#pragma once
// Ogg Vorbis files through libvorbisenc: mono, 44.1 kHz, variable bit rate. The stream's
// serial number comes from the caller, so the same samples always give the same bytes.
#include <cstdint>
#include <string>

#include "tools/sound/Synth.hpp"

namespace synth {

// The encoded file as bytes; throws when the encoder refuses.
std::string encodeVorbis(const Buffer& samples, std::uint32_t serial, float quality = 0.5f);

}  // namespace synth
