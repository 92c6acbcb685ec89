#pragma once
// VLText: the text objects the style factories build on. A plain text, a shadow text (a main
// text with copies behind it, each moved by its own offset, that change their wording
// together), and the updatable text, plain or shadowed, that shows a number through a checked
// format and counts to a new number in timed steps on the object's own timers.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/Text.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}

namespace vl {

// A number format with exactly one numeric conversion ("%d", "%05.1f", "x%ipts", "%%" for a
// percent sign). Anything else (no conversion, two, a text conversion, a stray "%") raises
// "ERROR : VLText : stringFormat - <why> in \"<format>\"", so a caller's or a translation's text
// never reaches printf unchecked. Whole-number conversions cut the fraction toward zero.
class NumberFormat {
public:
    explicit NumberFormat(std::string_view format);
    std::string operator()(double value) const;
    const std::string& text() const { return format_; }

private:
    std::string format_, before_, spec_, after_;
    bool integral_ = true;
};

// Where a shadow lies relative to the main text.
struct TextOffset {
    double x = 0, y = 0;
};

struct PlainTextParams {
    std::string label{};
    double x = 0, y = 0;
    std::optional<double> width{}, height{};  // the wrap box
    std::string font = engine::Fonts::kSystemFont;
    double size = 14;
    std::string align = "left";
};

struct ShadowTextParams : PlainTextParams {
    std::optional<std::string> shadowFont{};  // else `font`
    std::optional<double> shadowSize{};       // else `size`
    std::vector<TextOffset> shadowOffset{};   // one shadow per offset
};

namespace VLText {
engine::TextPtr newText(engine::App& app, const PlainTextParams& params);
}

// A main text and its shadows, in a children-anchored group (anchor 0.5, 0.5). From front to
// back: the main text, the shadow of the first offset, the second's ... Writing the field
// `text` (or setText) words them all; setFillColor colours the main text only.
class ShadowText : public engine::Group {
public:
    static std::shared_ptr<ShadowText> create(engine::App& app, const ShadowTextParams& params);
    std::string typeName() const override { return "shadowText"; }

    const engine::TextPtr& main() const { return main_; }
    const std::vector<engine::TextPtr>& textShadows() const { return shadows_; }
    // The shadow of the last offset; nullptr when there is none.
    engine::TextPtr shadow() const { return shadows_.empty() ? nullptr : shadows_.back(); }
    void setText(const std::string& text);
    void setFillColor(const engine::Color& c) { main_->setFillColor(c.r, c.g, c.b, c.a); }
    void setShadowTextColor(const engine::Color& c);

    void setField(const Value& key, Value value) override;

private:
    ShadowText() = default;
    engine::TextPtr main_;
    std::vector<engine::TextPtr> shadows_;
};

struct UpdatableTextParams : ShadowTextParams {
    double value = 0;
    std::string stringFormat = "%d";
    bool shadowed = false;  // with shadows (shadowOffset then defaults to one offset {0, 0})
};

// A number text: a children-anchored group holding the plain or shadow text that shows
// `stringFormat` of `value`, with its own timer controls for counting.
class UpdatableText : public engine::Group, public TimerControls {
public:
    static std::shared_ptr<UpdatableText> create(engine::App& app, UpdatableTextParams params);
    std::string typeName() const override { return "updatableText"; }

    double value() const { return value_; }
    const std::string& stringFormat() const { return format_.text(); }
    std::string getLabel(double value) const { return format_(value); }
    // Shows `target`: at once when `timeMs` is not longer than one step of `tickMs` (then
    // onComplete runs before this returns), else counting in steps of `tickMs` with the last
    // step showing `target` exactly. A count in progress stops where it stands (its onComplete
    // never runs); the same number as now changes nothing.
    void setValue(double target, double timeMs = 0, double tickMs = 20, std::function<void()> onComplete = {});
    void pause() { pauseAllTimers(); }
    void resume() { resumeAllTimers(); }
    void stop() { stopAllTimers(); }

    // The text that shows the number: an engine::Text or a ShadowText.
    const engine::DisplayObjectPtr& content() const { return content_; }
    // The wording now shown.
    const std::string& text() const;
    void setText(const std::string& text);
    void setFillColor(const engine::Color& c);
    void setShadowTextColor(const engine::Color& c);

private:
    UpdatableText(engine::App& app, NumberFormat format)
        : TimerControls(app), app_(&app), format_(std::move(format)) {}
    void step(double target, double increment, double steps, std::shared_ptr<double> counter, double tickMs,
              double plannedMs, std::function<void()> onComplete);
    engine::App& timerApp() const { return *app_; }
    engine::App* app_;
    NumberFormat format_;
    double value_ = 0;
    engine::DisplayObjectPtr content_;
    engine::TextPtr plain_;
    std::shared_ptr<ShadowText> shadowed_;
};

}  // namespace vl
