/*
 * Settles which locale is in force, loads its strings and localises texts, records, image paths
 * and stylesheets for it. Setup is the centre: it reads the saved choice, picks a supported locale
 * and fills the string store from the back end, which must therefore exist first. Changing a
 * locale saves the choice and runs setup again. Lookups for images and stylesheets walk a chain of
 * locales, by default from the current one to the fallback, and end at the unlocalised original.
 * Image results are cached until the next setup or reset.
 */
#include "vllibrary/VLI18n.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/i18n/Interpolation.hpp"
#include "engine/i18n/Locale.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18nJsonBackend.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableToFile.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl {

namespace {

// A value of another type counts as absent, so the value_or defaults of the callers also cover
// wrongly typed settings and options.
std::optional<std::string> i18nTextOf(const Value& v) {
    return v.isString() ? std::optional<std::string>(v.asString()) : std::nullopt;
}

FieldFormat textField(std::string field) { return {std::move(field), FieldType::Text, {}, false}; }
// The second argument names the text field these options belong to, and the final true makes
// localizeTable take the options out of its result. So captionOptions serves caption and is gone
// afterwards.
FieldFormat optionsOf(std::string field, std::string text) {
    return {std::move(field), FieldType::TextOptions, std::move(text), true};
}
// Such a field holds frame names, one string or a table of them. They are not changed themselves
// but decide whether a locale's sheet can be used.
FieldFormat frames(std::string field) { return {std::move(field), FieldType::ImageSheetPath, {}, false}; }
FieldFormat sheet(std::string field) { return {std::move(field), FieldType::ImageSheet, {}, false}; }
FieldFormat sheetInfo(std::string field) { return {std::move(field), FieldType::SheetInfo, {}, false}; }

// Merges `sheet` into `result`: tables member by member into new tables of the result; any
// other value only where the result has none or false.
void mergeStylesheet(const Value& result, const Value& sheet) {
    // What was merged first wins: with size 10 in the result, a sheet of {size = 12, color =
    // "red"} only adds the colour.
    for (const auto& [key, value] : sheet.asTable()->entries()) {
        Value held = result.get(key);
        if (value.isTable()) {
            if (held.isNil()) {
                // A table of its own is needed here: storing the sheet's table would let later
                // merges write into the loaded sheet.
                held = Value::table();
                result.set(key, held);
            }
            // A plain value already held, false included, is not replaced by a table.
            if (held.isTable()) mergeStylesheet(held, value);
        } else if (held.isNil() || held == Value(false)) {
            result.set(key, value);
        }
    }
}

}  // namespace

// ---- formats and configuration ----

const LocalizationFormats& VLI18n::formats() {
    // Built once, on the first call, and shared by reference afterwards. Designated initialisers
    // have to follow the order in which the struct declares its members.
    static const LocalizationFormats f = {
        .ButtonStyle = {frames("defaultImage"), frames("overImage"), sheet("imageSheet"), sheetInfo("sheetInfo")},
        .Image = {frames("name"), sheet("imageSheet"), sheetInfo("sheetInfo")},
        .StateImage = {sheet("imageSheet"), sheetInfo("sheetInfo"), frames("states")},
        .FacebookShare = {textField("name"), textField("caption"), optionsOf("captionOptions", "caption"), textField("description"),
                          optionsOf("descriptionOptions", "description")},
        .VLShare = {textField("message"), optionsOf("messageOptions", "message")},
        .LocalNotifications = {textField("alert"), optionsOf("alertOptions", "alert")},
        .TwitterShare = {textField("message"), textField("url"), optionsOf("descriptionOptions", "message")},
        .Text = {textField("label"), optionsOf("labelOptions", "label")},
    };
    return f;
}

// Anything but a table gives the plain defaults, and a field of the wrong type leaves its own
// default in place.
I18nConfig I18nConfig::from(const Value& record) {
    I18nConfig c;
    if (!record.isTable()) return c;
    c.backend = i18nTextOf(record.get("backend"));
    if (auto f = i18nTextOf(record.get("localesFolder"))) c.localesFolder = *f;
    if (auto p = i18nTextOf(record.get("localesPath"))) c.localesPath = *p;
    c.currentLocale = i18nTextOf(record.get("currentLocale"));
    c.fallbackLocale = i18nTextOf(record.get("fallbackLocale"));
    // The locales are the keys and the values switch them on: {en = true, fr = false} supports
    // only en.
    if (Value supported = record.get("supportedLocales"); supported.isTable())
        for (const auto& [code, on] : supported.asTable()->entries())
            if (code.isString() && on.truthy()) c.supportedLocales.insert(code.asString());
    return c;
}

