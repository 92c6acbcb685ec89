#pragma once
// VLAudio: the one sound service of the library (app.get<vl::VLAudio>(), the global `VLAudio`).
// It loads the sounds that sound-info records describe, plays them on the engine's audio
// channels with volume, pitch, loop count, fade-in and a minimum interval between plays, and
// remembers which channel plays which record, so that a record or a sound group can be paused,
// resumed, faded out or stopped. It keeps the player's music and effects switches in the
// settings, falls silent while a video advertisement plays and while the app is suspended,
// and reports switch changes to analytics.
//
// Sections: records, titles and groups · what the service needs of the settings store and
// analytics (AudioLinks) · the service.
//
// Identity: the service keys everything by the record's (or title's, or group's) identity, the
// shared pointer, and never copies a record. Titles are remembered without being kept alive.
//
// Channels: the channel map names the record the service started on each channel; an entry
// counts while the channel still holds that record's sound (a play that ended leaves a free
// channel behind, which no record plays). Stopping or starting a fade-out drops the entry.
//
// Minimum intervals: the last accepted time of each record and title is kept (keyed weakly); a
// first request always passes, however soon after the start. Platforms: on iOS (DeviceInfo's
// "iphone os") the service sets ambient mixing; on old Android ("android", OS major version
// below 5) effects with a `mediaAPIType` go through the engine's legacy media interface.
//
// Ownership: the service is an App-slot module object; its advertisement-signal callbacks and
// its suspend listener are ScopedConnection members, so they end with it.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Runtime.hpp"
#include "engine/Value.hpp"
#include "engine/audio/Audio.hpp"

namespace engine {
class App;
}

