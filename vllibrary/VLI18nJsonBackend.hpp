#pragma once
// VLI18nJsonBackend: the string-file back end of the localisation service. It reads
// folder + locale + "/Strings.json" from the resource directory; a file that is absent or not
// JSON gives an empty table (the latter is also reported by the JSON file store).
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// What the localisation service asks of a back end; a back-end module's value implements it.
class StringFileBackend {
public:
    virtual ~StringFileBackend() = default;
    // The decoded string file of `folder` and `locale`; an empty table when there is none.
    virtual Value getLocaleData(const std::string& folder, const std::string& locale) = 0;
};

class VLI18nJsonBackend : public Object, public StringFileBackend {
public:
    explicit VLI18nJsonBackend(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "VLI18nJsonBackend"; }
    // The module's face: new() (a back end of its own) and getLocaleData(backend, folder, locale).
    VL_BOUND(VLI18nJsonBackend);
    engine::App& app() const { return app_; }
    Value getLocaleData(const std::string& folder, const std::string& locale) override;

private:
    engine::App& app_;
};

}  // namespace vl
