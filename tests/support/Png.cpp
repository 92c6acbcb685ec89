/*
 * Builds a whole PNG in memory and writes it out in one go. Pixel rows become one raw byte string,
 * which is wrapped in a zlib stream without compression, and the chunk helper frames that stream
 * with its length and checksum.
 */
#include "tests/support/Png.hpp"

#include <algorithm>
#include <fstream>

namespace testing_support {

namespace {

std::uint32_t crc32(const std::string& data) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char byte : data) {
        c ^= byte;
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied when that bit is set.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void put32(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v >> 24));
    s.push_back(static_cast<char>(v >> 16));
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v));
}

void chunk(std::string& out, const char* tag, const std::string& data) {
    // The length counts the data alone, while the checksum covers the tag and the data.
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(tag, 4) + data;
    out += body;
    put32(out, crc32(body));
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixels.empty() ? 0xffffffffu : pixels[static_cast<std::size_t>(y * width + x)];
            put32(raw, p);
        }
    }
    // zlib stream of stored blocks.
    std::string z = "\x78\x01";
    std::size_t at = 0;
    do {
        // A stored block's length field has 16 bits, hence the cap. Nine raw bytes make one final
        // block with the header 01 09 00 f6 ff: the length, then its complement, low byte first.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool final = at + n == raw.size();
        z.push_back(final ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xff));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xff));
        z.push_back(static_cast<char>((~n >> 8) & 0xff));
        z.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace testing_support
