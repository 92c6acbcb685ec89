#include "engine/display/Sprite.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Pool.hpp"
#include "engine/transition/Transitions.hpp"

namespace engine {

// The shared state of one App's playing sprites.
struct Sprite::Clock {
    Runtime* runtime = nullptr;
    // A playing sprite, held weakly; `sprite` is valid while `ref` has not expired.
    struct Entry {
        std::weak_ptr<Sprite> ref;
        Sprite* sprite;
        bool live() const { return !ref.expired(); }
    };
    std::vector<Entry> playing;
    // Set when a sprite may have to leave the list (stopped, removed or gone): the list is only
    // sifted then.
    bool mayDrop = false;
    // The frames made last, by sheet and the sequence data as given (the same few come back
    // for every pickup and effect of a run), the most recently used last: the one left out
    // when the list is full is the one unused longest.
    struct Made {
        std::weak_ptr<ImageSheet> sheet;
        const ImageSheet* address = nullptr;
        std::vector<SpriteSequence> given;
        std::shared_ptr<const Frames> frames;
    };
    static constexpr std::size_t kMadeKept = 32;
    std::vector<Made> made;
    void add(const std::shared_ptr<Sprite>& s) {
        for (const auto& e : playing)
            if (e.sprite == s.get() && e.live()) return;
        playing.push_back({s, s.get()});
    }
    // The sprite's advance() when it can raise no "sprite" event (no begin, loop or end falls
    // due), with the same sums; false, with nothing done, when one may fall due.
    static bool advanceQuietly(Sprite& s, Ticks now, std::uint64_t frame) {
        if (!s.playing_ || s.isRemoved() || frame <= s.playFrame_) return true;  // advance() does nothing
        if (s.pendingBegan_) return false;
        const std::int64_t run = s.run_ + (s.timed_ ? now - s.lastTicks_ : 1);
        const double position = s.position_ + static_cast<double>(run) * s.timeScale_;
        if (position >= s.period_) return false;
        s.lastTicks_ = now;
        s.run_ = run;
        s.show(s.frameAt(position));
        return true;
    }
    void tick() {
        const Ticks now = runtime->ticks();
        const std::uint64_t frame = runtime->frameCount();
        // The sprites playing now: events may play more (they join the end of the list and wait
        // for the next tick), pause or remove some (they leave below).
        // Only a sprite's events can change the list (a nested frame may even shorten it), so
        // its length is read again only after an advance that may have sent them.
        std::size_t n = playing.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Entry& e = playing[i];
            if (!e.live()) continue;
            Sprite* sprite = e.sprite;
            if (advanceQuietly(*sprite, now, frame)) {
                if (!sprite->playing_) mayDrop = true;
            } else if (!sprite->mayHaveListeners()) {
                sprite->advance(now, frame);  // no event can reach code that would drop it
                if (!sprite->playing_) mayDrop = true;
            } else {
                if (auto s = e.ref.lock()) {
                    s->advance(now, frame);  // held through its events
                    if (!s->playing_ || s->isRemoved()) mayDrop = true;
                }
                n = std::min(n, playing.size());
            }
        }
        if (!mayDrop) return;
        mayDrop = false;
        std::erase_if(playing, [](const Entry& e) { return !e.live() || !e.sprite->playing_ || e.sprite->isRemoved(); });
    }
};

namespace {
void mayDrop(const std::weak_ptr<Sprite::Clock>& clock) {
    if (auto c = clock.lock()) c->mayDrop = true;
}
}  // namespace

Sprite::~Sprite() { mayDrop(clock_); }

void Sprite::markRemoved() {
    DisplayObject::markRemoved();
    mayDrop(clock_);
}

// ---- sequence data ----

void SpriteSequence::schema(vl::Schema<SpriteSequence>& s) {
    using S = SpriteSequence;
    auto atLeast = [](double n, double least) { return std::max(least, n); };
    s.field("name", &S::name);
    s.field<std::vector<double>>(
        "frames",
        [](S& q, const std::vector<double>& numbers) {
            for (double n : numbers)
                if (n >= 1) q.frames.push_back(static_cast<std::size_t>(n));
        },
        [](const S& q) { return std::vector<double>(q.frames.begin(), q.frames.end()); });
    s.field<double>(
        "start", [atLeast](S& q, double n) { q.start = static_cast<std::size_t>(atLeast(n, 1)); },
        [](const S& q) { return static_cast<double>(q.start); });
    s.field<double>(
        "count", [atLeast](S& q, double n) { q.count = static_cast<std::size_t>(atLeast(n, 0)); },
        [](const S& q) { return static_cast<double>(q.count); });
    s.field<double>("time", [atLeast](S& q, double n) { q.time = atLeast(n, 0); }, [](const S& q) { return q.time; });
    s.field<double>(
        "loopCount", [atLeast](S& q, double n) { q.loopCount = static_cast<int>(atLeast(n, 0)); },
        [](const S& q) { return static_cast<double>(q.loopCount); });
    s.field("loopDirection", &S::loopDirection);
}

