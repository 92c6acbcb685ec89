// The SDL2_mixer back end of engine::Audio.
//
// SDL_mixer has no pitch, so each channel plays through a PitchedVoice: the mixer channel runs
// an endless silent chunk and a channel effect overwrites its buffer with the voice's output
// (the clip's decoded frames, resampled at the channel's pitch, from any start position, with
// the repetitions counted by the voice). The mixer still does the device, decoding, per-channel
// volume, pausing and mixing. Pitch changes take effect within one device buffer, mid-play too;
// nothing is copied per pitch. The service's virtual clock decides when a play ends and halts
// the channel; a voice that runs out first only sounds silence.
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
#include "engine/audio/PitchedVoice.hpp"

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kBufferFrames = 1024;

void SDLCALL renderVoice(int, void* stream, int len, void* udata) {
    auto* voice = static_cast<PitchedVoice*>(udata);
    voice->render(static_cast<std::int16_t*>(stream),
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
        Mix_AllocateChannels(Audio::kChannels);
        Mix_ReserveChannels(Audio::kChannels);  // the service picks channels, never the mixer
        silence_.fill(0);
        silentChunk_ = Mix_QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()));
        if (!silentChunk_) {
            if (error) *error = Mix_GetError();
            close();
            return false;
        }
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
        halt(channel);
        auto it = chunks_.find(clip);
        if (it == chunks_.end()) return;
        Mix_Chunk* chunk = it->second;
        const int m = channel - 1;
        auto voice = std::make_unique<PitchedVoice>(
            reinterpret_cast<const std::int16_t*>(chunk->abuf),
            chunk->alen / (sizeof(std::int16_t) * kDeviceChannels), kDeviceChannels, offsetMs * kRate / 1000.0,
            loops, pitch);
        Mix_Volume(m, toMixVolume(gain));
        // The effect is in place before the channel sounds, so its first buffer is the voice's.
        if (Mix_RegisterEffect(m, renderVoice, nullptr, voice.get()) == 0) return;
        if (Mix_PlayChannel(m, silentChunk_, -1) < 0) {
            Mix_UnregisterAllEffects(m);
            return;
        }
        voices_[m] = std::move(voice);
        clipOn_[m] = clip;
    }

    void halt(int channel) override {
        if (!valid(channel) || !voices_[channel - 1]) return;
        // Halting removes the channel's effect under the mixer's lock: the voice is unused after.
        Mix_HaltChannel(channel - 1);
        Mix_UnregisterAllEffects(channel - 1);
        voices_[channel - 1].reset();
        clipOn_[channel - 1] = 0;
    }

    void pause(int channel) override {
        if (valid(channel) && voices_[channel - 1]) Mix_Pause(channel - 1);
    }

    void resume(int channel) override {
        if (valid(channel) && voices_[channel - 1]) Mix_Resume(channel - 1);
    }

    void setGain(int channel, double gain) override {
        if (valid(channel) && voices_[channel - 1]) Mix_Volume(channel - 1, toMixVolume(gain));
    }

    void setPitch(int channel, double pitch) override {
        if (valid(channel) && voices_[channel - 1]) voices_[channel - 1]->setPitch(pitch);
    }

    bool isVoiceActive(int channel) const override {
        return valid(channel) && voices_[channel - 1] && Mix_Playing(channel - 1) != 0;
    }

    void close() override {
        if (mixerOpen_) {
            for (int n = 1; n <= Audio::kChannels; ++n) halt(n);
            for (auto& [clip, chunk] : chunks_) Mix_FreeChunk(chunk);
            chunks_.clear();
            if (silentChunk_) Mix_FreeChunk(silentChunk_);  // frees the struct, not our buffer
            silentChunk_ = nullptr;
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
    static int toMixVolume(double gain) {
        return static_cast<int>(std::lround(std::clamp(gain, 0.0, 1.0) * MIX_MAX_VOLUME));
    }

    bool sdlAudio_ = false;
    bool mixerOpen_ = false;
    std::array<Uint8, 4096> silence_{};
    Mix_Chunk* silentChunk_ = nullptr;
    std::map<std::uint64_t, Mix_Chunk*> chunks_;
    std::array<std::unique_ptr<PitchedVoice>, Audio::kChannels> voices_;
    std::array<std::uint64_t, Audio::kChannels> clipOn_{};
};

}  // namespace

std::unique_ptr<AudioBackend> openMixerAudioBackend(std::string* error) {
    auto backend = std::make_unique<MixerAudioBackend>();
    if (!backend->open(error)) return nullptr;
    return backend;
}

}  // namespace engine
