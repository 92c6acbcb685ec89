#include "vllibrary/VLUI.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "vllibrary/VLBitmapText.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

engine::Color fromLegacyColor(const LegacyColor& c) {
    auto unit = [](double v) { return std::clamp(v / 255.0, 0.0, 1.0); };
    return {unit(c[0]), unit(c[1]), unit(c[2]), unit(c[3])};
}

namespace {

double brightness(const LegacyColor& c) { return (c[0] + c[1] + c[2]) / 3; }

engine::DisplayObjectPtr makeImage(engine::App& app, const LegacyImage& image, const char* which) {
    if (image.object) return image.object;
    engine::DisplayObjectPtr out;
    if (!image.file.empty()) {
        if (image.width && image.height)
            out = engine::Image::create(app, image.file, *image.width, *image.height);
        else
            out = engine::Image::create(app, image.file);
    }
    if (!out) throw Error(std::string("ERROR : VLUI : newButton - ") + which + " could not be made");
    return out;
}

engine::TextPtr makeText(engine::App& app, const std::string& text, const std::string& font, double size) {
    engine::TextOptions o;
    o.text = text;
    o.font = font;
    o.fontSize = size;
    return engine::Text::create(app, std::move(o));
}

double resolutionFactorOf(engine::App& app) { return app.get<engine::Display>().pixelScale() > 1 ? 2 : 1; }

}  // namespace

// ---- buttons ----

std::shared_ptr<LegacyButton> LegacyButton::create(engine::App& app, LegacyButtonParams p) {
    auto button = std::shared_ptr<LegacyButton>(new LegacyButton(app));
    button->m_ = resolutionFactorOf(app);
    button->setAnchorChildren(true);
    button->insert(makeImage(app, p.defaultSrc, "defaultSrc"));
    auto over = makeImage(app, p.overSrc, "overSrc");
    if (p.overAlpha) over->setAlpha(*p.overAlpha);
    if (p.overScale) over->setScale(*p.overScale, *p.overScale);
    over->setVisible(false);
    button->insert(over);
    button->params_ = std::move(p);
    if (button->params_.text) button->setText(*button->params_.text);
    std::weak_ptr<LegacyButton> weak = button;
    button->touch_ = button->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->touched(e);
    });
    if (button->params_.x) button->setX(*button->params_.x);
    if (button->params_.y) button->setY(*button->params_.y);
    return button;
}

void LegacyButton::setText(const std::string& wording) {
    const LegacyButtonParams& p = params_;
    if (p.isBitmapFont) {
        if (auto s = std::dynamic_pointer_cast<BitmapString>(kitText_)) {
            s->setText(wording);
        } else if (auto t = std::dynamic_pointer_cast<engine::Text>(kitText_)) {
            t->setText(wording);
        } else {
            kitText_ = app_->get<VLUIModule>().createKitText(p.font, 0, 0, wording);
            if (p.fontScale) kitText_->setScale(kitText_->xScale() * *p.fontScale, kitText_->yScale() * *p.fontScale);
            insert(kitText_);
            kitText_->setPosition(p.offsetX, p.offsetY);
        }
        kitText_->setScale(kitText_->xScale() / m_, kitText_->yScale() / m_);
        text_ = kitText_;
        return;
    }
    if (text_) text_->removeSelf();
    if (shadow_) shadow_->removeSelf();
    if (highlight_) highlight_->removeSelf();
    text_.reset();
    shadow_.reset();
    highlight_.reset();
    const double size = p.size * m_;
    if (p.emboss) {
        const bool bright = brightness(p.textColor) > 127;
        highlight_ = makeText(*app_, wording, p.font, size);
        highlight_->setFillColor(1, 1, 1, bright ? 20 / 255.0 : 140 / 255.0);
        highlight_->setPosition(1.5 + p.offsetX, 1.5 + p.offsetY);
        shadow_ = makeText(*app_, wording, p.font, size);
        shadow_->setFillColor(0, 0, 0, bright ? 128 / 255.0 : 20 / 255.0);
        shadow_->setPosition(p.offsetX - 1, p.offsetY - 1);
        for (const auto& t : {highlight_, shadow_}) {
            t->setScale(1 / m_, 1 / m_);
            insert(t);
        }
    }
    auto label = makeText(*app_, wording, p.font, size);
    const engine::Color c = fromLegacyColor(p.textColor);
    label->setFillColor(c.r, c.g, c.b, c.a);
    label->setPosition(p.offsetX, p.offsetY);
    label->setScale(1 / m_, 1 / m_);
    insert(label);
    text_ = label;
}

