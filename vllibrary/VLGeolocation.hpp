#pragma once
// VLGeolocation: the country of the device, from the location service
// (ServiceAddresses::geolocation). Loading the module makes the manager and starts one lookup.
// The manager's fields are observed values: writing a field k (other than its operations) stores
// the value in `__data` and notifies the manager's own centre with the manager as subject, the
// path {"valueChanged", k} and (k, value); `register` and `deregister` are that centre's, called
// on the manager. A lookup's answer writes `currentLocale` (observed) and `currentGeolocation`
// (silently); a network error, or a body that is not a JSON object with a text `country`,
// changes nothing.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNotification.hpp"

namespace engine {
class App;
}

namespace vl {

class Geolocation : public ModuleObject {
public:
    explicit Geolocation(engine::App& app);
    VL_BOUND(Geolocation);

    // Starts a lookup; the answer comes on a later frame. A lookup still in flight is dropped:
    // only the newest answer is taken, so an older one arriving late cannot overwrite it.
    void updateGeolocation();
    // The country of the last successful lookup; nothing before the first.
    std::optional<std::string> getCurrentGeolocation() const;
    // The observed write and read of a field.
    void setValue(const std::string& key, const Value& value);
    Value value(const std::string& key) const { return data_.get(key); }
    const Value& data() const { return data_; }
    const std::shared_ptr<NotificationCentre>& centre() const { return centre_; }

    void setField(const Value& key, Value value) override;

protected:
    Value ownField(std::string_view name) const override;

private:
    Value data_ = Value::table();
    std::shared_ptr<NotificationCentre> centre_;
    engine::ScopedConnection lookup_;  // the lookup in flight: a newer one replaces it
};

}  // namespace vl