namespace vl {

// ---- records, titles and groups ----

// The fields of a sound-info record.
struct SoundFields {
    std::string file{};                        // the sound file among the resources (required)
    bool isBackground = false;                 // music: streamed, obeys the music switch; else an effect
    std::optional<int> loops{};                // repetitions passed with each play; -1 without end; none: once
    std::optional<double> duration{};          // play-time limit, ms
    std::vector<int> channel{};                // a channel, or candidates tried in order; none: any
    std::optional<double> fadein{};            // each new play rises from silence over this, ms
    std::optional<double> fadeout{};           // stopping the record fades it out over this, ms
    std::optional<double> minimumInterval{};   // a play this soon after the last accepted one is dropped, ms
    std::string mediaAPIType{};                // "", "sfx" or "sound": old Android's legacy media interface
    bool dontStopSoundWhenDisablingSfx = false;  // keeps playing when the effects switch goes off
    // A record read from a table: every field but `channel` (a number or a list, read apart).
    static void schema(Schema<SoundFields>& s);
};

// A sound-info record, owned by its caller. Its fields read by name (read-only).
class SoundInfo : public Object, public SoundFields {
public:
    explicit SoundInfo(SoundFields fields = {}) : SoundFields(std::move(fields)) {}
    std::string typeName() const override { return "soundInfo"; }
    VL_BOUND(SoundInfo);
};
using SoundInfoPtr = std::shared_ptr<SoundInfo>;

// A new record: vl::makeSound({.file = "assets/Sounds/x.ogg", .loops = -1}).
inline SoundInfoPtr makeSound(SoundFields fields) { return std::make_shared<SoundInfo>(std::move(fields)); }

// A list of records that stands in place of one: each play chooses a member, in order
// ("sequentialLoop", starting again after the last) or at random, never the member chosen last.
class SoundTitle : public Object {
public:
    SoundTitle(std::vector<SoundInfoPtr> members, std::string mode = "",
               std::optional<double> minimumInterval = std::nullopt)
        : members(std::move(members)), mode(std::move(mode)), minimumInterval(minimumInterval) {}
    std::string typeName() const override { return "soundTitle"; }
    std::vector<SoundInfoPtr> members;
    std::string mode;                       // "sequentialLoop"; anything else: at random
    std::optional<double> minimumInterval;  // applied to the title as a whole
};
using SoundTitlePtr = std::shared_ptr<SoundTitle>;

inline constexpr std::string_view kSequentialLoop = "sequentialLoop";

// A set of records loaded, paused, resumed, stopped and muted together (each record once, in
// the order added).
class SoundGroup : public Object {
public:
    SoundGroup() = default;
    SoundGroup(std::initializer_list<SoundInfoPtr> sounds);
    std::string typeName() const override { return "soundGroup"; }
    void add(SoundInfoPtr sound);
    bool contains(const SoundInfo* sound) const;
    const std::vector<SoundInfoPtr>& sounds() const { return sounds_; }

private:
    std::vector<SoundInfoPtr> sounds_;
};
using SoundGroupPtr = std::shared_ptr<SoundGroup>;

// ---- what the service needs of the settings store and analytics ----

// Settings keys of the service.
inline constexpr std::string_view kVLBgmEnabled = "kVLBgmEnabled";
inline constexpr std::string_view kVLSfxEnabled = "kVLSfxEnabled";
inline constexpr std::string_view kLogEventSettingsKey = "kLogEventSettingsKey";

// The settings store and the analytics facade as the service reaches them (an App slot, read
// once when the service is made): by default the App's VLSettingsFile (each write saved at
// once) and VLAnalytics; tests replace them before the service loads.
struct AudioLinks {
    // The settings store VLSettingsFile and the analytics facade VLAnalytics of the App.
    explicit AudioLinks(engine::App& app);
    // A stored value, or nothing when the key holds none.
    std::function<std::optional<Value>(std::string_view key)> readSetting;
    std::function<void(std::string_view key, const Value& value)> writeSetting;
    // An analytics event hit (category, action, label).
    std::function<void(std::string_view category, std::string_view action, std::string_view label)> sendEventHit;
    // An analytics event with its parameter record.
    std::function<void(std::string_view name, const Value& params)> logEvent;
};

// ---- the service ----

// What the stops and the channel operations report: the channels the engine counted, and
// false only for the stop of a title never played.
struct ChannelCount {
    int count = 0;
    bool ok = true;
};

class VLAudio : public Object {
public:
    // The module's load-time work: the settings and analytics links, the audio hit switch, on
    // iOS the ambient mixing and whether other audio plays, both switches for this run (two
    // hits), the advertisement and suspend listeners, the master volume 1.
    explicit VLAudio(engine::App& app);
    VLAudio(const VLAudio&) = delete;
    VLAudio& operator=(const VLAudio&) = delete;
    std::string typeName() const override { return "VLAudio"; }
    // The module's face: every operation below by its name, and the fields `isBgmEnabled`,
    // `isSfxEnabled`, `temporarilyDisabled` and `mutedGroups`. A sound argument is a record or
    // title object, or a record written as a table ({file, isBackground, loops, duration,
    // channel (a number or a list), fadein, fadeout, minimumInterval, mediaAPIType,
    // dontStopSoundWhenDisablingSfx}), which stands for one record as long as the table lives;
    // a group argument is a group object or a list of records. Where an operation gives two
    // results (a play's channel and source, a stop's count and flag), the face answers them as a
    // list of two.
    VL_BOUND(VLAudio);
    // The record a value stands for (nullptr for nil or another kind).
    SoundInfoPtr soundOf(const Value& value);
    SoundGroupPtr groupOf(const Value& value);

    // ---- switches ----
    // The switch for this run: the stored choice (absent: on), off when other audio played at
    // load; one "VL-Audio" hit; the stored choice is not changed.
    bool initEnableBgm();
    bool initEnableSfx();
    // Whether music, or effects, may play now (the switch, and no video advertisement).
    bool getEnableBgm() const;
    bool getEnableSfx() const;
    // Sets and stores a switch when it changes (or `force`): off stops the music (or the
    // effects); a hit and an analytics event. Turning it on starts no sound.
    void setEnableBgm(bool enabled, bool force = false);
    void setEnableSfx(bool enabled, bool force = false);
    // Sets and stores whether the "VL-Audio" hits are sent.
    void setAudioEventLog(bool enabled);

