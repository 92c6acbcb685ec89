#pragma once
// The engine configuration `config`: the 320 x 480 design letterboxed and centred, 60 frames per
// second, three art resolutions by image-file suffix, the size of full-screen background art
// and the notification kinds asked of the system. `main` loads the module "config", which
// publishes the record as the global `config` (read by the library, e.g. for bgWidth).
#include <array>
#include <string_view>

#include "engine/Value.hpp"

namespace game {

struct ImageSuffix {
    std::string_view suffix;
    double scaleFactor;  // content scale factor from which this art is used
};

struct EngineConfig {
    double width = 320, height = 480;  // design content area, content units
    std::string_view scale = "letterbox";  // uniform fit, the whole area visible
    std::string_view xAlign = "center", yAlign = "center";
    int fps = 60;
    std::array<ImageSuffix, 2> imageSuffix{{{"-ipad", 1.5}, {"-ipadhd", 4}}};
    double bgWidth = 384, bgHeight = 512;  // full-screen background art, content units
    std::array<std::string_view, 3> notificationTypes{"badge", "sound", "alert"};
};

inline constexpr EngineConfig kEngineConfig{};

// The image-file suffix for a content scale factor: "", "-ipad" from 1.5, "-ipadhd" from 4.
std::string_view imageSuffixFor(double scaleFactor, const EngineConfig& config = kEngineConfig);
// The configuration as a record {width, height, scale, xAlign, yAlign, fps, imageSuffix =
// {["-ipad"] = 1.5, ["-ipadhd"] = 4}, bgWidth, bgHeight, notificationTypes = {...}}.
vl::Value configRecord(const EngineConfig& config = kEngineConfig);

}  // namespace game
