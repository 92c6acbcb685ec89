#pragma once
// The device side of the audio service. engine::Audio keeps every channel's state on the
// virtual clock and tells its back end what to sound; a back end only renders.
//
//   AudioBackend       the interface (clips by id, voices by channel 1..Audio::kChannels)
//   NullAudioBackend   silent; keeps the voices it was told about and the newest calls of the
//                      service (the default under --headless, in tests and in CI)
//   openMixerAudioBackend   SDL2_mixer, for the window build (engine/sdl/MixerAudio.cpp)
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One call of the audio service, as a back end that records sees it.
struct AudioCall {
    double time = 0;   // the virtual clock at the call, ms
    std::string text;  // "play 1 channel=0 loops=-1 = 2", "completed 2 completed=true"...
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // "null" or "mixer".
    virtual std::string_view name() const = 0;

    // Prepares the file at `path` as clip `clip`; its length in ms at pitch 1, or nothing
    // when it cannot be loaded (`error` then says why).
    virtual std::optional<double> load(std::uint64_t clip, const std::string& path, bool stream,
                                       std::string* error) = 0;
    // Frees a clip; the service halts its voices first.
    virtual void unload(std::uint64_t clip) = 0;

    // Starts `clip` on `channel` at `offsetMs` into the file (at pitch 1), then `loops` more
    // times from its start (-1 without end), at `pitch` and `gain` (0..1, all caps applied).
    virtual void start(int channel, std::uint64_t clip, double offsetMs, int loops, double pitch,
                       double gain) = 0;
    virtual void halt(int channel) = 0;
    virtual void pause(int channel) = 0;
    virtual void resume(int channel) = 0;
    virtual void setGain(int channel, double gain) = 0;
    virtual void setPitch(int channel, double pitch) = 0;
    // Whether the device holds a voice on `channel` (paused or not).
    virtual bool isVoiceActive(int channel) const = 0;

    // Whether another app's audio is playing on the device.
    virtual bool otherAudioPlaying() const { return false; }
    // Whether the back end keeps the service's commands (the service then describes each one).
    virtual bool recording() const { return false; }
    // Every command of the service and every completion, while `recording()`.
    virtual void record(const AudioCall&) {}
    // The application exits: release the device (later commands do nothing).
    virtual void close() {}
};

// The silent back end. Its voices mirror what a device would be told, so tests can check the
// service's commands as well as its state. It keeps the newest kKeptCalls calls only: a game
// that runs headless for hours sends millions, and nothing reads the old ones.
class NullAudioBackend : public AudioBackend {
public:
    static constexpr std::size_t kKeptCalls = 512;
    struct Voice {
        bool active = false;
        bool paused = false;
        std::uint64_t clip = 0;
        double offsetMs = 0;
        int loops = 0;
        double pitch = 1;
        double gain = 1;
    };

    std::string_view name() const override { return "null"; }
    // Reads the length from the file's header (WAV, Ogg Vorbis or Opus); a file that cannot
    // be read or measured still loads, as Audio::kUnknownDurationMs long.
    std::optional<double> load(std::uint64_t clip, const std::string& path, bool stream,
                               std::string* error) override;
    void unload(std::uint64_t) override {}
    void start(int channel, std::uint64_t clip, double offsetMs, int loops, double pitch, double gain) override;
    void halt(int channel) override;
    void pause(int channel) override;
    void resume(int channel) override;
    void setGain(int channel, double gain) override;
    void setPitch(int channel, double pitch) override;
    bool isVoiceActive(int channel) const override;
    bool recording() const override { return true; }
    void record(const AudioCall& call) override;
    bool otherAudioPlaying() const override { return otherAudio_; }

    // Pretends that another app plays audio (tests of the phone's audio session).
    void setOtherAudioPlaying(bool playing) { otherAudio_ = playing; }

    // The voice on channel 1..Audio::kChannels (a default Voice for other numbers).
    Voice voice(int channel) const;
    // The kept calls (at most kKeptCalls, the newest), oldest first.
    const std::deque<AudioCall>& calls() const { return calls_; }
    // The kept texts alone.
    std::vector<std::string> callTexts() const;
    // Calls dropped to keep the bound, since the start or the last clearCalls().
    std::size_t droppedCalls() const { return dropped_; }
    void clearCalls() {
        calls_.clear();
        dropped_ = 0;
    }

private:
    Voice* at(int channel);
    std::vector<Voice> voices_;
    std::deque<AudioCall> calls_;
    std::size_t dropped_ = 0;
    bool otherAudio_ = false;
};

// Opens the default sound device through SDL2_mixer; nullptr (and `error`) when it cannot.
std::unique_ptr<AudioBackend> openMixerAudioBackend(std::string* error);

}  // namespace engine
