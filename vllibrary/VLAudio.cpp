/*
 * Plays and controls the app's music and effects on the channels of engine::Audio, subject to two
 * saved switches, muted groups and minimum intervals. Play requests end in playRecord, which
 * checks the switches and mutes, loads the sound if needed, finds a channel and notes the sound in
 * channelMap_. Stopping, pausing and volume go the other way, from a sound to its channels through
 * loaded_ and channelMap_. Sounds are recognised by object address, so soundOf and groupOf give
 * the same script table the same object each time.
 */
#include "vllibrary/VLAudio.hpp"

#include <algorithm>
#include <cctype>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace vl {

namespace {

constexpr std::string_view kHitCategory = "VL-Audio";

// The first run of digits of an OS version text as a number; 0 when it has none.
int majorVersion(std::string_view version) {
    // The cast is required because std::isdigit is undefined for negative char values.
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    auto first = std::find_if(version.begin(), version.end(), digit);
    int major = 0;
    // Stops at the first character that is no digit: "4.4.2" gives 4 and "12" gives 12.
    for (auto it = first; it != version.end() && digit(*it); ++it) major = major * 10 + (*it - '0');
    return major;
}

}  // namespace

// ---- records, titles and groups ----

SoundGroup::SoundGroup(std::initializer_list<SoundInfoPtr> sounds) {
    for (const auto& s : sounds) add(s);
}

void SoundGroup::add(SoundInfoPtr sound) {
    // Null and repeated sounds are dropped, so code walking a group can use its members without a
    // null check and handles each one once.
    if (sound && !contains(sound.get())) sounds_.push_back(std::move(sound));
}

bool SoundGroup::contains(const SoundInfo* sound) const {
    return std::any_of(sounds_.begin(), sounds_.end(), [&](const SoundInfoPtr& s) { return s.get() == sound; });
}

// ---- links ----

AudioLinks::AudioLinks(engine::App& app) {
    // The lambdas outlive this constructor, so they copy a pointer to the app instead of referring
    // to the parameter. Each looks up its service when called, not when the links are made.
    engine::App* a = &app;
    readSetting = [a](std::string_view key) -> std::optional<Value> {
        Value v = a->get<VLSettingsFile>().read(key);
        // Keeps "nothing stored" apart from a stored false; initSwitch treats the first as on and
        // the second as off.
        if (v.isNil()) return std::nullopt;
        return v;
    };
    writeSetting = [a](std::string_view key, const Value& value) { a->get<VLSettingsFile>().write(key, value); };
    sendEventHit = [a](std::string_view category, std::string_view action, std::string_view label) {
        a->get<VLAnalytics>().sendEventHit(std::string(category), std::string(action), std::string(label), std::nullopt);
    };
    logEvent = [a](std::string_view name, const Value& params) { a->get<VLAnalytics>().logEvent(std::string(name), params); };
}

// ---- the service ----

VLAudio::VLAudio(engine::App& app)
    : app_(app), audio_(app.get<engine::Audio>()), links_(app.get<AudioLinks>()) {
    // Has to be read before the two switches are initialised, since each of them sends a hit that
    // depends on this flag.
    if (auto stored = links_.readSetting(kLogEventSettingsKey)) audioHits_ = stored->truthy();
    if (app_.get<engine::DeviceInfo>().facts().platformName == "iphone os") {
        audio_.setAmbientMixing(true);
        // Also has to precede the switches: initSwitch keeps both off when another app's audio is
        // already playing.
        otherAudioPlaying_ = audio_.isOtherAudioPlaying();
    }
    initEnableBgm();
    initEnableSfx();

    // Silence during video ads; the registrations end with the service.
    auto centre = defaultNotificationCentre(app_);
    // The flag makes getEnableBgm and getEnableSfx answer false, so playRecord refuses new sounds
    // during the ad, while the user's saved switches are untouched. Only channels playing at this
    // moment are remembered, so the end of the ad resumes those and not others the app had paused
    // itself.
    adStarts_ = centre->registerCallback(Signal(kVLAdsWillStartVideo), Value(Function([this](const Args&) {
        temporarilyDisabled_ = true;
        adPaused_ = playingChannels();
        pauseChannels(adPaused_);
        return Value();
    })));
    adStops_ = centre->registerCallback(Signal(kVLAdsDidStopVideo), Value(Function([this](const Args&) {
        temporarilyDisabled_ = false;
        resumeChannels(adPaused_);
        adPaused_.clear();
        return Value();
    })));

    // Suspending keeps its own channel list, so a suspend in the middle of an ad doesn't overwrite
    // the list that the ad's end needs.
    onSystem_ = app_.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        const std::string& type = event.type;
        if (type == "applicationSuspend") {
            suspendPaused_ = playingChannels();
            pauseChannels(suspendPaused_);
        } else if (type == "applicationResume") {
            resumeChannels(suspendPaused_);
            suspendPaused_.clear();
        }
        return false;
    });
    audio_.setMasterVolume(1);
}

