#pragma once
// VLBitmapText: the loaded bitmap fonts by name, and a text constructor that takes the display
// layer's text parameters and makes a bitmap string (bmf) when the font they name is a loaded
// bitmap font, an ordinary engine text otherwise.
//
// The display layer's text constructor, as the library calls it, is the App slot
// `DisplayTextConstructor`: by default it makes an engine::Text. `overwriteDisplayNewText`
// (the boot's step 29 on Windows Phone) puts VLBitmapText's constructor in its place; the one it
// replaced stays the module's plain constructor, taken when the module loaded. Nothing else
// calls that slot yet.
//
// Fonts: `loadFont(name, path)` reads path + name + ".fnt" from the resources (the library's
// "VLkomikatitle" is vllibrary/VLAssets/Fonts/VLkomikatitle.fnt, drawn at build time); a font
// that cannot be loaded is remembered as failed, so `newText` does not read its file again, while
// an explicit `loadFont` tries again.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/bmf/bmf.hpp"

namespace engine {
class App;
}

namespace vl {

// The display layer's text parameters.
struct DisplayTextParams {
    std::string text{};
    std::optional<double> x{}, y{};
    std::shared_ptr<engine::Group> parent{};
    double width = 0, height = 0;  // wrap width and box height; 0 = none
    std::string font{};            // a font name (empty: the system font) ...
    BitmapFontPtr fontObject{};    // ... or a font record given as the font itself
    std::optional<double> fontSize{};
    std::string align = "left";
    std::map<std::size_t, engine::Color> colorForCharacter{};

    // A record of these keys, or the positional form: [parent,] text, x, y, [width, [height,]]
    // font, fontSize.
    static DisplayTextParams fromArguments(const Args& args, const Where& where);
};

class DisplayTextConstructor {
public:
    using Fn = std::function<engine::DisplayObjectPtr(const DisplayTextParams&)>;
    explicit DisplayTextConstructor(engine::App& app);
    engine::DisplayObjectPtr newText(const DisplayTextParams& params) const { return fn_(params); }
    const Fn& current() const { return fn_; }
    void replace(Fn fn) { fn_ = std::move(fn); }
    // The engine text of the parameters, inserted into `parent` and placed at x, y when given.
    static engine::DisplayObjectPtr plainText(engine::App& app, const DisplayTextParams& params);

private:
    Fn fn_;
};

class VLBitmapText : public ModuleObject {
public:
    explicit VLBitmapText(engine::App& app);
    VL_BOUND(VLBitmapText);

    // True when every character of `text` is complete UTF-8 and has a glyph entry in the font;
    // false otherwise, and when the font cannot be loaded.
    bool isStringInFont(const std::string& fontName, const std::string& text);
    // The font of that name (loaded from path + name + ".fnt" unless already loaded); nullptr
    // when it cannot be loaded (remembered).
    BitmapFontPtr loadFont(const std::string& name, const std::string& path = "");
    // A bitmap string when `params.font` names a loaded (or loadable, on first use) bitmap font,
    // else the plain text constructor's text.
    engine::DisplayObjectPtr newText(const DisplayTextParams& params);
    // The display layer's text constructor becomes newText.
    void overwriteDisplayNewText();

    // Font name -> font; nullptr for a font that failed to load.
    const std::map<std::string, BitmapFontPtr>& fonts() const { return fonts_; }

private:
    std::map<std::string, BitmapFontPtr> fonts_;
    DisplayTextConstructor::Fn plain_;
};

}  // namespace vl
