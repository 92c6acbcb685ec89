// The sounds the build synthesises: every file the game's sound records and the library's
// popups name decodes as Ogg Vorbis, lasts as long as its kind should, is heard, sits on zero
// (no offset), the loops start and end at zero so that they join without a click, and the
// levels leave room for the mix: the game plays every sound at volume 1, so a tune and an
// effect over it must stay below full scale together.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/SoundFile.hpp"

namespace {

enum class Kind { Effect, Loop, Music };

struct SoundCase {
    std::string path;  // under the asset root
    Kind kind;
};

const std::vector<SoundCase>& soundCases() {
    static const std::vector<SoundCase> cases = [] {
        std::vector<SoundCase> c;
        for (const char* m : {"bgm_menu", "bgm_game"}) c.push_back({std::string("assets/Sounds/") + m + ".ogg", Kind::Music});
        for (const char* l : {"sfx_powerup_magnet_loop", "sfx_powerup_hourglass_loop", "sfx_platform_ice_loop",
                              "sfx_ball_roll", "sfx_enemy_snake_loop"})
            c.push_back({std::string("assets/Sounds/") + l + ".ogg", Kind::Loop});
        for (const char* e : {"sfx_button_generic", "sfx_button_play", "sfx_collect_coin", "sfx_collect_cornucopia",
                              "sfx_collect_golden_watermelon", "sfx_collect_hourglass", "sfx_collect_pie",
                              "sfx_collect_star", "sfx_continue_countdown", "sfx_continue", "sfx_game_over",
                              "sfx_highscore", "sfx_damage_bill", "sfx_damage_pixie", "sfx_damage_nimbo",
                              "sfx_damage_voz", "sfx_destroy_bobcat", "sfx_destroy_snake", "sfx_enemy_spear_complete",
                              "sfx_enemy_spear_retract", "sfx_enemy_spear_tip", "sfx_platform_crack",
                              "sfx_platform_fall_fat", "sfx_platform_fall"})
            c.push_back({std::string("assets/Sounds/") + e + ".ogg", Kind::Effect});
        c.push_back({"vllibrary/VLAssets/Sounds/snd_generic_button.ogg", Kind::Effect});
        return c;
    }();
    return cases;
}

void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.path; }

std::string fileOf(const SoundCase& c) { return std::string(SKYHOPPER_ASSET_DIR) + "/" + c.path; }

struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<float> samples;  // the first channel
};

std::optional<Decoded> decode(const std::string& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return std::nullopt;
    Decoded d;
    const vorbis_info* info = ov_info(&vf, -1);
    d.rate = info->rate;
    d.channels = info->channels;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return std::nullopt;
        }
        if (n == 0) break;
        d.samples.insert(d.samples.end(), pcm[0], pcm[0] + n);
    }
    ov_clear(&vf);
    return d;
}

double peakOf(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, static_cast<double>(std::abs(s[i])));
    return p;
}

class SoundFiles : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundFiles, DecodeToAHeardSoundOfTheirKindsLength) {
    const SoundCase& c = GetParam();
    auto d = decode(fileOf(c));
    ASSERT_TRUE(d) << fileOf(c) << " does not decode";
    EXPECT_EQ(d->rate, 44100);
    ASSERT_FALSE(d->samples.empty());
    const double ms = 1000.0 * static_cast<double>(d->samples.size()) / static_cast<double>(d->rate);
    // The engine measures the same length from the file's last page.
    const auto measured = engine::soundFileDurationMs(fileOf(c));
    ASSERT_TRUE(measured);
    EXPECT_NEAR(*measured, ms, 1.0);
    switch (c.kind) {
        case Kind::Effect:
        case Kind::Loop:
            EXPECT_GE(ms, 50) << c.path;
            EXPECT_LE(ms, 600) << c.path;
            break;
        case Kind::Music:
            // 8 to 16 bars of 4/4 at a lively tempo.
            EXPECT_GE(ms, 12000) << c.path;
            EXPECT_LE(ms, 40000) << c.path;
            break;
    }
    const double peak = peakOf(d->samples, 0, d->samples.size());
    EXPECT_GT(peak, c.kind == Kind::Loop ? 0.1 : 0.2) << c.path << " is (nearly) silent";
    EXPECT_LE(peak, 1.0) << c.path << " clips";
    // No offset from zero: it would take headroom and thump when the sound starts and stops.
    double sum = 0;
    for (float s : d->samples) sum += s;
    EXPECT_LT(std::abs(sum / static_cast<double>(d->samples.size())), 0.004) << c.path;
}

