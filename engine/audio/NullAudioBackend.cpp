/*
 * Stands in for a sound device by writing each command into a table of voices that tests can read
 * back, while the log keeps the calls apart from that table. A voice changes only when a command
 * changes it, so one started with no loops stays active until it is halted. All logged texts share
 * one string, and each log entry holds the offset and length of its part.
 */
#include <algorithm>

#include "engine/audio/Audio.hpp"
#include "engine/audio/AudioBackend.hpp"
#include "engine/audio/SoundFile.hpp"

namespace engine {

std::optional<double> NullAudioBackend::load(std::uint64_t, const std::string& path, bool, std::string*) {
    return soundFileDurationMs(path).value_or(Audio::kUnknownDurationMs);
}

// Channels count from 1, so channel 1 is element 0. The table is filled at the first valid
// command; until then voice() answers with a default Voice.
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

// Only an active voice is marked, so an idle channel keeps its default state.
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

bool NullAudioBackend::isVoiceActive(int channel) const { return voice(channel).active; }

NullAudioBackend::Voice NullAudioBackend::voice(int channel) const {
    if (channel < 1 || channel > Audio::kChannels || voices_.empty()) return {};
    return voices_[static_cast<std::size_t>(channel - 1)];
}

namespace {
constexpr std::size_t kTextPerCall = 48;  // the text storage set aside per call of the log
}  // namespace

NullAudioBackend::NullAudioBackend() {
    log_.reserve(2 * kLogSize);
    text_.reserve(2 * kLogSize * kTextPerCall);
}

// Entries and text must go together: with 2048 entries, 1024 go, the text is cut where entry 1024
// began, and the offsets left move down by that amount.
void NullAudioBackend::dropOlderHalf() {
    const std::size_t dropped = log_.size() / 2;
    const std::size_t from = dropped < log_.size() ? log_[dropped].offset : text_.size();
    text_.erase(0, from);
    log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(dropped));
    for (Entry& e : log_) e.offset -= from;
}

void NullAudioBackend::record(double timeMs, std::string_view text) {
    if (log_.size() == 2 * kLogSize || (text_.size() + text.size() > text_.capacity() && log_.size() >= kLogSize))
        dropOlderHalf();
    // The offset is the text's length before the append, so the entry has to be pushed first.
    log_.push_back({timeMs, text_.size(), text.size()});
    text_.append(text);
}

void NullAudioBackend::clearCalls() {
    log_.clear();
    text_.clear();
}

std::vector<AudioCall> NullAudioBackend::calls() const {
    std::vector<AudioCall> calls;
    calls.reserve(log_.size());
    for (const Entry& e : log_) calls.push_back({e.time, text_.substr(e.offset, e.length)});
    return calls;
}

std::vector<std::string> NullAudioBackend::callTexts() const {
    std::vector<std::string> texts;
    texts.reserve(log_.size());
    for (const Entry& e : log_) texts.push_back(text_.substr(e.offset, e.length));
    return texts;
}

}  // namespace engine