std::vector<SpriteSequence> SpriteSequence::fromValue(const vl::Value& data, const vl::Where& where) {
    std::vector<SpriteSequence> out;
    if (!data.isTable()) return out;
    if (data.get("name").isString() || data.get("frames").isTable() || data.get("start").isNumber()) {
        out.push_back(vl::schemaOf<SpriteSequence>().read(data, where));
        return out;
    }
    for (const auto& r : data.asTable()->array())
        if (r.isTable()) out.push_back(vl::schemaOf<SpriteSequence>().read(r, where));
    return out;
}

// ---- Sprite ----

namespace {
// A timed pass in whole clock ticks (at least one).
double periodTicks(double timeMs) { return static_cast<double>(std::max<Ticks>(1, Runtime::toTicks(timeMs))); }

// The sequences resolved against the sheet; nullptr when one names a frame the sheet lacks.
std::shared_ptr<const Sprite::Frames> makeFrames(const ImageSheet& sheet, const std::vector<SpriteSequence>& given) {
    auto frames = std::make_shared<Sprite::Frames>();
    frames->sequences = given;
    if (frames->sequences.empty()) {
        SpriteSequence all;
        all.start = 1;
        all.count = sheet.frameCount();
        frames->sequences.push_back(all);
    }
    for (const auto& s : frames->sequences) {
        std::vector<std::size_t> f = s.frames;
        if (f.empty()) {
            const std::size_t count = s.count > 0 ? s.count : 1;
            for (std::size_t i = 0; i < count; ++i) f.push_back(s.start + i);
        }
        for (auto n : f)
            if (!sheet.hasFrame(n)) return nullptr;
        frames->periods.push_back(s.time > 0 ? periodTicks(s.time) : static_cast<double>(f.size()));
        frames->resolved.push_back(std::move(f));
    }
    return frames;
}
}  // namespace

Sprite::Sprite(ImageSheetPtr sheet, std::shared_ptr<const Frames> frames, std::weak_ptr<Clock> clock)
    : sheet_(std::move(sheet)), frames_(std::move(frames)), clock_(std::move(clock)) {
    select(0);
}

void Sprite::select(std::size_t sequence) {
    current_ = sequence;
    geometryChanged();  // another sequence's frames: another size
    count_ = frames_->resolved[sequence].size();
    period_ = frames_->periods[sequence];
    timed_ = frames_->sequences[sequence].time > 0;
}

std::shared_ptr<Sprite> Sprite::create(App& app, ImageSheetPtr sheet, const std::vector<SpriteSequence>& sequences) {
    if (!sheet || sheet->frameCount() == 0) return nullptr;
    auto& clock = app.get<SpriteClock>();
    std::vector<Clock::Made>& kept = clock.clock_->made;
    std::shared_ptr<const Frames> frames;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (it->address == sheet.get() && !it->sheet.expired() && it->given == sequences) {
            frames = it->frames;
            std::rotate(std::prev(it.base()), it.base(), kept.end());
            break;
        }
    if (!frames) {
        frames = makeFrames(*sheet, sequences);
        if (!frames) return nullptr;
        if (kept.size() == Clock::kMadeKept) kept.erase(kept.begin());
        kept.push_back({sheet, sheet.get(), sequences, frames});
    }
    // Sprites are made all through a run (pickups, effects): their storage is pooled.
    return makePooledShared<Sprite>(
        [&](void* at) { return ::new (at) Sprite(std::move(sheet), std::move(frames), clock.clock_); });
}

void Sprite::reserve(std::size_t sprites) {
    // The block create's makePooledShared takes: its kind depends on Sprite only.
    reserveBlocks(sprites, [] {
        return makePooledShared<Sprite>([](void* at) { return ::new (at) Sprite(nullptr, nullptr, {}); });
    });
}

void Sprite::reset() {
    show(0);
    rebase(0);
    passes_ = 0;
    fresh_ = true;
    ended_ = false;
    pendingBegan_ = false;
}

void Sprite::play() {
    if (isRemoved() || playing_) return;
    if (ended_) reset();  // after its last pass: a new run from the first frame
    if (fresh_) {
        pendingBegan_ = true;
        fresh_ = false;
    }
    playing_ = true;
    auto c = clock_.lock();
    if (!c) return;
    lastTicks_ = c->runtime->ticks();
    playFrame_ = c->runtime->frameCount();
    c->add(std::static_pointer_cast<Sprite>(self()));
}

