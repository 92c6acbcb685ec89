/*
 * Picks the art suffix for a screen's content scale factor and turns the typed configuration into
 * the record that the `config` module returns when it loads.
 */
#include "game/config.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"

namespace game {

std::string_view imageSuffixFor(double scaleFactor, const EngineConfig& config) {
    std::string_view chosen;
    // Keeps the largest threshold that the factor reaches, so the order of the entries does not
    // matter: 2 gives "-ipad" and 4 gives "-ipadhd", while 1 reaches neither and leaves the result
    // empty.
    double best = 0;
    for (const auto& s : config.imageSuffix)
        if (scaleFactor >= s.scaleFactor && s.scaleFactor > best) {
            chosen = s.suffix;
            best = s.scaleFactor;
        }
    return chosen;
}

vl::Value configRecord(const EngineConfig& config) {
    vl::Value suffixes = vl::Value::table();
    // Keyed by suffix with the threshold as value; notificationTypes below is a list instead.
    for (const auto& s : config.imageSuffix) suffixes.set(vl::Value(s.suffix), s.scaleFactor);
    vl::Value kinds = vl::Value::table();
    for (auto k : config.notificationTypes) kinds.asTable()->push(vl::Value(k));
    return vl::Value::record({{"width", config.width},
                              {"height", config.height},
                              {"scale", config.scale},
                              {"xAlign", config.xAlign},
                              {"yAlign", config.yAlign},
                              {"fps", config.fps},
                              {"imageSuffix", suffixes},
                              {"bgWidth", config.bgWidth},
                              {"bgHeight", config.bgHeight},
                              {"notificationTypes", kinds}});
}

VL_REGISTER_MODULE(modules::config, [](engine::App&) { return configRecord(); });

}  // namespace game
