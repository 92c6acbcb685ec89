#pragma once
// Locale codes and plural rules of the translation store.
//
// A locale is a text such as "en", "pt-BR" or "pt_BR"; its parts are separated by "-" or "_"
// and rejoined with "-" wherever the store lists them. Plural forms are the CLDR categories,
// chosen by a language's rule (the root of a locale); a language without a rule of its own
// takes the English one ("one" for 1, "other" otherwise).
#include <string>
#include <string_view>
#include <vector>

namespace engine::i18n {

// ---- locale codes ----

// The text up to the first "-" or "_": "pt" of "pt-BR" and of "pt_BR".
std::string localeRoot(std::string_view locale);
// The locale and its shorter prefixes, most specific first, parts rejoined with "-":
// "zh_Hant_TW" gives "zh-Hant-TW", "zh-Hant", "zh". Empty parts are dropped.
std::vector<std::string> localeAncestry(std::string_view locale);
// True when `locale` begins with `ancestor` followed by "-" or "_".
bool isLocaleAncestor(std::string_view ancestor, std::string_view locale);
// The fallback chain of a locale and a fallback locale: the ancestry of `locale` when the two
// are equal or `fallback` is an ancestor of it; the ancestry of `fallback` when `locale` is an
// ancestor of it; otherwise the ancestry of `locale` followed by the ancestry of `fallback`.
// "pt_BR" and "en" give "pt-BR", "pt", "en".
std::vector<std::string> fallbackChain(std::string_view locale, std::string_view fallback);

// ---- plural rules ----

enum class PluralForm { Zero, One, Two, Few, Many, Other };
// "zero", "one", "two", "few", "many", "other".
std::string_view pluralFormName(PluralForm form);
// The form a count takes in `language` (a locale root such as "en", "pt", "ru"); negative counts
// count as their absolute value.
PluralForm pluralForm(std::string_view language, double count);

}  // namespace engine::i18n