    // ---- playing ----
    // Plays a record: the channel and source ({0, 0} when no channel took it), or nothing when
    // the play was dropped (no record, the minimum interval, a switch, a muted group) or went
    // through the legacy media interface. Volume 1.4 sounds as 1. Music that plays already goes
    // on untouched, and the answer is its channel (its `onComplete` stays the first play's).
    std::optional<engine::PlayResult> playSound(const SoundInfoPtr& sound, double volume = 1, double pitch = 1,
                                                engine::AudioCompleteFn onComplete = {});
    // Plays a member of a title (the same results).
    std::optional<engine::PlayResult> playSound(const SoundTitlePtr& title, double volume = 1, double pitch = 1,
                                                engine::AudioCompleteFn onComplete = {});

    // ---- stopping, pausing, volume ----
    // Stops every channel that plays the record (or fades them out when it has `fadeout`), then
    // disposes the handle when `shouldDispose`, else rewinds it. Nothing for no record.
    std::optional<ChannelCount> stopSound(const SoundInfoPtr& sound, bool shouldDispose = false);
    // Stops the member chosen last and forgets the choice; {0, false} for a title never played.
    std::optional<ChannelCount> stopSound(const SoundTitlePtr& title, bool shouldDispose = false);
    // Fades the record's channels out over `timeMs` (they leave the channel map at once); with
    // none playing and `shouldDispose`, disposes the handle. {0, true}; nothing for no record.
    std::optional<ChannelCount> stopWithFadeOut(const SoundInfoPtr& sound, double timeMs, bool shouldDispose = false);
    void pauseSound(const SoundInfoPtr& sound);
    void resumeSound(const SoundInfoPtr& sound);
    // The volume of every channel that plays the record (capped by the volume it began with).
    void setSoundVolume(const SoundInfoPtr& sound, double volume);
    // Back to the start of the record's loaded sound.
    void rewindSound(const SoundInfoPtr& sound);

    // ---- groups ----
    void pauseGroup(const SoundGroupPtr& group);
    void resumeGroup(const SoundGroupPtr& group);
    void stopGroup(const SoundGroupPtr& group, bool shouldDispose = false);
    // Stops the group (unless `keepPlaying`) and mutes it: its records do not play.
    void muteGroup(const SoundGroupPtr& group, bool keepPlaying = false);
    void unmuteGroup(const SoundGroupPtr& group);
    bool isGroupMuted(const SoundGroupPtr& group) const;
    const std::vector<SoundGroupPtr>& mutedGroups() const { return mutedGroups_; }

    // ---- stopping by kind (loaded records only): the summed counts, the flags ANDed ----
    ChannelCount stopBgm(bool shouldDispose = false);
    // Effects without dontStopSoundWhenDisablingSfx.
    ChannelCount stopSfx(bool shouldDispose = false);
    ChannelCount stopAll(bool shouldDispose = false);

    // ---- loading ----
    // Nothing for no record.
    std::optional<bool> soundIsLoaded(const SoundInfoPtr& sound) const;
    // Loads a record (music as a stream, effects whole); the new handle, or nothing when it was
    // loaded already or is skipped. Raises vl::Error for a record without `file`.
    std::optional<engine::AudioHandle> loadSound(const SoundInfoPtr& sound);
    // A title cannot be loaded as such: a warning, nothing.
    std::optional<engine::AudioHandle> loadSound(const SoundTitlePtr& title);
    void loadSoundGroup(const SoundGroupPtr& group);

    // ---- channels: the summed engine counts (its -1 left out) and true ----
    ChannelCount stopChannels(std::span<const int> channels);
    ChannelCount pauseChannels(std::span<const int> channels);
    ChannelCount resumeChannels(std::span<const int> channels);
    // Every channel of the channel map.
    ChannelCount pauseAllChannels();
    ChannelCount resumeAllChannels();