void LegacyButton::setPressed(bool pressed) {
    if (numChildren() < 2) return;
    auto idle = child(isSelected ? 1 : 0), over = child(isSelected ? 0 : 1);
    idle->setVisible(!pressed);
    over->setVisible(pressed);
    for (std::size_t i = 2; i < numChildren() && i < 5; ++i) child(i)->setAlpha(idle->alpha());
    isPressed = pressed;
}

void LegacyButton::setSelected(bool selected) {
    isSelected = selected;
    if (numChildren() < 2) return;
    child(0)->setVisible(!selected);
    child(1)->setVisible(selected);
}

bool LegacyButton::touched(const engine::TouchEvent& e) {
    if (!isActive) return false;
    auto& stage = *app_->get<engine::Display>().stage();
    auto event = [&](const char* phase) {
        const engine::Bounds b = contentBounds();
        return LegacyButtonEvent{params_.id, isActive, phase, e.x - b.xMin, e.y - b.yMin};
    };
    bool result = false;
    if (e.phase == engine::TouchPhase::Began) {
        setPressed(true);
        if (params_.onEvent)
            result = params_.onEvent(event("press"));
        else if (params_.onPress)
            result = params_.onPress(e);
        stage.setFocus(self(), e.id);
        isFocus = true;
        return result;
    }
    if (!isFocus) return false;
    const engine::Bounds b = contentBounds();
    const bool within = e.x >= b.xMin && e.x <= b.xMax && e.y >= b.yMin && e.y <= b.yMax;
    if (e.phase == engine::TouchPhase::Moved) {
        setPressed(within);
        return false;
    }
    setPressed(false);
    if (e.phase == engine::TouchPhase::Ended && within) {
        if (params_.onEvent)
            result = params_.onEvent(event("release"));
        else if (params_.onRelease)
            result = params_.onRelease(e);
    }
    stage.releaseFocus(this);
    isFocus = false;
    return result;
}

void LegacyButton::bind(Binder<LegacyButton>& b) {
    using B = LegacyButton;
    b.name("VLUI")
        .include<engine::Group>()
        .property("text", [](const B& s) { return s.text(); })
        .property("shadow", [](const B& s) { return s.shadow(); })
        .property("highlight", [](const B& s) { return s.highlight(); })
        .property("isActive", &B::isActive)
        .property("isPressed", &B::isPressed)
        .property("isSelected", &B::isSelected)
        .property("isFocus", &B::isFocus)
        .property("_id", [](const B& s) { return s.params_.id; })
        .method("setText", &B::setText)
        .method("setPressed", &B::setPressed)
        .method("setSelected", &B::setSelected)
        .method("getBitmapText", &B::getBitmapText);
}

// ---- labels ----

std::shared_ptr<LegacyLabel> LegacyLabel::create(engine::App& app, LegacyLabelParams p) {
    auto label = std::shared_ptr<LegacyLabel>(new LegacyLabel());
    label->m_ = resolutionFactorOf(app);
    label->params_ = std::move(p);
    const auto& q = label->params_;
    const double size = q.size * label->m_;
    if (q.shadow) {
        label->shadow_ = makeText(app, q.text, q.font, size);
        label->shadow_->setFillColor(0, 0, 0, brightness(q.textColor) > 127 ? 128 / 255.0 : 20 / 255.0);
        label->shadow_->setScale(1 / label->m_, 1 / label->m_);
        label->insert(label->shadow_);
    }
    label->label_ = makeText(app, q.text, q.font, size);
    const engine::Color c = fromLegacyColor(q.textColor);
    label->label_->setFillColor(c.r, c.g, c.b, c.a);
    label->label_->setScale(1 / label->m_, 1 / label->m_);
    label->insert(label->label_);
    label->place();
    return label;
}

void LegacyLabel::place() {
    const auto& [boundsLeft, top, boundsWidth, height] = *params_.bounds;
    (void)height;
    // Plain copies: a lambda may not name a structured binding in every compiler we build with.
    const double left = boundsLeft, width = boundsWidth;
    auto placeOne = [&](const engine::TextPtr& t, double y) {
        // The texts are centred on their x: half their width in from the edge they align to.
        const double w = t->contentWidth();
        double x = left + width / 2;
        if (params_.align == "left") x = left + w / 2;
        else if (params_.align == "right") x = left + width - w / 2;
        t->setPosition(x, y);
    };
    if (shadow_) placeOne(shadow_, top + params_.shadowOffSetY);
    placeOne(label_, top);
}

void LegacyLabel::setText(const std::string& text) {
    label_->setText(text);
    if (shadow_) shadow_->setText(text);
    place();
}

void LegacyLabel::setFillColor(const LegacyColor& c) {
    const engine::Color e = fromLegacyColor(c);
    label_->setFillColor(e.r, e.g, e.b, e.a);
}