// ---- set-up ----

VLI18n::VLI18n(engine::App& app) : app_(app) {
    // The order matters: the configuration may name the back end, and setup reads string files
    // through that back end.
    config_ = I18nConfig::from(require(app, configModule(app, modules::VLConfig::VLI18nConfig)));
    const std::string path = config_.backend.value_or(libModule(app, modules::VLI18nJsonBackend));
    Value backend = require(app, path);
    backend_ = objectOf<StringFileBackend>(backend);
    if (!backend_) {
        app.console().print("WARNING : VLI18n : setup - '" + path +
                            "' is no string-file back end: the JSON string files are read instead");
        backend_ = std::make_shared<VLI18nJsonBackend>(app);
    }
    setup();
}

VLI18n::~VLI18n() = default;

// Cached paths are results of walking a locale chain, so they must go whenever the locale or the
// fallback locale changes.
void VLI18n::clearImageCache() {
    sheetCache_.clear();
    imageCache_.clear();
}

void VLI18n::setup() {
    clearImageCache();
    store_.reset();
    // The file replaces record_ entirely, so a change not saved before this point is lost.
    record_ = app_.get<VLTableToFile>().read(kSavedLocaleFile, engine::Directory::Documents);
    if (!record_.isTable()) record_ = Value::table();
    // A saved choice beats the configured locale, which beats the system's. Since value_or takes a
    // finished argument, the system locale is asked for in every case.
    const std::string preferred =
        i18nTextOf(record_.get("locale")).value_or(config_.currentLocale.value_or(getSystemLocale()));
    const std::string fallback =
        i18nTextOf(record_.get("fallbackLocale")).value_or(config_.fallbackLocale.value_or("en"));
    // The first supported locale of the chain is taken. If the chain is fr-CA, fr, en and only fr
    // and en are supported, fr is chosen. When none is supported, "en" stands, whether or not the
    // configuration lists it.
    std::string current = "en";
    for (const auto& l : engine::i18n::fallbackChain(preferred, fallback))
        if (config_.supportedLocales.count(l)) {
            current = l;
            break;
        }
    store_.setFallbackLocale(fallback);
    store_.setLocale(current);
    const std::string libraryFolder = configVL(app_).libraryFolder() + "localization/";
    // This chain starts from the chosen locale, not the preferred one, and strings are loaded for
    // its members alone rather than for every supported locale. For each locale the game's own
    // folder is loaded before the library's.
    for (const auto& l : engine::i18n::fallbackChain(current, fallback)) {
        store_.load(l, backend_->getLocaleData(config_.localesFolder, l));
        store_.load(l, backend_->getLocaleData(libraryFolder, l));
    }
}

// Leaves the configuration and the saved record as they are and loads nothing; setup has to run to
// bring the strings back.
void VLI18n::reset() {
    clearImageCache();
    store_.reset();
}

void VLI18n::save() { app_.get<VLTableToFile>().write(record_, kSavedLocaleFile, engine::Directory::Documents); }

void VLI18n::setLocale(const std::string& locale) {
    // The requested locale is stored as given, even an unsupported one; setup then picks the
    // nearest that is supported.
    record_.set("locale", locale);
    app_.get<VLAnalytics>().logEvent("vl_change_locale", Value::record({{"vl_locale", locale}}));
    // Must come before setup, which reads the choice back from the file.
    save();
    setup();
}

void VLI18n::setFallbackLocale(const std::string& locale) {
    // Once saved, this value takes precedence over the configured fallback locale in every later
    // setup.
    record_.set("fallbackLocale", locale);
    save();
    setup();
}

// ---- locales ----

std::vector<std::string> VLI18n::fallbackIterator(const std::optional<std::string>& locale,
                                                  const std::optional<std::string>& fallback) const {
    return engine::i18n::fallbackChain(locale.value_or(store_.locale()), fallback.value_or(store_.fallbackLocale()));
}

std::optional<std::string> VLI18n::getNearestSupportedLocale(const std::optional<std::string>& locale,
                                                             const std::optional<std::string>& fallback) const {
    // Unlike setup, which settles for "en", this reports that no locale of the chain is supported.
    for (const auto& l : fallbackIterator(locale, fallback))
        if (config_.supportedLocales.count(l)) return l;
    return std::nullopt;
}

