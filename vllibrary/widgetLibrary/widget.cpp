/*
 * Installs sheet-based lookups in the app's current theme, lets scripts replace that theme's
 * button options, and routes button creation through a separate button module. Constructing the
 * widget module installs the lookups, and setTheme later edits a copy of the same theme, so the
 * two share state only through the app's Themes object.
 */
#include "vllibrary/widgetLibrary/widget.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace vl {

engine::widget::ButtonPtr WidgetButtonModule::create(engine::widget::ButtonOptions options) const {
    return engine::widget::Button::create(app(), std::move(options));
}

void WidgetButtonModule::bind(Binder<WidgetButtonModule>& b) {
    b.name("widget_button").function("new", [](WidgetButtonModule& m, const engine::widget::ButtonOptions& o) {
        return m.create(o);
    });
}

namespace {
// Gives null when `data` is not a string; both lookups below then answer with no frame or no
// sheet.
SheetInfoPtr themeData(engine::App& app, const Value& themeOptions) {
    const Value data = themeOptions.get("data");
    return data.isString() ? scaledImageSheet(app, data.asString()) : nullptr;
}
}  // namespace

WidgetModule::WidgetModule(engine::App& app) : engine::widget::WidgetLibrary(app) {
    auto& themes = app.get<engine::widget::Themes>();
    engine::widget::Theme theme = themes.current();
    // Runs per lookup with the options passed in, so the sheet data is resolved then, not here. It
    // holds the app by reference, so the app must outlive the theme.
    theme.frameLookup = [&app](const Value& options, const std::string& name) -> std::optional<std::size_t> {
        auto info = themeData(app, options);
        return info ? info->getFrameIndex(name) : std::nullopt;
    };
    theme.sheet = [&app](const Value& options) -> engine::ImageSheetPtr {
        auto info = themeData(app, options);
        const Value file = options.get("sheet");
        // A sheet needs both parts: with `sheet` set but no `data`, the result is null.
        if (!info || !file.isString()) return nullptr;
        return newImageSheet(app, file.asString(), info).imageSheet;
    };
    // The edits above touch a local copy and take effect only here.
    themes.set(std::move(theme));
}

engine::widget::ButtonPtr WidgetModule::newButton(engine::widget::ButtonOptions options) {
    return app().get<WidgetButtonModule>().create(std::move(options));
}

namespace {
// The fields of a theme record.
struct ThemeRecord {
    Value button{};
    bool flat = false;
    static void schema(Schema<ThemeRecord>& s) { s.field("button", &ThemeRecord::button).field("flat", &ThemeRecord::flat); }
};
}  // namespace

void WidgetModule::setTheme(const Value& record) {
    auto& themes = app().get<engine::widget::Themes>();
    // Starting from the current theme keeps the frame and sheet lookups that the constructor
    // installed; a fresh Theme would drop them.
    engine::widget::Theme theme = themes.current();
    const auto read = schemaOf<ThemeRecord>().read(record, Where{&app().console(), "widget", "setTheme"});
    theme.button = read.button;
    theme.flat = read.flat;
    themes.set(std::move(theme));
}

void WidgetModule::bind(Binder<WidgetModule>& b) {
    b.name("widget").include<engine::widget::WidgetLibrary>().function("setTheme", &WidgetModule::setTheme);
}

VL_REGISTER_MODULE(modules::widgetLibrary::widget, moduleValue<WidgetModule>);
VL_REGISTER_MODULE(modules::widgetLibrary::widget_button, moduleValue<WidgetButtonModule>);

}  // namespace vl
