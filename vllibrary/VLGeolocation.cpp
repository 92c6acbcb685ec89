/*
 * Asks a location service for the device's country and keeps the answer in a table whose fields
 * can be observed. The constructor starts a lookup, and its handler checks the answer before
 * writing anything. Writes from dynamic callers come in through setField, which passes ordinary
 * names on to setValue; that stores the value and notifies the centre, and ownField reads it back.
 */
#include "vllibrary/VLGeolocation.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/Http.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace vl {

Geolocation::Geolocation(engine::App& app) : ModuleObject(app), centre_(NotificationCentre::create(app)) {
    // The answer ends in setValue, whose shared_from_this would throw while the constructor runs,
    // so it must not arrive before a later frame.
    updateGeolocation();
}

void Geolocation::updateGeolocation() {
    engine::HttpRequest request;
    request.url = app().get<ServiceAddresses>().geolocation;
    lookup_ = app().get<engine::Http>().request(std::move(request), [this](const engine::HttpResponse& r) {
        if (r.isError) return;
        Geolocation* self = this;
        const Value answer = decodeJson(r.response);
        // An object: a record that is no array.
        if (!answer.isTable() || answer.asTable()->length() > 0) return;
        const Value country = answer.get("country");
        // An empty array passes the length test above and stops here, as it has no country.
        if (!country.isString()) return;
        self->setValue("currentLocale", country);
        self->data_.set("currentGeolocation", country);
    });
}

std::optional<std::string> Geolocation::getCurrentGeolocation() const {
    const Value v = data_.get("currentGeolocation");
    return v.isString() ? std::optional<std::string>(v.asString()) : std::nullopt;
}

void Geolocation::setValue(const std::string& key, const Value& value) {
    // Stored before the notification, so that an observer reading the field gets the new value.
    data_.set(key, value);
    centre_->notifyAs(Value(std::static_pointer_cast<Object>(shared_from_this())), Signal{"valueChanged", key},
                      {Value(key), value});
}

void Geolocation::setField(const Value& key, Value value) {
    if (!key.isString()) return ModuleObject::setField(key, std::move(value));
    const std::string& name = key.asString();
    // Both names are bound, so without this line the next one would hand the write to the base
    // class.
    if (name == "register" || name == "deregister") return;  // the centre's operations stay
    if (name == "__data" || binding()->find(name)) return ModuleObject::setField(key, std::move(value));
    setValue(name, value);
}

Value Geolocation::ownField(std::string_view name) const { return data_.get(Value(name)); }

void Geolocation::bind(Binder<Geolocation>& b) {
    using G = Geolocation;
    b.name("VLGeolocation")
        .method("updateGeolocation", &G::updateGeolocation)
        .method("getCurrentGeolocation", &G::getCurrentGeolocation)
        .method("register", [](G& g, const Args& args) { g.centre()->registerArgs(args); })
        .method("deregister", [](G& g, const Args& args) { g.centre()->deregisterArgs(args); })
        .property("__data", &G::data);
}

VL_REGISTER_MODULE(modules::VLGeolocation, moduleValue<Geolocation>);

}  // namespace vl
