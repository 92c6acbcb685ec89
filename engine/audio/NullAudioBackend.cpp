#include "engine/audio/Audio.hpp"
#include "engine/audio/AudioBackend.hpp"
#include "engine/audio/SoundFile.hpp"

namespace engine {

std::optional<double> NullAudioBackend::load(std::uint64_t, const std::string& path, bool, std::string*) {
    return soundFileDurationMs(path).value_or(Audio::kUnknownDurationMs);
}

NullAudioBackend::Voice* NullAudioBackend::at(int channel) {
    if (channel < 1 || channel > Audio::kChannels) return nullptr;
    if (voices_.empty()) voices_.resize(Audio::kChannels);
    return &voices_[static_cast<std::size_t>(channel - 1)];
}

void NullAudioBackend::start(int channel, std::uint64_t clip, double offsetMs, int loops, double pitch,
                             double gain) {
    if (Voice* v = at(channel)) *v = Voice{true, false, clip, offsetMs, loops, pitch, gain};
}

void NullAudioBackend::halt(int channel) {
    if (Voice* v = at(channel)) *v = Voice{};
}

void NullAudioBackend::pause(int channel) {
    if (Voice* v = at(channel); v && v->active) v->paused = true;
}

void NullAudioBackend::resume(int channel) {
    if (Voice* v = at(channel); v && v->active) v->paused = false;
}

void NullAudioBackend::setGain(int channel, double gain) {
    if (Voice* v = at(channel)) v->gain = gain;
}

void NullAudioBackend::setPitch(int channel, double pitch) {
    if (Voice* v = at(channel)) v->pitch = pitch;
}

void NullAudioBackend::record(const AudioCall& call) {
    if (calls_.size() == kKeptCalls) {
        calls_.pop_front();
        ++dropped_;
    }
    calls_.push_back(call);
}

bool NullAudioBackend::isVoiceActive(int channel) const { return voice(channel).active; }

NullAudioBackend::Voice NullAudioBackend::voice(int channel) const {
    if (channel < 1 || channel > Audio::kChannels || voices_.empty()) return {};
    return voices_[static_cast<std::size_t>(channel - 1)];
}

std::vector<std::string> NullAudioBackend::callTexts() const {
    std::vector<std::string> texts;
    texts.reserve(calls_.size());
    for (const auto& c : calls_) texts.push_back(c.text);
    return texts;
}

}  // namespace engine
