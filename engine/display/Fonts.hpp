#pragma once
// engine::Fonts (app.get<engine::Fonts>()): font names to font files, and text measuring
// through SDL2_ttf (which needs no video device). The one table of names:
//   "cartwheel", "VLkomikatitle"                   → Comic Neue Bold (fonts-comic-neue)
//   the system font ("" or kSystemFont), "Helvetica", "helvetica", "HelveticaNeue",
//   "HelveticaNeue-Light"                          → DejaVu Sans (fonts-dejavu-core)
//   kSystemFontBold, "Helvetica-Bold", "HelveticaNeue-Bold" → DejaVu Sans Bold
// Any other name is a font file in the resources ("name", "name.ttf", "name.otf"), else the
// system font. Sizes are content units (one point per content unit).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

struct _TTF_Font;  // SDL_ttf's font handle (engine/sdl code includes SDL_ttf.h)

namespace engine {

class App;

class Fonts {
public:
    static constexpr const char* kSystemFont = "SystemFont";
    static constexpr const char* kSystemFontBold = "SystemFontBold";

    explicit Fonts(App& app);
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The file a font name stands for.
    std::string fileFor(const std::string& name) const { return library_->fileFor(name); }
    // Width of one line of text in a font file at `size`, content units.
    double measure(const std::string& file, double size, std::string_view text) const {
        return library_->measure(file, size, text);
    }
    // Distance between baselines of consecutive lines, content units.
    double lineHeight(const std::string& file, double size) const { return library_->lineHeight(file, size); }
    // The SDL_ttf handle of a font file at a pixel size, opened once and kept (for the
    // renderer); nullptr when the file cannot be opened.
    _TTF_Font* handle(const std::string& file, int pixelSize) const { return library_->handle(file, pixelSize); }

    // The shared part that texts keep to measure themselves after the App's calls.
    class Library {
    public:
        explicit Library(std::string resourceDir) : resourceDir_(std::move(resourceDir)) {}
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
        std::string fileFor(const std::string& name) const;
        double measure(const std::string& file, double size, std::string_view text) const;
        double lineHeight(const std::string& file, double size) const;
        _TTF_Font* handle(const std::string& file, int pixelSize) const;

    private:
        std::string resourceDir_;
        // By file and pixel size; found by a view of the file's name, without a copy of it.
        struct HandleOrder {
            using is_transparent = void;
            using Key = std::pair<std::string_view, int>;
            static Key view(const std::pair<std::string, int>& k) { return {k.first, k.second}; }
            static Key view(const Key& k) { return k; }
            template <class A, class B>
            bool operator()(const A& a, const B& b) const {
                return view(a) < view(b);
            }
        };
        mutable std::map<std::pair<std::string, int>, _TTF_Font*, HandleOrder> handles_;
    };
    const std::shared_ptr<Library>& library() const { return library_; }

private:
    std::shared_ptr<Library> library_;
};

}  // namespace engine
