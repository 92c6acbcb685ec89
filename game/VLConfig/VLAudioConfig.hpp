#pragma once
// The configuration module "VLConfig.VLAudioConfig": the game's 31 sound records and its three
// sound groups (app.get<game::VLAudioConfig>(); the module's value is the same object). Every
// record's file lies in the sounds folder `soundsResourcesFolder`; no record sets a duration,
// channel, fade, minimum interval, media type or the switch exemption. Loading the module also
// sets each record and group as the global of its name.
//
// The table below is the one list of them: the members, the globals and records() come from it.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"
#include "vllibrary/VLAudio.hpp"

namespace engine {
class App;
}

namespace game {

// X(record, file, Music or Effect, Once or Endless, group). The snake's effect is a loop file
// that carries no loop count: each play runs it once.
#define SKYHOPPER_SOUND_RECORDS(X)                                                                    \
    X(kBGMMenu, "bgm_menu.ogg", Music, Endless, kGeneralSoundGroup)                                   \
    X(kBGMGame, "bgm_game.ogg", Music, Endless, kGameMusicGroup)                                      \
    X(kSFXButtonGeneric, "sfx_button_generic.ogg", Effect, Once, kGeneralSoundGroup)                  \
    X(kSFXButtonPlay, "sfx_button_play.ogg", Effect, Once, kGeneralSoundGroup)                        \
    X(kSFXCollectCoin, "sfx_collect_coin.ogg", Effect, Once, kGameSoundGroup)                         \
    X(kSFXCollectCornucopia, "sfx_collect_cornucopia.ogg", Effect, Once, kGameSoundGroup)             \
    X(kSFXCollectWatermelon, "sfx_collect_golden_watermelon.ogg", Effect, Once, kGameSoundGroup)      \
    X(kSFXCollectHourglass, "sfx_collect_hourglass.ogg", Effect, Once, kGameSoundGroup)               \
    X(kSFXCollectSmasher, "sfx_collect_pie.ogg", Effect, Once, kGameSoundGroup)                       \
    X(kSFXCollectShield, "sfx_collect_star.ogg", Effect, Once, kGameSoundGroup)                       \
    X(kSFXPowerupMagnetLoop, "sfx_powerup_magnet_loop.ogg", Effect, Endless, kGameSoundGroup)         \
    X(kSFXPowerupHourglassLoop, "sfx_powerup_hourglass_loop.ogg", Effect, Endless, kGameSoundGroup)   \
    X(kSFXContinueCountdown, "sfx_continue_countdown.ogg", Effect, Once, kGameSoundGroup)             \
    X(kSFXContinue, "sfx_continue.ogg", Effect, Once, kGameSoundGroup)                                \
    X(kSFXGameOver, "sfx_game_over.ogg", Effect, Once, kGameSoundGroup)                               \
    X(kSFXHighscore, "sfx_highscore.ogg", Effect, Once, kGameSoundGroup)                              \
    X(kSFXDamageBill, "sfx_damage_bill.ogg", Effect, Once, kGameSoundGroup)                           \
    X(kSFXDamagePixie, "sfx_damage_pixie.ogg", Effect, Once, kGameSoundGroup)                         \
    X(kSFXDamageNimbo, "sfx_damage_nimbo.ogg", Effect, Once, kGameSoundGroup)                         \
    X(kSFXDamageVoz, "sfx_damage_voz.ogg", Effect, Once, kGameSoundGroup)                             \
    X(kSFXDestroyBobcat, "sfx_destroy_bobcat.ogg", Effect, Once, kGameSoundGroup)                     \
    X(kSFXDestroySnake, "sfx_destroy_snake.ogg", Effect, Once, kGameSoundGroup)                       \
    X(kSFXEnemySnake, "sfx_enemy_snake_loop.ogg", Effect, Once, kGameSoundGroup)                      \
    X(kSFXEnemySpearComplete, "sfx_enemy_spear_complete.ogg", Effect, Once, kGameSoundGroup)          \
    X(kSFXEnemySpearRetract, "sfx_enemy_spear_retract.ogg", Effect, Once, kGameSoundGroup)            \
    X(kSFXEnemySpearTip, "sfx_enemy_spear_tip.ogg", Effect, Once, kGameSoundGroup)                    \
    X(kSFXPlatformCrack, "sfx_platform_crack.ogg", Effect, Once, kGameSoundGroup)                     \
    X(kSFXPlatformFallFat, "sfx_platform_fall_fat.ogg", Effect, Once, kGameSoundGroup)                \
    X(kSFXPlatformFall, "sfx_platform_fall.ogg", Effect, Once, kGameSoundGroup)                       \
    X(kSFXPlatformIceLoop, "sfx_platform_ice_loop.ogg", Effect, Endless, kGameSoundGroup)             \
    X(kSFXBallRoll, "sfx_ball_roll.ogg", Effect, Endless, kGameSoundGroup)

#define SKYHOPPER_SOUND_GROUPS(X) X(kGeneralSoundGroup) X(kGameMusicGroup) X(kGameSoundGroup)

class VLAudioConfig : public vl::Object {
public:
    // Makes the records and groups and sets their globals.
    explicit VLAudioConfig(engine::App& app);
    std::string typeName() const override { return "VLAudioConfig"; }

#define SKYHOPPER_SOUND_GROUP_MEMBER(group) const vl::SoundGroupPtr group;
    SKYHOPPER_SOUND_GROUPS(SKYHOPPER_SOUND_GROUP_MEMBER)
#undef SKYHOPPER_SOUND_GROUP_MEMBER
#define SKYHOPPER_SOUND_RECORD_MEMBER(record, ...) const vl::SoundInfoPtr record;
    SKYHOPPER_SOUND_RECORDS(SKYHOPPER_SOUND_RECORD_MEMBER)
#undef SKYHOPPER_SOUND_RECORD_MEMBER

    struct Named {
        std::string_view name;
        vl::SoundInfoPtr sound;
        vl::SoundGroupPtr group;
    };
    // Every record with its name and group, in the table's order.
    const std::vector<Named>& records() const { return records_; }

private:
    std::vector<Named> records_;
};

}  // namespace game
