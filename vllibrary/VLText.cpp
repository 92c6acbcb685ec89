/*
 * Builds plain texts, groups of a main text with offset shadow copies, and counters that show a
 * number through a format. NumberFormat checks its format once, when constructed, so that later
 * calls can hand it to snprintf with one argument of the matching type. UpdatableText wraps either
 * a plain or a shadowed text and forwards changes to it. Its setValue runs a chain of steps in
 * which each one updates the label and starts the timer for the next, until the target is shown.
 */
#include "vllibrary/VLText.hpp"

#include <cmath>
#include <cctype>
#include <cstdio>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Runtime.hpp"

namespace vl {

// ---- number formats ----

NumberFormat::NumberFormat(std::string_view format) : format_(format) {
    auto fail = [&](const std::string& why) {
        throw Error("ERROR : VLText : stringFormat - " + why + " in \"" + format_ + "\"");
    };
    bool found = false;
    // Literal text collects in before_ until the conversion is found, then in after_.
    std::string* out = &before_;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            *out += format[i];
            continue;
        }
        // An escaped percent sign stays doubled because the pieces pass through snprintf later,
        // which turns it into one.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            *out += "%%";
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos) ++j;
        // Width and precision take at most three digits each. A fourth digit, a * or a length
        // letter is then read as the conversion character and refused, so no format can ask for an
        // extra argument.
        std::size_t digits = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && digits < 3) ++j, ++digits;
        if (j < format.size() && format[j] == '.') {
            ++j;
            digits = 0;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && digits < 3) ++j, ++digits;
        }
        if (j >= format.size()) fail("an unfinished conversion");
        const char c = format[j];
        if (std::string_view("dixX").find(c) != std::string_view::npos) integral_ = true;
        else if (std::string_view("fFeEgG").find(c) != std::string_view::npos) integral_ = false;
        else fail(std::string("the conversion %") + c + " is not a number's");
        // A second conversion would make snprintf read an argument that is not passed.
        if (found) fail("more than one conversion");
        found = true;
        // For "Score: %05d pts" the slice is "%05", and adding "ll" and "d" gives "%05lld", which
        // matches the long long argument.
        spec_ = std::string(format.substr(i, j - i));
        if (integral_) spec_ += "ll";
        spec_ += c;
        out = &after_;
        i = j;
    }
    if (!found) fail("no number conversion");
}