void VLAudio::warn(std::string_view text) const { app_.console().print(text); }

// ---- switches ----

void VLAudio::hit(std::string_view action, bool enabled) {
    // setAudioEventLog governs these hits only; the logEvent call in setSwitch goes out regardless
    // of it.
    if (audioHits_ && links_.sendEventHit) links_.sendEventHit(kHitCategory, action, enabled ? "Enabled" : "Disabled");
}

bool VLAudio::initSwitch(const Switch& which) {
    bool& target = this->*which.flag;
    auto stored = links_.readSetting(which.key);
    // Nothing stored gives on, and a stored false gives off. A stored true still gives off while
    // other audio plays, but that result is not written back, so the user's choice is kept for the
    // next start.
    target = (!stored || stored->truthy()) && !otherAudioPlaying_;
    hit(which.atStart, target);
    return target;
}

bool VLAudio::initEnableBgm() { return initSwitch(kMusic); }
bool VLAudio::initEnableSfx() { return initSwitch(kEffects); }

// Two conditions are combined here so that an ad can silence everything without changing the
// switch itself.
bool VLAudio::getEnableBgm() const { return isBgmEnabled_ && !temporarilyDisabled_; }
bool VLAudio::getEnableSfx() const { return isSfxEnabled_ && !temporarilyDisabled_; }

void VLAudio::setSwitch(const Switch& which, bool enabled, bool force) {
    bool& target = this->*which.flag;
    // The flag and the stored setting can differ, for example when other audio kept a switch off
    // at the start. In that case only `force` gets an equal value written and reported.
    if (enabled == target && !force) return;
    target = enabled;
    if (links_.writeSetting) links_.writeSetting(which.key, Value(enabled));
    // Stops the kind without disposing, so its sounds remain loaded and can play at once when the
    // switch comes back. Switching on starts nothing by itself.
    if (!enabled) (this->*which.stop)(false);
    hit(which.changed, enabled);
    if (links_.logEvent) links_.logEvent(which.event, Value::record({{Value(which.param), Value(enabled)}}));
}

// Each record ties a flag to its stop method, its setting key and its reporting names, which lets
// initSwitch and setSwitch serve music and effects with the same code. The values are positional
// and must follow the field order of Switch.
const VLAudio::Switch VLAudio::kMusic{&VLAudio::isBgmEnabled_, &VLAudio::stopBgm, kVLBgmEnabled,
                                      "BGM on Session Start", "BGM State changed", "vl_change_bgm", "vl_bgm"};
const VLAudio::Switch VLAudio::kEffects{&VLAudio::isSfxEnabled_, &VLAudio::stopSfx, kVLSfxEnabled,
                                        "SFX on Session Start", "SFX State changed", "vl_change_sfx", "vl_sfx"};

void VLAudio::setEnableBgm(bool enabled, bool force) { setSwitch(kMusic, enabled, force); }
void VLAudio::setEnableSfx(bool enabled, bool force) { setSwitch(kEffects, enabled, force); }

void VLAudio::setAudioEventLog(bool enabled) {
    audioHits_ = enabled;
    if (links_.writeSetting) links_.writeSetting(kLogEventSettingsKey, Value(enabled));
}

// ---- playing ----

bool VLAudio::usesLegacyMedia(const SoundInfo& sound) const {
    // Background sounds and sounds without a mediaAPIType use the normal channels on every device.
    if (sound.isBackground || sound.mediaAPIType.empty()) return false;
    const auto& facts = app_.get<engine::DeviceInfo>().facts();
    // Android "4.4.4" gives 4 and takes the legacy route, while "5.0" does not. A version text
    // without digits counts as 0 and is therefore legacy as well.
    return facts.platformName == "android" && majorVersion(facts.osVersion) < 5;
}

// The key may be a sound or a title, and each has its own clock. A refused request leaves the time
// alone, so a rapid series of requests cannot keep pushing the next accepted one back.
bool VLAudio::acceptedByInterval(const std::shared_ptr<Object>& key, const std::optional<double>& interval) {
    if (!interval) return true;
    const double now = app_.runtime().now();
    auto it = lastAccepted_.find(key);
    // A first request always plays, however soon after the start of the app it comes.
    if (it != lastAccepted_.end() && now - it->second <= *interval) return false;
    // Noted before the switches and mutes are checked, so a request that playRecord then turns
    // down still starts the interval.
    lastAccepted_[key] = now;
    return true;
}

std::optional<engine::PlayResult> VLAudio::playSound(const SoundInfoPtr& sound, double volume, double pitch,
                                                     engine::AudioCompleteFn onComplete) {
    // Null is passed on so that playRecord gives the one warning for it.
    if (!sound) return playRecord(nullptr, volume, pitch, std::move(onComplete));
    if (!acceptedByInterval(sound, sound->minimumInterval)) return std::nullopt;
    return playRecord(sound, volume, pitch, std::move(onComplete));
}

