/*
 * Finds the file and art scale of an image for the current pixel scale and passes both to the
 * texture cache; the scale is read again on each lookup, so a change counts from the next one.
 */
#include "engine/display/Display.hpp"

#include "engine/App.hpp"

namespace engine {

Display::Display(App& app) : app_(app), stage_(Stage::create(app.runtime())) {}

std::vector<Display::ArtVariant> Display::artVariants() const {
    std::vector<ArtVariant> out;
    if (pixelScale_ >= 4) out.push_back({"-ipadhd", 4});
    if (pixelScale_ >= 1.5) out.push_back({"-ipad", 2});
    out.push_back({"", 1});
    return out;
}

std::optional<Display::ResolvedImage> Display::resolveImage(const std::string& file, Directory dir) const {
    if (file.empty()) return std::nullopt;
    const std::string base = app_.files().pathFor(file, dir);
    for (const auto& v : artVariants()) {
        std::string path = v.suffix.empty() ? base : withSuffix(base, v.suffix);
        // Returns the scale of the variant found: at pixel scale 4 with just the plain file
        // present, artScale is 1.
        if (Files::exists(path)) return ResolvedImage{std::move(path), v.artScale};
    }
    return std::nullopt;
}

std::shared_ptr<Texture> Display::texture(const std::string& file, Directory dir) {
    auto r = resolveImage(file, dir);
    if (!r) return nullptr;
    return textures_.get(r->path, r->artScale);
}

}  // namespace engine
