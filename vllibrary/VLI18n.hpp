#pragma once
// VLI18n: the library's localisation service. Made when first asked for (its constructor is the
// module's load-time work: `setup`), it chooses the locale, loads the app's and the library's
// "Strings.json" of every locale of the fallback chain, and from then on translates keys (`t`),
// localises records by a format (`lt`), image sheets (`ls`), image paths (`li`) and
// stylesheets.
//
// Sections: localisation formats · configuration · the service.
//
// Locale choice: the saved record "VLI18n.json" (documents, through VLTableToFile), else the
// configuration VLConfig.VLI18nConfig, else the device (DeviceInfo: the interface language, or
// the locale identifier when the language's root is not two letters long); the current locale
// is the first of the chain that the configuration supports, "en" when none is (this game
// supports none: every start settles on "en"). The program's --locale replaces the
// environment's as the device locale. Texts are held by engine::i18n::TranslationStore; within
// one locale the library's file is loaded after the app's, so its texts win. `t` never fails
// on a non-empty key (an untranslated key comes back interpolated); `ls` and `li` cache their
// answers, negative ones included, per requested locale until the next setup (sheet data
// answers through SheetInfo; an image is probed by making a throw-away engine::Image).
//
// The string files are game/localization/<locale>/Strings.json and
// vllibrary/localization/<locale>/Strings.json (English and Portuguese), which
// skyhopper_copy_assets (cmake/Assets.cmake) copies into the asset folder as "localization/..."
// and "vllibrary/localization/...". Nothing in the start-up loads the service yet.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "engine/i18n/TranslationStore.hpp"

namespace engine {
class App;
}

namespace vl {

class StringFileBackend;

// ---- localisation formats ----

enum class FieldType { Text, TextOptions, ImageSheetPath, ImageSheet, SheetInfo };

// How `lt` treats one field of a record: a text to translate, the variables of the text field
// `text`, frame names, the image-sheet path or the sheet-data module path; `remove` drops the
// field from the result.
struct FieldFormat {
    std::string field;
    FieldType type = FieldType::Text;
    std::string text;
    bool remove = false;
};
using LocalizationFormat = std::vector<FieldFormat>;

// A format as dynamic callers hold it (the members of `formats`): a record from each field's
// name to {type = "text" | "textOptions" | "imageSheetPath" | "imageSheet" | "sheetInfo",
// text, remove}.
template <>
struct Convert<LocalizationFormat> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static LocalizationFormat from(const Value& v, const Where& where);
    static Value to(const LocalizationFormat& format);
};

struct LocalizationFormats {
    LocalizationFormat ButtonStyle, Image, StateImage, FacebookShare, VLShare, LocalNotifications, TwitterShare, Text;
};

// ---- configuration ----

// The configuration module VLConfig.VLI18nConfig (every field optional).
struct I18nConfig {
    std::optional<std::string> backend;  // module path of the string-file back end
    std::string localesFolder = "localization/";
    std::string localesPath = "localization.";
    std::optional<std::string> currentLocale;
    std::optional<std::string> fallbackLocale;
    std::set<std::string> supportedLocales;  // the codes mapped to true
    static I18nConfig from(const Value& record);
};

// ---- the service ----

class VLI18n : public Object {
public:
    static constexpr const char* kSavedLocaleFile = "VLI18n.json";

    explicit VLI18n(engine::App& app);
    ~VLI18n() override;
    std::string typeName() const override { return "VLI18n"; }
    // The module's face: the operations below by their names with the aliases t, lt, ls and li
    // (`ls` answers its two paths as a list of two, `fallbackIterator` the chain as a list,
    // `getAvailableLocales` a record from each code to true), and `formats`.
    VL_BOUND(VLI18n);

    // Clears the caches and the store, reads the saved record, chooses the locale and loads the
    // string files.
    void setup();
    // Clears the image cache and empties the store (locale and fallback "en"); nothing reloads.
    void reset();

    std::string getLocale() const { return store_.locale(); }
    // Saves the locale as the preferred one (the event "vl_change_locale" {vl_locale}), then setup.
    void setLocale(const std::string& locale);
    // Saves the fallback locale, then setup.
    void setFallbackLocale(const std::string& locale);
    const std::set<std::string>& getAvailableLocales() const { return config_.supportedLocales; }
    // The first supported locale of the chain (the current locale and fallback by default).
    std::optional<std::string> getNearestSupportedLocale(const std::optional<std::string>& locale = std::nullopt,
                                                         const std::optional<std::string>& fallback = std::nullopt) const;
    // The fallback chain, in order.
    std::vector<std::string> fallbackIterator(const std::optional<std::string>& locale = std::nullopt,
                                              const std::optional<std::string>& fallback = std::nullopt) const;
    std::string getSystemLocale() const;

    // The translation of a non-empty key (raises otherwise): the entry's text interpolated with
    // `options` (`locale`, `count`, variables), a plural form, or a group as it is; without an
    // entry the option `default` unchanged, else the key interpolated.
    Value translate(const std::string& key, const Value& options = {}) const;
    // The text to show: translate's text; for a group the key interpolated; for a default that is
    // no text its text form.
    std::string t(const std::string& key, const Value& options = {}) const;
    // The raw entry along the chain of options `locale` or the current one; nil when absent.
    Value getNode(const std::string& key, const Value& options = {}) const;

    // A localised deep copy of `dataTable` by `format`; the record given stays as it was.
    Value localizeTable(const LocalizationFormat& format, const Value& dataTable, const Value& options = {});
    Value lt(const LocalizationFormat& format, const Value& dataTable, const Value& options = {}) {
        return localizeTable(format, dataTable, options);
    }
    // The image-sheet path and sheet-data module path of the first locale whose sheet data holds
    // every frame (the given pair when none does); cached per requested locale.
    std::pair<std::string, std::string> localizeImageSheet(const std::vector<std::string>& frames,
                                                           const std::string& sheetPath,
                                                           const std::string& sheetDataPath, const Value& options = {});
    std::pair<std::string, std::string> ls(const std::vector<std::string>& frames, const std::string& sheetPath,
                                           const std::string& sheetDataPath, const Value& options = {}) {
        return localizeImageSheet(frames, sheetPath, sheetDataPath, options);
    }
    // The path of the first locale's copy of an image that can be made (the given path when none
    // can); cached per requested locale.
    std::string localizeImagePath(const std::string& imagePath, const Value& options = {});
    std::string li(const std::string& imagePath, const Value& options = {}) { return localizeImagePath(imagePath, options); }
    // The stylesheet module merged over the chain: each locale's copy first, the base last; the
    // earlier sheets win, a false member takes a later sheet's value.
    Value localizeStylesheet(const std::string& stylesheetPath, const Value& options = {});

    static const LocalizationFormats& formats();
    const I18nConfig& config() const { return config_; }

private:
    std::vector<std::string> chainFor(const Value& options) const;
    void clearImageCache();
    void save();

    engine::App& app_;
    I18nConfig config_;
    std::shared_ptr<StringFileBackend> backend_;
    engine::i18n::TranslationStore store_;
    Value record_ = Value::table();
    std::map<std::string, std::pair<std::string, std::string>> sheetCache_;
    std::map<std::string, std::string> imageCache_;
};

}  // namespace vl
