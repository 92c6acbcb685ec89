#pragma once
// engine::Audio: the sound service, one per App (app.get<Audio>()). It loads sounds and
// streams, plays them on numbered channels and keeps every channel's state on the virtual
// clock; its back end (AudioBackend.hpp) only renders what the state says.
//
// Channels are numbered 1..kChannels; 0 means "no channel" in results and "every channel"
// for stop, pause, resume, fade and fadeOut. A channel is free, playing or paused.
//
// Timing, identical on every back end:
// - a play lasts the clip's length times (loops + 1) divided by the pitch (loops -1: without
//   end), or until its `durationMs` limit; pausing freezes it (position, limit and fades);
// - fades are linear in playing time; fadeOut ends by stopping the channel;
// - the state is exact at the clock of every call (a play that ended at 500 ms is free for
//   a call at 500 ms, whether or not a frame looked at it yet);
// - "completed" callbacks run at the start of a frame (stage 1), never inside a call: an end
//   that a frame's clock reaches reports in that frame, a stop, fadeOut(.., 0) or dispose in
//   the next one. completed = true for a natural end or the time limit, false for stop,
//   fadeOut and dispose. The channel is already free when its callback runs.
// Streams differ from sounds in two ways: one channel at a time, and a stream keeps its
// position when stopped or faded out (the next play goes on from there) until it is rewound
// or plays to its end.
//
// Sections: types · Audio (loading, playing, channel control, volume and pitch, channels,
// the phone's audio session and legacy media interface) · private state.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Files.hpp"
#include "engine/Runtime.hpp"
#include "engine/audio/AudioBackend.hpp"

namespace engine {

class App;

// A loaded sound or stream; id 0 is no handle.
struct AudioHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(AudioHandle a, AudioHandle b) { return a.id == b.id; }
    friend bool operator!=(AudioHandle a, AudioHandle b) { return a.id != b.id; }
};

// What a "completed" callback receives.
struct AudioCompletion {
    int channel = 0;         // the channel the play used (it is free again)
    AudioHandle handle;      // what it played
    bool completed = false;  // true: played to its end or its time limit; false: stopped
};
using AudioCompleteFn = std::function<void(const AudioCompletion&)>;

struct PlayOptions {
    int channel = 0;                    // 1..kChannels, or 0 for the first free unreserved channel
    int loops = 0;                      // further repetitions after the first; -1 without end
    std::optional<double> durationMs;   // play-time limit in ms of playing time
    AudioCompleteFn onComplete;         // called once when the play ends
};

struct PlayResult {
    int channel = 0;  // 0 when no channel took the sound
    int source = 0;   // the channel's source (numbered as its channel), 0 on failure
    explicit operator bool() const { return channel != 0; }
};

class Audio {
public:
    static constexpr int kChannels = 32;
    // Length given to a file the null back end cannot measure (missing, unknown format), ms.
    static constexpr double kUnknownDurationMs = 1000;
    // Highest pitch a channel takes; higher requests are capped.
    static constexpr double kMaxPitch = 8;

    // Picks the back end: the null one when the App is headless, else SDL2_mixer, falling back
    // to the null one (with one console line) when no sound device opens.
    explicit Audio(App& app);
    // With a given back end (tests: app.put<Audio>(std::make_shared<Audio>(app, backend))).
    Audio(App& app, std::unique_ptr<AudioBackend> backend);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    AudioBackend& backend() { return *backend_; }

    // ---- loading ----
    // Loads a sound whole; no handle when the back end cannot load the file (a warning line).
    AudioHandle loadSound(const std::string& file, Directory dir = Directory::Resource);
    // Opens a stream: plays on one channel at a time and keeps its position between plays.
    AudioHandle loadStream(const std::string& file, Directory dir = Directory::Resource);
    // Stops every channel playing the handle (completed = false) and frees it; false when it
    // was not loaded.
    bool dispose(AudioHandle handle);
    // Back to the start: a stream's next play starts at its beginning, and channels playing
    // the handle go on from the start of their current repetition. False when not loaded.
    bool rewind(AudioHandle handle);
    bool isLoaded(AudioHandle handle) const;
    // The clip's length at pitch 1, ms (nothing when not loaded).
    std::optional<double> durationOf(AudioHandle handle) const;

    // ---- playing ----
    // Plays on options.channel or on the first free unreserved channel. Channel 0 when the
    // handle is not loaded, the named channel is busy or out of range, no channel is free, or
    // the handle is a stream already on a channel. Each play starts with volume 1, maximum
    // volume 1 and pitch 1 on its channel.
    PlayResult play(AudioHandle handle, PlayOptions options = {});

    // ---- channel control: 1 or 0 for one channel, a count for 0 (every channel), -1 for a
    // number outside 0..kChannels ----
    int stop(int channel = 0);    // playing or paused -> free
    int pause(int channel = 0);   // playing -> paused
    int resume(int channel = 0);  // paused -> playing
    // Fades the volume linearly to `volume` over `timeMs` (<= 0: at once); not on a channel
    // that fades out.
    int fade(int channel, double timeMs, double volume);
    // Fades to silence over `timeMs` and stops the channel at the end (completed = false);
    // <= 0 stops at once. Not again on a channel that already fades out.
    int fadeOut(int channel, double timeMs);

