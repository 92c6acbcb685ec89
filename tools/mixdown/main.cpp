// skyhopper_mixdown: renders two scripted moments of the game's sound through the mixer's own
// output stage (engine::MixBus, the limiter included) into a 16-bit stereo WAV, to listen to
// the mix and look at it: the menu tune with button presses over it, then the run's tune with
// the magnet's hum, a shower of coins and pickups, a hurt and a platform breaking, each at
// the volume the game plays it at.
//   skyhopper_mixdown --assets ASSET_ROOT --out mix.wav [--plain plain.wav]
// It prints the peak of the output, the peak the plain sum would have had, and how long the
// limiter held the gain down; --plain also writes the plain sum cut off at 16 bits, as a
// mixer without headroom or limiter would play it, and counts the samples it clips.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MixBus.hpp"

namespace {

constexpr int kRate = 44100;

// A file's first channel as 16-bit stereo frames (both sides the same).
std::vector<std::int16_t> decode(const std::string& path) {
    OggVorbis_File vf;
    std::vector<std::int16_t> out;
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) {
            const auto s = static_cast<std::int16_t>(std::clamp(std::lround(pcm[0][i] * 32767.0f), -32768L, 32767L));
            out.push_back(s);
            out.push_back(s);
        }
    }
    ov_clear(&vf);
    return out;
}

struct Cue {
    double at;  // seconds into the scene
    std::string file;
    int loops = 0;
    double pitch = 1;
    double volume = 1;
    int slot = -1;      // -1: the next free one
    double stopAt = 0;  // seconds; 0: plays out
};

struct Scene {
    double seconds;
    std::vector<Cue> cues;
};

