// The SDL2_mixer back end of engine::Audio.
//
// SDL_mixer opens the device and decodes the files (every clip converted to the device's S16
// stereo at load); the mixing is ours. The mixer's post-mix hook renders each device buffer
// with the MixBus (engine/audio/MixBus.hpp): each channel a PitchedVoice (the clip's decoded
// frames, resampled at the channel's pitch, from any start position, with the repetitions
// counted by the voice) at the channel's gain and pause state, summed in floating point and
// limited, so a stack of loud sounds never wraps or clips. Pitch changes take effect within
// one device buffer, mid-play too; nothing is copied per pitch. The service's virtual clock
// decides when a play ends and halts the channel; a voice that runs out first only sounds
// silence.
//
// Streams are decoded whole like sounds: SDL_mixer's music stream is a single one outside the
// channels, while the service gives every stream a channel of its own.
#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "engine/audio/Audio.hpp"
#include "engine/audio/AudioBackend.hpp"
#include "engine/audio/MixBus.hpp"
#include "engine/audio/PitchedVoice.hpp"

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kBufferFrames = 1024;

static_assert(MixBus::kSlots == Audio::kChannels, "one bus slot per channel of the service");

void SDLCALL renderBus(void* udata, Uint8* stream, int len) {
    static_cast<MixBus*>(udata)->render(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(len) / (sizeof(std::int16_t) * kDeviceChannels));
}

class MixerAudioBackend : public AudioBackend {
public:
    bool open(std::string* error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        sdlAudio_ = true;
        Mix_Init(MIX_INIT_OGG);
        // No format changes allowed: SDL converts for the device, so every chunk is S16 stereo.
        if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kDeviceChannels, kBufferFrames, nullptr, 0) != 0) {
            if (error) *error = Mix_GetError();
            close();
            return false;
        }
        mixerOpen_ = true;
        // No mixer channels: the bus renders every buffer in the post-mix hook.
        Mix_AllocateChannels(0);
        Mix_SetPostMix(renderBus, &bus_);
        return true;
    }

    ~MixerAudioBackend() override { close(); }

    std::string_view name() const override { return "mixer"; }

    std::optional<double> load(std::uint64_t clip, const std::string& path, bool, std::string* error) override {
        if (!mixerOpen_) {
            if (error) *error = "the sound device is closed";
            return std::nullopt;
        }
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            if (error) *error = Mix_GetError();
            return std::nullopt;
        }
        chunks_[clip] = chunk;
        const double frames = static_cast<double>(chunk->alen) / (sizeof(std::int16_t) * kDeviceChannels);
        return frames * 1000.0 / kRate;
    }

    void unload(std::uint64_t clip) override {
        auto it = chunks_.find(clip);
        if (it == chunks_.end()) return;
        for (int n = 1; n <= Audio::kChannels; ++n)
            if (clipOn_[n - 1] == clip) halt(n);
        if (mixerOpen_) Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }

    void start(int channel, std::uint64_t clip, double offsetMs, int loops, double pitch, double gain) override {
        if (!valid(channel)) return;
        auto it = chunks_.find(clip);
        if (it == chunks_.end()) {
            halt(channel);
            return;
        }
        Mix_Chunk* chunk = it->second;
        bus_.start(channel - 1,
                   std::make_unique<PitchedVoice>(reinterpret_cast<const std::int16_t*>(chunk->abuf),
                                                  chunk->alen / (sizeof(std::int16_t) * kDeviceChannels),
                                                  kDeviceChannels, offsetMs * kRate / 1000.0, loops, pitch),
                   gain);
        clipOn_[channel - 1] = clip;
    }

    void halt(int channel) override {
        if (!valid(channel)) return;
        bus_.halt(channel - 1);
        clipOn_[channel - 1] = 0;
    }

    void pause(int channel) override {
        if (valid(channel)) bus_.pause(channel - 1);
    }

    void resume(int channel) override {
        if (valid(channel)) bus_.resume(channel - 1);
    }

    void setGain(int channel, double gain) override {
        if (valid(channel)) bus_.setGain(channel - 1, gain);
    }

    void setPitch(int channel, double pitch) override {
        if (!valid(channel)) return;
        if (PitchedVoice* v = bus_.voice(channel - 1)) v->setPitch(pitch);
    }

    bool isVoiceActive(int channel) const override { return valid(channel) && bus_.holds(channel - 1); }

    void close() override {
        if (mixerOpen_) {
            Mix_SetPostMix(nullptr, nullptr);
            for (int n = 1; n <= Audio::kChannels; ++n) halt(n);
            for (auto& [clip, chunk] : chunks_) Mix_FreeChunk(chunk);
            chunks_.clear();
            Mix_CloseAudio();
            Mix_Quit();
            mixerOpen_ = false;
        }
        if (sdlAudio_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            sdlAudio_ = false;
        }
    }

private:
    bool valid(int channel) const { return mixerOpen_ && channel >= 1 && channel <= Audio::kChannels; }

    bool sdlAudio_ = false;
    bool mixerOpen_ = false;
    MixBus bus_{kDeviceChannels, kRate};
    std::map<std::uint64_t, Mix_Chunk*> chunks_;
    std::array<std::uint64_t, Audio::kChannels> clipOn_{};
};

}  // namespace

std::unique_ptr<AudioBackend> openMixerAudioBackend(std::string* error) {
    auto backend = std::make_unique<MixerAudioBackend>();
    if (!backend->open(error)) return nullptr;
    return backend;
}

}  // namespace engine
