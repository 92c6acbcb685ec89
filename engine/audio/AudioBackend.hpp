#pragma once
// The device side of the audio service. engine::Audio keeps every channel's state on the
// virtual clock and tells its back end what to sound; a back end only renders.
//
//   AudioBackend       the interface (clips by id, voices by channel 1..Audio::kChannels)
//   NullAudioBackend   silent; keeps the voices it was told about and records the calls of
//                      the service, the latest thousands (the default under --headless, in
//                      tests and in CI)
//   openMixerAudioBackend   SDL2_mixer, for the window build (engine/sdl/MixerAudio.cpp)
#include <cstdint>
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
    // Whether the back end keeps the service's calls (the service only then writes them out).
    virtual bool records() const { return false; }
    // One command of the service or one completion, at `timeMs` on the virtual clock.
    virtual void record(double /*timeMs*/, std::string_view /*text*/) {}
    // The application exits: release the device (later commands do nothing).
    virtual void close() {}
};

// The silent back end. Its voices mirror what a device would be told, so tests can check the
// service's commands as well as its state.
class NullAudioBackend : public AudioBackend {
public:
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
    bool records() const override { return true; }
    void record(double timeMs, std::string_view text) override;
    bool otherAudioPlaying() const override { return otherAudio_; }

    // Pretends that another app plays audio (tests of the phone's audio session).
    void setOtherAudioPlaying(bool playing) { otherAudio_ = playing; }

    // The voice on channel 1..Audio::kChannels (a default Voice for other numbers).
    Voice voice(int channel) const;
    // The log keeps the latest kLogSize calls at least: once it is full (twice as many calls,
    // or its text storage), the older half goes. Its storage is set aside up front and reused,
    // so a long run records without allocating.
    static constexpr std::size_t kLogSize = 1024;
    NullAudioBackend();
    // The recorded calls, oldest first.
    std::vector<AudioCall> calls() const;
    // The recorded texts alone.
    std::vector<std::string> callTexts() const;
    void clearCalls();

private:
    Voice* at(int channel);
    void dropOlderHalf();
    std::vector<Voice> voices_;
    struct Entry {
        double time;
        std::size_t offset, length;  // the text in text_
    };
    std::vector<Entry> log_;
    std::string text_;
    bool otherAudio_ = false;
};

// Opens the default sound device through SDL2_mixer; nullptr (and `error`) when it cannot.
std::unique_ptr<AudioBackend> openMixerAudioBackend(std::string* error);

}  // namespace engine
