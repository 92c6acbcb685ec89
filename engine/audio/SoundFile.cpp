/*
 * Works out how long a sound lasts from its headers, without decoding any audio. The file is read
 * as two pieces, its start and its end, and the first four bytes choose the parser. WAV needs the
 * start and the file size; Ogg takes the sample rate from the start and the final position from
 * the end. Whatever cannot be measured gives nothing.
 */
#include "engine/audio/SoundFile.hpp"

#include <algorithm>
#include <fstream>

namespace engine {

namespace {

// How much of a file's start and end the measurement reads.
// (an Ogg page is at most 65307 bytes, so the last page header always lies in the tail).
constexpr std::uint64_t kProbeBytes = 80 * 1024;

// Each byte passes through an unsigned type first, since a plain char may be negative and would
// spread its sign over the upper bits. The caller checks that the bytes exist.
std::uint32_t le16(std::string_view s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8;
}

std::uint32_t le32(std::string_view s, std::size_t at) {
    return le16(s, at) | le16(s, at + 2) << 16;
}

std::int64_t le64(std::string_view s, std::size_t at) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(le32(s, at)) |
                                     static_cast<std::uint64_t>(le32(s, at + 4)) << 32);
}

// Walks the chunks after the 12-byte RIFF header. The format chunk has to come before the data,
// and the data chunk's header has to lie within `head`; otherwise there is no result.
std::optional<double> waveDuration(std::string_view head, std::uint64_t fileSize) {
    if (head.size() < 12 || head.substr(8, 4) != "WAVE") return std::nullopt;
    std::uint32_t rate = 0, blockAlign = 0;
    std::size_t at = 12;
    while (at + 8 <= head.size()) {
        std::string_view id = head.substr(at, 4);
        std::uint64_t size = le32(head, at + 4);
        std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > head.size()) return std::nullopt;
            rate = le32(head, body + 4);
            blockAlign = le16(head, body + 12);
        } else if (id == "data") {
            if (rate == 0 || blockAlign == 0) return std::nullopt;
            // A streamed or truncated file claims more than it holds.
            std::uint64_t held = fileSize > body ? fileSize - body : 0;
            // Whole frames only: 192000 bytes at 4 bytes a frame are 48000 frames, or 1000 ms at
            // 48 kHz.
            std::uint64_t frames = std::min(size, held) / blockAlign;
            return static_cast<double>(frames) * 1000.0 / rate;
        }
        // An odd size is followed by a pad byte: a 5-byte chunk with its body at 20 puts the next
        // header at 26.
        at = body + static_cast<std::size_t>(size) + (size & 1);  // chunks are word-aligned
    }
    return std::nullopt;
}

// An Ogg page header at `at`: "OggS", version 0, ..., granule at 6, serial at 14, 27 bytes
// then the segment table.
bool isPage(std::string_view s, std::size_t at) {
    return at + 27 <= s.size() && s.substr(at, 4) == "OggS" && s[at + 4] == 0;
}

std::optional<double> oggDuration(std::string_view head, std::string_view tail) {
    if (!isPage(head, 0)) return std::nullopt;
    std::uint32_t serial = le32(head, 14);
    std::size_t segments = static_cast<std::uint8_t>(head[26]);
    std::size_t packet = 27 + segments;
    // The 19 bytes cover every field read from the packet below, the furthest being the rate at 12
    // to 15.
    if (packet + 19 > head.size()) return std::nullopt;
    std::string_view p = head.substr(packet);
    double rate = 0;
    std::int64_t preSkip = 0;
    if (p.substr(0, 7) == "\x01vorbis") {
        rate = le32(p, 12);
    } else if (p.substr(0, 8) == "OpusHead") {
        rate = 48000;  // Opus granules count 48 kHz samples whatever the input rate was
        // These samples are decoded but not played, so they come off the end: granule 96312 with a
        // pre-skip of 312 leaves 96000 samples, or 2000 ms.
        preSkip = le16(p, 10);
    } else {
        return std::nullopt;
    }
    if (rate <= 0) return std::nullopt;
    // The last page of the stream carries the final granule position.
    for (std::size_t at = tail.size() >= 27 ? tail.size() - 27 : std::string_view::npos;
         at != std::string_view::npos; --at) {
        // The serial number passes over pages of other streams in the same file. A granule of -1
        // marks a page on which no packet ends, so the search goes on to an earlier page.
        if (isPage(tail, at) && le32(tail, at + 14) == serial) {
            std::int64_t granule = le64(tail, at + 6);
            if (granule >= 0)
                return static_cast<double>(std::max<std::int64_t>(0, granule - preSkip)) * 1000.0 / rate;
        }
        if (at == 0) break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> soundDurationMs(std::string_view head, std::string_view tail, std::uint64_t fileSize) {
    if (head.size() >= 4 && head.substr(0, 4) == "RIFF") return waveDuration(head, fileSize);
    if (head.size() >= 4 && head.substr(0, 4) == "OggS") return oggDuration(head, tail);
    return std::nullopt;
}

std::optional<double> soundFileDurationMs(const std::string& path) {
    // Opened at its end, so that the first tellg() gives the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    auto end = in.tellg();
    if (end < 0) return std::nullopt;
    std::uint64_t size = static_cast<std::uint64_t>(end);
    auto readAt = [&](std::uint64_t from, std::uint64_t count) {
        std::string bytes(static_cast<std::size_t>(count), '\0');
        in.seekg(static_cast<std::streamoff>(from));
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        // A short read leaves only the bytes that arrived, and the clear() after it resets the
        // stream's failure state, which would otherwise block the next read.
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
        in.clear();
        return bytes;
    };
    std::string head = readAt(0, std::min(size, kProbeBytes));
    // A file of up to 81920 bytes is read once and serves as both pieces; one of 100000 bytes has
    // its tail read from 18080, overlapping the head.
    std::string tail = size > kProbeBytes ? readAt(size - kProbeBytes, kProbeBytes) : head;
    return soundDurationMs(head, tail, size);
}

}  // namespace engine
