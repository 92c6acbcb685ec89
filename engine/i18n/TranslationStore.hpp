#pragma once
// engine::i18n::TranslationStore: the texts of every locale, looked up by dotted keys along a
// locale's fallback chain (Locale.hpp), with plural forms and variables (Interpolation.hpp).
//
// Each locale holds one tree of names. A key is a path of names separated by "." (empty names
// are dropped, so "Not now." and "Not now" are one entry). A node is a text, a plural table (a
// record whose "other" is a text, with the optional forms "zero", "one", "two", "few", "many")
// or a group (a record of deeper names).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"

namespace engine::i18n {

class TranslationStore {
public:
    // Empties every locale; the locale and the fallback locale become "en".
    void reset();

    const std::string& locale() const { return locale_; }
    void setLocale(std::string locale) { locale_ = std::move(locale); }
    const std::string& fallbackLocale() const { return fallbackLocale_; }
    void setFallbackLocale(std::string locale) { fallbackLocale_ = std::move(locale); }

    // Loads a decoded string file under `locale`: each text at its key's path; a later text of a
    // key replaces the earlier one, form by form for plural tables. Members that are neither texts
    // nor records (numbers, lists) are ignored.
    void load(const std::string& locale, const vl::Value& data);

    // The raw node of `key` along the chain of (`locale`, the fallback locale): a text, a plural
    // table or a group; nil when no locale of the chain has it. `foundIn` gets the locale that had it.
    vl::Value node(std::string_view key, std::string_view locale, std::string* foundIn = nullptr) const;
    // The translation of `key` along the chain of (options `locale`, else the current locale; the
    // fallback locale): a text interpolated with `options`; for a plural table the form that the
    // absolute value of options `count` (1 when absent) takes under the rule of the locale that had
    // it (the "other" form when that form is missing), interpolated; a group as it is. Nothing when
    // no locale has the key.
    std::optional<vl::Value> translate(std::string_view key, const vl::Value& options) const;

    // The names of a key's path.
    static std::vector<std::string> keyPath(std::string_view key);
    // True for a record whose "other" is a text.
    static bool isPluralTable(const vl::Value& node);

private:
    std::map<std::string, vl::Value> trees_;
    std::string locale_ = "en";
    std::string fallbackLocale_ = "en";
};

}  // namespace engine::i18n
