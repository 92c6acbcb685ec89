// Sound lengths read from file headers, and the resampling voice of the mixer back end.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/PitchedVoice.hpp"
#include "engine/audio/SoundFile.hpp"
#include "tests/support/SoundFiles.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::PitchedVoice;
using engine::soundDurationMs;
using engine::soundFileDurationMs;

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// One Ogg page: header, a one-segment table and the packet (the checksum is not read).
std::string oggPage(std::uint32_t serial, std::int64_t granule, const std::string& packet) {
    std::string p = "OggS";
    p.push_back(0);  // version
    p.push_back(0);  // flags
    put32(p, static_cast<std::uint32_t>(granule));
    put32(p, static_cast<std::uint32_t>(static_cast<std::uint64_t>(granule) >> 32));
    put32(p, serial);
    put32(p, 0);  // sequence
    put32(p, 0);  // checksum
    p.push_back(1);
    p.push_back(static_cast<char>(packet.size()));
    return p + packet;
}

std::string vorbisHead(std::uint32_t rate) {
    std::string h = "\x01vorbis";
    put32(h, 0);     // version
    h.push_back(2);  // channels
    put32(h, rate);
    put32(h, 0);
    put32(h, 0);
    put32(h, 0);
    h.push_back(0);
    h.push_back(1);
    return h;
}

std::string opusHead(std::uint16_t preSkip) {
    std::string h = "OpusHead";
    h.push_back(1);  // version
    h.push_back(2);  // channels
    h.push_back(static_cast<char>(preSkip & 0xff));
    h.push_back(static_cast<char>(preSkip >> 8));
    put32(h, 44100);  // input rate, not the granule rate
    h += std::string(3, '\0');
    return h;
}

TEST(SoundFile, WaveLengthIsItsFramesOverItsRate) {
    testing_support::TempDir dir;
    struct Case {
        int frames, rate, channels;
        double ms;
    };
    for (const Case& c : {Case{8000, 8000, 1, 1000}, Case{11025, 22050, 2, 500}, Case{4410, 44100, 2, 100},
                          Case{0, 8000, 1, 0}}) {
        std::string file = testing_support::writeWav(dir.file("t.wav"), c.frames, c.rate, c.channels);
        EXPECT_DOUBLE_EQ(soundFileDurationMs(file).value_or(-1), c.ms) << c.frames << " frames at " << c.rate;
    }
}

TEST(SoundFile, TruncatedAndForeignFilesAreMeasuredOrRefused) {
    testing_support::TempDir dir;
    std::string file = testing_support::writeWav(dir.file("t.wav"), 8000, 8000, 1);
    std::string bytes(16044, '\0');
    {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    // A file cut after half its data claims the whole length but holds half.
    std::string half = bytes.substr(0, 44 + 8000);
    EXPECT_DOUBLE_EQ(soundDurationMs(half, half, half.size()).value_or(-1), 500);
    // A LIST chunk before the data is skipped.
    std::string listed = bytes.substr(0, 36) + "LIST" + std::string("\x03\0\0\0abc\0", 8) + bytes.substr(36);
    EXPECT_DOUBLE_EQ(soundDurationMs(listed, listed, listed.size()).value_or(-1), 1000);
    for (const std::string& bad : {std::string(), std::string("RIFF"), bytes.substr(0, 30),
                                   std::string("ID3\x03 an mp3 file"), std::string("OggS")})
        EXPECT_FALSE(soundDurationMs(bad, bad, bad.size())) << bad.size() << " bytes";
    EXPECT_FALSE(soundFileDurationMs(dir.file("missing.wav")));
}

TEST(SoundFile, OggLengthIsTheLastGranuleOfTheStream) {
    // Vorbis at 44100 Hz, 88200 samples on the last page; another stream's page after it.
    std::string vorbis = oggPage(7, 0, vorbisHead(44100)) + oggPage(7, 44100, "audio") +
                         oggPage(7, 88200, "audio") + oggPage(9, 999999, "other");
    EXPECT_DOUBLE_EQ(soundDurationMs(vorbis, vorbis, vorbis.size()).value_or(-1), 2000);
    // Opus counts 48 kHz granules after its pre-skip.
    std::string opus = oggPage(3, 0, opusHead(312)) + oggPage(3, 24312, "audio");
    EXPECT_DOUBLE_EQ(soundDurationMs(opus, opus, opus.size()).value_or(-1), 500);
    // Pages without a granule position are passed over back to one that has it.
    std::string open = oggPage(7, 0, vorbisHead(44100)) + oggPage(7, -1, "audio");
    EXPECT_DOUBLE_EQ(soundDurationMs(open, open, open.size()).value_or(-1), 0);
    std::string unknown = oggPage(7, 0, std::string("\x01theora-ish packet..."));
    EXPECT_FALSE(soundDurationMs(unknown, unknown, unknown.size()));
}

TEST(PitchedVoice, ReadsPitchFramesPerOutputFrameWithInterpolation) {
    // Mono ramp 0, 100, 200, ... 700.
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 8; ++i) ramp.push_back(static_cast<std::int16_t>(i * 100));
    std::vector<std::int16_t> out(6, -1);

    PitchedVoice octave(ramp.data(), ramp.size(), 1, 0, 0, 2);
    octave.render(out.data(), out.size());
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 200, 400, 600, 0, 0}));  // over after 4 frames
    EXPECT_TRUE(octave.ended());

    PitchedVoice slow(ramp.data(), ramp.size(), 1, 2, 0, 0.5);
    slow.render(out.data(), out.size());
    EXPECT_EQ(out, (std::vector<std::int16_t>{200, 250, 300, 350, 400, 450}));
    EXPECT_FALSE(slow.ended());
    EXPECT_DOUBLE_EQ(slow.position(), 5);
}

TEST(PitchedVoice, LoopsWrapAndPitchMayChangeWhilePlaying) {
    std::vector<std::int16_t> stereo = {0, 10, 100, 110, 200, 210, 300, 310};  // 4 frames
    std::vector<std::int16_t> out(12);
    PitchedVoice voice(stereo.data(), 4, 2, 0, 1, 1);
    voice.render(out.data(), 6);
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 10, 100, 110, 200, 210, 300, 310, 0, 10, 100, 110}));
    voice.setPitch(2);
    voice.render(out.data(), 2);  // frames 2 and (4 =) the end of the last repetition
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[2], 0);
    EXPECT_TRUE(voice.ended());

    PitchedVoice endless(stereo.data(), 4, 2, 3.5, -1, 1);
    endless.render(out.data(), 1);
    EXPECT_EQ(out[0], 150);  // halfway from the last frame back to the first
    EXPECT_DOUBLE_EQ(endless.position(), 0.5);
}

}  // namespace