    // ---- volume and pitch: per channel, on a playing or paused channel only ----
    // Volume 0..1 (clamped; a running fade is cancelled; refused while fading out).
    bool setVolume(int channel, double volume);
    // The channel's volume now, fades included (0 for a free channel).
    double getVolume(int channel) const;
    // Caps the channel's volume: it sounds at min(volume, maximum) (clamped to 0..1).
    bool setMaxVolume(int channel, double volume);
    double getMaxVolume(int channel) const;
    // Pitch factor > 0 (capped at kMaxPitch): 2 plays an octave higher in half the time.
    // getPitch is 1 for a free channel.
    bool setPitch(int source, double pitch);
    double getPitch(int source) const;
    // Scales every channel (clamped to 0..1).
    void setMasterVolume(double volume);
    double getMasterVolume() const { return master_; }
    // What the device is given for the channel: min(volume, maximum) x master.
    double outputGain(int channel) const;

    // ---- channels ----
    bool isChannelPlaying(int channel) const;
    bool isChannelPaused(int channel) const;
    // The first free channel from `start` on that is not reserved; 0 when none.
    int findFreeChannel(int start = 1) const;
    // Keeps channels 1..n out of the free-channel search (a play may still name them);
    // returns the number reserved (n clamped to 0..kChannels).
    int reserveChannels(int n);
    int reservedChannels() const { return reserved_; }
    // The source of a channel (numbered as the channel), 0 outside 1..kChannels.
    int sourceOf(int channel) const;
    // What the channel plays (no handle when it is free).
    AudioHandle handleOn(int channel) const;

    // ---- the phone's audio session (recorded; the desktop has no other apps' audio) ----
    // Mixes the app's sounds with other apps' audio ("ambient") or not.
    void setAmbientMixing(bool ambient);
    bool ambientMixing() const { return ambient_; }
    // Whether another app's audio is playing (the back end tells; false on the desktop).
    bool isOtherAudioPlaying() const { return backend_->otherAudioPlaying(); }

    // ---- the legacy media interface of old phone systems, over the channels ----
    // A short event sound: loaded whole, played on any free channel, never tracked.
    AudioHandle loadEventSound(const std::string& file, Directory dir = Directory::Resource);
    bool playEventSound(AudioHandle handle);
    // The one long media sound: playing a file replaces the one that plays.
    bool playMediaSound(const std::string& file, Directory dir = Directory::Resource);
    void stopMediaSound();

private:
    struct Clip {
        std::string path;
        bool stream = false;
        double durationMs = 0;
        double streamPosMs = 0;  // where a stream's next play begins
    };
    struct Fade {
        double from = 0, to = 0;
        Ticks startElapsed = 0;  // playing time at its start
        double lengthMs = 0;
        bool stopAtEnd = false;   // a fadeOut
    };
    enum class State { Free, Playing, Paused };
    struct Channel {
        State state = State::Free;
        std::uint64_t clip = 0;
        int loops = 0;
        std::optional<double> limitMs;
        Ticks limitTicks = 0;   // limitMs in clock ticks
        double lengthMs = 0;    // the clip's length (it never changes while the clip is loaded)
        AudioCompleteFn onComplete;
        // Kept in clock ticks, so that ends on the clock are exact.
        Ticks lastTime = 0;  // the clock when last brought up to date
        Ticks elapsed = 0;   // playing time since the play began
        double pos = 0;      // position in the file from the start of the first repetition (ticks)
        double posMs() const { return pos / static_cast<double>(Runtime::kTicksPerMs); }
        void setPosMs(double ms) { pos = ms * static_cast<double>(Runtime::kTicksPerMs); }
        double volume = 1, maxVolume = 1, pitch = 1;
        std::optional<Fade> fade;
        double sentGain = -1;  // the gain the back end has
    };
    struct Pending {
        AudioCompleteFn fn;
        AudioCompletion completion;
    };
    AudioHandle load(const std::string& file, Directory dir, bool stream);
    Channel* channelAt(int channel) const;
    // Brings every channel to the clock: positions, fades, ends.
    void sync() const;
    void settle(Channel& c) const;
    void finish(int number, bool completed) const;
    double volumeNow(const Channel& c) const;
    double gainOf(const Channel& c) const;
    void pushGain(int number) const;
    void startVoice(int number) const;
    bool endedNaturally(const Channel& c) const;
    // Queues the frame tick when anything needs it: completions to call, or a channel that
    // changes on its own (every one but a plain endless loop: see changesOnItsOwn). Called
    // after every change that can make a channel need it.
    void wake() const;
    static bool changesOnItsOwn(const Channel& c);
    static constexpr std::uint32_t bitOf(int channel) { return std::uint32_t{1} << (channel - 1); }
    void tick();
    // Tells a recording back end of a call: the parts' texts (strings, numbers) in a row.
    template <class... P>
    void note(const P&... parts) const;
    template <class F>
    int forChannels(int channel, F&& each);

    App& app_;
    std::unique_ptr<AudioBackend> backend_;
    mutable std::map<std::uint64_t, Clip> clips_;
    std::uint64_t nextClip_ = 1;
    mutable std::vector<Channel> channels_;
    mutable std::vector<Pending> pending_;
    std::vector<Pending> pendingSpare_;  // the storage of the tick's batch, reused
    double master_ = 1;
    int reserved_ = 0;
    bool ambient_ = false;
    AudioHandle media_;
    mutable std::uint32_t busy_ = 0;  // the channels that are not free, bit n - 1 for channel n
    static_assert(kChannels <= 32);
    mutable Ticks syncedAt_ = -1;
    mutable std::string noteText_;  // note's storage
    mutable QueuedTask tick_;  // the frame tick, queued while the service needs it
    ScopedConnection exitListener_;
};

}  // namespace engine
