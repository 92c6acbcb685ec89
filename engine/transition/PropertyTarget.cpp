#include "engine/transition/PropertyTarget.hpp"

namespace engine {

namespace {
// Field keys of a record: a whole-number name ("1".."4") addresses the array part.
vl::Value keyOf(std::string_view name) {
    if (!name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string_view::npos &&
        name[0] != '0')
        return vl::Value(std::stod(std::string(name)));
    return vl::Value(name);
}
}  // namespace

std::optional<double> RecordTarget::getProperty(std::string_view name) const {
    vl::Value v = record_.get(keyOf(name));
    if (!v.isNumber()) return std::nullopt;
    return v.asNumber();
}

bool RecordTarget::setProperty(std::string_view name, double value) {
    if (!record_.isTable()) return false;
    record_.set(keyOf(name), value);
    return true;
}

}  // namespace engine
