/*
 * Builds the host messages and passes them to the app's HostChannel, for calls that are answered
 * at once and for news listeners.
 */
#include "vllibrary/VLWPWrappers/WPHost.hpp"

#include "engine/App.hpp"
#include "engine/platform/HostChannel.hpp"

namespace vl::wp {

Value message(std::string_view name, std::initializer_list<Field> fields) {
    Value m = Value::table();
    m.set("name", name);
    // Skipping nil means a field is either present with a value or absent, so callers can pass
    // optional values without testing them first.
    for (const auto& [key, value] : fields)
        if (!value.isNil()) m.set(key, value);
    return m;
}

std::optional<Value> call(engine::App& app, std::string_view name, std::initializer_list<Field> fields) {
    return app.get<engine::HostChannel>().call(message(name, fields));
}

Value callValue(engine::App& app, std::string_view name, std::initializer_list<Field> fields) {
    return call(app, name, fields).value_or(Value());
}

engine::Connection listen(engine::App& app, std::string_view name, std::function<Value(const Value& news)> listener) {
    return app.get<engine::HostChannel>().listen(name, engine::HostListener(std::move(listener)));
}

}  // namespace vl::wp