std::vector<Scene> scenes() {
    Scene menu{6, {{0, "bgm_menu.ogg", -1, 1, 1, 0}}};
    for (double t : {0.8, 1.6, 1.75, 2.6, 3.4, 3.55, 3.7}) menu.cues.push_back({t, "sfx_button_generic.ogg"});
    menu.cues.push_back({4.6, "sfx_button_play.ogg"});
    // The magnet hums at 0.8, coins ring at 0.2 and a pitch a little up, a platform lands at
    // the volume of its speed.
    Scene run{9, {{0, "bgm_game.ogg", -1, 1, 1, 0}, {1, "sfx_powerup_magnet_loop.ogg", -1, 1, 0.8, 1, 6}}};
    for (int i = 0; i < 24; ++i) run.cues.push_back({1.2 + i * 0.15, "sfx_collect_coin.ogg", 0, 1 + (i % 5) * 0.05, 0.2});
    run.cues.push_back({2.0, "sfx_collect_cornucopia.ogg"});
    run.cues.push_back({3.1, "sfx_collect_golden_watermelon.ogg"});
    run.cues.push_back({4.4, "sfx_collect_star.ogg"});
    run.cues.push_back({5.2, "sfx_platform_crack.ogg"});
    run.cues.push_back({5.5, "sfx_platform_fall.ogg", 0, 1, 0.7});
    run.cues.push_back({6.4, "sfx_damage_nimbo.ogg"});
    run.cues.push_back({7.0, "sfx_destroy_bobcat.ogg"});
    run.cues.push_back({7.6, "sfx_collect_hourglass.ogg"});
    return {menu, run};
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& s) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(bytes));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, outPath = "mix.wav", plainPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--assets") assets = argv[i + 1];
        else if (a == "--out") outPath = argv[i + 1];
        else if (a == "--plain") plainPath = argv[i + 1];
        else {
            std::cerr << "unknown option " << a << "\n";
            return 2;
        }
    }
    if (assets.empty()) {
        std::cerr << "usage: skyhopper_mixdown --assets ASSET_ROOT [--out mix.wav]\n";
        return 2;
    }
    std::map<std::string, std::vector<std::int16_t>> clips;
    std::vector<std::int16_t> mix, plainMix;
    std::size_t clipped = 0;
    double rawPeak = 0, limitedSeconds = 0;
    for (const Scene& scene : scenes()) {
        engine::MixBus bus(2, kRate);
        // The plain sum of the same voices, beside the bus, for the peak it would have had.
        std::vector<std::unique_ptr<engine::PitchedVoice>> shadows(engine::MixBus::kSlots);
        std::vector<double> stops(engine::MixBus::kSlots, 0);
        std::vector<float> volumes(engine::MixBus::kSlots, 1);
        std::size_t next = 0;
        int free = 2;
        const std::size_t total = static_cast<std::size_t>(scene.seconds * kRate);
        std::vector<float> plain;
        for (std::size_t done = 0; done < total;) {
            while (next < scene.cues.size() && scene.cues[next].at * kRate <= static_cast<double>(done)) {
                const Cue& c = scene.cues[next++];
                auto& clip = clips[c.file];
                if (clip.empty()) clip = decode(assets + "/assets/Sounds/" + c.file);
                if (clip.empty()) {
                    std::cerr << "cannot read " << c.file << "\n";
                    return 1;
                }
                const int slot = c.slot >= 0 ? c.slot : free;
                if (c.slot < 0) free = free + 1 < engine::MixBus::kSlots ? free + 1 : 2;
                auto voice = [&] {
                    return std::make_unique<engine::PitchedVoice>(clip.data(), clip.size() / 2, 2, 0, c.loops, c.pitch);
                };
                bus.start(slot, voice(), c.volume);
                shadows[static_cast<std::size_t>(slot)] = voice();
                volumes[static_cast<std::size_t>(slot)] = static_cast<float>(c.volume);
                stops[static_cast<std::size_t>(slot)] = c.stopAt;
            }
            for (int s = 0; s < engine::MixBus::kSlots; ++s)
                if (stops[static_cast<std::size_t>(s)] > 0 && stops[static_cast<std::size_t>(s)] * kRate <= static_cast<double>(done)) {
                    bus.halt(s);
                    shadows[static_cast<std::size_t>(s)].reset();
                    stops[static_cast<std::size_t>(s)] = 0;
                }
            const std::size_t n = std::min<std::size_t>(256, total - done);
            std::vector<std::int16_t> part(n * 2);
            bus.render(part.data(), n);
            if (bus.limiter().gain() < 0.999) limitedSeconds += static_cast<double>(n) / kRate;
            plain.assign(n * 2, 0.0f);
            for (std::size_t v = 0; v < shadows.size(); ++v)
                if (shadows[v]) shadows[v]->mixInto(plain.data(), n, volumes[v]);
            for (float p : plain) {
                rawPeak = std::max(rawPeak, static_cast<double>(std::fabs(p)));
                const long v = std::lround(p * 32768.0f);
                if (v > 32767 || v < -32768) ++clipped;
                plainMix.push_back(static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L)));
            }
            mix.insert(mix.end(), part.begin(), part.end());
            done += n;
        }
    }
    int peak = 0;
    for (std::int16_t s : mix) peak = std::max(peak, std::abs(static_cast<int>(s)));
    if (!writeWav(outPath, mix)) {
        std::cerr << "cannot write " << outPath << "\n";
        return 1;
    }
    std::printf("%s: %.1f s, peak %.3f of full scale (the plain sum: %.3f), limiter working %.2f s\n", outPath.c_str(),
                static_cast<double>(mix.size() / 2) / kRate, peak / 32768.0, rawPeak, limitedSeconds);
    if (!plainPath.empty()) {
        if (!writeWav(plainPath, plainMix)) {
            std::cerr << "cannot write " << plainPath << "\n";
            return 1;
        }
        std::printf("%s: the plain sum, %zu samples clipped (%.2f s of sound)\n", plainPath.c_str(), clipped,
                    static_cast<double>(clipped) / 2 / kRate);
    }
    return 0;
}