std::string VLI18n::getSystemLocale() const {
    const engine::DeviceFacts& device = app_.get<engine::DeviceInfo>().facts();
    // A language reported by its display name has a longer root than an ISO 639-1 code.
    return engine::i18n::localeRoot(device.language).size() == 2 ? device.language : device.locale;
}

std::vector<std::string> VLI18n::chainFor(const Value& options) const {
    return fallbackIterator(i18nTextOf(options.get("locale")), i18nTextOf(options.get("fallbackLocale")));
}

// ---- texts ----

Value VLI18n::translate(const std::string& key, const Value& options) const {
    if (key.empty()) throw Error("ERROR : VLI18n : translate - the key must be a non-empty text");
    // Three steps: the store, then the caller's default as it stands, then the key itself with the
    // options filled in. A missing translation thus shows up as its key instead of failing. The
    // result may be a table when the store answers with one.
    if (auto found = store_.translate(key, options)) return *found;
    if (Value fallback = options.get("default"); !fallback.isNil()) return fallback;
    return Value(engine::i18n::interpolate(key, options));
}

std::string VLI18n::t(const std::string& key, const Value& options) const {
    Value v = translate(key, options);
    if (v.isString()) return v.asString();
    // A key that names a table has no text of its own, so the key is shown. If the options carry a
    // default, the table is turned into text instead.
    if (v.isTable() && options.get("default").isNil()) return engine::i18n::interpolate(key, options);
    return v.toString();
}

Value VLI18n::getNode(const std::string& key, const Value& options) const {
    if (key.empty()) throw Error("ERROR : VLI18n : getNode - the key must be a non-empty text");
    // Hands the store one locale, not a chain, and unlike translate uses neither a default nor the
    // key as a substitute.
    return store_.node(key, i18nTextOf(options.get("locale")).value_or(store_.locale()));
}

// ---- records ----

Value VLI18n::localizeTable(const LocalizationFormat& format, const Value& dataTable, const Value& options) {
    // Works in two passes on a copy, leaving the caller's data alone. The first pass collects the
    // fields by type, the second changes them. A single pass would depend on the order of the
    // format, since a text may come before its options and a sheet before its frame names.
    if (!dataTable.isTable()) return dataTable;
    Value copy = VLTable::copy(dataTable);
    std::vector<std::string> textFields, removed, frameNames;
    std::map<std::string, Value> textOptions;
    std::optional<std::string> sheetField, sheetInfoField;
    for (const auto& f : format) {
        Value v = copy.get(f.field);
        switch (f.type) {
            case FieldType::Text: textFields.push_back(f.field); break;
            // Filed under the text field they serve, not under their own name, so the second pass
            // can find them by text.
            case FieldType::TextOptions: textOptions[f.text] = v; break;
            case FieldType::ImageSheetPath:
                if (v.isTable()) {
                    for (const auto& [k, name] : v.asTable()->entries())
                        if (name.isString()) frameNames.push_back(name.asString());
                } else if (v.isString()) {
                    frameNames.push_back(v.asString());
                }
                break;
            case FieldType::ImageSheet: sheetField = f.field; break;
            case FieldType::SheetInfo: sheetInfoField = f.field; break;
        }
        if (f.remove) removed.push_back(f.field);
    }
    // Only paths are localised: a record that carries loaded sheets keeps them.
    if (sheetField && sheetInfoField && copy.get(*sheetField).isString() && copy.get(*sheetInfoField).isString()) {
        // Both paths are replaced together, because the image and its frame data must come from
        // the same locale.
        auto [sheetPath, dataPath] = localizeImageSheet(frameNames, copy.get(*sheetField).asString(),
                                                        copy.get(*sheetInfoField).asString(), options);
        copy.set(*sheetField, sheetPath);
        copy.set(*sheetInfoField, dataPath);
    }
    for (const auto& field : textFields) {
        Value v = copy.get(field);
        // An empty text has nothing to translate (and is no key).
        if (!v.isString() || v.asString().empty()) continue;
        // A text without options gets a nil value here, and the options of the call are then used
        // alone.
        Value own = textOptions[field];
        Value fieldOptions = options;
        if (own.isTable()) {
            // The text's own options win and the call's fill the gaps: {count = 3} with a call
            // giving {count = 1, locale = "fr"} becomes {count = 3, locale = "fr"}. The copy keeps
            // this from altering the record's options.
            fieldOptions = VLTable::shallowcopy(own);
            if (options.isTable())
                for (const auto& [k, value] : options.asTable()->entries())
                    if (fieldOptions.get(k).isNil()) fieldOptions.set(k, value);
        }
        copy.set(field, translate(v.asString(), fieldOptions));
    }
    for (const auto& field : removed) copy.set(field, Value());
    return copy;
}

