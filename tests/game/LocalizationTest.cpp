// The string files the build installs: English for every key the game and the library use, and
// Portuguese for every English key of the same file.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace {

using vl::Value;
namespace lib = vl::modules;

// Collects the top-level keys of one resource file. Its checks are EXPECT because gtest's ASSERT
// macros return without a value and so can't be used in a function that returns the set. A file
// that can't be read or isn't a table is reported under its name, and the caller still gets a set
// to compare.
std::set<std::string> keysOf(engine::App& app, const std::string& file) {
    auto text = engine::Files::read(app.files().pathFor(file, engine::Directory::Resource));
    EXPECT_TRUE(text) << file;
    Value strings = vl::decodeJson(text.value_or(""));
    EXPECT_TRUE(strings.isTable()) << file;
    std::set<std::string> keys;
    if (strings.isTable())
        for (const auto& [key, value] : strings.asTable()->entries()) {
            // A value that is not a string fails here, but its key is still kept, so it is not
            // reported a second time as a missing translation.
            EXPECT_TRUE(value.isString()) << file << ": " << key.toString();
            keys.insert(key.toString());
        }
    return keys;
}

TEST(Localization, EveryKeyOfTheLibraryAndTheGameHasItsEnglishText) {
    testing_support::TestApp t;
    vl::VLI18n& i18n = t->get<vl::VLI18n>();
    // The key checks below are about English texts, so another locale must stop the test instead
    // of failing key by key.
    ASSERT_EQ(i18n.getLocale(), "en");
    // This list is kept by hand: a text newly used by the code is checked only once its key is
    // added here. Keys match letter for letter, so "Bougth" has to stay as spelt, and "Let's do
    // it!" and "Lets do it!" are two separate keys. Several keys are themselves English sentences.
    const char* keys[] = {
        "VLBackKeyListenerExitTitle", "VLBackKeyListenerExitDescription", "VLBackKeyListenerConfirmExit",
        "VLBackKeyListenerCancelExit", "VL Generic Confirm", "VL Generic Request Error Description",
        "VL Internet Error Title", "VL Internet Error Description", "VLShop Error", "VLShop Not Available",
        "VLShop Confirm", "VLShop Already Bougth Title", "VLShop Already Bougth Description", "VLShop Alert Title",
        "VLShop No Credits Description", "VLShop Offer iAP Description", "VLShop Offer Credits Title",
        "VLShop Offer Credits Description", "VLShop Offer Later", "VLShop Offer Confirm",
        "VLShopTransaction Alert Title", "VLShopTransaction Unavailable Purchase Description",
        "VLShopTransaction Unavailable Restore Description", "VLShopTransaction Failed",
        "VLShopTransaction AlreadyOwned Title", "VLShopTransaction AlreadyOwned Description",
        "VLShopTransaction Confirm", "VLMoreGames Title", "VLLegalLinks Terms of Service",
        "VLLegalLinks Privacy Policy", "VLLegalLinks and", "VLContentParentalGate Title", "VLContentYearPicker Title",
        "VLContentYearPicker Subtitle", "VLContentYearPicker Confirm", "VLFeedback Default Title", "VLFeedback Later",
        "VLFeedback Vote", "VLFeedback Star1 Label", "VLFeedback Star2 Label", "VLFeedback Star3 Label",
        "VLFeedback Star4 Label", "VLFeedback Star5 Label", "VLFeedback Default Thanks Dialogue Title",
        "VLFeedback Default Thanks Dialogue Message", "VLFeedback Default Thanks Dialogue Confirm",
        "VLRating Default Rate Error Title", "VLRating Default Rate Error Message", "VLRating Default Rate Error Confirm",
        "VLFB Store Default", "VLFB Store Amazon", "VLFB Store Microsoft", "VLFB Device Default", "VLFB Device Amazon",
        "VLFB Device Microsoft", "Close", "Let's do it!", "Not now.", "Lets do it!", "Skyhopper",
        "Free Game for %{device_name}",
        "I am playing Skyhopper! Come and give it a try! Available for FREE on %{store_name}.",
        "I just scored %{score} points on Skyhopper! Can you beat me? Available for FREE on %{store_name}.",
        "Come and play Skyhopper!", "Rate Skyhopper",
        "If you enjoy playing Skyhopper please support us by taking a minute to rate it. Thanks!",
    };
    // Only the presence of a string is checked here, with the key printed on failure. The wording
    // may change freely except for the texts compared below.
    for (const char* key : keys) EXPECT_TRUE(i18n.getNode(key).isString()) << key;
    // The confirm-exit alert's four texts.
    EXPECT_EQ(i18n.t("VLBackKeyListenerExitTitle"), "Leave the game?");
    EXPECT_EQ(i18n.t("VLBackKeyListenerConfirmExit"), "Leave");
    EXPECT_EQ(i18n.t("VLBackKeyListenerCancelExit"), "Stay");
}

