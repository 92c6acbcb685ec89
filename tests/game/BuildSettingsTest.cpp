// The build writes its settings into the resources, and the library reads them back.
#include <gtest/gtest.h>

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
    EXPECT_GE(*info.versionCode(), 1);
}

}  // namespace