void Sprite::pause() {
    playing_ = false;
    mayDrop(clock_);
}

bool Sprite::setSequence(std::string_view name) {
    for (std::size_t i = 0; i < frames_->sequences.size(); ++i) {
        if (frames_->sequences[i].name == name) {
            select(i);
            playing_ = false;
            mayDrop(clock_);
            reset();
            return true;
        }
    }
    return false;
}

void Sprite::setFrame(std::size_t n) {
    const std::size_t count = numFrames();
    show(std::clamp<std::size_t>(n, 1, count) - 1);
    if (ended_) {
        ended_ = false;
        passes_ = 0;
    }
    const double t = seq().time;
    rebase(t > 0 ? static_cast<double>(index_) * periodTicks(t) / static_cast<double>(count)
                 : static_cast<double>(index_));
}

void Sprite::setTimeScale(double s) {
    if (!(s > 0)) return;
    rebase(position());
    timeScale_ = s;
}

double Sprite::width() const { return sheet_->frame(sheetFrame()).untrimmedWidth(); }
double Sprite::height() const { return sheet_->frame(sheetFrame()).untrimmedHeight(); }

std::optional<TextureRegion> Sprite::textureRegion() const {
    const SheetFrame& f = sheet_->frame(sheetFrame());
    const Bounds box = localBox();
    Box dest{box.xMin + f.sourceX.value_or(0), box.yMin + f.sourceY.value_or(0), f.width, f.height};
    return TextureRegion{sheet_->texture(), sheet_->textureRect(sheetFrame()), dest};
}

namespace {
constexpr std::string_view kSpritePhases[] = {"began", "loop", "ended"};
}  // namespace

std::string_view spritePhaseName(SpritePhase phase) { return kSpritePhases[static_cast<int>(phase)]; }

vl::Value SpriteEvent::toValue() const {
    vl::Value e = makeEvent(kName);
    e.set("phase", spritePhaseName(phase));
    if (target) e.set("target", vl::Value(target));
    return e;
}

SpriteEvent SpriteEvent::fromValue(const vl::Value& record) {
    SpriteEvent e;
    const std::string phase = record.get("phase").stringOr("");
    for (int i = 0; i < 3; ++i)
        if (phase == kSpritePhases[i]) e.phase = static_cast<SpritePhase>(i);
    e.target = record.get("target").asObjectOf<DisplayObject>();
    return e;
}

void Sprite::dispatchPhase(SpritePhase phase) {
    if (!hasEventListener("sprite")) return;
    SpriteEvent e{phase, nullptr};
    dispatchEvent(e);
}

void Sprite::advance(Ticks now, std::uint64_t frame) {
    // The clock holds the sprite through its events.
    if (!playing_ || isRemoved() || frame <= playFrame_) return;
    const Ticks dt = now - lastTicks_;
    lastTicks_ = now;
    if (pendingBegan_) {
        pendingBegan_ = false;
        dispatchPhase(SpritePhase::Began);
        if (!playing_ || isRemoved()) return;
    }
    const std::size_t count = count_;
    // One pass lasts `time` ms (rounded to ticks), or `count` display frames when time is 0.
    const double period = period_;
    run_ += timed_ ? dt : 1;
    while (position() >= period) {
        ++passes_;
        const int loops = seq().loopCount;
        if (loops > 0 && passes_ >= loops) {
            show(count - 1);
            rebase(period);
            playing_ = false;
            fresh_ = true;
            ended_ = true;
            dispatchPhase(SpritePhase::Ended);
            return;
        }
        rebase(std::max(0.0, position() - period));
        show(frameAt(position()));
        const std::size_t sequenceBefore = current_;
        dispatchPhase(SpritePhase::Loop);
        if (!playing_ || isRemoved() || current_ != sequenceBefore) return;
    }
    show(frameAt(position()));
}

// ---- SpriteClock ----

SpriteClock::SpriteClock(App& app) : clock_(std::make_shared<Sprite::Clock>()) {
    clock_->runtime = &app.runtime();
    hook_ = app.get<Transitions>().addFrameHook([c = clock_](double) { c->tick(); });
}

SpriteClock::~SpriteClock() {
    // The transitions may already be gone when the App is taken down.
    clock_->playing.clear();
}

std::size_t SpriteClock::playingCount() const {
    std::size_t n = 0;
    for (const auto& e : clock_->playing)
        if (e.live() && e.sprite->playing_ && !e.sprite->isRemoved()) ++n;
    return n;
}

}  // namespace engine
