/*
 * Turns text requests into bitmap strings or engine texts. Arguments in either calling form are
 * first brought into one DisplayTextParams; newText then looks the font name up in fonts_, loading
 * it on first use, and goes to BmfModule or to the plain constructor saved when the module was
 * built. overwriteDisplayNewText routes the App's constructor slot through the same newText, so
 * both entrances share the font map and its remembered failures.
 */
#include "vllibrary/VLBitmapText.hpp"

#include <exception>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Utf8.hpp"
#include "engine/display/Text.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
std::string textOf(const Value& v) { return v.isNil() ? "" : (v.isString() ? v.asString() : v.toString()); }
}  // namespace

DisplayTextParams DisplayTextParams::fromArguments(const Args& args, const Where& where) {
    DisplayTextParams p;
    auto setFont = [&](const Value& font) {
        // A value that is neither a string nor a BitmapFont, nil included, leaves both font fields
        // unset, and newText then makes a plain text.
        if (font.isString()) p.font = font.asString();
        else if (auto f = font.asObjectOf<BitmapFont>()) p.fontObject = f;
    };
    if (args.size() == 1 && args[0].isTable()) {
        const Value& r = args[0];
        p.text = textOf(r.get("text"));
        p.x = fromValue<std::optional<double>>(r.get("x"), where);
        p.y = fromValue<std::optional<double>>(r.get("y"), where);
        p.parent = fromValue<std::shared_ptr<engine::Group>>(r.get("parent"), where);
        p.width = fromValue<std::optional<double>>(r.get("width"), where).value_or(0);
        p.height = fromValue<std::optional<double>>(r.get("height"), where).value_or(0);
        setFont(r.get("font"));
        p.fontSize = fromValue<std::optional<double>>(r.get("fontSize"), where);
        p.align = fromValue<std::optional<std::string>>(r.get("align"), where).value_or("left");
        p.colorForCharacter = colorForCharacterOf(r.get("colorForCharacter"));
        return p;
    }
    std::size_t i = 0;
    // Reading past the last argument gives nil, so trailing arguments may be left out.
    auto next = [&]() { return i < args.size() ? args[i++] : Value(); };
    if (!args.empty()) {
        if (auto g = args[0].asObjectOf<engine::Group>()) {
            p.parent = g;
            ++i;
        }
    }
    p.text = textOf(next());
    p.x = fromValue<std::optional<double>>(next(), where);
    p.y = fromValue<std::optional<double>>(next(), where);
    // Width and height are recognised by type alone, since the font that follows is not a number.
    // ("Hi", 10, 20, "Title", 16) leaves the width at 0 and reads font and size; ("Hi", 10, 20,
    // 200, "Title") has width 200 and height 0.
    if (i < args.size() && args[i].isNumber()) {
        p.width = next().asNumber();
        if (i < args.size() && args[i].isNumber()) p.height = next().asNumber();
    }
    setFont(next());
    p.fontSize = fromValue<std::optional<double>>(next(), where);
    return p;
}

DisplayTextConstructor::DisplayTextConstructor(engine::App& app)
    : fn_([&app](const DisplayTextParams& p) { return plainText(app, p); }) {}

engine::DisplayObjectPtr DisplayTextConstructor::plainText(engine::App& app, const DisplayTextParams& p) {
    engine::TextOptions o;
    o.text = p.text;
    // An empty font name or a missing size keeps the default of TextOptions.
    if (!p.font.empty()) o.font = p.font;
    if (p.fontSize) o.fontSize = *p.fontSize;
    o.width = p.width;
    o.height = p.height;
    o.align = p.align;
    auto text = engine::Text::create(app, std::move(o));
    if (p.parent) p.parent->insert(text);
    if (p.x) text->setX(*p.x);
    if (p.y) text->setY(*p.y);
    return text;
}

// plain_ is a copy of the function in the slot at this moment. Were the slot read again after
// overwriteDisplayNewText, newText would fall back to itself and recurse without end.
VLBitmapText::VLBitmapText(engine::App& app) : ModuleObject(app), plain_(app.get<DisplayTextConstructor>().current()) {}

BitmapFontPtr VLBitmapText::loadFont(const std::string& name, const std::string& path) {
    // The map is keyed by name alone, so once a name is loaded, a later call with another path
    // returns the same font. A null entry is not a hit and goes on to read the file again.
    if (auto it = fonts_.find(name); it != fonts_.end() && it->second) return it->second;
    BitmapFontPtr font;
    try {
        font = app().get<BmfModule>().load(name + ".fnt", path);
    } catch (const std::exception&) {
        font = nullptr;
    }
    fonts_[name] = font;
    return font;
}

bool VLBitmapText::isStringInFont(const std::string& fontName, const std::string& text) {
    auto font = loadFont(fontName);
    if (!font) return false;
    for (std::string_view ch : engine::utf8::characters(text)) {
        auto code = engine::utf8::codePoint(ch);
        // An empty text never gets here and passes whenever the font loads.
        if (!code || !font->hasChar(*code)) return false;
    }
    return true;
}

engine::DisplayObjectPtr VLBitmapText::newText(const DisplayTextParams& params) {
    // count is also true for a null entry, which is what keeps a failed font from being read again
    // at each text.
    if (!params.fontObject && !params.font.empty() && !fonts_.count(params.font)) loadFont(params.font);
    auto it = params.fontObject ? fonts_.end() : fonts_.find(params.font);
    if (it == fonts_.end() || !it->second) return plain_(params);
    BitmapStringParams p;
    p.font = it->second;
    p.text = params.text;
    p.x = params.x;
    p.y = params.y;
    p.parent = params.parent;
    p.width = params.width;
    p.height = params.height;
    p.fontSize = params.fontSize;
    p.align = params.align;
    p.colorForCharacter = params.colorForCharacter;
    return app().get<BmfModule>().newString(std::move(p));
}

void VLBitmapText::overwriteDisplayNewText() {
    // The slot belongs to the App, so its function holds the module weakly and has its own copy of
    // plain_; once the module is gone, texts are still made the plain way.
    std::weak_ptr<VLBitmapText> weak = std::static_pointer_cast<VLBitmapText>(shared_from_this());
    auto plain = plain_;
    app().get<DisplayTextConstructor>().replace([weak, plain](const DisplayTextParams& p) {
        if (auto self = weak.lock()) return self->newText(p);
        return plain(p);
    });
}

void VLBitmapText::bind(Binder<VLBitmapText>& b) {
    using M = VLBitmapText;
    b.name("VLBitmapText")
        .function("isStringInFont", &M::isStringInFont)
        .function("loadFont",
                  withDefaults(
                      [](M& m, const std::string& name, const std::string& path) -> Value {
                          auto font = m.loadFont(name, path);
                          // Scripts get false, not nil, for a font that could not be loaded.
                          return font ? Value(std::static_pointer_cast<Object>(font)) : Value(false);
                      },
                      ""))
        .function("newText",
                  [](M& m, const Where& where, const Args& args) {
                      return m.newText(DisplayTextParams::fromArguments(args, where));
                  })
        .function("overwriteDisplayNewText", &M::overwriteDisplayNewText);
}

VL_REGISTER_MODULE(modules::VLBitmapText, moduleValue<VLBitmapText>);
// bmf's own module (its folder includes nothing of the library's root).
VL_REGISTER_MODULE(modules::bmf::bmf, moduleValue<BmfModule>);

}  // namespace vl