std::optional<engine::PlayResult> VLAudio::playSound(const SoundTitlePtr& title, double volume, double pitch,
                                                     engine::AudioCompleteFn onComplete) {
    if (!title) return playRecord(nullptr, volume, pitch, std::move(onComplete));
    if (!acceptedByInterval(title, title->minimumInterval)) return std::nullopt;
    const std::size_t n = title->members.size();
    if (n == 0) return std::nullopt;
    auto last = lastIndex_.find(title);
    if (last != lastIndex_.end()) {
        // Indexes in lastIndex_ count from 1, hence the subtraction. If the member chosen last is
        // background music with a negative loop count, it is asked for again instead of moving to
        // another one, so repeated requests don't layer new music over it. This path also applies
        // the member's own minimumInterval, which the normal path below does not.
        const SoundInfoPtr& member = title->members[last->second - 1];
        if (member && member->isBackground && member->loops.value_or(0) < 0)
            return playSound(member, volume, pitch, std::move(onComplete));
    }
    std::size_t index = 1;
    if (title->mode == kSequentialLoop) {
        // With three members the choices run 1, 2, 3, 1: a last index of 3 gives 3 % 3 + 1 = 1,
        // and a title without a last index begins at 1.
        index = (last == lastIndex_.end() ? 0 : last->second) % n + 1;
    } else if (n > 1) {
        // Any member but the one chosen last (a first choice counts as chosen last).
        const std::size_t previous = last != lastIndex_.end() ? last->second
                                                               : static_cast<std::size_t>(app_.random().integer(1, n));
        // Draws from one number fewer and steps over the previous choice. With four members and
        // previous 2, a draw of 1 stays 1, while 2 and 3 become 3 and 4. A title with a single
        // member skips this and keeps index 1.
        index = static_cast<std::size_t>(app_.random().integer(1, n - 1));
        if (index >= previous) ++index;
    }
    // Recorded before playing, so a title moves on even when playRecord refuses the sound.
    lastIndex_[title] = index;
    return playRecord(title->members[index - 1], volume, pitch, std::move(onComplete));
}

// The result has three forms. No value means the sound was refused or went to the legacy player,
// an empty PlayResult means that no channel took it, and a filled one names the channel and source
// in use.
std::optional<engine::PlayResult> VLAudio::playRecord(const SoundInfoPtr& sound, double volume, double pitch,
                                                      engine::AudioCompleteFn onComplete) {
    if (!sound) {
        warn("WARNING : VLAudio : playSound - soundInfo is nil!");
        if (configVL(app_).debug) warn("stack traceback:\n\t[C++]: in VLAudio:playSound");
        return std::nullopt;
    }
    if (sound->isBackground ? !getEnableBgm() : !getEnableSfx()) return std::nullopt;
    // Membership is looked up at each play, so a sound added to a group that is already muted is
    // silenced too.
    for (const auto& group : mutedGroups_)
        if (group->contains(sound.get())) return std::nullopt;

    // This points into loaded_ and is valid only until that vector changes, which is why it is
    // looked up again after loadSound.
    const Loaded* loaded = loadedOf(sound.get());
    // The "sound" type is left out because the legacy player takes it by file name and loadSound
    // keeps no record of it on that route.
    if (!loaded && sound->mediaAPIType != "sound") {
        warn("WARNING : VLAudio : playSound - playing sound was not loaded (will load sound file: '" + sound->file +
             "')");
        loadSound(sound);
        loaded = loadedOf(sound.get());
    }
    const engine::AudioHandle handle = loaded ? loaded->handle : engine::AudioHandle{};
    // Placed after the switch and mute checks so that legacy sounds obey them as well. This route
    // has no channel to report and uses neither volume, pitch nor onComplete.
    if (usesLegacyMedia(*sound)) {
        if (sound->mediaAPIType == "sound")
            audio_.playMediaSound(sound->file);
        else
            audio_.playEventSound(handle);
        return std::nullopt;
    }

    // Music that plays already goes on as it plays (a stream has one channel at a time): asking
    // for it again is no failure, and the answer is the channel it plays on.
    if (sound->isBackground)
        for (int channel : channelsOf(sound.get()))
            if (audio_.handleOn(channel) == handle && audio_.isChannelPlaying(channel))
                return engine::PlayResult{channel, audio_.sourceOf(channel)};

    engine::PlayOptions options;
    options.loops = sound->loops.value_or(0);
    options.durationMs = sound->duration;
    options.onComplete = std::move(onComplete);
    engine::PlayResult played;
    if (sound->channel.size() > 1) {
        for (int candidate : sound->channel) {
            // Each attempt gets its own copy, since play consumes the options together with the
            // completion callback, and the next candidate still needs them.
            engine::PlayOptions attempt = options;
            attempt.channel = candidate;
            played = audio_.play(handle, std::move(attempt));
            if (played) break;
        }
    } else {
        // A single listed channel is asked for directly and an empty list passes 0. The code after
        // this reads the channel from the result, not from the request.
        options.channel = sound->channel.empty() ? 0 : sound->channel.front();
        played = audio_.play(handle, std::move(options));
    }
    if (!played) {
        warn("WARNING: VLAudio : playSound - Failed on engine::Audio::play: no channel took '" + sound->file + "'");
        return engine::PlayResult{};
    }
    // channelsOf finds a sound through this entry; without it the sound could not be stopped,
    // paused or resumed by its record.
    if (SoundInfoPtr* entry = entryOf(played.channel)) *entry = sound;
    audio_.setVolume(played.channel, volume);
    audio_.setMaxVolume(played.channel, volume);
    audio_.setPitch(played.source, pitch);
    if (sound->fadein) {
        // The volume drops to 0 before the fade begins, so the sound rises from silence instead of
        // starting loud.
        audio_.setVolume(played.channel, 0);
        audio_.fade(played.channel, *sound->fadein, 1);
    }
    return played;
}

