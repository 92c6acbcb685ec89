// The build writes its settings into the resources, and the library reads them back.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/TestApp.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"

namespace {

TEST(BuildSettings, TheBuildWritesThemIntoTheResources) {
    testing_support::TestApp t;  // the build's own resource folder
    auto& info = t->get<vl::VLBuildSettingsInfo>();
    ASSERT_TRUE(info.record().isTable());
    EXPECT_EQ(info.text("appName"), "Skyhopper");
    EXPECT_EQ(info.text("bundleId"), SKYHOPPER_ANDROID_BUNDLE);
    EXPECT_TRUE(info.text("buildName"));
    EXPECT_TRUE(info.text("version"));
    ASSERT_TRUE(info.versionCode());
    // The code follows the version name, MAJOR.MINOR.PATCH as MAJOR * 10000 + MINOR * 100 + PATCH,
    // so a later release always has a higher code.
    int major = -1, minor = -1, patch = -1;
    ASSERT_EQ(std::sscanf(info.text("version")->c_str(), "%d.%d.%d", &major, &minor, &patch), 3);
    EXPECT_EQ(*info.versionCode(), major * 10000 + minor * 100 + patch);
    EXPECT_GE(*info.versionCode(), 1);
}

}  // namespace
