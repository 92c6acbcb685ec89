/*
 * Turns locale codes into the list of locales to search, and counts into plural categories. Codes
 * are split into parts and rejoined from longest to shortest, and a fallback chain joins two such
 * lists unless one locale already covers the other. For plurals, the count is reduced to a few
 * operands, the language is mapped to a rule family, and both feed one switch. The rule table is
 * constant, so no call affects a later one.
 */
#include "engine/i18n/Locale.hpp"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/Value.hpp"

namespace engine::i18n {

// ---- locale codes ----

namespace {
std::vector<std::string> localeParts(std::string_view locale) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : locale) {
        if (c == '-' || c == '_') {
            if (!part.empty()) parts.push_back(std::move(part));
            // A moved-from string has unspecified contents, so it is cleared before the next part
            // is collected.
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}
}  // namespace

std::string localeRoot(std::string_view locale) {
    return std::string(locale.substr(0, locale.find_first_of("-_")));
}

std::vector<std::string> localeAncestry(std::string_view locale) {
    std::vector<std::string> parts = localeParts(locale);
    std::vector<std::string> out;
    // n is the number of leading parts kept, so "pt__BR" gives "pt-BR" and then "pt"; a locale
    // without parts gives an empty list.
    for (std::size_t n = parts.size(); n > 0; --n) {
        std::string joined = parts[0];
        for (std::size_t k = 1; k < n; ++k) joined += "-" + parts[k];
        out.push_back(std::move(joined));
    }
    return out;
}

bool isLocaleAncestor(std::string_view ancestor, std::string_view locale) {
    // The ancestor must be strictly shorter, which also makes the index below valid. The raw texts
    // are compared, so "zh-Hant" is not an ancestor of "zh_Hant_TW".
    if (locale.size() <= ancestor.size() || locale.substr(0, ancestor.size()) != ancestor) return false;
    char next = locale[ancestor.size()];
    // The separator test keeps "en" from matching "eng".
    return next == '-' || next == '_';
}

std::vector<std::string> fallbackChain(std::string_view locale, std::string_view fallback) {
    if (locale == fallback || isLocaleAncestor(fallback, locale)) return localeAncestry(locale);
    if (isLocaleAncestor(locale, fallback)) return localeAncestry(fallback);
    std::vector<std::string> chain = localeAncestry(locale);
    // Shared ancestors are not merged: "pt-BR" with "pt-PT" gives "pt-BR", "pt", "pt-PT", "pt".
    for (auto& l : localeAncestry(fallback)) chain.push_back(std::move(l));
    return chain;
}

// ---- plural rules ----

std::string_view pluralFormName(PluralForm form) {
    switch (form) {
        case PluralForm::Zero: return "zero";
        case PluralForm::One: return "one";
        case PluralForm::Two: return "two";
        case PluralForm::Few: return "few";
        case PluralForm::Many: return "many";
        case PluralForm::Other: return "other";
    }
    return "other";
}

namespace {

// The CLDR operands of a count: n (absolute value), i (integer digits), v (number of visible
// fraction digits) and f (the visible fraction digits as a number), read from the count's text.
struct Operands {
    double n = 0;
    std::int64_t i = 0;
    int v = 0;
    std::int64_t f = 0;
};

// Works on the printed number because the plural rules ask for visible digits: 1.25 gives n 1.25,
// i 1, v 2 and f 25.
Operands operandsOf(double count) {
    Operands o;
    o.n = std::fabs(count);
    // Converting a double beyond the 64-bit range is undefined, so huge counts get i = 0.
    o.i = o.n < 9e18 ? static_cast<std::int64_t>(o.n) : 0;
    std::string text = vl::formatNumber(o.n);
    auto point = text.find('.');
    if (point != std::string::npos && text.find('e') == std::string::npos) {
        std::string digits = text.substr(point + 1);
        o.v = static_cast<int>(digits.size());
        // Fifteen digits fit in 64 bits, so stoll cannot overflow; v keeps the full length.
        if (digits.size() > 15) digits.resize(15);
        o.f = std::stoll(digits);
    } else if (o.n != std::floor(o.n)) {
        // A fraction printed with an exponent has no digits to read off directly; v = 1 still
        // marks it as not whole, and f stays 0.
        o.v = 1;
    }
    return o;
}

bool within(std::int64_t x, std::int64_t lo, std::int64_t hi) { return x >= lo && x <= hi; }

enum class Rule {
    OtherOnly,   // ja, zh, ko, ...
    OneForOne,   // en, de, nl, ...: one = i is 1 and no fraction
    NIsOne,      // es, el, hu, tr, ...: one = n is 1
    ZeroOrOne,   // fr, pt: one = i is 0 or 1
    ZeroOrNOne,  // hi, bn, fa, ...: one = i is 0 or n is 1
    EastSlavic,  // ru, uk, be
    Polish,
    CzechSlovak,
    Arabic,
    Hebrew,
    Romanian,
    SouthSlavic,  // hr, sr, bs
};

// Expects a bare language code in lower case: "pt-BR" or "PT" would miss the table and get the
// default OneForOne.
Rule ruleOf(std::string_view language) {
    static const std::unordered_map<std::string_view, Rule> rules = {
        {"ja", Rule::OtherOnly},   {"zh", Rule::OtherOnly},   {"ko", Rule::OtherOnly},   {"th", Rule::OtherOnly},
        {"vi", Rule::OtherOnly},   {"id", Rule::OtherOnly},   {"ms", Rule::OtherOnly},   {"my", Rule::OtherOnly},
        {"lo", Rule::OtherOnly},   {"km", Rule::OtherOnly},   {"jv", Rule::OtherOnly},   {"yo", Rule::OtherOnly},
        {"en", Rule::OneForOne},   {"de", Rule::OneForOne},   {"nl", Rule::OneForOne},   {"sv", Rule::OneForOne},
        {"fi", Rule::OneForOne},   {"et", Rule::OneForOne},   {"it", Rule::OneForOne},   {"ca", Rule::OneForOne},
        {"gl", Rule::OneForOne},   {"ur", Rule::OneForOne},   {"sw", Rule::OneForOne},   {"fy", Rule::OneForOne},
        {"es", Rule::NIsOne},      {"el", Rule::NIsOne},      {"hu", Rule::NIsOne},      {"tr", Rule::NIsOne},
        {"bg", Rule::NIsOne},      {"nb", Rule::NIsOne},      {"no", Rule::NIsOne},      {"nn", Rule::NIsOne},
        {"da", Rule::NIsOne},      {"ka", Rule::NIsOne},      {"az", Rule::NIsOne},      {"kk", Rule::NIsOne},
        {"fr", Rule::ZeroOrOne},   {"pt", Rule::ZeroOrOne},
        {"hi", Rule::ZeroOrNOne},  {"bn", Rule::ZeroOrNOne},  {"fa", Rule::ZeroOrNOne},  {"gu", Rule::ZeroOrNOne},
        {"kn", Rule::ZeroOrNOne},  {"mr", Rule::ZeroOrNOne},  {"zu", Rule::ZeroOrNOne},  {"am", Rule::ZeroOrNOne},
        {"ru", Rule::EastSlavic},  {"uk", Rule::EastSlavic},  {"be", Rule::EastSlavic},
        {"pl", Rule::Polish},
        {"cs", Rule::CzechSlovak}, {"sk", Rule::CzechSlovak},
        {"ar", Rule::Arabic},
        {"he", Rule::Hebrew},      {"iw", Rule::Hebrew},
        {"ro", Rule::Romanian},    {"mo", Rule::Romanian},
        {"hr", Rule::SouthSlavic}, {"sr", Rule::SouthSlavic}, {"bs", Rule::SouthSlavic},
    };
    auto it = rules.find(language);
    return it == rules.end() ? Rule::OneForOne : it->second;
}

}  // namespace

PluralForm pluralForm(std::string_view language, double count) {
    if (!std::isfinite(count)) return PluralForm::Other;
    const Operands o = operandsOf(count);
    // The last digit and the last two digits of the integer part, so that 11 to 14 can be told
    // from 1 to 4: 12 has i10 = 2 but i100 = 12.
    const std::int64_t i10 = o.i % 10, i100 = o.i % 100;
    const bool whole = o.v == 0;
    switch (ruleOf(language)) {
        case Rule::OtherOnly: return PluralForm::Other;
        case Rule::OneForOne: return o.i == 1 && whole ? PluralForm::One : PluralForm::Other;
        case Rule::NIsOne: return o.n == 1 ? PluralForm::One : PluralForm::Other;
        // There is no test for a fraction, so 1.5 is one as well.
        case Rule::ZeroOrOne: return o.i <= 1 ? PluralForm::One : PluralForm::Other;
        case Rule::ZeroOrNOne: return o.i == 0 || o.n == 1 ? PluralForm::One : PluralForm::Other;
        case Rule::EastSlavic:
            if (!whole) return PluralForm::Other;
            // 21 is one and 22 few; 0, 5, 11 and 12 fall through to many.
            if (i10 == 1 && i100 != 11) return PluralForm::One;
            if (within(i10, 2, 4) && !within(i100, 12, 14)) return PluralForm::Few;
            return PluralForm::Many;
        case Rule::Polish:
            if (!whole) return PluralForm::Other;
            // Unlike EastSlavic, just 1 itself is one, so 21 is many.
            if (o.i == 1) return PluralForm::One;
            if (within(i10, 2, 4) && !within(i100, 12, 14)) return PluralForm::Few;
            return PluralForm::Many;
        case Rule::CzechSlovak:
            if (!whole) return PluralForm::Many;
            if (o.i == 1) return PluralForm::One;
            // The whole number is tested, not its last digit: 22 is other.
            if (within(o.i, 2, 4)) return PluralForm::Few;
            return PluralForm::Other;
        case Rule::Arabic: {
            if (!whole) return PluralForm::Other;
            if (o.i == 0) return PluralForm::Zero;
            if (o.i == 1) return PluralForm::One;
            if (o.i == 2) return PluralForm::Two;
            // The last two digits decide from 3 up: 103 is few and 111 many, while 100 to 102 are
            // left for other.
            if (within(i100, 3, 10)) return PluralForm::Few;
            if (within(i100, 11, 99)) return PluralForm::Many;
            return PluralForm::Other;
        }
        case Rule::Hebrew:
            if (o.i == 1 && whole) return PluralForm::One;
            if (o.i == 2 && whole) return PluralForm::Two;
            return PluralForm::Other;
        case Rule::Romanian:
            if (o.i == 1 && whole) return PluralForm::One;
            // 1 was taken above, so 0, 2 to 19, 102 and fractions are few; 20 and 101 are other.
            if (!whole || o.n == 0 || within(i100, 2, 19)) return PluralForm::Few;
            return PluralForm::Other;
        case Rule::SouthSlavic: {
            const std::int64_t f10 = o.f % 10, f100 = o.f % 100;
            // The fraction digits can decide alone: 1.1 is one, 1.2 few and 1.11 other. A whole
            // count has f = 0, which passes neither fraction test.
            if ((whole && i10 == 1 && i100 != 11) || (f10 == 1 && f100 != 11)) return PluralForm::One;
            if ((whole && within(i10, 2, 4) && !within(i100, 12, 14)) || (within(f10, 2, 4) && !within(f100, 12, 14)))
                return PluralForm::Few;
            return PluralForm::Other;
        }
    }
    return PluralForm::Other;
}

}  // namespace engine::i18n