// ---- stopping, pausing, volume ----

std::optional<ChannelCount> VLAudio::stopSound(const SoundInfoPtr& sound, bool shouldDispose) {
    if (!sound) {
        warn("VLAudio : WARNING : Trying to stop nil sound");
        return std::nullopt;
    }
    if (usesLegacyMedia(*sound)) {
        if (sound->mediaAPIType == "sound") audio_.stopMediaSound();
        // Legacy sounds have no channels to count, so the answer is a fixed one.
        return ChannelCount{1, true};
    }
    if (sound->fadeout) return stopWithFadeOut(sound, *sound->fadeout, shouldDispose);
    // The channels have to be found before dispose runs, because channelsOf returns nothing for a
    // sound that is no longer loaded.
    ChannelCount stopped = stopChannels(channelsOf(sound.get()));
    if (shouldDispose)
        dispose(sound.get());
    else if (const Loaded* l = loadedOf(sound.get()))
        audio_.rewind(l->handle);
    return stopped;
}

std::optional<ChannelCount> VLAudio::stopSound(const SoundTitlePtr& title, bool shouldDispose) {
    if (!title) return stopSound(SoundInfoPtr{}, shouldDispose);
    auto last = lastIndex_.find(title);
    // A title that hasn't played, or was stopped already, has no current member, so there is
    // nothing to stop.
    if (last == lastIndex_.end()) return ChannelCount{0, false};
    // The member is read before the erase, which invalidates the iterator. Forgetting the index
    // also makes a sequential title begin again at 1 and frees a title held by looping music to
    // choose anew.
    SoundInfoPtr member = title->members[last->second - 1];
    lastIndex_.erase(last);
    return stopSound(member, shouldDispose);
}

std::optional<ChannelCount> VLAudio::stopWithFadeOut(const SoundInfoPtr& sound, double timeMs, bool shouldDispose) {
    if (!sound) {
        warn("VLAudio : WARNING : Trying to stop nil sound");
        return std::nullopt;
    }
    if (usesLegacyMedia(*sound)) {
        if (sound->mediaAPIType == "sound") audio_.stopMediaSound();
        return std::nullopt;
    }
    const ChannelList channels = channelsOf(sound.get());
    for (int channel : channels) {
        audio_.fadeOut(channel, timeMs);
        forget(channel);
    }
    // Disposing now would take the sound away from under a running fade, so it happens only when
    // no channel holds the sound. While channels are fading, the sound stays loaded.
    if (channels.empty() && shouldDispose) dispose(sound.get());
    // The count is 0 even when channels are fading, so such sounds add nothing to the total in
    // stopKind.
    return ChannelCount{0, true};
}

void VLAudio::pauseSound(const SoundInfoPtr& sound) {
    if (!sound) return warn("VLAudio : WARNING : Trying to pause nil sound");
    pauseChannels(channelsOf(sound.get()));
}

void VLAudio::resumeSound(const SoundInfoPtr& sound) {
    if (!sound) return warn("VLAudio : WARNING : Trying to resume nil sound");
    resumeChannels(channelsOf(sound.get()));
}

void VLAudio::setSoundVolume(const SoundInfoPtr& sound, double volume) {
    if (!sound) return warn("VLAudio : WARNING : Trying to set volume of nil sound");
    // Affects only the channels the sound holds now; the next play sets the volume it is given.
    for (int channel : channelsOf(sound.get())) audio_.setVolume(channel, volume);
}

void VLAudio::rewindSound(const SoundInfoPtr& sound) {
    // Null and sounds that aren't loaded are passed over without a warning, unlike in the
    // neighbouring methods.
    if (const Loaded* l = sound ? loadedOf(sound.get()) : nullptr) audio_.rewind(l->handle);
}

// ---- groups ----

