#pragma once
// One voice of the mixer back end: plays interleaved signed 16-bit frames at a pitch by
// linear interpolation, with repetitions, from any start position. It runs on the mixing
// thread; only the pitch may change while it plays (atomically), everything else is set
// before it starts. No SDL here, so it is tested headless.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

class PitchedVoice {
public:
    // `samples` (not owned, outlives the voice) holds `frames` frames of `channels` samples.
    // Starts at frame `startFrame` (fractions allowed) and plays `loops` more times from the
    // start (-1 without end).
    PitchedVoice(const std::int16_t* samples, std::size_t frames, int channels, double startFrame, int loops,
                 double pitch);

    // Any thread. A pitch of 2 reads two source frames per output frame.
    void setPitch(double pitch) { pitch_.store(pitch, std::memory_order_relaxed); }
    double pitch() const { return pitch_.load(std::memory_order_relaxed); }

    // Mixing thread: writes `frames` output frames of the voice's channel count; silence once
    // the voice has ended.
    void render(std::int16_t* out, std::size_t frames);
    // Mixing thread: adds `frames` frames times `gain` to `out` (full scale 1); nothing once
    // the voice has ended.
    void mixInto(float* out, std::size_t frames, float gain);

    bool ended() const { return ended_.load(std::memory_order_relaxed); }
    // Frames into the current repetition.
    double position() const { return position_.load(std::memory_order_relaxed); }

private:
    // Walks `frames` output frames: put(frame, channel, value) for each sample while the
    // voice sounds; returns the frames it sounded.
    template <typename Put>
    std::size_t play(std::size_t frames, Put put);

    const std::int16_t* samples_;
    std::size_t frames_;
    int channels_;
    int loops_;
    std::atomic<double> position_;
    std::atomic<double> pitch_;
    std::atomic<bool> ended_;
};

}  // namespace engine
