#pragma once
// Textures by file: one engine::Texture per resolved image path, shared by every image,
// sprite, sheet, mask and image fill made from that file. The engine only knows the file and
// its pixel size; the renderer uploads the pixels on first use and keeps its own handle in
// rendererData, which lives and dies with the texture.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine {

class Texture {
public:
    Texture(std::string path, int pixelWidth, int pixelHeight, double artScale, std::uint64_t id)
        : path_(std::move(path)), pixelWidth_(pixelWidth), pixelHeight_(pixelHeight), artScale_(artScale), id_(id) {}
    // The image file, as resolved (the "-ipad"/"-ipadhd" variant when one was chosen).
    const std::string& path() const { return path_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // Pixels per content unit of the art variant: 1 (base), 2 ("-ipad") or 4 ("-ipadhd").
    double artScale() const { return artScale_; }
    // The natural size in content units.
    double contentWidth() const { return pixelWidth_ / artScale_; }
    double contentHeight() const { return pixelHeight_ / artScale_; }
    // Unique per texture made in this process (a key for the renderer's own caches).
    std::uint64_t id() const { return id_; }
    // The renderer's uploaded texture (or whatever it keeps), released with this texture.
    std::shared_ptr<void> rendererData;

private:
    std::string path_;
    int pixelWidth_, pixelHeight_;
    double artScale_;
    std::uint64_t id_;
};

// Keyed by resolved path; an entry lives while anything holds its texture.
class TextureCache {
public:
    // The texture of an image file (made once per path while held); nullptr when the file is
    // missing or not a readable image.
    std::shared_ptr<Texture> get(const std::string& path, double artScale = 1);
    // Live textures.
    std::size_t size() const;

private:
    mutable std::map<std::string, std::weak_ptr<Texture>> entries_;
    std::uint64_t nextId_ = 1;
};

// The pixel size of an image file: PNG from its header, other formats through SDL2_image;
// nothing when the file is missing or unreadable.
std::optional<std::pair<int, int>> readImageSize(const std::string& path);

// "dir/name.png" with `suffix` before the extension: "dir/name-ipad.png".
std::string withSuffix(const std::string& path, const std::string& suffix);

}  // namespace engine