// ---- images and stylesheets ----

std::pair<std::string, std::string> VLI18n::localizeImageSheet(const std::vector<std::string>& frameNames,
                                                               const std::string& sheetPath,
                                                               const std::string& sheetDataPath, const Value& options) {
    const std::string locale = i18nTextOf(options.get("locale")).value_or(store_.locale());
    std::string key = locale;
    for (const auto& name : frameNames) key += "." + name;
    key += "\n" + sheetDataPath;
    if (auto it = sheetCache_.find(key); it != sheetCache_.end()) return it->second;
    // These paths remain the answer when no locale qualifies, and that outcome is cached as well.
    std::pair<std::string, std::string> result{sheetPath, sheetDataPath};
    for (const auto& l : chainFor(options)) {
        Value module = require(app_, config_.localesPath + l + "." + sheetDataPath);
        if (module.isNil()) continue;
        // Without frame names it is enough that the locale has the data module. With names, the
        // module must be sheet data that knows every one: if fr has "ok" but lacks "cancel", its
        // sheet is passed over for the next locale's.
        bool qualifies = true;
        if (!frameNames.empty()) {
            auto info = objectOf<const SheetInfo>(module);
            for (const auto& name : frameNames) qualifies = qualifies && info && info->getFrameIndex(name).has_value();
        }
        if (qualifies) {
            // The image is addressed by folder and the data by module name. With localesFolder
            // "i18n/" and localesPath "i18n.", locale fr, "ui.png" and "ui" give "i18n/fr/ui.png"
            // and "i18n.fr.ui".
            result = {config_.localesFolder + l + "/" + sheetPath, config_.localesPath + l + "." + sheetDataPath};
            break;
        }
    }
    sheetCache_.emplace(key, result);
    return result;
}

std::string VLI18n::localizeImagePath(const std::string& imagePath, const Value& options) {
    const std::string key = i18nTextOf(options.get("locale")).value_or(store_.locale()) + "\n" + imagePath;
    if (auto it = imageCache_.find(key); it != imageCache_.end()) return it->second;
    std::string result = imagePath;
    for (const auto& l : chainFor(options)) {
        const std::string localised = config_.localesFolder + l + "/" + imagePath;
        // A throw-away image tells whether the locale has its copy.
        if (engine::Image::create(app_, localised)) {
            result = localised;
            break;
        }
    }
    // The unlocalised answer is stored too, so an image without a localised copy is not probed
    // through the whole chain again.
    imageCache_.emplace(key, result);
    return result;
}

Value VLI18n::localizeStylesheet(const std::string& stylesheetPath, const Value& options) {
    Value result = Value::table();
    std::vector<std::string> modules;
    // The list runs from the chain's first locale to the plain sheet, and mergeStylesheet keeps
    // what came first. With title {size = 18} for fr and {size = 20, color = "red"} in the plain
    // sheet, the result is {size = 18, color = "red"}.
    for (const auto& l : chainFor(options)) modules.push_back(config_.localesPath + l + "." + stylesheetPath);
    modules.push_back(stylesheetPath);
    // A locale without a sheet is skipped. The result is built anew on each call, so the caller
    // may change it freely.
    for (const auto& name : modules)
        if (Value sheet = require(app_, name); sheet.isTable()) mergeStylesheet(result, sheet);
    return result;
}

// ---- the module's face ----

namespace {
// Both conversions below use this table. A field type missing here would be written without a type
// and could not be read back.
constexpr std::pair<FieldType, std::string_view> kFieldTypes[] = {
    {FieldType::Text, "text"},
    {FieldType::TextOptions, "textOptions"},
    {FieldType::ImageSheetPath, "imageSheetPath"},
    {FieldType::ImageSheet, "imageSheet"},
    {FieldType::SheetInfo, "sheetInfo"},
};
}  // namespace

