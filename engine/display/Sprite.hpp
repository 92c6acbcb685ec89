#pragma once
// engine::Sprite: an animated image of sheet frames, played through named sequences on the
// virtual clock (the sprite clock runs in the transition stage, after the transitions).
//
// A sequence has its frames (sheet frame numbers from 1, repeats allowed), the `time` of one
// pass in ms (0 = one frame per display frame), a `loopCount` (0 = endless, n = n passes, then
// it stops on its last frame) and a `loopDirection` ("forward"; other directions play forward
// too). `timeScale` speeds or slows the clock of one sprite.
//
// Timing: a sprite played in frame F (or between frames, after F) first advances in frame
// F + 1; each advance adds that frame's time times timeScale (with time 0: timeScale frames).
// "sprite" events on the sprite (SpriteEvent), {name = "sprite", phase, target}:
//   "began" at the first advance after play() of a sequence that was not under way,
//   "loop"  when a pass ends and another follows,
//   "ended" when the last pass ends (the sprite then stops on the last frame).
// The sprite's size is its current frame's untrimmed size; a trimmed frame's pixels are drawn
// where they lie inside the untrimmed box. Sprites made from the same sheet and sequence data
// share one resolved copy of it (the sprite clock keeps the last few it made).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Runtime.hpp"
#include "engine/Value.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Image.hpp"

namespace engine {

class App;

enum class SpritePhase { Began, Loop, Ended };
// "began", "loop", "ended".
std::string_view spritePhaseName(SpritePhase phase);

// A "sprite" event: {name = "sprite", phase = "began" | "loop" | "ended", target}.
struct SpriteEvent {
    static constexpr std::string_view kName = "sprite";
    SpritePhase phase = SpritePhase::Began;
    std::shared_ptr<DisplayObject> target;  // the sprite
    vl::Value toValue() const;
    static SpriteEvent fromValue(const vl::Value& record);
    void setTarget(const vl::ObjectPtr& object) { target = std::dynamic_pointer_cast<DisplayObject>(object); }
};

struct SpriteSequence {
    std::string name;
    // Sheet frame numbers (from 1). Empty: `count` frames from `start`.
    std::vector<std::size_t> frames{};
    std::size_t start = 1, count = 0;
    double time = 0;      // ms per pass; 0 = one frame per display frame
    int loopCount = 0;    // 0 = endless
    std::string loopDirection = "forward";
    bool operator==(const SpriteSequence&) const = default;

    // One record {name, frames | start + count, time, loopCount, loopDirection}: frame numbers
    // below 1 are dropped, start is at least 1, the other numbers at least 0.
    static void schema(vl::Schema<SpriteSequence>& s);
    // From sequence data: one record or a list of them; a field of the wrong kind is one warning
    // at `where` and keeps its default.
    static std::vector<SpriteSequence> fromValue(const vl::Value& data, const vl::Where& where);
};

class Sprite : public DisplayObject {
public:
    // Nullptr without a sheet, or when a sequence names a frame the sheet lacks. Without
    // sequences, one unnamed sequence of every frame, time 0. The first sequence is current,
    // at its first frame, not playing.
    static std::shared_ptr<Sprite> create(App& app, ImageSheetPtr sheet, const std::vector<SpriteSequence>& sequences);
    // Makes room while a game loads for `sprites` sprites made at once (blocks only: no sprite
    // is made), so that making them in play takes no heap room; past it the pool grows.
    static void reserve(std::size_t sprites);

    Kind kind() const override { return Kind::Sprite; }
    std::string typeName() const override { return "sprite"; }

