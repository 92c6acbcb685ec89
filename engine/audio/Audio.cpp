/*
 * Keeps the state of numbered sound channels on the runtime's clock and tells the back end what to
 * render. Calls that depend on channel state begin with sync(), which settles the busy channels up
 * to the present tick and ends those that are due, so the rest of the call works on present state.
 * finish() frees a channel and puts its callback in pending_; tick() later runs that queue.
 * Changes that can create work for a later frame call wake(), which queues tick(). The state
 * sync() alters is mutable, because const getters settle channels too.
 */
#include "engine/audio/Audio.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <concepts>

#include "engine/App.hpp"
#include "engine/Lent.hpp"

namespace engine {

namespace {


// note() takes booleans as this text: std::to_chars, which writes its integers, has no bool form.
std::string_view flag(bool b) { return b ? "true" : "false"; }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

std::unique_ptr<AudioBackend> chooseBackend(App& app) {
    if (app.options().headless) return std::make_unique<NullAudioBackend>();
    std::string error;
    if (auto mixer = openMixerAudioBackend(&error)) return mixer;
    app.console().print("audio: no sound device (" + error + "), sound is off");
    return std::make_unique<NullAudioBackend>();
}

}  // namespace

Audio::Audio(App& app) : Audio(app, chooseBackend(app)) {}

Audio::Audio(App& app, std::unique_ptr<AudioBackend> backend)
    : app_(app), backend_(std::move(backend)), channels_(kChannels), tick_([this] { tick(); }) {
    // The device goes before the window driver shuts SDL down.
    exitListener_ = app_.runtime().on<SystemEvent>([this](const SystemEvent& e) {
        if (e.type == "applicationExit") backend_->close();
    });
}

Audio::~Audio() = default;

// ---- loading ----

AudioHandle Audio::loadSound(const std::string& file, Directory dir) { return load(file, dir, false); }

AudioHandle Audio::loadStream(const std::string& file, Directory dir) { return load(file, dir, true); }

AudioHandle Audio::load(const std::string& file, Directory dir, bool stream) {
    const std::string_view op = stream ? "loadStream " : "loadSound ";
    const std::string path = app_.files().pathFor(file, dir);
    // The id is used up even when loading fails, so no two loads share one. Counting starts at 1,
    // which leaves 0 to mean no handle.
    const std::uint64_t id = nextClip_++;
    std::string error;
    std::optional<double> length = backend_->load(id, path, stream, &error);
    if (!length) {
        app_.console().print("WARNING: audio: cannot load '" + file + "'" + (error.empty() ? "" : ": " + error));
        note(op, file, " = 0");
        return {};
    }
    clips_[id] = Clip{path, stream, std::max(0.0, *length), 0};
    note(op, file, " = ", id);
    return AudioHandle{id};
}

bool Audio::dispose(AudioHandle handle) {
    sync();
    auto it = clips_.find(handle.id);
    if (it == clips_.end()) {
        note("dispose ", handle.id, " = false");
        return false;
    }
    // The channels end before the clip is erased, because finish() looks the clip up with
    // clips_.at(), which throws for an id that is gone.
    for (int n = 1; n <= kChannels; ++n)
        if (channels_[n - 1].state != State::Free && channels_[n - 1].clip == handle.id) finish(n, false);
    backend_->unload(handle.id);
    clips_.erase(handle.id);
    note("dispose ", handle.id, " = true");
    return true;
}

bool Audio::rewind(AudioHandle handle) {
    sync();
    auto it = clips_.find(handle.id);
    if (it == clips_.end()) {
        note("rewind ", handle.id, " = false");
        return false;
    }
    Clip& clip = it->second;
    clip.streamPosMs = 0;
    for (int n = 1; n <= kChannels; ++n) {
        Channel& c = channels_[n - 1];
        if (c.state == State::Free || c.clip != handle.id) continue;
        // Drops the part of the current repetition already played and keeps the count of finished
        // ones: at 2500 ms in a 1000 ms clip the position becomes 2000. `elapsed` is left alone,
        // so a time limit or a fade runs on as before.
        if (clip.durationMs > 0) c.setPosMs(std::floor(c.posMs() / clip.durationMs) * clip.durationMs);
        backend_->halt(n);
        startVoice(n);
    }
    note("rewind ", handle.id, " = true");
    wake();
    return true;
}

bool Audio::isLoaded(AudioHandle handle) const { return clips_.count(handle.id) > 0; }

std::optional<double> Audio::durationOf(AudioHandle handle) const {
    auto it = clips_.find(handle.id);
    if (it == clips_.end()) return std::nullopt;
    return it->second.durationMs;
}

// ---- playing ----

PlayResult Audio::play(AudioHandle handle, PlayOptions options) {
    // A play that is due to end at this very tick must free its channel before the search below
    // looks for one.
    sync();
    // Records refused plays as well, with result 0. The duration appears as the caller gave it,
    // even when it is not used as a limit.
    const auto noteCall = [&](int result) {
        if (options.durationMs)
            note("play ", handle.id, " channel=", options.channel, " loops=", options.loops, " duration=",
                 *options.durationMs, " = ", result);
        else
            note("play ", handle.id, " channel=", options.channel, " loops=", options.loops, " = ", result);
    };
    auto it = clips_.find(handle.id);
    int number = 0;
    if (it != clips_.end()) {
        const bool streamBusy =
            it->second.stream && std::any_of(channels_.begin(), channels_.end(), [&](const Channel& c) {
                return c.state != State::Free && c.clip == handle.id;
            });
        if (streamBusy) {
            number = 0;
        } else if (options.channel == 0) {
            number = findFreeChannel(1);
        } else if (options.channel >= 1 && options.channel <= kChannels &&
                   channels_[options.channel - 1].state == State::Free) {
            number = options.channel;
        }
    }
    if (number == 0) {
        noteCall(0);
        return {};
    }
    Channel& c = channels_[number - 1];
    // Starts from a blank channel, so that no volume, pitch, fade or limit of an earlier play
    // carries over.
    c = Channel{};
    c.state = State::Playing;
    // sync() and wake() walk busy_ alone; without this bit the channel would never advance or end.
    busy_ |= bitOf(number);
    c.clip = handle.id;
    c.loops = options.loops < 0 ? -1 : options.loops;
    // A duration of zero or less sets no limit: the play then ends by its length and loops.
    if (options.durationMs && *options.durationMs > 0) {
        c.limitMs = *options.durationMs;
        c.limitTicks = Runtime::toTicks(*c.limitMs);
    }
    c.lengthMs = it->second.durationMs;
    c.onComplete = std::move(options.onComplete);
    // Playing time counts from this tick. The blank channel's 0 would make settle() add the whole
    // run so far.
    c.lastTime = app_.runtime().ticks();
    c.setPosMs(it->second.stream ? it->second.streamPosMs : 0);
    startVoice(number);
    noteCall(number);
    wake();
    return PlayResult{number, number};
}

// Starts the back end's voice from the channel's position, for a new play as well as after a
// rewind. With a 1000 ms clip, position 2500 and loops 4, two repetitions are done, so the voice
// starts at 500 ms with 2 loops left. An endless play passes its -1 on unchanged.
void Audio::startVoice(int number) const {
    Channel& c = channels_[number - 1];
    const double length = clips_.at(c.clip).durationMs;
    double offset = 0;
    int loopsLeft = c.loops;
    if (length > 0) {
        const double done = std::floor(c.posMs() / length);
        offset = std::max(0.0, c.posMs() - done * length);
        if (c.loops >= 0) loopsLeft = std::max(0, c.loops - static_cast<int>(done));
    }
    // Remembered so that pushGain() can skip gains the back end already has.
    c.sentGain = gainOf(c);
    backend_->start(number, c.clip, offset, loopsLeft, c.pitch, c.sentGain);
    // A channel rewound while paused stays paused: its voice was just started anew and has to be
    // held again.
    if (c.state == State::Paused) backend_->pause(number);
}

// ---- channel control ----

template <class F>
int Audio::forChannels(int channel, F&& each) {
    // `each` returns 1 for a channel it changed and 0 for one it left alone, so the sum is the
    // count of channels changed.
    if (channel < 0 || channel > kChannels) return -1;
    if (channel != 0) return each(channel, channels_[channel - 1]);
    int count = 0;
    for (int n = 1; n <= kChannels; ++n) count += each(n, channels_[n - 1]);
    return count;
}

int Audio::stop(int channel) {
    sync();
    int count = forChannels(channel, [&](int n, Channel& c) {
        if (c.state == State::Free) return 0;
        finish(n, false);
        return 1;
    });
    note("stop ", channel, " = ", count);
    return count;
}

int Audio::pause(int channel) {
    sync();
    int count = forChannels(channel, [&](int n, Channel& c) {
        if (c.state != State::Playing) return 0;
        // sync() has already added the playing time up to this tick; from here settle() adds
        // nothing until the channel is resumed.
        c.state = State::Paused;
        backend_->pause(n);
        return 1;
    });
    note("pause ", channel, " = ", count);
    return count;
}

int Audio::resume(int channel) {
    sync();
    const Ticks now = app_.runtime().ticks();
    int count = forChannels(channel, [&](int n, Channel& c) {
        if (c.state != State::Paused) return 0;
        c.state = State::Playing;
        // The time spent paused must not count as playing time.
        c.lastTime = now;
        backend_->resume(n);
        return 1;
    });
    note("resume ", channel, " = ", count);
    wake();
    return count;
}

int Audio::fade(int channel, double timeMs, double volume) {
    sync();
    if (!std::isfinite(volume) || std::isnan(timeMs)) {
        note("fade ", channel, " ", timeMs, " ", volume, " = -1");
        return -1;
    }
    const double target = clamp01(volume);
    int count = forChannels(channel, [&](int n, Channel& c) {
        if (c.state == State::Free || (c.fade && c.fade->stopAtEnd)) return 0;
        if (timeMs <= 0) {
            c.volume = target;
            c.fade.reset();
        } else {
            // Starts from the volume heard now, so replacing a running fade makes no jump: a fade
            // from 1 to 0 over 1000 ms, replaced at 250 ms, hands over at 0.75. The start is taken
            // in playing time, so a pause holds the fade too.
            c.fade = Fade{volumeNow(c), target, c.elapsed, timeMs, false};
        }
        pushGain(n);
        return 1;
    });
    note("fade ", channel, " ", timeMs, " ", volume, " = ", count);
    wake();
    return count;
}

int Audio::fadeOut(int channel, double timeMs) {
    sync();
    if (std::isnan(timeMs)) {
        note("fadeOut ", channel, " ", timeMs, " = -1");
        return -1;
    }
    int count = forChannels(channel, [&](int n, Channel& c) {
        if (c.state == State::Free || (c.fade && c.fade->stopAtEnd)) return 0;
        if (timeMs <= 0) {
            finish(n, false);
        } else {
            // No gain is pushed here, since at its first tick the fade still gives the volume it
            // started from; sync() sends the later steps.
            c.fade = Fade{volumeNow(c), 0, c.elapsed, timeMs, true};
        }
        return 1;
    });
    note("fadeOut ", channel, " ", timeMs, " = ", count);
    wake();
    return count;
}

// ---- volume and pitch ----

bool Audio::setVolume(int channel, double volume) {
    sync();
    Channel* c = channelAt(channel);
    const bool ok = c && c->state != State::Free && !(c->fade && c->fade->stopAtEnd) && !std::isnan(volume);
    if (ok) {
        c->volume = clamp01(volume);
        // Must come before pushGain(), because volumeNow() prefers a fade to `volume` for as long
        // as one is set.
        c->fade.reset();
        pushGain(channel);
    }
    note("setVolume ", channel, " ", volume, " = ", flag(ok));
    return ok;
}

double Audio::getVolume(int channel) const {
    sync();
    const Channel* c = channelAt(channel);
    return c && c->state != State::Free ? volumeNow(*c) : 0;
}

bool Audio::setMaxVolume(int channel, double volume) {
    sync();
    Channel* c = channelAt(channel);
    // Unlike setVolume(), this is accepted during a fade-out: the cap leaves the fade as it is and
    // only limits what is heard.
    const bool ok = c && c->state != State::Free && !std::isnan(volume);
    if (ok) {
        c->maxVolume = clamp01(volume);
        pushGain(channel);
    }
    note("setMaxVolume ", channel, " ", volume, " = ", flag(ok));
    return ok;
}

double Audio::getMaxVolume(int channel) const {
    sync();
    const Channel* c = channelAt(channel);
    return c && c->state != State::Free ? c->maxVolume : 0;
}

bool Audio::setPitch(int source, double pitch) {
    sync();
    Channel* c = channelAt(source);
    const bool ok = c && c->state != State::Free && std::isfinite(pitch) && pitch > 0;
    if (ok) {
        // sync() has moved the position up to now at the old pitch, so the new one applies from
        // this tick on.
        c->pitch = std::min(pitch, kMaxPitch);
        backend_->setPitch(source, c->pitch);
    }
    note("setPitch ", source, " ", pitch, " = ", flag(ok));
    // An endless loop that needed no frame tick may need one at its new pitch.
    wake();
    return ok;
}

double Audio::getPitch(int source) const {
    sync();
    const Channel* c = channelAt(source);
    return c && c->state != State::Free ? c->pitch : 1;
}

void Audio::setMasterVolume(double volume) {
    sync();
    if (!std::isnan(volume)) master_ = clamp01(volume);
    // Free channels are skipped in pushGain(); a later play picks up the new master in
    // startVoice().
    for (int n = 1; n <= kChannels; ++n) pushGain(n);
    note("setMasterVolume ", volume);
}

double Audio::outputGain(int channel) const {
    sync();
    const Channel* c = channelAt(channel);
    return c && c->state != State::Free ? gainOf(*c) : 0;
}

// ---- channels ----

bool Audio::isChannelPlaying(int channel) const {
    sync();
    const Channel* c = channelAt(channel);
    return c && c->state == State::Playing;
}

bool Audio::isChannelPaused(int channel) const {
    sync();
    const Channel* c = channelAt(channel);
    return c && c->state == State::Paused;
}

int Audio::findFreeChannel(int start) const {
    sync();
    // Reserved channels are the lowest ones, so the search begins past them: with 4 reserved and
    // start 1, the first candidate is 5.
    for (int n = std::max(start, reserved_ + 1); n <= kChannels; ++n)
        if (channels_[n - 1].state == State::Free) return n;
    return 0;
}

int Audio::reserveChannels(int n) {
    reserved_ = std::clamp(n, 0, kChannels);
    note("reserveChannels ", n, " = ", reserved_);
    return reserved_;
}

int Audio::sourceOf(int channel) const { return channel >= 1 && channel <= kChannels ? channel : 0; }

AudioHandle Audio::handleOn(int channel) const {
    sync();
    const Channel* c = channelAt(channel);
    return c && c->state != State::Free ? AudioHandle{c->clip} : AudioHandle{};
}

// ---- the phone's audio session and the legacy media interface ----

void Audio::setAmbientMixing(bool ambient) {
    ambient_ = ambient;
    note("setAmbientMixing ", flag(ambient));
}

AudioHandle Audio::loadEventSound(const std::string& file, Directory dir) { return load(file, dir, false); }

bool Audio::playEventSound(AudioHandle handle) { return play(handle).channel != 0; }

bool Audio::playMediaSound(const std::string& file, Directory dir) {
    // The old sound goes before the new file is tried, so a file that fails to load leaves no
    // media sound at all.
    stopMediaSound();
    media_ = load(file, dir, true);
    return media_ && play(media_).channel != 0;
}

void Audio::stopMediaSound() {
    if (!media_) return;
    dispose(media_);
    media_ = {};
}

// ---- the clock ----

Audio::Channel* Audio::channelAt(int channel) const {
    if (channel < 1 || channel > kChannels) return nullptr;
    return &channels_[channel - 1];
}

// Interpolates by playing time: a fade from 0.2 to 1 over 1000 ms gives 0.4 after 250 ms. Beyond
// its length the result stays at the target until sync() removes the fade.
double Audio::volumeNow(const Channel& c) const {
    if (!c.fade) return c.volume;
    const Fade& f = *c.fade;
    const double t =
        f.lengthMs <= 0 ? 1 : std::clamp(Runtime::toMs(c.elapsed - f.startElapsed) / f.lengthMs, 0.0, 1.0);
    return f.from + (f.to - f.from) * t;
}

// The cap applies before the master: volume 1, maximum 0.5 and master 0.5 give 0.25.
double Audio::gainOf(const Channel& c) const { return std::min(volumeNow(c), c.maxVolume) * master_; }

void Audio::pushGain(int number) const {
    Channel& c = channels_[number - 1];
    if (c.state == State::Free) return;
    const double gain = gainOf(c);
    if (gain == c.sentGain) return;
    c.sentGain = gain;
    backend_->setGain(number, gain);
}

// Adds the time since lastTime to a playing channel. `elapsed` grows by clock ticks and `pos` by
// ticks times pitch: 100 ticks at pitch 2 add 100 and 200.
void Audio::settle(Channel& c) const {
    const Ticks now = app_.runtime().ticks();
    if (c.state == State::Playing && now > c.lastTime) {
        c.elapsed += now - c.lastTime;
        c.pos += static_cast<double>(now - c.lastTime) * c.pitch;
    }
    // Moves on for a paused channel too, so the paused time is not added later.
    c.lastTime = now;
}

// The limit is measured in playing time and the end in file position. A 500 ms clip with loops 2
// ends at position 1500, which pitch 2 reaches after 750 ms of playing. An endless play of a clip
// with no length gets end 0 and so ends at once, since there is nothing to repeat.
bool Audio::endedNaturally(const Channel& c) const {
    if (c.limitMs && c.elapsed >= c.limitTicks) return true;
    const double length = c.lengthMs;
    if (c.loops < 0 && length > 0) return false;
    const double end = c.loops < 0 ? 0 : length * (c.loops + 1);
    return c.posMs() >= end;
}

void Audio::sync() const {
    const Ticks now = app_.runtime().ticks();
    // One pass per tick value is enough: a play begun later in the same tick sets its own
    // lastTime.
    if (now == syncedAt_) return;
    syncedAt_ = now;
    // The busy channels, lowest first (a channel that ends here leaves busy_, not `bits`).
    for (std::uint32_t bits = busy_; bits != 0; bits &= bits - 1) {
        const int n = std::countr_zero(bits) + 1;
        Channel& c = channels_[n - 1];
        settle(c);
        if (c.state != State::Playing) continue;
        // Checked before the fade, so a play whose end and fade-out fall due together reports
        // completed = true.
        if (endedNaturally(c)) {
            finish(n, true);
            continue;
        }
        if (c.fade && c.elapsed - c.fade->startElapsed >= Runtime::toTicks(c.fade->lengthMs)) {
            if (c.fade->stopAtEnd) {
                finish(n, false);
                continue;
            }
            // The target has to be stored, or volumeNow() would return to the volume from before
            // the fade once the fade is gone.
            c.volume = c.fade->to;
            c.fade.reset();
        }
        pushGain(n);
    }
}

// Frees a busy channel. The clip must still be loaded, and the stream position, the callback and
// the clip id are read before the channel is blanked. The callback is only queued, so no caller's
// code runs in the middle of a state change.
void Audio::finish(int number, bool completed) const {
    Channel& c = channels_[number - 1];
    Clip& clip = clips_.at(c.clip);
    if (clip.stream) {
        // A stream that reached the end of its file starts again from its beginning; one that
        // was stopped, faded out or cut by its time limit goes on from where it was.
        const double length = clip.durationMs;
        const double pos = c.posMs();
        const bool atEnd = c.loops >= 0 && pos >= length * (c.loops + 1);
        // Keeps the offset within the current repetition: position 2300 in a 1000 ms stream with
        // loops 3 is saved as 300. An endless play never counts as at its end.
        clip.streamPosMs = atEnd || length <= 0 ? 0 : pos - std::floor(pos / length) * length;
        if (clip.streamPosMs < 0) clip.streamPosMs = 0;
    }
    backend_->halt(number);
    note("end ", number, " ", c.clip, " completed=", flag(completed));
    if (c.onComplete)
        pending_.push_back(Pending{std::move(c.onComplete), AudioCompletion{number, {c.clip}, completed}});
    c = Channel{};
    busy_ &= ~bitOf(number);
    wake();
}

bool Audio::changesOnItsOwn(const Channel& c) {
    // A loop without end (of a known length) never ends, and without a fade or a time limit
    // its gain stays; what moves is its position and playing time, which settle() adds up.
    // `elapsed` counts whole ticks. `pos` at pitch 1 from a whole number of ticks grows by
    // whole numbers of ticks, which doubles add exactly (far below 2^53 ticks, thousands of
    // years), so settling such a channel once after many frames leaves it exactly as settling
    // it at every frame does. Any other pitch or position rounds its sums, which then depend
    // on the steps: those channels, and every other play, are settled at every frame.
    if (c.state != State::Playing) return false;
    const bool steady = c.loops < 0 && c.lengthMs > 0 && !c.limitMs && !c.fade && c.pitch == 1 && c.pos == std::floor(c.pos);
    return !steady;
}

void Audio::wake() const {
    if (tick_.queued()) return;
    bool needed = !pending_.empty();
    // One channel that changes on its own is enough to need a tick, so the walk stops at the
    // first.
    for (std::uint32_t bits = busy_; bits != 0 && !needed; bits &= bits - 1)
        needed = changesOnItsOwn(channels_[std::countr_zero(bits)]);
    if (!needed) return;
    // The service's own task: it goes with the service.
    app_.runtime().queue(tick_);
}

void Audio::tick() {
    // Ends that fall due at this frame's clock join pending_ here, in time to be reported below.
    sync();
    if (!pending_.empty()) {
        Lent<std::vector<Pending>> due(pendingSpare_);
        // The batch is taken out first because a callback may stop or dispose sounds, which adds
        // to pending_; growing the vector under the loop would invalidate it. Those additions wait
        // for a later tick.
        due->swap(pending_);
        for (auto& p : *due) p.fn(p.completion);
    }
    // Queues the next tick for callbacks added meanwhile or channels still changing; otherwise
    // ticking stops until some call wakes it.
    wake();
}

namespace {
void put(std::string& out, std::string_view text) { out.append(text); }
void put(std::string& out, double n) { vl::appendNumber(out, n); }
template <std::integral I>
void put(std::string& out, I n) {
    // The longest 64-bit integer takes 20 characters with its sign, so the conversion always fits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}
}  // namespace

// The text is put together in storage kept from call to call, and only when the back end
// records it.
template <class... P>
void Audio::note(const P&... parts) const {
    if (!backend_->records()) return;
    noteText_.clear();
    (put(noteText_, parts), ...);
    backend_->record(app_.runtime().now(), noteText_);
}

}  // namespace engine
