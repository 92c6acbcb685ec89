/*
 * Exercises the localisation service from the choice of a locale to the texts, records, images,
 * sheets and stylesheets it yields. A fixture writes string files and installs a configuration,
 * and the first request for the service then runs its setup, so whatever setup reads must be in
 * place before that request. Lookups walk a chain from the current locale through its root to the
 * fallback, for instance pt-BR, pt, en. Later tests change the locale, make its save fail and
 * reach the service through modules and styled texts. The resource directory is shared between
 * fixtures and emptied before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLI18nJsonBackend.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLStyle.hpp"
#include "engine/display/Text.hpp"

namespace {

using vl::Value;
using vl::VLI18n;
using Lines = std::vector<std::string>;
namespace lib = vl::modules;

// An App with a resource directory of the test's own: string files written before the service
// is made, a configuration module when given, the device's language and locale.
struct Localised {
    // The options need the resource path, which is why resources is static: it exists before t is
    // built, and two fixtures in one test see the same files.
    Localised() : t(options()) {}
    static engine::AppOptions options() {
        engine::AppOptions o;
        o.resourceDir = resources.path();
        return o;
    }
    // Each test of the suite starts from an empty resource directory.
    static inline testing_support::TempDir resources;

    // The folder is joined to the locale as it stands, so it must end in a slash: "localization/"
    // and "pt" give localization/pt/Strings.json. A failed ASSERT leaves this helper but not the
    // calling test.
    void strings(const std::string& folder, const std::string& locale, const std::string& json) {
        std::string dir = resources.file(folder + locale);
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(engine::Files::writeAtomic(dir + "/Strings.json", json));
    }
    void app(const std::string& locale, const std::string& json) { strings("localization/", locale, json); }
    void library(const std::string& locale, const std::string& json) { strings("vllibrary/localization/", locale, json); }
    // Installs the record as the configuration module. It has to happen before i18n() is first
    // called, since setup reads the configuration.
    void config(Value record) {
        t->modules().installFactory(lib::VLConfig::VLI18nConfig, [record](engine::App&) { return record; });
    }
    // Supported locales form a set, not a list: supports({"pt"}) yields supportedLocales = {pt:
    // true}. Other settings, such as currentLocale, come in through extra.
    void supports(std::initializer_list<const char*> locales, Value extra = Value::table()) {
        Value supported = Value::table();
        for (const char* l : locales) supported.set(l, true);
        extra.set("supportedLocales", supported);
        config(extra);
    }
    // Language and locale are set apart because the service weighs them apart: the language may be
    // a display name while the locale still carries a usable code.
    void device(const std::string& language, const std::string& locale) {
        auto& facts = t->get<engine::DeviceInfo>().facts();
        facts.language = language;
        facts.locale = locale;
    }
    // The first call makes the service and runs its setup; later calls give the same one. Tests
    // therefore prepare files, configuration and device facts first.
    VLI18n& i18n() { return t->get<VLI18n>(); }

    testing_support::TestApp t;
};

class VLI18nTest : public ::testing::Test {
protected:
    // The directory itself stays, because its path is shared by the whole suite; just its entries
    // go. The error code keeps a failed removal from throwing.
    void SetUp() override {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(Localised::resources.path()))
            std::filesystem::remove_all(entry.path(), ec);
    }
};

// A string-file back end that records what it was asked and answers from a table.
struct RecordingBackend : vl::Object, vl::StringFileBackend {
    Lines asked;
    std::map<std::string, std::string> files;
    // Notes the request before answering, so asked keeps the load order, repeats included. A path
    // without an entry gives an empty table, not nil, and so counts as a file without texts.
    Value getLocaleData(const std::string& folder, const std::string& locale) override {
        asked.push_back(folder + locale);
        auto it = files.find(folder + locale);
        return it == files.end() ? Value::table() : vl::decodeJson(it->second);
    }
};

TEST_F(VLI18nTest, TheLocaleChoiceAndTheFilesOfItsChain) {
    // A saved locale comes ahead of the device's, but an unsupported one leads to the fallback:
    // with "fr" saved and "pt" supported, a Portuguese device still gets "en". In loaded, each
    // locale of the chain asks for the app's folder before the library's.
    struct Case {
        const char* name;
        std::vector<const char*> supported;  // empty: no configuration module
        const char* saved;                   // the saved record's locale, or nothing
        const char* language;
        const char* deviceLocale;
        const char* current;
        Lines loaded;
    } cases[] = {
        {"no configuration", {}, nullptr, "fr", "fr_FR", "en", {"localization/en", "vllibrary/localization/en"}},
        {"a supported root", {"pt"}, nullptr, "pt", "pt_BR", "pt",
         {"localization/pt", "vllibrary/localization/pt", "localization/en", "vllibrary/localization/en"}},
        {"a language by its display name", {"pt-BR"}, nullptr, "Portuguese", "pt_BR", "pt-BR",
         {"localization/pt-BR", "vllibrary/localization/pt-BR", "localization/pt", "vllibrary/localization/pt",
          "localization/en", "vllibrary/localization/en"}},
        {"the saved locale first", {"pt", "es"}, "es", "pt", "pt_BR", "es",
         {"localization/es", "vllibrary/localization/es", "localization/en", "vllibrary/localization/en"}},
        {"an unsupported saved locale", {"pt"}, "fr", "pt", "pt_BR", "en", {"localization/en", "vllibrary/localization/en"}},
    };
    for (const auto& c : cases) {
        Localised l;
        auto backend = std::make_shared<RecordingBackend>();
        // The configuration names its back end as a module, so the recorder is installed under
        // that name and found the same way as a real one.
        l.t->modules().installFactory("tests.Backend", [backend](engine::App&) { return Value(backend); });
        Value config = Value::record({{"backend", "tests.Backend"}});
        // With no locales listed, supportedLocales is left out altogether. The service then stays
        // with "en" even on a French device.
        if (!c.supported.empty()) {
            Value supported = Value::table();
            for (const char* s : c.supported) supported.set(s, true);
            config.set("supportedLocales", supported);
        }
        l.config(config);
        // The saved choice is written before i18n() below, because setup is what reads it.
        if (c.saved) {
            ASSERT_TRUE(engine::Files::writeAtomic(l.t->files().pathFor("VLI18n.json", engine::Directory::Documents),
                                                   std::string(R"({"locale":")") + c.saved + "\"}"));
        }
        l.device(c.language, c.deviceLocale);
        VLI18n& i = l.i18n();
        EXPECT_EQ(i.getLocale(), c.current) << c.name;
        // The exact comparison also fails on a repeated or needless load, not merely on a wrong
        // order.
        EXPECT_EQ(backend->asked, c.loaded) << c.name;
    }
}

TEST_F(VLI18nTest, TheSystemLocaleIsTheLanguageUnlessItIsNoTwoLetterCode) {
    // "eng" is a code but has three letters, so the locale en_GB is taken just as it is for the
    // display name "Portuguese". The locale then keeps its underscore and region.
    struct Case {
        const char* language;
        const char* locale;
        const char* system;
    } cases[] = {{"pt", "pt_BR", "pt"}, {"Portuguese", "pt_BR", "pt_BR"}, {"eng", "en_GB", "en_GB"}, {"de", "de_AT", "de"}};
    for (const auto& c : cases) {
        Localised l;
        l.device(c.language, c.locale);
        EXPECT_EQ(l.i18n().getSystemLocale(), c.system) << c.language;
    }
    // The program's --locale option stands for the environment's locale.
    Localised l;
    // The encoding suffix is dropped and the language part becomes the device's language, so the
    // two-letter rule applies and gives "pt".
    l.t->get<engine::DeviceInfo>().useLocale("pt_BR.UTF-8");
    EXPECT_EQ(l.i18n().getSystemLocale(), "pt");
}

TEST_F(VLI18nTest, AppAndLibraryFilesMergePerLocaleTheLibraryWinning) {
    Localised l;
    // The app's lives has both plural forms and the library's has one, which shows whether the
    // merge goes into a group or replaces it whole.
    l.app("en", R"({"Close": "Close of the app", "only app": "App text", "lives": {"one": "1 life", "other": "%{count} lives"},
                    "English only": "In English"})");
    l.library("en", R"({"Close": "Close", "lives": {"other": "%{count} lives left"}})");
    l.app("pt", R"({"Close": "Fechar do app", "lives": {"one": "%{count} vida", "other": "%{count} vidas"}})");
    l.library("pt", R"({"Close": "Fechar"})");
    // Just "pt" is supported, yet the "en" files are loaded too, as the end of the chain.
    l.supports({"pt"});
    l.device("pt", "pt_BR");
    VLI18n& i = l.i18n();
    ASSERT_EQ(i.getLocale(), "pt");
    EXPECT_EQ(i.t("Close"), "Fechar");
    EXPECT_EQ(i.t("English only"), "In English");  // only in the "en" files
    EXPECT_EQ(i.t("lives", Value::record({{"count", 0}})), "0 vida");  // Portuguese counts 0 as one
    EXPECT_EQ(i.t("lives", Value::record({{"count", 2}, {"locale", "en"}})), "2 lives left");  // the library's form
    EXPECT_EQ(i.t("lives", Value::record({{"count", 1}, {"locale", "en"}})), "1 life");       // the app's form
    // getNode gives the merged group as stored, with %{count} still in place; filling in variables
    // is left to t.
    EXPECT_EQ(i.getNode("lives", Value::record({{"locale", "en"}})).get("other"), Value("%{count} lives left"));
    EXPECT_TRUE(i.getNode("absent").isNil());
}

TEST_F(VLI18nTest, TranslationsOfKeysVariablesPluralsAndDefaults) {
    Localised l;
    l.library("en", R"({"VL Generic Confirm": "OK", "score": "You scored %{score}!", "stars": {"one": "one star", "other": "%{count} stars"},
                        "shop": {"title": "Shop"}})");
    VLI18n& i = l.i18n();
    // A group with plural forms picks one by count, and without a count gives its "one" form.
    // Variables are also filled in when the key has no translation and serves as the text itself,
    // and a doubled percent sign comes out as one.
    struct Case {
        const char* key;
        Value options;
        const char* text;
    } cases[] = {
        {"VL Generic Confirm", Value(), "OK"},
        {"score", Value::record({{"score", 12}}), "You scored 12!"},
        {"score", Value(), "You scored nil!"},  // a missing variable
        {"I just scored %{score} points", Value::record({{"score", 12}}), "I just scored 12 points"},  // untranslated
        {"stars", Value::record({{"count", 0}}), "0 stars"},
        {"stars", Value(), "one star"},
        {"stars", Value::record({{"count", 3}}), "3 stars"},
        {"shop.title", Value(), "Shop"},
        {"shop", Value(), "shop"},  // a group is no text: t shows the key
        {"Not now.", Value::record({{"default", "Later"}}), "Later"},
        {"100%% sure", Value(), "100% sure"},
    };
    for (const auto& c : cases) EXPECT_EQ(i.t(c.key, c.options), c.text) << c.key;
    // translate gives the group itself and a default unchanged.
    EXPECT_TRUE(i.translate("shop").isTable());
    // Tables compare by identity, so this passes only if the very table given as the default comes
    // back, not a copy of it.
    Value fallback = Value::table();
    EXPECT_EQ(i.translate("absent", Value::record({{"default", fallback}})), fallback);
    // An empty key is an error, unlike an unknown key, which is shown as it is.
    EXPECT_THROW(i.t(""), vl::Error);
    // After a reset nothing is translated until the next setup.
    i.reset();
    EXPECT_EQ(i.t("VL Generic Confirm"), "VL Generic Confirm");
    // Setup loads the string files again, so a service that was reset becomes usable without
    // making a new one.
    i.setup();
    EXPECT_EQ(i.t("VL Generic Confirm"), "OK");
}

TEST_F(VLI18nTest, AStringFileThatIsNotJsonCountsAsEmptyAndIsReported) {
    Localised l;
    // The broken file is the app's and the good one the library's, both for "en": one failing must
    // not cost the other its texts.
    l.app("en", "{ not json");
    l.library("en", R"({"Close": "Close"})");
    VLI18n& i = l.i18n();
    EXPECT_EQ(i.t("Close"), "Close");
    EXPECT_TRUE(l.t->console().contains("VLTableToFile: File 'localization/en/Strings.json' is not a JSON file."));
}

// ---- records ----

TEST_F(VLI18nTest, RecordsAreLocalisedAsCopiesByTheirFormat) {
    Localised l;
    l.library("en", R"({"Close": "Close it", "Skyhopper": "Skyhopper", "Free Game for %{device_name}": "Free for %{device_name}",
                        "I just scored %{score} points on Skyhopper!": "I just scored %{score} points on Skyhopper on %{store_name}!"})");
    VLI18n& i = l.i18n();
    // The formats say which fields of a kind of record hold text and which hold images or sheets.
    // They are static, so no service is needed to name one.
    const auto& formats = VLI18n::formats();

    Value text = Value::record({{"label", "Close"}, {"labelOptions", Value::record({{"x", 1}})}, {"size", 12}});
    Value localised = i.lt(formats.Text, text);
    EXPECT_EQ(localised.get("label"), Value("Close it"));
    // The options have done their work once the label is translated, so the copy goes on without
    // them.
    EXPECT_TRUE(localised.get("labelOptions").isNil());
    EXPECT_EQ(localised.get("size"), Value(12));
    // The caller's record is unchanged.
    EXPECT_EQ(text.get("label"), Value("Close"));
    EXPECT_EQ(text.get("labelOptions").get("x"), Value(1));

    Value share = Value::record({{"name", "Skyhopper"},
                                 {"caption", "Free Game for %{device_name}"},
                                 {"captionOptions", Value::record({{"device_name", "Android"}})},
                                 {"description", "I just scored %{score} points on Skyhopper!"},
                                 {"descriptionOptions", Value::record({{"score", 12}})},
                                 {"link", "http://example.com/app/sky-hopper/"}});
    // The call's options complete each field's own (its own keys win).
    Value post = i.lt(formats.FacebookShare, share, Value::record({{"store_name", "Google Play"}, {"score", 99}}));
    EXPECT_EQ(post.get("caption"), Value("Free for Android"));
    EXPECT_EQ(post.get("description"), Value("I just scored 12 points on Skyhopper on Google Play!"));
    EXPECT_TRUE(post.get("descriptionOptions").isNil());
    EXPECT_TRUE(post.get("captionOptions").isNil());
    // The link is no text field of this format, so it passes through unchanged.
    EXPECT_EQ(post.get("link"), share.get("link"));

    // An image record without a sheet keeps its name; an empty label stays empty.
    Value image = i.lt(formats.Image, Value::record({{"name", "button.png"}, {"localize", true}}));
    EXPECT_EQ(image.get("name"), Value("button.png"));
    EXPECT_EQ(image.get("localize"), Value(true));
    // The same empty string makes t throw, so lt must not hand it on as a key.
    EXPECT_EQ(i.lt(formats.Text, Value::record({{"label", ""}})).get("label"), Value(""));
}

// Sheet data holding `frames` (each 1 x 1, side by side).
std::shared_ptr<vl::SheetInfo> fakeSheet(const std::vector<std::string>& frames) {
    // Frames are placed from x = 0 but indexed from 1. For {"bt_play", "bt_play_pressed"} the
    // second frame lies at x = 1, has index 2, and the sheet is 2 wide.
    Value list = Value::table(), index = Value::table();
    for (std::size_t k = 0; k < frames.size(); ++k) {
        list.asTable()->push(Value::record({{"x", static_cast<double>(k)}, {"y", 0}, {"width", 1}, {"height", 1}}));
        index.set(frames[k], static_cast<double>(k + 1));
    }
    Value data = Value::record(
        {{"sheet", Value::record({{"frames", list},
                                  {"sheetContentWidth", static_cast<double>(frames.size())},
                                  {"sheetContentHeight", 1}})},
         {"frameIndex", index}});
    // The data goes through JSON so that the sheet is built by the same parser that reads a
    // sheet's data from text.
    return vl::SheetInfo::fromJson(vl::encodeJson(data), "fake");
}

TEST_F(VLI18nTest, ImageSheetsOfTheFirstLocaleThatHoldsEveryFrame) {
    Localised l;
    // The current locale is set by the configuration here, so the device's facts need no change.
    // "pt" is not listed as supported but is still searched, as the root of pt-BR.
    l.supports({"pt-BR"}, Value::record({{"currentLocale", "pt-BR"}}));
    // Counts how often a sheet module is really made. The factories hold it by reference, so it
    // must outlive their use by the service.
    int loads = 0;
    auto sheetModule = [&](const std::string& name, std::vector<std::string> frames) {
        auto sheet = fakeSheet(frames);
        l.t->modules().installFactory(name, [sheet, &loads](engine::App&) {
            ++loads;
            return Value(sheet);
        });
    };
    // pt-BR lacks the pressed frame, pt has both.
    sheetModule("localization.pt-BR.assets.Home.HomeSheet", {"bt_play"});
    // The names follow the pattern "localization.", the locale, then the plain module name, which
    // is how the service finds a locale's version of assets.Home.HomeSheet.
    sheetModule("localization.pt.assets.Home.HomeSheet", {"bt_play", "bt_play_pressed"});
    VLI18n& i = l.i18n();
    ASSERT_EQ(i.getLocale(), "pt-BR");
    Value style = Value::record({{"defaultImage", "bt_play"},
                                 {"overImage", "bt_play_pressed"},
                                 {"imageSheet", "assets/Home/Home-sheet.png"},
                                 {"sheetInfo", "assets.Home.HomeSheet"}});
    // Both images must come from one sheet, so pt-BR is passed over as a whole although it has
    // bt_play. The image path and the module name change together; a mix would pair one locale's
    // picture with another's frames.
    Value button = i.lt(VLI18n::formats().ButtonStyle, style);
    EXPECT_EQ(button.get("imageSheet"), Value("localization/pt/assets/Home/Home-sheet.png"));
    EXPECT_EQ(button.get("sheetInfo"), Value("localization.pt.assets.Home.HomeSheet"));
    // One frame is enough for pt-BR; the results are cached per requested locale.
    auto one = i.ls({"bt_play"}, "assets/Home/Home-sheet.png", "assets.Home.HomeSheet");
    EXPECT_EQ(one.second, "localization.pt-BR.assets.Home.HomeSheet");
    // Two modules were made for two different questions: the second look at pt-BR reused the
    // module that the button had already caused to load.
    EXPECT_EQ(loads, 2);
    // A sheet no locale has stays as given, and that is cached too.
    auto given = i.ls({"bt_shop"}, "assets/Shop/Shop-sheet.png", "assets.Shop.ShopSheet");
    EXPECT_EQ(given, (std::pair<std::string, std::string>{"assets/Shop/Shop-sheet.png", "assets.Shop.ShopSheet"}));
    // The counter of module lookups must stand still over the repeated call. That proves the
    // failed search is remembered too, and not walked again for each image.
    std::size_t resolutions = vl::vlRequire(*l.t).resolutions();
    i.ls({"bt_shop"}, "assets/Shop/Shop-sheet.png", "assets.Shop.ShopSheet");
    EXPECT_EQ(vl::vlRequire(*l.t).resolutions(), resolutions);
    // Another requested locale walks its own chain.
    auto english = i.ls({"bt_play"}, "assets/Home/Home-sheet.png", "assets.Home.HomeSheet",
                        Value::record({{"locale", "en"}}));
    EXPECT_EQ(english.second, "assets.Home.HomeSheet");
}

TEST_F(VLI18nTest, ImagePathsOfTheFirstLocaleThatHasTheImage) {
    Localised l;
    // The picture exists for "pt" alone. The current locale is pt-BR, so finding it takes one step
    // down the chain.
    std::filesystem::create_directories(Localised::resources.file("localization/pt/assets"));
    ASSERT_TRUE(testing_support::writePng(Localised::resources.file("localization/pt/assets/logo.png"), 4, 4));
    l.supports({"pt-BR"}, Value::record({{"currentLocale", "pt-BR"}}));
    VLI18n& i = l.i18n();
    EXPECT_EQ(i.li("assets/logo.png"), "localization/pt/assets/logo.png");
    EXPECT_EQ(i.li("assets/other.png"), "assets/other.png");
    // Cached: the copy gone, the answer stays until the next setup.
    std::filesystem::remove(Localised::resources.file("localization/pt/assets/logo.png"));
    EXPECT_EQ(i.li("assets/logo.png"), "localization/pt/assets/logo.png");
    // Setup forgets the remembered paths. The search runs anew, finds no copy and gives the path
    // as passed in.
    i.setup();
    EXPECT_EQ(i.li("assets/logo.png"), "assets/logo.png");
}

TEST_F(VLI18nTest, StylesheetsMergeTheLocalesOverTheBase) {
    Localised l;
    l.supports({"pt"});
    l.device("pt", "pt_BR");
    // The table is decoded once and also returned, so the test holds the same one the module gives
    // out and can see whether the merge wrote into it.
    auto sheetModule = [&](const std::string& name, const char* json) {
        Value sheet = vl::decodeJson(json);
        l.t->modules().installFactory(name, [sheet](engine::App&) { return sheet; });
        return sheet;
    };
    // This sheet covers three cases: a nested value that differs, members that are false, and
    // members it lacks, such as Title.color and Button.
    sheetModule("localization.pt.styles.Rating", R"({"Title": {"size": 18, "font": false}, "wide": false, "note": "pt"})");
    Value base = sheetModule("styles.Rating", R"({"Title": {"size": 20, "font": "cartwheel", "color": [1, 0, 0]},
                                                  "wide": true, "note": "base", "Button": {"size": 14}})");
    // Taken as text before the merge. A second reference to the table would change along with it
    // and prove nothing.
    std::string before = vl::encodeJson(base);
    Value merged = l.i18n().localizeStylesheet("styles.Rating");
    EXPECT_EQ(merged.path("Title.size"), Value(18));           // the locale's sheet wins
    EXPECT_EQ(merged.path("Title.font"), Value("cartwheel"));  // a false member takes the base's value
    // Compared as JSON because two tables with equal contents are still unequal as Values.
    EXPECT_EQ(vl::encodeJson(merged.path("Title.color")), "[1,0,0]");
    EXPECT_EQ(merged.get("wide"), Value(true));
    EXPECT_EQ(merged.get("note"), Value("pt"));
    EXPECT_EQ(merged.path("Button.size"), Value(14));
    EXPECT_EQ(vl::encodeJson(base), before);  // the modules are not changed
    // Button comes from the base alone and is copied nonetheless. A caller that edits the merged
    // sheet thus does not reach into the module's table.
    EXPECT_NE(merged.get("Button"), base.get("Button"));
}

// ---- changes of locale ----

TEST_F(VLI18nTest, ChangingTheLocaleSavesItLogsItAndSetsUpAgain) {
    Localised l;
    l.app("pt", R"({"Close": "Fechar"})");
    l.app("en", R"({"Close": "Close"})");
    l.supports({"pt", "en"});
    l.device("en", "en_US");
    // Keeps each event as its name and its parameters in JSON, so one string comparison covers
    // both.
    struct Module : vl::AnalyticsModule {
        Lines events;
        void track(const std::string& name, const Value& p) override { events.push_back(name + " " + vl::encodeJson(p)); }
        void logPurchase(const std::string&, double, const std::string&) override {}
    };
    auto module = std::make_shared<Module>();
    l.t->get<vl::VLAnalytics>().addModule(module);
    VLI18n& i = l.i18n();
    EXPECT_EQ(i.t("Close"), "Close");
    // Written with an underscore and a region, the code is not itself supported. The service works
    // with "pt", while the event and the saved record carry "pt_BR".
    i.setLocale("pt_BR");
    EXPECT_EQ(i.getLocale(), "pt");  // the nearest supported locale; the record keeps the code given
    EXPECT_EQ(i.t("Close"), "Fechar");
    EXPECT_EQ(module->events, Lines{R"(vl_change_locale {"vl_locale":"pt_BR"})"});
    auto saved = engine::Files::read(l.t->files().pathFor("VLI18n.json", engine::Directory::Documents));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, R"({"locale":"pt_BR"})");
    i.setFallbackLocale("pt");
    EXPECT_EQ(module->events.size(), 1u);  // no event for the fallback
    // The current locale and the fallback are now both "pt", so the chain has one entry; "en" was
    // in it just as the former fallback.
    EXPECT_EQ(i.fallbackIterator(), (Lines{"pt"}));
    // The second argument is tried when the first finds no supported locale: "fr" fails and "en"
    // is taken. If both fail the result is empty, not a default.
    EXPECT_EQ(i.getNearestSupportedLocale(std::string("fr"), std::string("en")), "en");
    EXPECT_EQ(i.getNearestSupportedLocale(std::string("fr"), std::string("de")), std::nullopt);
    // A new service of the next start reads the saved choice.
    Localised next;
    next.supports({"pt", "en"});
    // The saved record is carried over by hand to the new App. Its "pt_BR" is matched against the
    // supported locales again at setup and gives "pt".
    ASSERT_TRUE(engine::Files::writeAtomic(next.t->files().pathFor("VLI18n.json", engine::Directory::Documents), *saved));
    EXPECT_EQ(next.i18n().getLocale(), "pt");
}

TEST_F(VLI18nTest, ASaveThatFailsKeepsThePreviousLocale) {
    Localised l;
    l.supports({"pt", "en"});
    l.device("en", "en_US");
    // The service is made before the obstacle is put in place, so its setup runs normally and the
    // failure belongs to setLocale alone.
    VLI18n& i = l.i18n();
    // A directory where the record would go: no write can replace it.
    std::filesystem::create_directories(l.t->files().pathFor("VLI18n.json", engine::Directory::Documents) + "/x");
    i.setLocale("pt");
    // The new locale takes effect only if its save succeeds, so what is shown does not differ from
    // what the next start would read.
    EXPECT_EQ(i.getLocale(), "en");
    EXPECT_TRUE(l.t->console().contains("VLTableToFile: Failed to rename 'VLI18n.json-new'."));
}

TEST_F(VLI18nTest, TheModuleValueIsTheServiceOfTheAppSlot) {
    Localised l;
    Value module = vl::require(*l.t, lib::VLI18n);
    ASSERT_TRUE(module.isObject());
    // Compares addresses: scripts that require the module and C++ code that asks the App must
    // share one service, or a locale set by one would be missed by the other.
    EXPECT_EQ(vl::objectOf<VLI18n>(module).get(), &l.i18n());
    // A configured back end that is none: the JSON files are read instead, with a warning.
    Localised other;
    // No module has this name. Setup must warn and carry on with the string files instead of
    // stopping the program.
    other.config(Value::record({{"backend", "tests.NoBackend"}}));
    other.library("en", R"({"Close": "Close it"})");
    EXPECT_EQ(other.i18n().t("Close"), "Close it");
    EXPECT_TRUE(other.t->console().contains("WARNING : VLI18n : setup - 'tests.NoBackend' is no string-file back end"));
}

// A styled text asked to localise shows the translation of its label with the caller's
// variables; the caller's record keeps its key, and a text not asked to stays as it is.
TEST_F(VLI18nTest, StyledTextsTranslateTheirLabelWhenAskedTo) {
    Localised l;
    l.app("en", R"({"best": "Best: %{score}"})");
    vl::setGlobal(*l.t, "configVLStyle",
                  Value::record({{"text", Value::record({{1, Value::record({{"size", 20}, {"color", Value::array({1, 1, 1})}})}})}}));
    Value module = vl::require(*l.t, vl::libModule(*l.t, lib::VLStyle));
    Value params = Value::record({{"label", "best"}, {"localize", true}, {"labelOptions", Value::record({{"score", 40}})}});
    // This text is made through the module, as a script would do it; the two below call the C++
    // function directly with a parameter struct.
    auto text = vl::objectOf<engine::Text>(module.get("newText")(params));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Best: 40");
    EXPECT_EQ(params.get("label"), Value("best"));
    EXPECT_TRUE(params.get("labelOptions").isTable());
    // "best" does have a translation here, so the unchanged text shows that it is the missing
    // localize flag, not a missing entry, that leaves the label alone.
    auto plain = std::dynamic_pointer_cast<engine::Text>(vl::VLStyle::newText(*l.t, {.label = "best"}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->text(), "best");
    // The text form of the format reaches printf only as the translation's own text.
    auto percent = std::dynamic_pointer_cast<engine::Text>(vl::VLStyle::newText(*l.t, {.label = "100%s", .localize = true}));
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->text(), "100%s");
}

}  // namespace
