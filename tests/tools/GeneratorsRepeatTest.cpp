// The generators are deterministic: run again into a scratch folder, they write the very same
// bytes the build wrote (pictures for one sheet at all three resolutions, every sound, the
// bitmap font).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::TempDir;

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `fresh` equals the file of the same name under `built`; how many there were.
int compareTree(const fs::path& fresh, const fs::path& built) {
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(fresh)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), fresh);
        ++files;
        EXPECT_TRUE(fs::exists(built / rel)) << rel;
        EXPECT_TRUE(bytesOf(e.path()) == bytesOf(built / rel)) << rel << " differs from the build's";
    }
    return files;
}

TEST(Generators, DrawTheSamePixelsAgain) {
    TempDir dir;
    auto child = Child::start({SKYHOPPER_ARTGEN, "--out", dir.file("assets"), "--work", dir.file("svg"), "--rsvg",
                               SKYHOPPER_RSVG, "--only", "Items", "--jobs", "3"});
    ASSERT_TRUE(child);
    ASSERT_EQ(child->wait(), 0);
    EXPECT_EQ(compareTree(dir.file("assets"), SKYHOPPER_ASSET_DIR), 6) << "three images and three data files";
}

TEST(Generators, SynthesiseTheSameSoundsAgain) {
    TempDir dir;
    auto child = Child::start({SKYHOPPER_SOUNDGEN, "--out", dir.file("assets"), "--jobs", "4"});
    ASSERT_TRUE(child);
    ASSERT_EQ(child->wait(), 0);
    EXPECT_EQ(compareTree(dir.file("assets"), SKYHOPPER_ASSET_DIR), 32);
}

TEST(Generators, DrawTheSameBitmapFontAgain) {
    TempDir dir;
    auto child = Child::start({SKYHOPPER_FONTGEN, "--out", dir.file("assets"), "--font", SKYHOPPER_FONT_SOURCE});
    ASSERT_TRUE(child);
    ASSERT_EQ(child->wait(), 0);
    EXPECT_EQ(compareTree(dir.file("assets"), SKYHOPPER_ASSET_DIR), 4) << "the page, its twins and the descriptor";
}

}  // namespace