LocalizationFormat Convert<LocalizationFormat>::from(const Value& v, const Where& where) {
    LocalizationFormat format;
    for (const auto& [field, descriptor] : v.asTable()->entries()) {
        // Entries without a text name or without a table as descriptor are passed over silently.
        if (!field.isString() || !descriptor.isTable()) continue;
        FieldFormat f{field.asString(), FieldType::Text, descriptor.get("text").stringOr(""),
                      descriptor.get("remove").truthy()};
        const Value type = descriptor.get("type");
        const auto* known = std::find_if(std::begin(kFieldTypes), std::end(kFieldTypes),
                                         [&](const auto& t) { return type == Value(t.second); });
        // An unknown or absent type is only warned about: the field is kept as Text, so a string
        // in it is still translated.
        if (known == std::end(kFieldTypes))
            where.warn("field '" + f.field + "' has no localisation type " + type.toString());
        else
            f.type = known->first;
        format.push_back(std::move(f));
    }
    return format;
}

// The inverse of from. The text name is written only for text options and the remove flag only
// when set, as from reads their absence as empty and false.
Value Convert<LocalizationFormat>::to(const LocalizationFormat& format) {
    Value record = Value::table();
    for (const auto& f : format) {
        Value descriptor = Value::table();
        for (const auto& [type, name] : kFieldTypes)
            if (type == f.type) descriptor.set("type", Value(name));
        if (f.type == FieldType::TextOptions) descriptor.set("text", f.text);
        if (f.remove) descriptor.set("remove", true);
        record.set(f.field, descriptor);
    }
    return record;
}

void VLI18n::bind(Binder<VLI18n>& b) {
    using I = VLI18n;
    const auto localizeImageSheet = [](I& i, const Value& frames, const std::string& sheetPath,
                                       const std::string& sheetDataPath, const Value& options, const Where& where) {
        // Callers may give a single frame name as a plain string; it becomes a list of one.
        // Anything else must convert to a list of strings.
        const auto names = frames.isString() ? std::vector<std::string>{frames.asString()}
                                             : fromValue<std::vector<std::string>>(frames, where, "argument #1");
        const auto [sheet, data] = i.localizeImageSheet(names, sheetPath, sheetDataPath, options);
        return Value::array({Value(sheet), Value(data)});
    };
    // Bound as both translate and t, so the bound t can give a table or other value, while the C++
    // t gives text.
    const auto translate = [](const I& i, const std::string& key, const Value& options) { return i.translate(key, options); };
    const auto localizeTable = [](I& i, const LocalizationFormat& format, const Value& data, const Value& options) {
        return i.localizeTable(format, data, options);
    };
    const auto localizeImagePath = [](I& i, const std::string& path, const Value& options) {
        return i.localizeImagePath(path, options);
    };
    b.name("VLI18n")
        .function("setup", &I::setup)
        .function("reset", &I::reset)
        .function("getLocale", &I::getLocale)
        .function("setLocale", &I::setLocale)
        .function("setFallbackLocale", &I::setFallbackLocale)
        .function("getAvailableLocales",
                  [](const I& i) {
                      // Handed out as a table with the codes as keys, the same shape that
                      // supportedLocales has in the configuration.
                      Value set = Value::table();
                      for (const auto& code : i.getAvailableLocales()) set.set(code, true);
                      return set;
                  })
        .function("getNearestSupportedLocale", &I::getNearestSupportedLocale)
        .function("fallbackIterator", &I::fallbackIterator)
        .function("getSystemLocale", &I::getSystemLocale)
        .function("translate", translate)
        .function("t", translate)
        .function("getNode", &I::getNode)
        .function("localizeTable", localizeTable)
        .function("lt", localizeTable)
        .function("localizeImageSheet", localizeImageSheet)
        .function("ls", localizeImageSheet)
        .function("localizeImagePath", localizeImagePath)
        .function("li", localizeImagePath)
        .function("localizeStylesheet", &I::localizeStylesheet)
        .property("formats", [](const I&) {
            // Converted afresh on every read, so changing the returned records does not touch the
            // shared formats. Each has the shape that localizeTable accepts as its format
            // argument.
            const auto& f = I::formats();
            return Value::record({{"ButtonStyle", toValue(f.ButtonStyle)},
                                  {"Image", toValue(f.Image)},
                                  {"StateImage", toValue(f.StateImage)},
                                  {"FacebookShare", toValue(f.FacebookShare)},
                                  {"VLShare", toValue(f.VLShare)},
                                  {"LocalNotifications", toValue(f.LocalNotifications)},
                                  {"TwitterShare", toValue(f.TwitterShare)},
                                  {"Text", toValue(f.Text)}});
        });
}

VL_REGISTER_MODULE(modules::VLI18n, moduleValue<VLI18n>);

}  // namespace vl
