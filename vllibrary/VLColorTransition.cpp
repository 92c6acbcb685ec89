/*
 * Animates fill colours in two ways. colorTransition gives the engine's transitions a proxy target
 * with a single progress value, and each write to it computes a blended colour and fills the
 * object. ColorChannels instead keeps a colour list of its own and refills its target when a
 * channel is written, so a tween can run single channels. Both hold the display object weakly and
 * reach it through fillWith, which skips groups. The module at the end offers both to dynamic
 * callers.
 */
#include "vllibrary/VLColorTransition.hpp"

#include <string>
#include <utility>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {

double at(const ColorList& c, std::size_t i, double fallback) { return i < c.size() ? c[i] : fallback; }

// A group takes no fill colour of its own.
bool takesFill(const engine::DisplayObject& o) { return o.kind() != engine::DisplayObject::Kind::Group; }

void fillWith(engine::DisplayObject& o, const ColorList& c) {
    if (!takesFill(o)) return;
    // Missing red, green or blue entries count as 1, and so does a missing alpha, so an empty list
    // fills with opaque white.
    o.setFillColor(at(c, 0, 1), at(c, 1, 1), at(c, 2, 1), c.size() >= 4 ? c[3] : 1.0);
}

}  // namespace

engine::TransitionId colorTransition(engine::App& app, const engine::DisplayObjectPtr& obj, ColorFade fade) {
    if (!obj) return 0;
    const ColorList from = fade.colorFrom;
    // Alpha keeps a difference of 0 unless both colours have one: from {1, 1, 1, 0.5} to {0, 0, 0}
    // the alpha stays 0.5 throughout.
    ColorList delta(4, 0.0);
    for (std::size_t i = 0; i < 3; ++i) delta[i] = at(fade.colorTo, i, 0) - at(from, i, 0);
    if (from.size() >= 4 && fade.colorTo.size() >= 4) delta[3] = fade.colorTo[3] - from[3];
    // The fade does not keep the object alive; once it is gone, the remaining steps only advance
    // the progress.
    std::weak_ptr<engine::DisplayObject> weak = obj;
    // Shared by the two functions below, so the value read is the one last written, starting at 0.
    auto progress = std::make_shared<double>(0.0);
    auto target = std::make_shared<engine::ProxyTarget>(
        [progress](std::string_view) { return std::optional<double>(*progress); },
        [progress, weak, from, delta](std::string_view, double v) {
            *progress = v;
            if (auto o = weak.lock()) {
                ColorList now(from.size() >= 4 ? 4 : 3);
                // Red going from 1 to 0 has a difference of -1, so at v = 0.25 it is 1 - 0.25 =
                // 0.75. Nothing is limited here: an easing that overshoots 1 gives values beyond
                // the end colour.
                for (std::size_t i = 0; i < now.size(); ++i) now[i] = at(from, i, 0) + v * delta[i];
                fillWith(*o, now);
            }
            // Accepted even when the object is gone.
            return true;
        });
    engine::TransitionParams params;
    params.time = fade.time;
    params.delay = fade.delay;
    params.easing = fade.ease;
    params.values = {{"colorScale", 1.0}};
    // Wrapped only when a callback was given, because calling an empty std::function throws.
    if (fade.onComplete) params.onComplete = [done = std::move(fade.onComplete)](const auto&) { done(); };
    return app.get<engine::Transitions>().to(target, std::move(params));
}

// ---- channels ----

std::optional<double> ColorChannels::channel(int index) const {
    if (index < 1 || index > static_cast<int>(color_.size())) return std::nullopt;
    return color_[static_cast<std::size_t>(index - 1)];
}

void ColorChannels::setChannel(int index, double value) {
    if (index < 1 || index > 4) return;
    // A short list is padded with 1 up to the channel written: {0.5} with channel 3 set to 0.2
    // becomes {0.5, 1, 0.2}.
    if (color_.size() < static_cast<std::size_t>(index)) color_.resize(static_cast<std::size_t>(index), 1.0);
    color_[static_cast<std::size_t>(index - 1)] = value;
    fill();
}

void ColorChannels::setColor(ColorList color) {
    color_ = std::move(color);
    fill();
}

void ColorChannels::fill() const {
    if (auto t = target_.lock()) fillWith(*t, color_);
}

namespace {
std::optional<int> channelIndex(const Value& key) {
    if (!key.isNumber()) return std::nullopt;
    const double n = key.asNumber();
    // Compared exactly, so a key such as 1.5 is rejected and not cut down to channel 1.
    if (n == 1 || n == 2 || n == 3 || n == 4) return static_cast<int>(n);
    return std::nullopt;
}
std::optional<int> channelIndex(std::string_view name) {
    // Exactly one character is accepted, so "01" and "10" name no channel.
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '4') return name[0] - '0';
    return std::nullopt;
}
}  // namespace

Value ColorChannels::getField(const Value& key) const {
    if (auto i = channelIndex(key)) {
        auto c = channel(*i);
        return c ? Value(*c) : Value();
    }
    if (key.isString() && key.asString() == "color") return toValue(color_);
    return {};
}

void ColorChannels::setField(const Value& key, Value value) {
    // Assigning `color` here replaces the list without filling the target; the new colour shows at
    // the next channel write or setColor.
    if (auto i = channelIndex(key); i && value.isNumber()) setChannel(*i, value.asNumber());
    else if (key.isString() && key.asString() == "color" && value.isTable()) color_ = fromValue<ColorList>(value);
}

std::optional<double> ColorChannels::getProperty(std::string_view name) const {
    auto i = channelIndex(name);
    return i ? channel(*i) : std::nullopt;
}

bool ColorChannels::setProperty(std::string_view name, double value) {
    auto i = channelIndex(name);
    if (!i) return false;
    setChannel(*i, value);
    return true;
}

// ---- the module ----

Value ColorTransitionModule::addFeaturesTo(const Value& transitionable, const engine::DisplayObjectPtr& target) {
    // One object shared by the field and the closure below, so tweened channels and setColor work
    // on the same colour.
    auto channels = std::make_shared<ColorChannels>(target);
    transitionable.set("colorTransition", Value(channels));
    transitionable.set("setColor", Function([channels](const Args& a) {
                           ColorList c;
                           // Starts at 1 because the first argument is the receiver. Arguments
                           // that are not numbers become 0.
                           for (std::size_t i = 1; i < a.size(); ++i) c.push_back(a[i].numberOr(0));
                           channels->setColor(std::move(c));
                           return Value();
                       }));
    return transitionable;
}

void ColorTransitionModule::bind(Binder<ColorTransitionModule>& b) {
    b.name("VLColorTransition")
        .method("colorTransition",
                [](ColorTransitionModule& m, engine::DisplayObjectPtr obj, std::optional<ColorList> from,
                   std::optional<ColorList> to, std::optional<double> time, std::optional<double> delay,
                   engine::Easing ease, std::function<void()> onComplete) {
                    // Starts from the default fade, so each argument left out keeps its default.
                    ColorFade fade;
                    if (from) fade.colorFrom = *from;
                    if (to) fade.colorTo = *to;
                    if (time) fade.time = *time;
                    if (delay) fade.delay = *delay;
                    fade.ease = std::move(ease);
                    fade.onComplete = std::move(onComplete);
                    return static_cast<double>(colorTransition(m.app(), obj, std::move(fade)));
                })
        .function("addFeaturesTo", [](const Value& t, engine::DisplayObjectPtr target) {
            return addFeaturesTo(t, target);
        });
}

VL_REGISTER_MODULE(modules::VLColorTransition, moduleValue<ColorTransitionModule>);

}  // namespace vl
