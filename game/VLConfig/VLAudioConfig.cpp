/*
 * Expands the table of sounds several times, to initialize the members, to list them in records_
 * and to publish the globals. Groups are made first, then sounds, then the list that copies their
 * pointers, following the order of the members in the class.
 */
#include "game/VLConfig/VLAudioConfig.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

namespace {
// The words of the table.
constexpr bool Music = true, Effect = false;
// An empty value leaves the loop count unset, while -1 stands for endless.
const std::optional<int> Once{}, Endless{-1};

vl::SoundInfoPtr record(std::string_view file, bool music, std::optional<int> loops) {
    return vl::makeSound({.file = std::string(soundsResourcesFolder) + std::string(file), .isBackground = music,
                          .loops = loops});
}
}  // namespace

#define SKYHOPPER_SOUND_GROUP_MADE(group) group(std::make_shared<vl::SoundGroup>()),
#define SKYHOPPER_SOUND_RECORD_MADE(name, file, kind, loops, group) name(record(file, kind, loops)),
VLAudioConfig::VLAudioConfig(engine::App& app)
    : SKYHOPPER_SOUND_GROUPS(SKYHOPPER_SOUND_GROUP_MADE) SKYHOPPER_SOUND_RECORDS(SKYHOPPER_SOUND_RECORD_MADE)
          records_{
// The # operator turns the member's name into a literal, which outlives the string_view that keeps
// it and matches the global's name.
#define SKYHOPPER_SOUND_RECORD_NAMED(name, file, kind, loops, group) {#name, name, group},
              SKYHOPPER_SOUND_RECORDS(SKYHOPPER_SOUND_RECORD_NAMED)
#undef SKYHOPPER_SOUND_RECORD_NAMED
          } {
    // Each sound joins its group before its global is set.
    for (const auto& r : records_) {
        r.group->add(r.sound);
        vl::setGlobal(app, r.name, vl::Value(r.sound));
    }
#define SKYHOPPER_SOUND_GROUP_GLOBAL(group) vl::setGlobal(app, #group, vl::Value(group));
    SKYHOPPER_SOUND_GROUPS(SKYHOPPER_SOUND_GROUP_GLOBAL)
#undef SKYHOPPER_SOUND_GROUP_GLOBAL
}
#undef SKYHOPPER_SOUND_GROUP_MADE
#undef SKYHOPPER_SOUND_RECORD_MADE

VL_REGISTER_MODULE(vl::modules::VLConfig::VLAudioConfig, vl::moduleValue<VLAudioConfig>);

}  // namespace game