void VLAudio::pauseGroup(const SoundGroupPtr& group) {
    if (!group) return warn("WARNING : VLAudio : Trying to pause nil Sound Group");
    for (const auto& s : group->sounds()) pauseSound(s);
}

void VLAudio::resumeGroup(const SoundGroupPtr& group) {
    if (!group) return warn("WARNING : VLAudio : Trying to resume nil Sound Group");
    for (const auto& s : group->sounds()) resumeSound(s);
}

void VLAudio::stopGroup(const SoundGroupPtr& group, bool shouldDispose) {
    if (!group) return warn("WARNING : VLAudio : Trying to stop nil Sound Group");
    for (const auto& s : group->sounds()) stopSound(s, shouldDispose);
}

void VLAudio::muteGroup(const SoundGroupPtr& group, bool keepPlaying) {
    if (!group) return warn("VLAudio : WARNING : Trying to mute nil sound group");
    // Muting alone blocks only new plays, so what is already sounding has to be stopped here
    // unless the caller wants it to finish.
    if (!keepPlaying) stopGroup(group, false);
    if (!isGroupMuted(group)) mutedGroups_.push_back(group);
}

void VLAudio::unmuteGroup(const SoundGroupPtr& group) {
    if (!group) return warn("VLAudio : WARNING : Trying to unmute nil sound group");
    // A sound that also belongs to another muted group stays silent until that group is unmuted
    // too.
    std::erase(mutedGroups_, group);
}

bool VLAudio::isGroupMuted(const SoundGroupPtr& group) const {
    if (!group) {
        warn("VLAudio : WARNING : Trying to check if nil sound group is mute");
        return false;
    }
    // Groups are compared by address, so two groups holding the same sounds are muted separately.
    return std::find(mutedGroups_.begin(), mutedGroups_.end(), group) != mutedGroups_.end();
}

// ---- stopping by kind ----

ChannelCount VLAudio::stopKind(bool shouldDispose, const std::function<bool(const SoundInfo&)>& which) {
    // Counts are added up, and a single stop that reports false makes the whole result false.
    ChannelCount total;
    // A disposing stop forgets the record: walk a copy.
    const std::vector<Loaded> loaded = loaded_;
    // The copied entries hold shared pointers, so a sound stays alive through its own stop even if
    // disposing removes it from loaded_.
    for (const auto& l : loaded) {
        if (!which(*l.sound)) continue;
        ChannelCount c = stopSound(l.sound, shouldDispose).value_or(ChannelCount{});
        total.count += c.count;
        total.ok = total.ok && c.ok;
    }
    return total;
}

ChannelCount VLAudio::stopBgm(bool shouldDispose) {
    return stopKind(shouldDispose, [](const SoundInfo& s) { return s.isBackground; });
}

ChannelCount VLAudio::stopSfx(bool shouldDispose) {
    // Effects marked dontStopSoundWhenDisablingSfx play on when the effects switch goes off;
    // stopAll still stops them.
    return stopKind(shouldDispose, [](const SoundInfo& s) { return !s.isBackground && !s.dontStopSoundWhenDisablingSfx; });
}

ChannelCount VLAudio::stopAll(bool shouldDispose) {
    return stopKind(shouldDispose, [](const SoundInfo&) { return true; });
}

// ---- loading ----

const VLAudio::Loaded* VLAudio::loadedOf(const SoundInfo* sound) const {
    // The pointer returned goes into loaded_, so don't keep it across a load or a dispose.
    auto it = std::find_if(loaded_.begin(), loaded_.end(), [&](const Loaded& l) { return l.sound.get() == sound; });
    return it == loaded_.end() ? nullptr : &*it;
}

// No value means there was no sound to check, which differs from a definite false.
std::optional<bool> VLAudio::soundIsLoaded(const SoundInfoPtr& sound) const {
    if (!sound) {
        warn("VLAudio : WARNING : Trying to check if nil sound is loaded");
        return std::nullopt;
    }
    return loadedOf(sound.get()) != nullptr;
}

std::optional<engine::AudioHandle> VLAudio::loadSound(const SoundInfoPtr& sound) {
    if (!sound) {
        warn("VLAudio : WARNING : Trying to load nil sound");
        return std::nullopt;
    }
    // A repeated load gives no value rather than the existing handle, so callers that need the
    // handle look it up with loadedOf.
    if (loadedOf(sound.get())) return std::nullopt;
    // playRecord loads on demand, so playing a record without a file can raise this error too.
    if (sound->file.empty()) throw Error("ERROR : VLAudio : loadSound - sound.file not found!");
    engine::AudioHandle handle;
    if (sound->isBackground) {
        handle = audio_.loadStream(sound->file);
    } else if (usesLegacyMedia(*sound)) {
        // There is nothing to load ahead for this type: the empty handle is returned and no entry
        // is made in loaded_.
        if (sound->mediaAPIType == "sound") return handle;
        warn("VLAudio : loading sound with old media api : " + sound->file);
        handle = audio_.loadEventSound(sound->file);
    } else {
        handle = audio_.loadSound(sound->file);
    }
    // Only a valid handle is recorded, so a failed load can be tried again later.
    if (handle) loaded_.push_back({sound, handle});
    return handle;
}