std::string NumberFormat::operator()(double value) const {
    const std::string full = before_ + spec_ + after_;
    char buffer[512];
    int n;
    if (integral_) {
        const double cut = std::trunc(value);
        // The fraction is cut toward zero, so -2.7 prints as -2. NaN, infinities and sizes from
        // 9.2e18 up print as 0, because casting a double outside the long long range is undefined.
        const long long whole = std::isfinite(cut) && std::fabs(cut) < 9.2e18 ? static_cast<long long>(cut) : 0;
        n = std::snprintf(buffer, sizeof buffer, full.c_str(), whole);
    } else {
        n = std::snprintf(buffer, sizeof buffer, full.c_str(), value);
    }
    if (n < 0) return {};
    // n is the full length without the terminator, so up to 511 characters fit; a longer result is
    // formatted again into a string of the right size.
    if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    if (integral_) std::snprintf(big.data(), big.size(), full.c_str(), static_cast<long long>(std::trunc(value)));
    else std::snprintf(big.data(), big.size(), full.c_str(), value);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// ---- plain and shadow texts ----

namespace VLText {
engine::TextPtr newText(engine::App& app, const PlainTextParams& p) {
    engine::TextOptions o;
    o.text = p.label;
    o.font = p.font;
    o.fontSize = p.size;
    o.width = p.width.value_or(0);
    o.height = p.height.value_or(0);
    o.align = p.align;
    auto text = engine::Text::create(app, std::move(o));
    text->setX(p.x);
    text->setY(p.y);
    return text;
}
}  // namespace VLText

std::shared_ptr<ShadowText> ShadowText::create(engine::App& app, const ShadowTextParams& p) {
    auto group = std::shared_ptr<ShadowText>(new ShadowText());
    group->setAnchorChildren(true);
    group->main_ = VLText::newText(app, p);
    group->insert(0, group->main_);
    PlainTextParams copy = p;
    copy.font = p.shadowFont.value_or(p.font);
    copy.size = p.shadowSize.value_or(p.size);
    for (const TextOffset& offset : p.shadowOffset) {
        // Offsets count from the main text and do not add up: with p.x = 10, offsets of 2 and 4
        // give 12 and 14.
        copy.x = p.x + offset.x;
        copy.y = p.y + offset.y;
        auto shadow = VLText::newText(app, copy);
        // Index 0 puts each shadow ahead of the children already there, so offsets A and B leave
        // the order B, A, main.
        group->insert(0, shadow);
        group->shadows_.push_back(shadow);
    }
    return group;
}

void ShadowText::setText(const std::string& text) {
    main_->setText(text);
    for (const auto& shadow : shadows_) shadow->setText(text);
}

void ShadowText::setShadowTextColor(const engine::Color& c) {
    for (const auto& shadow : shadows_) shadow->setFillColor(c.r, c.g, c.b, c.a);
}

void ShadowText::setField(const Value& key, Value value) {
    // Catching this key keeps the shadows in step with the main text when the label is set as a
    // field.
    if (key.isString() && key.asString() == "text") {
        setText(value.isString() ? value.asString() : value.toString());
        return;
    }
    engine::Group::setField(key, std::move(value));
}

// ---- updatable texts ----

std::shared_ptr<UpdatableText> UpdatableText::create(engine::App& app, UpdatableTextParams p) {
    // Built first, so a bad format raises before any display object exists.
    NumberFormat format(p.stringFormat);
    auto text = std::shared_ptr<UpdatableText>(new UpdatableText(app, std::move(format)));
    text->setAnchorChildren(true);
    text->value_ = p.value;
    // The formatted value replaces any label the caller passed.
    p.label = text->getLabel(p.value);
    if (p.shadowed) {
        // ShadowText makes one shadow per offset, so an empty list would give none.
        if (p.shadowOffset.empty()) p.shadowOffset.push_back({});
        text->shadowed_ = ShadowText::create(app, p);
        text->content_ = text->shadowed_;
    } else {
        text->plain_ = VLText::newText(app, p);
        text->content_ = text->plain_;
    }
    text->insert(text->content_);
    return text;
}

// Exactly one of plain_ and shadowed_ is set by create, and the forwarding methods rely on that.
const std::string& UpdatableText::text() const { return plain_ ? plain_->text() : shadowed_->main()->text(); }

void UpdatableText::setText(const std::string& text) {
    if (plain_) plain_->setText(text);
    else shadowed_->setText(text);
}

void UpdatableText::setFillColor(const engine::Color& c) {
    if (plain_) plain_->setFillColor(c.r, c.g, c.b, c.a);
    else shadowed_->setFillColor(c);
}

void UpdatableText::setShadowTextColor(const engine::Color& c) {
    if (shadowed_) shadowed_->setShadowTextColor(c);
}

void UpdatableText::setValue(double target, double timeMs, double tickMs, std::function<void()> onComplete) {
    const double difference = target - value_;
    // A tick under 1 ms or no duration gives a single step, which shows the target at once.
    const double steps = tickMs >= 1 && timeMs > 0 ? timeMs / tickMs : 1;
    // A running count is dropped without its onComplete, and the new one starts from the value it
    // had reached.
    stopAllTimers();
    if (difference == 0) return;
    // The first step runs inside this call. From 0 to 100 in 1000 ms with a 100 ms tick, 10 shows
    // at once and 100 at about 900 ms.
    step(target, difference / steps, steps, std::make_shared<double>(0), tickMs, timerApp().runtime().now(),
         std::move(onComplete));
}

void UpdatableText::step(double target, double increment, double steps, std::shared_ptr<double> counter,
                         double tickMs, double plannedMs, std::function<void()> onComplete) {
    *counter += 1;
    // The last step sets the target itself, which drops rounding errors and covers a fractional
    // count: 2.5 steps toward 100 show 40, 80, 100. value_ is set before onComplete, so a count
    // started there begins at the target.
    if (*counter >= steps) {
        setText(getLabel(target));
        value_ = target;
        if (onComplete) onComplete();
        return;
    }
    value_ += increment;
    setText(getLabel(value_));
    // Steps keep their cadence of one per tick although timers fire on frames: the next one is
    // due a tick after this one was planned. A step later than a whole tick (the count was
    // paused) starts the cadence anew from now.
    const double now = timerApp().runtime().now();
    // With a 100 ms tick planned at 200, running at 216 waits 84 ms for 300, while running at 350
    // plans 450.
    if (now - plannedMs >= tickMs) plannedMs = now;
    const double next = plannedMs + tickMs;
    // The weak pointer keeps the timer from holding the text alive; once the text is gone the
    // chain ends.
    std::weak_ptr<UpdatableText> weak = std::static_pointer_cast<UpdatableText>(self());
    startTimer(next - now, [weak, target, increment, steps, counter, tickMs, next, onComplete](const TimerEvent&) {
        if (auto me = weak.lock()) me->step(target, increment, steps, counter, tickMs, next, onComplete);
    });
}

}  // namespace vl
