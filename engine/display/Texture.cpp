/*
 * Reads image sizes and keeps one live Texture per path. TextureCache::get() returns a held
 * texture or measures the file and makes a new one; the cache holds weak pointers, so the callers'
 * shared pointers decide how long a texture lives.
 */
#include "engine/display/Texture.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace engine {

std::optional<std::pair<int, int>> readImageSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::array<unsigned char, 24> h{};
    in.read(reinterpret_cast<char*>(h.data()), h.size());
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (in.gcount() == 24 && std::equal(sig, sig + 8, h.begin())) {
        // The first chunk must be IHDR: width and height, big-endian, after its length and tag.
        if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return std::nullopt;
        auto be = [&](int at) {
            return (static_cast<long>(h[at]) << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
        };
        // Width starts at byte 16: 8 of signature, 4 of length, 4 of tag. Bytes 00 00 01 40 read
        // as 320.
        const long w = be(16), ht = be(20);
        if (w <= 0 || ht <= 0 || w > (1L << 24) || ht > (1L << 24)) return std::nullopt;
        return std::make_pair(static_cast<int>(w), static_cast<int>(ht));
    }
    // Any other format: decode it once.
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return std::nullopt;
    std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

std::string withSuffix(const std::string& path, const std::string& suffix) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "a.b/pic" with "-ipad" becomes
    // "a.b/pic-ipad".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

std::shared_ptr<Texture> TextureCache::get(const std::string& path, double artScale) {
    auto it = entries_.find(path);
    if (it != entries_.end()) {
        if (auto t = it->second.lock()) return t;
        entries_.erase(it);
    }
    auto size = readImageSize(path);
    // A failure is not stored, so the next call reads the file again.
    if (!size) return nullptr;
    // artScale counts only when the texture is made; a later call with another scale gets the held
    // one unchanged.
    auto t = std::make_shared<Texture>(path, size->first, size->second, artScale > 0 ? artScale : 1, nextId_++);
    entries_[path] = t;
    return t;
}

std::size_t TextureCache::size() const {
    std::size_t n = 0;
    // Expired entries are dropped while counting, which the mutable map allows in a const method.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.expired()) {
            it = entries_.erase(it);
        } else {
            ++n;
            ++it;
        }
    }
    return n;
}

}  // namespace engine