TEST_P(SoundFiles, StartAndEndAtZero) {
    const SoundCase& c = GetParam();
    auto d = decode(fileOf(c));
    ASSERT_TRUE(d && d->samples.size() > 64);
    const auto& s = d->samples;
    // Loops join end to start: both sides of the join are near zero and close to each other.
    // One-shots fade in and out, so they begin and end without a click as well.
    const double limit = c.kind == Kind::Effect ? 0.05 : 0.03;
    EXPECT_LT(std::abs(s.front()), limit) << c.path;
    EXPECT_LT(std::abs(s.back()), limit) << c.path;
    if (c.kind != Kind::Effect) {
        // The step across the join is no bigger than the steps beside it: no click.
        const double join = std::abs(s.front() - s.back());
        const double beside = std::max(std::abs(s[1] - s[0]), std::abs(s[s.size() - 1] - s[s.size() - 2]));
        EXPECT_LE(join, 2 * beside + 0.01) << c.path;
    }
}

std::string soundName(const ::testing::TestParamInfo<SoundCase>& info) {
    std::string n = info.param.path.substr(info.param.path.rfind('/') + 1);
    n = n.substr(0, n.find('.'));
    n.erase(std::remove(n.begin(), n.end(), '_'), n.end());
    return n;
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SoundFiles, ::testing::ValuesIn(soundCases()), soundName);

// A music bar's every voice stopping at once (a gap of near silence across the bar line)
// sounds choppy: the notes carry over the bar, so no 10 ms stretch of either tune is silent.
TEST(GeneratedSounds, TheTunesNeverFallSilent) {
    for (const auto& c : soundCases()) {
        if (c.kind != Kind::Music) continue;
        auto d = decode(fileOf(c));
        ASSERT_TRUE(d) << c.path;
        const std::size_t window = static_cast<std::size_t>(d->rate / 100);
        double quietest = 1;
        for (std::size_t at = 0; at + window <= d->samples.size(); at += window / 2) {
            double energy = 0;
            for (std::size_t i = at; i < at + window; ++i) energy += static_cast<double>(d->samples[i]) * d->samples[i];
            quietest = std::min(quietest, std::sqrt(energy / static_cast<double>(window)));
        }
        EXPECT_GT(quietest, 0.01) << c.path << ": its quietest 10 ms (RMS)";
    }
}

// The levels at which the game plays them (volume 1 everywhere) leave headroom: either tune
// with any one effect over it, and either tune with a loop under it, peak below full scale.
TEST(GeneratedSounds, ATuneAndAnEffectTogetherStayBelowFullScale) {
    std::vector<std::pair<std::string, double>> music, effects, loops;
    for (const auto& c : soundCases()) {
        auto d = decode(fileOf(c));
        ASSERT_TRUE(d) << c.path;
        const double peak = peakOf(d->samples, 0, d->samples.size());
        (c.kind == Kind::Music ? music : c.kind == Kind::Loop ? loops : effects).emplace_back(c.path, peak);
    }
    for (const auto& [m, mp] : music) {
        for (const auto& [e, ep] : effects) EXPECT_LT(mp + ep, 0.95) << m << " with " << e;
        for (const auto& [l, lp] : loops) EXPECT_LT(mp + lp, 0.8) << m << " with " << l;
    }
}

// Effects that stand for different things do not sound the same: every pair of files differs
// in its samples, the four heroes' hurt voices included.
TEST(GeneratedSounds, NoTwoSoundsAreTheSame) {
    std::vector<std::vector<float>> all;
    for (const auto& c : soundCases()) {
        auto d = decode(fileOf(c));
        ASSERT_TRUE(d) << c.path;
        all.push_back(std::move(d->samples));
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            double diff = 0;
            const std::size_t n = std::min(all[i].size(), all[j].size());
            for (std::size_t k = 0; k < n; ++k) diff = std::max(diff, static_cast<double>(std::abs(all[i][k] - all[j][k])));
            EXPECT_GT(diff, 0.1) << soundCases()[i].path << " and " << soundCases()[j].path;
        }
    }
}

}  // namespace