std::optional<engine::AudioHandle> VLAudio::loadSound(const SoundTitlePtr& title) {
    if (!title) return loadSound(SoundInfoPtr{});
    // Titles are not loaded ahead; playRecord loads the chosen member when it first plays.
    warn("VLAudio : WARNING : Trying to load an array of sounds, skipped.");
    return std::nullopt;
}

void VLAudio::loadSoundGroup(const SoundGroupPtr& group) {
    if (!group) return warn("WARNING : VLAudio : Trying to load nil Sound Group");
    for (const auto& s : group->sounds()) loadSound(s);
}

void VLAudio::dispose(const SoundInfo* sound) {
    auto it = std::find_if(loaded_.begin(), loaded_.end(), [&](const Loaded& l) { return l.sound.get() == sound; });
    if (it == loaded_.end()) return;
    // The handle is released before the erase, since `it` is invalid afterwards. From then on
    // `sound` is only compared, not read, because the erased entry may have held its last
    // reference.
    audio_.dispose(it->handle);
    loaded_.erase(it);
    // Clearing these entries keeps mappedChannels from listing channels for a sound that is gone.
    for (SoundInfoPtr& entry : channelMap_)
        if (entry.get() == sound) entry.reset();
}

// ---- channels ----

SoundInfoPtr* VLAudio::entryOf(int channel) {
    // Channels count from 1, so channel 1 uses slot 0. Numbers outside 1 to kChannels, including
    // 0, give null.
    if (channel < 1 || channel > engine::Audio::kChannels) return nullptr;
    return &channelMap_[static_cast<std::size_t>(channel - 1)];
}

// The cast is harmless because the other overload changes nothing, and the result is const again.
const SoundInfoPtr* VLAudio::entryOf(int channel) const { return const_cast<VLAudio*>(this)->entryOf(channel); }

VLAudio::ChannelList VLAudio::channelsOf(const SoundInfo* sound) const {
    ChannelList out;
    const Loaded* loaded = loadedOf(sound);
    if (!loaded) return out;
    // Both sides must agree: channelMap_ says what this service started there, and handleOn says
    // what the engine holds now. The map entry can be out of date once a channel carries something
    // else, and without the second test a stop could hit the wrong sound.
    for (int channel = 1; channel <= engine::Audio::kChannels; ++channel)
        if (entryOf(channel)->get() == sound && audio_.handleOn(channel) == loaded->handle) out.push_back(channel);
    return out;
}

// Lists channels by the map alone, without asking the engine, so a channel whose sound has ended
// can still be included.
VLAudio::ChannelList VLAudio::mappedChannels() const {
    ChannelList out;
    for (int channel = 1; channel <= engine::Audio::kChannels; ++channel)
        if (*entryOf(channel)) out.push_back(channel);
    return out;
}

SoundInfoPtr VLAudio::soundOn(int channel) const {
    const SoundInfoPtr* entry = entryOf(channel);
    if (!entry || !*entry) return nullptr;
    const Loaded* loaded = loadedOf(entry->get());
    // Applies the test of channelsOf starting from the channel, and answers null if the engine
    // holds another handle there.
    return loaded && audio_.handleOn(channel) == loaded->handle ? *entry : nullptr;
}

// Gives the ad and suspend handlers the list of what they must later resume.
std::vector<int> VLAudio::playingChannels() const {
    std::vector<int> out;
    for (int channel : mappedChannels())
        if (soundOn(channel) && audio_.isChannelPlaying(channel)) out.push_back(channel);
    return out;
}

template <class Op>
ChannelCount VLAudio::onChannels(std::span<const int> channels, Op op) {
    ChannelCount total;
    for (int channel : channels) {
        const int n = op(channel);
        // A result of -1 is left out of the sum: channels answering 1, -1 and 1 give 2, not 1.
        if (n != -1) total.count += n;
    }
    return total;
}

ChannelCount VLAudio::stopChannels(std::span<const int> channels) {
    return onChannels(channels, [this](int channel) {
        const int n = audio_.stop(channel);
        forget(channel);
        return n;
    });
}

ChannelCount VLAudio::pauseChannels(std::span<const int> channels) {
    return onChannels(channels, [this](int channel) { return audio_.pause(channel); });
}

ChannelCount VLAudio::resumeChannels(std::span<const int> channels) {
    return onChannels(channels, [this](int channel) { return audio_.resume(channel); });
}

// Covers only channels in the map, so audio started elsewhere is left alone. The matching resume
// also wakes channels that were paused one by one before.
ChannelCount VLAudio::pauseAllChannels() { return pauseChannels(mappedChannels()); }
ChannelCount VLAudio::resumeAllChannels() { return resumeChannels(mappedChannels()); }