void LegacyLabel::bind(Binder<LegacyLabel>& b) {
    using L = LegacyLabel;
    b.name("VLUI")
        .include<engine::Group>()
        .method("setText", &L::setText)
        .method("setFillColor", [](L& l, double r, double g, double bl, std::optional<double> a) {
            l.setFillColor({r, g, bl, a.value_or(255)});
        });
}

void LegacyParagraph::bind(Binder<LegacyParagraph>& b) {
    b.name("VLUI").include<engine::Group>().property("text", &LegacyParagraph::text);
}

// ---- the module ----

double VLUIModule::resolutionFactor() const { return resolutionFactorOf(app()); }

std::shared_ptr<LegacyButton> VLUIModule::newButton(LegacyButtonParams params) const {
    return LegacyButton::create(app(), std::move(params));
}

engine::GroupPtr VLUIModule::newLabel(LegacyLabelParams params) const {
    if (!params.bounds) return engine::Group::create();
    return LegacyLabel::create(app(), std::move(params));
}

std::shared_ptr<LegacyParagraph> VLUIModule::newParagraph(const std::string& text, double width,
                                                          const LegacyParagraphFormat& format) const {
    std::vector<std::string> words;
    std::size_t from = 0;
    while (true) {
        const std::size_t space = text.find(' ', from);
        if (space == std::string::npos) break;
        std::string piece = text.substr(from, space - from);
        if (!(piece.empty() && from == 0)) words.push_back(std::move(piece));
        from = space + 1;
    }
    if (from < text.size()) words.push_back(text.substr(from));
    std::vector<std::string> lines;
    std::string line;
    for (const auto& w : words) {
        if (w == "\n") {
            lines.push_back(line);
            line.clear();
        } else if (width < static_cast<double>(line.size() + w.size())) {
            lines.push_back(line);
            line = w + " ";
        } else {
            line += w + " ";
        }
    }
    lines.push_back(line);

    auto paragraph = std::shared_ptr<LegacyParagraph>(new LegacyParagraph());
    const engine::Color c = fromLegacyColor(format.color);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto t = makeText(app(), lines[i], format.font, format.size);
        t->setPosition(0, format.size * format.lineHeight * static_cast<double>(i + 1));
        t->setFillColor(c.r, c.g, c.b, 1);
        paragraph->insert(t);
        paragraph->text += lines[i];
    }
    return paragraph;
}

engine::DisplayObjectPtr VLUIModule::newImageAllRect(const std::shared_ptr<engine::Group>& group,
                                                     const std::string& file, double width, double height) const {
    const Value platform = global(app(), "platform");
    auto variant = [&](const std::string& suffix) {
        std::string out;
        for (char ch : file) out += ch == '.' ? suffix + "." : std::string(1, ch);
        return out;
    };
    engine::DisplayObjectPtr image;
    if (platform.get("android").truthy()) {
        image = engine::Image::create(app(), variant("_960x540"));
        if (image) image->setScale(320.0 / 540, 320.0 / 540);
    } else if (platform.get("iPad").truthy()) {
        image = engine::Image::create(app(), variant("_1024x768"));
        if (image) image->setScale(480.0 / 1024, 480.0 / 1024);
    } else {
        image = engine::Image::create(app(), file, width, height);
    }
    if (!image) return nullptr;
    if (group) group->insert(image);
    const ScreenGeometry g = screenGeometry(app());
    image->setPosition(g.centerX, g.centerY);
    return image;
}

void VLUIModule::registerGlobalFont(const std::string& fontName, const std::string& globalName) const {
    setGlobal(app(), globalName, Value(fontName));
}

engine::DisplayObjectPtr VLUIModule::createKitText(const std::string& fontName, double x, double y,
                                                   const std::string& text) const {
    DisplayTextParams p;
    p.font = fontName;
    p.text = text;
    p.x = x;
    p.y = y;
    p.align = "center";
    auto out = app().get<VLBitmapText>().newText(p);
    if (resolutionFactor() > 1) out->setScale(0.5, 0.5);
    return out;
}

