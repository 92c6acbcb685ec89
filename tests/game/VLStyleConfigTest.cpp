// The game's style sheet: the text table as the screens rely on it, and every frame the widget
// styles name being a frame of its sheet (a misspelt frame would only show when a screen made it).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Text.hpp"
#include "game/ModuleNames.hpp"
#include "game/VLStyleConfig.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace {

using testing_support::TestApp;
using vl::Value;

double component(const Value& style, int i) { return style["color"][i].asNumber() * 255; }

TEST(VLStyleConfig, TheTextStylesAreTheGamesTwentyOne) {
    TestApp t;
    t->get<game::VLStyleConfig>();
    const Value text = vl::global(*t, "configVLTextStyle");
    ASSERT_TRUE(text.isTable());
    EXPECT_EQ(text, vl::global(*t, "configVLStyle")["text"]) << "the sheet's text category is the text table itself";

    struct Case {
        double id;
        int size, r, g, b;
    };
    const Case cases[] = {
        {1, 25, 90, 49, 15}, {5, 22, 90, 49, 15}, {5.1, 18, 90, 49, 15}, {11, 22, 255, 226, 92},
        {13, 10, 0, 0, 0},   {17, 13, 66, 28, 15}, {19, 27, 90, 49, 15}, {21, 28, 255, 226, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Value s = text[c.id];
        ASSERT_TRUE(s.isTable());
        EXPECT_EQ(s["size"].asNumber(), c.size);
        EXPECT_NEAR(component(s, 1), c.r, 1e-9);
        EXPECT_NEAR(component(s, 2), c.g, 1e-9);
        EXPECT_NEAR(component(s, 3), c.b, 1e-9);
    }
    int count = 0;
    for (const auto& [id, s] : text.asTable()->entries()) {
        ++count;
        EXPECT_EQ(s["font"], Value("cartwheel")) << id.toString();
        EXPECT_EQ(s["color"][4], Value(1.0)) << id.toString();
        EXPECT_TRUE(s["shadowStyle"].isNil() && s["shadowOffset"].isNil()) << id.toString();
    }
    EXPECT_EQ(count, 21);
    EXPECT_TRUE(text[18].isNil());
    EXPECT_TRUE(text[22].isNil());
}

TEST(VLStyleConfig, FactoriesWithoutASheetUseItAndRefuseAMissingNumber) {
    TestApp t;
    vl::require(*t, std::string(game::modules::VLStyleConfig.full()));
    for (double id : {5.0, 5.1, 17.0, 19.0}) {
        auto text = std::dynamic_pointer_cast<engine::Text>(vl::VLStyle::newText(*t, {.style = id, .label = "SCORE"}));
        ASSERT_TRUE(text) << id;
        EXPECT_EQ(text->font(), "cartwheel");
        EXPECT_EQ(text->fontSize(), vl::global(*t, "configVLTextStyle")[id]["size"].asNumber()) << id;
    }
    EXPECT_NE(testing_support::errorOf([&] { vl::VLStyle::newText(*t, {.style = 18, .label = "x"}); }), "no error");
}

// Every image record the sheet holds (a `name` with its sheet pair) and every button frame
// (`defaultImage`, `overImage`) is a frame of the sheet it names.
TEST(VLStyleConfig, EveryFrameTheWidgetStylesNameIsInItsSheet) {
    TestApp t;
    const Value sheet = t->get<game::VLStyleConfig>().configVLStyle();
    std::set<std::string> checked;
    std::function<void(const Value&, const std::string&)> walk = [&](const Value& v, const std::string& where) {
        if (!v.isTable()) return;
        if (v["sheetInfo"].isString() && v["imageSheet"].isString()) {
            auto [image, info] = vl::newImageSheet(*t, v["imageSheet"].asString(), v["sheetInfo"].asString());
            ASSERT_TRUE(image) << where;
            for (const char* key : {"name", "defaultImage", "overImage"}) {
                if (!v[key].isString()) continue;
                EXPECT_TRUE(info->getFrameIndex(v[key].asString())) << where << "." << key << " " << v[key].asString();
                checked.insert(v[key].asString());
            }
        }
        for (const auto& [key, child] : v.asTable()->entries()) walk(child, where + "." + key.toString());
    };
    walk(sheet, "configVLStyle");
    // The numbers the screens name are there.
    // Vectors, not nested initializer lists: an inner list's array would end before the loop reads it.
    const std::vector<std::pair<const char*, std::vector<int>>> named{
             {"buttons", {1, 2, 12, 13, 14, 15, 17, 21, 22, 23, 25, 29, 30}},
             {"box", {2, 3}},
             {"border", {1}},
             {"header", {1, 2}},
             {"holder", {1, 3, 5}},
             {"background", {1}},
             {"tableView", {1}},
             {"cell", {1, 3}}};
    for (const auto& [category, ids] : named) {
        for (int id : ids) EXPECT_TRUE(sheet[category][id].isTable()) << category << " " << id;
    }
    EXPECT_TRUE(checked.count("game_title"));
    EXPECT_TRUE(checked.count("bt_play_notpressed"));
    EXPECT_TRUE(checked.count("hud_corner_topright"));
    EXPECT_EQ(sheet["tutorial"].asTable()->array().size(), 6u);
}

}  // namespace