// ---- the module's face ----

void SoundFields::schema(Schema<SoundFields>& s) {
    using F = SoundFields;
    // `channel` is missing here because a script may give either a number or a list; soundOf reads
    // it separately.
    s.field("file", &F::file)
        .field("isBackground", &F::isBackground)
        .field("loops", &F::loops)
        .field("duration", &F::duration)
        .field("fadein", &F::fadein)
        .field("fadeout", &F::fadeout)
        .field("minimumInterval", &F::minimumInterval)
        .field("mediaAPIType", &F::mediaAPIType)
        .field("dontStopSoundWhenDisablingSfx", &F::dontStopSoundWhenDisablingSfx);
}

void SoundInfo::bind(Binder<SoundInfo>& b) {
    using S = SoundInfo;
    // Scripts get getters only. `channel` reads back as a list even if the record gave a single
    // number.
    b.name("soundInfo")
        .property("file", [](const S& s) { return s.file; })
        .property("isBackground", [](const S& s) { return s.isBackground; })
        .property("loops", [](const S& s) { return s.loops; })
        .property("duration", [](const S& s) { return s.duration; })
        .property("channel", [](const S& s) { return s.channel; })
        .property("fadein", [](const S& s) { return s.fadein; })
        .property("fadeout", [](const S& s) { return s.fadeout; })
        .property("minimumInterval", [](const S& s) { return s.minimumInterval; })
        .property("mediaAPIType", [](const S& s) { return s.mediaAPIType; })
        .property("dontStopSoundWhenDisablingSfx", [](const S& s) { return s.dontStopSoundWhenDisablingSfx; });
}

namespace {
template <class Map>
void forgetGoneTables(Map& map) {
    // The keys are weak so that these caches don't keep script tables alive; entries whose table
    // has gone are swept out here.
    std::erase_if(map, [](const auto& entry) { return entry.first.expired(); });
}
}  // namespace

SoundInfoPtr VLAudio::soundOf(const Value& value) {
    if (!value.isTable()) return objectOf<SoundInfo>(value);
    forgetGoneTables(tableSounds_);
    // One table maps to one SoundInfo for as long as it lives. Loading, channels, mutes and
    // intervals go by that object's address, so a new object at each call would make a playing
    // sound impossible to find. The fields are read only the first time, and later edits of the
    // table have no effect.
    auto& sound = tableSounds_[std::weak_ptr<Table>(value.asTable())];
    if (!sound) {
        const Where where{&app_.console(), "VLAudio", "soundInfo"};
        sound = makeSound(fromValue<SoundFields>(value, where));
        const Value channel = value.get("channel");
        // A channel of 3 becomes the list {3}, a list is taken as it is, and a missing one leaves
        // the list empty.
        if (channel.isNumber())
            sound->channel = {fromValue<int>(channel, where, "field 'channel'")};
        else if (!channel.isNil())
            sound->channel = fromValue<std::vector<int>>(channel, where, "field 'channel'");
    }
    return sound;
}

SoundGroupPtr VLAudio::groupOf(const Value& value) {
    if (!value.isTable()) return objectOf<SoundGroup>(value);
    forgetGoneTables(tableGroups_);
    // The reference stays valid through the loop below because soundOf changes tableSounds_, not
    // this map. Keeping one group per table is what lets unmuteGroup and isGroupMuted recognise a
    // group that was muted earlier.
    auto& group = tableGroups_[std::weak_ptr<Table>(value.asTable())];
    if (!group) group = std::make_shared<SoundGroup>();
    // Records added to the list since the last call join the group.
    for (const auto& item : value.asTable()->array()) group->add(soundOf(item));
    return group;
}

namespace {
// Scripts receive the count and the success flag as a two-element array, or nil when there is no
// count.
Value countOf(const ChannelCount& c) { return Value::array({Value(c.count), Value(c.ok)}); }
Value countOf(const std::optional<ChannelCount>& c) { return c ? countOf(*c) : Value(); }

engine::AudioCompleteFn completionOf(const Value& f) {
    if (!f.isFunction()) return {};
    // The script function is captured by value, so it stays available until the sound completes,
    // long after the call that passed it.
    return [f](const engine::AudioCompletion& done) {
        f(Value::record({{"name", "completed"}, {"channel", done.channel}, {"completed", done.completed}}));
    };
}
}  // namespace