TEST(Localization, PortugueseCoversEveryEnglishKeyOfEachFile) {
    testing_support::TestApp t;
    for (const char* folder : {"localization/", "vllibrary/localization/"}) {
        auto english = keysOf(*t, std::string(folder) + "en/Strings.json");
        // Without this check, two files that both yield no keys would compare equal and pass.
        EXPECT_FALSE(english.empty()) << folder;
        // Comparing whole sets works both ways: an English key without its Portuguese text fails,
        // and so does a Portuguese key that English no longer has. For the first folder the files
        // are localization/en/Strings.json and localization/pt/Strings.json.
        EXPECT_EQ(keysOf(*t, std::string(folder) + "pt/Strings.json"), english) << folder;
    }
}

TEST(Localization, ASupportedDeviceLocaleShowsItsTextsAndAScorePostFillsItsVariables) {
    testing_support::TestApp t;
    t->modules().installFactory(lib::VLConfig::VLI18nConfig, [](engine::App&) {
        return Value::record({{"supportedLocales", Value::record({{"pt", true}, {"en", true}})}});
    });
    // The device locale and the supported list are both set before VLI18n is first asked for, so
    // it chooses with them in place. The region and encoding must not matter: "pt_BR.UTF-8" has to
    // end up as the supported "pt".
    t->get<engine::DeviceInfo>().useLocale("pt_BR.UTF-8");
    vl::VLI18n& i18n = t->get<vl::VLI18n>();
    ASSERT_EQ(i18n.getLocale(), "pt");
    EXPECT_EQ(i18n.t("VLBackKeyListenerExitDescription"), "Quer mesmo sair do jogo?");
    // Each text is paired with a table of its variables, such as caption with captionOptions. The
    // device and store names are translated first, so the sentences are filled with Portuguese
    // names.
    Value share = Value::record({
        {"name", "Skyhopper"},
        {"caption", "Free Game for %{device_name}"},
        {"captionOptions", Value::record({{"device_name", i18n.t("VLFB Device Default")}})},
        {"description", "I just scored %{score} points on Skyhopper! Can you beat me? Available for FREE on %{store_name}."},
        {"descriptionOptions", Value::record({{"score", 120}, {"store_name", i18n.t("VLFB Store Default")}})},
    });
    // The format tells lt which fields to translate. The English description serves as the key,
    // its Portuguese text is looked up, and then the number 120 replaces %{score}, giving "120
    // pontos".
    Value post = i18n.lt(vl::VLI18n::formats().FacebookShare, share);
    EXPECT_EQ(post.get("caption"), Value("Jogo grátis para iPhone, iPad e Android"));
    EXPECT_EQ(post.get("description"),
              Value("Acabei de fazer 120 pontos no Skyhopper! Consegue me vencer? Disponível GRÁTIS na App Store e no "
                    "Google Play."));
    // The option `locale` asks another chain.
    EXPECT_EQ(i18n.t("VLFB Device Default", Value::record({{"locale", "en"}})), "iPhone, iPad and Android");
}

}  // namespace
