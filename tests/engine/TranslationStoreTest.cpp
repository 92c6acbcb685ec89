/*
 * Checks how a translated text is found and filled in, from the locale helpers up to the store
 * that uses them. A locale and its fallback make a chain of locales, the store walks the chain
 * until one has the key, a count picks a plural form by the rules of that locale, and
 * interpolation puts the options into the text. The first tests take these steps one at a time as
 * plain functions, and the last two run them together through translate(). Each store test builds
 * its own store, so no strings carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/i18n/Interpolation.hpp"
#include "engine/i18n/Locale.hpp"
#include "engine/i18n/TranslationStore.hpp"

namespace {

using engine::i18n::fallbackChain;
using engine::i18n::interpolate;
using engine::i18n::PluralForm;
using engine::i18n::pluralForm;
using engine::i18n::TranslationStore;
using vl::Value;
using Chain = std::vector<std::string>;

// Underscores and dashes are both accepted and come out as dashes. Ancestry compares whole parts,
// so "pt" is no ancestor of "ptx", and a locale is not its own ancestor.
TEST(Locales, RootsAncestryAndFallbackChains) {
    EXPECT_EQ(engine::i18n::localeRoot("pt-BR"), "pt");
    EXPECT_EQ(engine::i18n::localeRoot("pt_BR"), "pt");
    EXPECT_EQ(engine::i18n::localeRoot("en"), "en");
    EXPECT_EQ(engine::i18n::localeAncestry("zh_Hant_TW"), (Chain{"zh-Hant-TW", "zh-Hant", "zh"}));
    EXPECT_TRUE(engine::i18n::isLocaleAncestor("pt", "pt_BR"));
    EXPECT_FALSE(engine::i18n::isLocaleAncestor("pt", "ptx"));
    EXPECT_FALSE(engine::i18n::isLocaleAncestor("pt", "pt"));

    // A chain runs from the most specific locale to the most general and names each once. When the
    // fallback is the more specific one, as with "pt" and "pt_BR", it comes first.
    struct Case {
        const char* locale;
        const char* fallback;
        Chain chain;
    } cases[] = {
        {"pt_BR", "en", {"pt-BR", "pt", "en"}},      // neither is the other's ancestor
        {"en", "en", {"en"}},                        // the same locale
        {"en-GB", "en", {"en-GB", "en"}},            // the fallback is an ancestor of the locale
        {"pt", "pt_BR", {"pt-BR", "pt"}},            // the locale is an ancestor of the fallback
        {"fr-CA", "pt-BR", {"fr-CA", "fr", "pt-BR", "pt"}},
    };
    for (const auto& c : cases) EXPECT_EQ(fallbackChain(c.locale, c.fallback), c.chain) << c.locale << " " << c.fallback;
}

TEST(PluralRules, CategoriesPerLanguage) {
    // The counts sit where the rules change. Russian goes by the last digits but sets 11 to 14
    // apart, so 21 is One and 11 is Many. Arabic looks at the last two digits: 105 counts as 5,
    // Few, and 111 as 11, Many. A negative count is judged by its size.
    struct Case {
        const char* language;
        double count;
        PluralForm form;
    } cases[] = {
        {"en", 1, PluralForm::One},    {"en", 0, PluralForm::Other},   {"en", 2, PluralForm::Other},
        {"en", 1.5, PluralForm::Other}, {"en", -1, PluralForm::One},
        {"xx", 1, PluralForm::One},    {"xx", 7, PluralForm::Other},  // no rule of its own: the English one
        {"pt", 0, PluralForm::One},    {"pt", 1, PluralForm::One},     {"pt", 2, PluralForm::Other},
        {"fr", 1.5, PluralForm::One},  {"ja", 1, PluralForm::Other},
        {"ru", 1, PluralForm::One},    {"ru", 21, PluralForm::One},    {"ru", 11, PluralForm::Many},
        {"ru", 3, PluralForm::Few},    {"ru", 13, PluralForm::Many},   {"ru", 5, PluralForm::Many},
        {"ru", 1.5, PluralForm::Other},
        {"pl", 22, PluralForm::Few},   {"pl", 21, PluralForm::Many},
        {"cs", 3, PluralForm::Few},    {"cs", 0.5, PluralForm::Many},
        {"ar", 0, PluralForm::Zero},   {"ar", 2, PluralForm::Two},     {"ar", 105, PluralForm::Few},
        {"ar", 111, PluralForm::Many}, {"ar", 100, PluralForm::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pluralForm(c.language, c.count), c.form) << c.language << " " << c.count;
}

TEST(Interpolation, VariablesConversionsAndLiteralPercents) {
    Value options = Value::record({{"score", 12}, {"name", "Nimbo"}, {"ratio", 0.5}});
    // The options have two parts: named fields, and a list that the conversions without a name use
    // up from left to right. Here 7 comes first and "seven" second.
    options.asTable()->push(Value(7));
    options.asTable()->push(Value("seven"));
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"I just scored %{score} points", "I just scored 12 points"},
        {"%{ score } and %{name}", "12 and Nimbo"},        // blanks around the name
        {"missing: %{absent}", "missing: nil"},
        {"%<score>.d|%<ratio>.f|%<name>.s", "12|0.500000|Nimbo"},
        {"%<absent>.d", "nil"},
        {"%03d of %s", "007 of seven"},                   // positional values, in order
        {"100%% sure, %%{score} %%<x>.d", "100% sure, %{score} %<x>.d"},
        {"%d %d %d", "7 seven %d"},                       // no third value
        {"%999999d", "%999999d"},                         // width beyond two digits: not a conversion
        {"%n%p%*d", "%n%p%*d"},                           // letters outside the set
        {"%5.1s|", "    7|"},
        {"%x %X %o", "7 seven %o"},                       // a text that is no number keeps its text
        {"%q", "\"7\""},
        {"trailing %", "trailing %"},
        {"%{unclosed", "%{unclosed"},
    };
    // Whatever cannot be converted stays in the result as it was written, so a faulty text is
    // still shown and nothing is read beyond the list.
    for (const auto& c : cases) EXPECT_EQ(interpolate(c.text, options), c.result) << c.text;
}

// The text is gone through once, and what a variable brings in is copied without being scanned.
// The %s inside name therefore does not use up "first", which is left for the real %s.
TEST(Interpolation, TextBroughtInByAVariableIsNeverReadAsAConversion) {
    Value options = Value::record({{"name", "%s %d %n %{score}"}, {"score", 1}});
    options.asTable()->push(Value("first"));
    EXPECT_EQ(interpolate("%{name} / %s", options), "%s %d %n %{score} / first");
    // The conversion for quoted text puts a backslash before each quote and each backslash.
    EXPECT_EQ(interpolate("%q", Value::array({Value("a\"b\\c")})), "\"a\\\"b\\\\c\"");
    // Without positional values a lone percent sign starts nothing: it stays as written.
    EXPECT_EQ(interpolate("50% off, %d left", Value::record({{"n", 1}})), "50% off, %d left");
}

// Turns JSON into the table that load() takes, so the tests can write their strings as in a data
// file.
Value strings(const char* json) { return vl::decodeJson(json); }

TEST(TranslationStore, KeysPathsPluralsAndLaterLoadsReplacingEarlierOnes) {
    TranslationStore store;
    store.load("en", strings(R"({"Not now.": "Not now", "VL Generic Confirm": "OK",
                                 "shop": {"title": "Shop", "coins": {"one": "%{count} coin", "other": "%{count} coins"}},
                                 "ignored": 3, "list": ["a", "b"]})"));
    // This load merges into the first. The dotted key and the nested title are the same entry, so
    // the title is replaced, while coins keeps its "one" form and gets a new "other" and a "zero".
    store.load("en", strings(R"({"shop.title": "The shop", "shop": {"coins": {"zero": "no coins", "other": "%{count} coins!"}}})"));

    // Empty parts are dropped, which is why a full stop at the end of a key makes no difference.
    EXPECT_EQ(TranslationStore::keyPath("a..b."), (Chain{"a", "b"}));
    EXPECT_EQ(*store.translate("Not now", {}), Value("Not now"));  // "Not now." and "Not now" are one key
    EXPECT_EQ(*store.translate("shop.title", {}), Value("The shop"));
    // Plural forms: replaced form by form; the count chooses; a missing form takes "other".
    EXPECT_EQ(*store.translate("shop.coins", Value::record({{"count", 1}})), Value("1 coin"));
    // The "zero" form is loaded but not used: English puts 0 under "other".
    EXPECT_EQ(*store.translate("shop.coins", Value::record({{"count", 0}})), Value("0 coins!"));
    EXPECT_EQ(*store.translate("shop.coins", Value::record({{"count", -3}})), Value("-3 coins!"));
    EXPECT_EQ(*store.translate("shop.coins", {}), Value("nil coin"));  // no count: the form of 1
    // A group is the result itself; numbers and lists were not loaded.
    Value group = *store.translate("shop", {});
    // Asserted, because the next line reads a field and needs a table.
    ASSERT_TRUE(group.isTable());
    EXPECT_EQ(group.get("title"), Value("The shop"));
    EXPECT_FALSE(store.translate("ignored", {}));
    EXPECT_FALSE(store.translate("list", {}));
    EXPECT_FALSE(store.translate("Not now.more", {}));  // a path through a text finds nothing
}

// With these settings the chain is pt-BR, pt, en, and each key is found at a different step of it:
// "hello" in the first, "lives" in the second, "only" in the last.
TEST(TranslationStore, LooksUpAlongTheChainAndUsesThePluralRuleOfTheLocaleThatHadTheKey) {
    TranslationStore store;
    store.load("en", strings(R"({"hello": "Hello", "only": "English only", "lives": {"one": "one life", "other": "lives"}})"));
    store.load("pt", strings(R"({"hello": "Olá", "lives": {"one": "uma vida", "other": "vidas"}})"));
    store.load("pt-BR", strings(R"({"hello": "Oi"})"));
    store.setLocale("pt-BR");
    store.setFallbackLocale("en");
    EXPECT_EQ(*store.translate("hello", {}), Value("Oi"));
    EXPECT_EQ(*store.translate("only", {}), Value("English only"));
    // Portuguese counts 0 as "one".
    EXPECT_EQ(*store.translate("lives", Value::record({{"count", 0}})), Value("uma vida"));
    // The option `locale` walks another chain.
    EXPECT_EQ(*store.translate("hello", Value::record({{"locale", "pt"}})), Value("Olá"));
    // The same count of 0 now falls under the English rule, which picks "other".
    EXPECT_EQ(*store.translate("lives", Value::record({{"locale", "en"}, {"count", 0}})), Value("lives"));
    std::string found;
    // Returns the entry itself with no form chosen, and reports through found which locale had it.
    // Here that is pt, since pt-BR has no "lives".
    EXPECT_EQ(store.node("lives", "pt_BR", &found).get("other"), Value("vidas"));
    EXPECT_EQ(found, "pt");
    // Clears the strings and also puts both locales back to "en".
    store.reset();
    EXPECT_FALSE(store.translate("hello", {}));
    EXPECT_EQ(store.locale(), "en");
    EXPECT_EQ(store.fallbackLocale(), "en");
}

}  // namespace