void VLAudio::bind(Binder<VLAudio>& b) {
    using A = VLAudio;
    // Optional flags such as force and dispose are taken as plain values and tested for truth, so
    // a script may omit them. Titles are accepted only by playSound, stopSound and loadSound.
    b.name("VLAudio")
        .function("initEnableBgm", &A::initEnableBgm)
        .function("initEnableSfx", &A::initEnableSfx)
        .function("getEnableBgm", &A::getEnableBgm)
        .function("getEnableSfx", &A::getEnableSfx)
        .function("setEnableBgm", [](A& a, bool enabled, const Value& force) { a.setEnableBgm(enabled, force.truthy()); })
        .function("setEnableSfx", [](A& a, bool enabled, const Value& force) { a.setEnableSfx(enabled, force.truthy()); })
        .function("playSound",
                  [](A& a, const Value& sound, std::optional<double> volume, std::optional<double> pitch,
                     const Value& onComplete) {
                      std::optional<engine::PlayResult> played;
                      // A title is tried first because soundOf handles single sounds only. Volume
                      // and pitch default to 1.
                      if (auto title = objectOf<SoundTitle>(sound))
                          played = a.playSound(title, volume.value_or(1), pitch.value_or(1), completionOf(onComplete));
                      else
                          played = a.playSound(a.soundOf(sound), volume.value_or(1), pitch.value_or(1),
                                               completionOf(onComplete));
                      // A refused sound gives nil, whereas a play that no channel took still gives
                      // an array, built from the empty result.
                      return played ? Value::array({Value(played->channel), Value(played->source)}) : Value();
                  })
        .function("stopSound",
                  [](A& a, const Value& sound, const Value& dispose) {
                      if (auto title = objectOf<SoundTitle>(sound)) return countOf(a.stopSound(title, dispose.truthy()));
                      return countOf(a.stopSound(a.soundOf(sound), dispose.truthy()));
                  })
        .function("pauseSound", [](A& a, const Value& sound) { a.pauseSound(a.soundOf(sound)); })
        .function("resumeSound", [](A& a, const Value& sound) { a.resumeSound(a.soundOf(sound)); })
        .function("setSoundVolume", [](A& a, const Value& sound, double volume) { a.setSoundVolume(a.soundOf(sound), volume); })
        .function("stopWithFadeOut",
                  [](A& a, const Value& sound, double time, const Value& dispose) {
                      return countOf(a.stopWithFadeOut(a.soundOf(sound), time, dispose.truthy()));
                  })
        .function("resumeGroup", [](A& a, const Value& group) { a.resumeGroup(a.groupOf(group)); })
        .function("pauseGroup", [](A& a, const Value& group) { a.pauseGroup(a.groupOf(group)); })
        .function("stopGroup", [](A& a, const Value& group, const Value& dispose) { a.stopGroup(a.groupOf(group), dispose.truthy()); })
        .function("stopBgm", [](A& a, const Value& dispose) { return countOf(a.stopBgm(dispose.truthy())); })
        .function("stopSfx", [](A& a, const Value& dispose) { return countOf(a.stopSfx(dispose.truthy())); })
        .function("stopAll", [](A& a, const Value& dispose) { return countOf(a.stopAll(dispose.truthy())); })
        .function("soundIsLoaded", [](A& a, const Value& sound) { return a.soundIsLoaded(a.soundOf(sound)); })
        .function("loadSound",
                  [](A& a, const Value& sound) {
                      const auto handle = objectOf<SoundTitle>(sound) ? a.loadSound(objectOf<SoundTitle>(sound))
                                                                      : a.loadSound(a.soundOf(sound));
                      // A sound that was already loaded gives nil, like a missing one, so nil
                      // alone doesn't mean that loading failed.
                      return handle ? Value(static_cast<double>(handle->id)) : Value();
                  })
        .function("loadSoundGroup", [](A& a, const Value& group) { a.loadSoundGroup(a.groupOf(group)); })
        .property("mutedGroups", [](const A& a) { return a.mutedGroups(); })
        .function("muteGroup", [](A& a, const Value& group, const Value& keep) { a.muteGroup(a.groupOf(group), keep.truthy()); })
        .function("unmuteGroup", [](A& a, const Value& group) { a.unmuteGroup(a.groupOf(group)); })
        .function("isGroupMuted",
                  [](A& a, const Value& group) { return a.isGroupMuted(a.groupOf(group)) ? Value(true) : Value(); })
        .function("stopChannels", [](A& a, const std::vector<int>& channels) { return countOf(a.stopChannels(channels)); })
        .function("pauseChannels", [](A& a, const std::vector<int>& channels) { return countOf(a.pauseChannels(channels)); })
        .function("resumeChannels", [](A& a, const std::vector<int>& channels) { return countOf(a.resumeChannels(channels)); })
        .function("pauseAllChannels", [](A& a) { return countOf(a.pauseAllChannels()); })
        .function("resumeAllChannels", [](A& a) { return countOf(a.resumeAllChannels()); })
        .function("setAudioEventLog", &A::setAudioEventLog)
        .function("rewindSound", [](A& a, const Value& sound) { a.rewindSound(a.soundOf(sound)); })
        .property("isBgmEnabled", &A::isBgmEnabled)
        .property("isSfxEnabled", &A::isSfxEnabled)
        .property("temporarilyDisabled", &A::temporarilyDisabled);
}

VL_REGISTER_MODULE(modules::VLAudio, moduleValue<VLAudio>);

}  // namespace vl
