/*
 * Turns a folder and a locale into one decoded string table, testing that the file exists before
 * the JSON store is asked to read it. Whatever happens, the caller gets a table and needs no nil
 * test.
 */
#include "vllibrary/VLI18nJsonBackend.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToFile.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

Value VLI18nJsonBackend::getLocaleData(const std::string& folder, const std::string& locale) {
    // The folder has to bring its own trailing slash: "localization/" and "en" give
    // "localization/en/Strings.json".
    const std::string name = folder + locale + "/Strings.json";
    if (!doesFileExist(app_, name, engine::Directory::Resource)) return Value::table();
    Value data = app_.get<VLTableToFile>().read(name, engine::Directory::Resource);
    return data.isTable() ? data : Value::table();
}

void VLI18nJsonBackend::bind(Binder<VLI18nJsonBackend>& b) {
    using B = VLI18nJsonBackend;
    b.name("VLI18nJsonBackend")
        .function("new", [](const B& module) { return std::make_shared<B>(module.app()); })
        .method("getLocaleData", &B::getLocaleData);
}

VL_REGISTER_MODULE(modules::VLI18nJsonBackend, moduleValue<VLI18nJsonBackend>);

}  // namespace vl
