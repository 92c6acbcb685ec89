#pragma once
// The forced-update content's default data (the module
// "vllibrary.VLContents.VLContentBlockedVersion.VLContentBlockedVersionData"): its stylesheet and
// its title, which an application's VLConfig.VLContentBlockedVersionConfig may override key by
// key.
//
// The stylesheet draws from the feedback content's sheet: the box "box_rating", the short
// button pair for Later and the long pair for Update, texts in the system font at size 15,
// black, the pressed labels at 0.75 alpha; the background dims the screen to 0.75 black; the
// library's generic button sound.
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

namespace blockedVersion {
inline constexpr const char* kTitle = "This game is outdated,\n please update!";
// A new stylesheet record, and a new data record {stylesheet, title, canClose = true}.
Value defaultStylesheet(engine::App& app);
Value defaultData(engine::App& app);
}  // namespace blockedVersion

}  // namespace vl
