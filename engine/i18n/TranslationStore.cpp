/*
 * Builds one tree of texts per locale and answers lookups in them. Loading walks the decoded data
 * recursively, turns each key into a path and writes texts and plural tables at its end, making
 * groups on the way. A lookup tries the trees along the fallback chain until one has the whole
 * path; translate() then picks a plural form if needed and fills in the variables.
 */
#include "engine/i18n/TranslationStore.hpp"

#include <cmath>

#include "engine/i18n/Interpolation.hpp"
#include "engine/i18n/Locale.hpp"

namespace engine::i18n {

namespace {

constexpr std::string_view kForms[] = {"zero", "one", "two", "few", "many", "other"};

// The record under `name` of `parent`, made (or made anew over a text or a plural table).
vl::Value groupAt(const vl::Value& parent, const std::string& name) {
    vl::Value child = parent.get(name);
    if (!child.isTable() || TranslationStore::isPluralTable(child)) {
        child = vl::Value::table();
        // Attached to the parent before it is filled; the callers rely on this Value and the
        // stored one sharing one table.
        parent.set(name, child);
    }
    return child;
}

void setAt(const vl::Value& root, const std::vector<std::string>& path, const vl::Value& value) {
    // A top-level key such as "." has no names and so no place to store.
    if (path.empty()) return;
    vl::Value node = root;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) node = groupAt(node, path[k]);
    const std::string& last = path.back();
    if (value.isString()) {
        node.set(last, value);
        return;
    }
    // A plural table: its forms replace those of the one already there.
    vl::Value table = node.get(last);
    if (!TranslationStore::isPluralTable(table)) {
        table = vl::Value::table();
        node.set(last, table);
    }
    // Forms absent from the new data stay: loading only "other" over "one" and "other" keeps the
    // old "one".
    for (auto form : kForms)
        if (vl::Value text = value.get(form); text.isString()) table.set(form, text);
}

void loadInto(const vl::Value& root, const std::vector<std::string>& prefix, const vl::Value& data) {
    for (const auto& [key, value] : data.asTable()->entries()) {
        if (!key.isString()) continue;
        std::vector<std::string> path = prefix;
        // A dotted key inside a group extends the group's path: "a.b" under "menu" lands at menu,
        // a, b.
        for (auto& name : TranslationStore::keyPath(key.asString())) path.push_back(std::move(name));
        if (value.isString() || TranslationStore::isPluralTable(value))
            setAt(root, path, value);
        else if (value.isTable())
            loadInto(root, path, value);
    }
}

}  // namespace

void TranslationStore::reset() {
    trees_.clear();
    locale_ = "en";
    fallbackLocale_ = "en";
}

std::vector<std::string> TranslationStore::keyPath(std::string_view key) {
    std::vector<std::string> path;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t dot = key.find('.', start);
        if (dot == std::string_view::npos) dot = key.size();
        if (dot > start) path.emplace_back(key.substr(start, dot - start));
        start = dot + 1;
    }
    return path;
}

bool TranslationStore::isPluralTable(const vl::Value& node) { return node.isTable() && node.get("other").isString(); }

void TranslationStore::load(const std::string& locale, const vl::Value& data) {
    if (!data.isTable()) return;
    // The tree is stored under the code exactly as given, while node() looks for codes rejoined
    // with "-", so "pt-BR" is the form it finds.
    vl::Value& tree = trees_[locale];
    if (!tree.isTable()) tree = vl::Value::table();
    loadInto(tree, {}, data);
}

vl::Value TranslationStore::node(std::string_view key, std::string_view locale, std::string* foundIn) const {
    std::vector<std::string> path = keyPath(key);
    if (path.empty()) return {};
    for (const auto& l : fallbackChain(locale, fallbackLocale_)) {
        auto tree = trees_.find(l);
        if (tree == trees_.end()) continue;
        vl::Value node = tree->second;
        for (const auto& name : path) {
            node = node.get(name);
            if (node.isNil()) break;
        }
        // Anything found ends the search, so a group in a specific locale hides a text of the same
        // key further along the chain.
        if (!node.isNil()) {
            if (foundIn) *foundIn = l;
            return node;
        }
    }
    return {};
}

std::optional<vl::Value> TranslationStore::translate(std::string_view key, const vl::Value& options) const {
    vl::Value requested = options.get("locale");
    std::string found;
    vl::Value entry = node(key, requested.isString() ? requested.asString() : locale_, &found);
    if (entry.isNil()) return std::nullopt;
    if (entry.isString()) return vl::Value(interpolate(entry.asString(), options));
    if (isPluralTable(entry)) {
        double count = options.get("count").numberOr(1);
        // The rule follows the locale that had the entry: a "ru" request answered from "en" is
        // counted by the English rule.
        vl::Value text = entry.get(pluralFormName(pluralForm(localeRoot(found), std::fabs(count))));
        // isPluralTable() above guarantees that "other" is a text.
        if (!text.isString()) text = entry.get("other");
        return vl::Value(interpolate(text.asString(), options));
    }
    return entry;
}

}  // namespace engine::i18n