namespace {

LegacyColor legacyColorOf(const Value& v, LegacyColor fallback) {
    if (!v.isTable()) return fallback;
    for (int i = 0; i < 4; ++i) fallback[static_cast<std::size_t>(i)] = v.get(i + 1).numberOr(fallback[static_cast<std::size_t>(i)]);
    return fallback;
}

LegacyImage imageOf(const Value& src, const Value& w, const Value& h) {
    LegacyImage out;
    if (isDisplayObject(src)) out.object = src.asObjectOf<engine::DisplayObject>();
    else if (src.isString()) out.file = src.asString();
    if (w.isNumber()) out.width = w.asNumber();
    if (h.isNumber()) out.height = h.asNumber();
    return out;
}

bool truthyResult(const Value& fn, const Value& arg) { return fn.call({arg}).truthy(); }

LegacyButtonParams buttonParamsOf(const Value& r) {
    LegacyButtonParams p;
    p.defaultSrc = imageOf(r.get("defaultSrc"), r.get("defaultX"), r.get("defaultY"));
    p.overSrc = imageOf(r.get("overSrc"), r.get("overX"), r.get("overY"));
    if (r.get("overAlpha").isNumber()) p.overAlpha = r.get("overAlpha").asNumber();
    if (r.get("overScale").isNumber()) p.overScale = r.get("overScale").asNumber();
    if (r.get("text").isString()) p.text = r.get("text").asString();
    p.isBitmapFont = r.get("isBitmapFont").truthy();
    if (r.get("font").isString()) p.font = r.get("font").asString();
    p.size = r.get("size").numberOr(20);
    p.textColor = legacyColorOf(r.get("textColor"), p.textColor);
    p.emboss = r.get("emboss").truthy();
    p.offsetX = r.get("offsetX").numberOr(0);
    p.offsetY = r.get("offsetY").numberOr(0);
    if (r.get("fontScale").isNumber()) p.fontScale = r.get("fontScale").asNumber();
    if (Value f = r.get("onPress"); f.isFunction())
        p.onPress = [f](const engine::TouchEvent& e) { return truthyResult(f, e.toValue()); };
    if (Value f = r.get("onRelease"); f.isFunction())
        p.onRelease = [f](const engine::TouchEvent& e) { return truthyResult(f, e.toValue()); };
    if (Value f = r.get("onEvent"); f.isFunction())
        p.onEvent = [f](const LegacyButtonEvent& e) {
            Value event = Value::record({{"isActive", e.isActive}, {"phase", e.phase}, {"x", e.x}, {"y", e.y}});
            if (!e.id.isNil()) event.set("id", e.id);
            return truthyResult(f, event);
        };
    p.id = r.get("id");
    if (r.get("x").isNumber()) p.x = r.get("x").asNumber();
    if (r.get("y").isNumber()) p.y = r.get("y").asNumber();
    return p;
}

LegacyLabelParams labelParamsOf(const Value& r, const Where& where) {
    LegacyLabelParams p;
    const Value bounds = r.get("bounds");
    if (bounds.isTable()) {
        p.bounds = std::array<double, 4>{bounds.get(1).numberOr(0), bounds.get(2).numberOr(0), bounds.get(3).numberOr(0),
                                         bounds.get(4).numberOr(0)};
        if (!r.get("text").isString()) throw Error(where.error("a label with bounds needs its text"));
        p.text = r.get("text").asString();
    }
    p.size = r.get("size").numberOr(20);
    if (r.get("font").isString()) p.font = r.get("font").asString();
    p.textColor = legacyColorOf(r.get("textColor"), p.textColor);
    if (r.get("align").isString()) p.align = r.get("align").asString();
    p.shadow = r.get("shadow").truthy();
    p.shadowOffSetY = r.get("shadowOffSetY").numberOr(1);
    return p;
}

LegacyParagraphFormat paragraphFormatOf(const Value& f, const Where& where) {
    LegacyParagraphFormat out;
    if (f.isNumber()) {
        out.size = f.asNumber();
        return out;
    }
    if (!f.isTable()) throw Error(where.error("a paragraph needs its format"));
    out.size = f.get("size").numberOr(out.size);
    if (f.get("font").isString()) out.font = f.get("font").asString();
    out.lineHeight = f.get("lineHeight").numberOr(1);
    Value color = f.get("color").isTable() ? f.get("color") : f.get("textColor");
    out.color = legacyColorOf(color, {255, 255, 255, 255});
    f.set("color", Value::array({out.color[0], out.color[1], out.color[2]}));
    return out;
}

}  // namespace

void VLUIModule::bind(Binder<VLUIModule>& b) {
    using M = VLUIModule;
    b.name("VLUI")
        .function("newButton", [](M& m, const Value& params) { return m.newButton(buttonParamsOf(params)); })
        .function("newLabel",
                  [](M& m, const Value& params, const Where& where) { return m.newLabel(labelParamsOf(params, where)); })
        .function("newParagraph",
                  [](M& m, const std::string& text, double width, const Value& format, const Where& where) {
                      return m.newParagraph(text, width, paragraphFormatOf(format, where));
                  })
        .function("newImageAllRect", &M::newImageAllRect)
        .function("registerGlobalFont", &M::registerGlobalFont)
        .function("createKitText", [](M& m, const Value& p) {
            return m.createKitText(p.get("fontName").stringOr(engine::Fonts::kSystemFontBold), p.get("x").numberOr(0),
                                   p.get("y").numberOr(0), p.get("text").stringOr(""));
        });
}

VL_REGISTER_MODULE(modules::VLUI, moduleValueAsGlobal<VLUIModule>("VLUI"));

}  // namespace vl