    void play();
    void pause();
    bool isPlaying() const { return playing_; }
    // Makes a sequence current, stopped at its first frame; false (and no change) when unknown.
    bool setSequence(std::string_view name);
    // Shows frame `n` (1-based within the current sequence, clamped), continuing from there.
    void setFrame(std::size_t n);
    const std::string& sequence() const { return seq().name; }
    const std::vector<SpriteSequence>& sequences() const { return frames_->sequences; }
    // 1-based frame within the current sequence, and the sheet frame number it shows.
    std::size_t frame() const { return index_ + 1; }
    std::size_t numFrames() const { return frames().size(); }
    std::size_t sheetFrame() const { return frames()[index_]; }
    double timeScale() const { return timeScale_; }
    // > 0; other values are ignored.
    void setTimeScale(double s);
    const ImageSheetPtr& sheet() const { return sheet_; }

    double width() const override;
    double height() const override;
    std::optional<TextureRegion> textureRegion() const override;

    // The sprite clock's step (internal): advances a playing sprite to `now` (clock ticks).
    void advance(Ticks now, std::uint64_t frame);
    ~Sprite() override;

    struct Clock;
    // The sequences as given (or the one of every frame) with their frame numbers and pass
    // lengths resolved; never changed once made.
    struct Frames {
        std::vector<SpriteSequence> sequences;
        std::vector<std::vector<std::size_t>> resolved;  // frame numbers per sequence
        std::vector<double> periods;  // per sequence: a pass in clock ticks (timed) or display frames
    };

protected:
    void markRemoved() override;

private:
    Sprite(ImageSheetPtr sheet, std::shared_ptr<const Frames> frames, std::weak_ptr<Clock> clock);
    const SpriteSequence& seq() const { return frames_->sequences[current_]; }
    const std::vector<std::size_t>& frames() const { return frames_->resolved[current_]; }
    void dispatchPhase(SpritePhase phase);
    void reset();

    ImageSheetPtr sheet_;
    std::shared_ptr<const Frames> frames_;
    std::size_t current_ = 0;
    // Of the current sequence, read by every advance: its frame count, pass length and
    // whether it is timed.
    void select(std::size_t sequence);
    std::size_t count_ = 0;
    double period_ = 0;
    bool timed_ = false;
    std::size_t index_ = 0;   // 0-based frame in the sequence
    // Shows another frame of the sequence (its size may differ).
    void show(std::size_t index) {
        if (index != index_) {
            index_ = index;
            geometryChanged();
        }
    }
    // Within the pass, in clock ticks (time > 0) or display frames (time 0): position_ plus
    // run_ steps at the time scale, so the scale multiplies once rather than adding up.
    double position() const { return position_ + static_cast<double>(run_) * timeScale_; }
    // The frame shown at a position of the pass (never negative, and far from 2^63 passes, so
    // the quotient converts as a signed number alike; beyond the pass it is the last frame).
    std::size_t frameAt(double position) const {
        const auto at = static_cast<std::int64_t>(position * static_cast<double>(count_) / period_);
        return std::min(count_ - 1, static_cast<std::size_t>(at));
    }
    void rebase(double position) {
        position_ = position;
        run_ = 0;
    }
    double position_ = 0;
    std::int64_t run_ = 0;
    int passes_ = 0;
    bool playing_ = false;
    bool fresh_ = true;       // not under way: the next play() begins
    bool ended_ = false;      // stopped by its last pass: the next play() starts over
    bool pendingBegan_ = false;
    double timeScale_ = 1;
    Ticks lastTicks_ = 0;
    std::uint64_t playFrame_ = 0;
    std::weak_ptr<Clock> clock_;
    friend class SpriteClock;
};

using SpritePtr = std::shared_ptr<Sprite>;

// The per-App clock of playing sprites (app.get<engine::SpriteClock>()); holds them weakly.
class SpriteClock {
public:
    explicit SpriteClock(App& app);
    ~SpriteClock();
    SpriteClock(const SpriteClock&) = delete;
    SpriteClock& operator=(const SpriteClock&) = delete;
    // Sprites now playing.
    std::size_t playingCount() const;

private:
    friend class Sprite;
    std::shared_ptr<Sprite::Clock> clock_;
    ScopedConnection hook_;  // the frame hook on the transitions
};

}  // namespace engine