    // ---- fields ----
    bool isBgmEnabled() const { return isBgmEnabled_; }
    bool isSfxEnabled() const { return isSfxEnabled_; }
    // True while a video advertisement plays.
    bool temporarilyDisabled() const { return temporarilyDisabled_; }
    // The record the service started on a channel, while the channel still plays it.
    SoundInfoPtr soundOn(int channel) const;

private:
    struct Loaded {
        SoundInfoPtr sound;
        engine::AudioHandle handle;
    };
    const Loaded* loadedOf(const SoundInfo* sound) const;
    // Channels in channel order, at most every channel once: kept in place, so that finding
    // the channels to stop, pause or fade takes no heap room.
    class ChannelList {
    public:
        void push_back(int channel) { channels_[size_++] = channel; }
        const int* begin() const { return channels_.data(); }
        const int* end() const { return channels_.data() + size_; }
        bool empty() const { return size_ == 0; }
        operator std::span<const int>() const { return {channels_.data(), size_}; }

    private:
        std::array<int, engine::Audio::kChannels> channels_{};
        std::size_t size_ = 0;
    };
    // The channels of the channel map that play the record, in channel order.
    ChannelList channelsOf(const SoundInfo* sound) const;
    // The channel map's entries present, in channel order.
    ChannelList mappedChannels() const;
    // The channel map's entry of a channel (1..kChannels; nullptr for any other number).
    SoundInfoPtr* entryOf(int channel);
    const SoundInfoPtr* entryOf(int channel) const;
    // The channels of the map the engine reports as playing.
    std::vector<int> playingChannels() const;
    bool acceptedByInterval(const std::shared_ptr<Object>& key, const std::optional<double>& interval);
    std::optional<engine::PlayResult> playRecord(const SoundInfoPtr& sound, double volume, double pitch,
                                                 engine::AudioCompleteFn onComplete);
    bool usesLegacyMedia(const SoundInfo& sound) const;
    void dispose(const SoundInfo* sound);
    void forget(int channel) {
        if (SoundInfoPtr* entry = entryOf(channel)) entry->reset();
    }
    template <class Op>
    ChannelCount onChannels(std::span<const int> channels, Op op);
    ChannelCount stopKind(bool shouldDispose, const std::function<bool(const SoundInfo&)>& which);
    // One of the two switches: its flag, what turning it off stops, its key, hits and event.
    struct Switch {
        bool VLAudio::*flag;
        ChannelCount (VLAudio::*stop)(bool shouldDispose);
        std::string_view key, atStart, changed, event, param;
    };
    static const Switch kMusic, kEffects;
    bool initSwitch(const Switch& which);
    void setSwitch(const Switch& which, bool enabled, bool force);
    void hit(std::string_view action, bool enabled);
    void warn(std::string_view text) const;

    engine::App& app_;
    engine::Audio& audio_;
    AudioLinks links_;
    std::vector<Loaded> loaded_;  // in loading order
    // The channel map: the record started on channel n at n - 1, empty where none is. Every
    // channel has its place, so that playing takes no heap room.
    std::array<SoundInfoPtr, engine::Audio::kChannels> channelMap_;
    std::map<std::weak_ptr<SoundTitle>, std::size_t, std::owner_less<>> lastIndex_;
    std::map<std::weak_ptr<Object>, double, std::owner_less<>> lastAccepted_;
    bool isBgmEnabled_ = true, isSfxEnabled_ = true;
    bool temporarilyDisabled_ = false;
    std::vector<SoundGroupPtr> mutedGroups_;
    bool otherAudioPlaying_ = false;
    bool audioHits_ = true;
    std::vector<int> adPaused_, suspendPaused_;
    // The records and groups made for tables, while the tables live.
    std::map<std::weak_ptr<Table>, SoundInfoPtr, std::owner_less<>> tableSounds_;
    std::map<std::weak_ptr<Table>, SoundGroupPtr, std::owner_less<>> tableGroups_;
    engine::ScopedConnection adStarts_, adStops_;  // the ads' video signals
    engine::ScopedConnection onSystem_;            // suspend and resume
};

}  // namespace vl
