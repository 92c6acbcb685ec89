#include "vllibrary/VLI18nJsonBackend.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToFile.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

Value VLI18nJsonBackend::getLocaleData(const std::string& folder, const std::string& locale) {
    const std::string name = folder + locale + "/Strings.json";
    if (!doesFileExist(app_, name, engine::Directory::Resource)) return Value::table();
    Value data = app_.get<VLTableToFile>().read(name, engine::Directory::Resource);
    return data.isTable() ? data : Value::table();
}

VL_REGISTER_MODULE(modules::VLI18nJsonBackend, moduleValue<VLI18nJsonBackend>);

}  // namespace vl
