/*
 * Reads the build settings record once in the constructor, keeps false in place of anything that
 * is not a table, and offers typed lookups that give nothing for a value of the wrong type.
 */
#include "vllibrary/VLBuildSettingsInfo.hpp"

#include <charconv>

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToFile.hpp"

namespace vl {

VLBuildSettingsInfo::VLBuildSettingsInfo(engine::App& app)
    : record_(app.get<VLTableToFile>().read(std::string(kFileName), engine::Directory::Resource)) {
    if (!record_.isTable()) record_ = Value(false);
}

std::optional<std::string> VLBuildSettingsInfo::text(std::string_view field) const {
    Value v = record_.get(Value(field));
    if (v.isString()) return v.asString();
    return std::nullopt;
}

std::optional<double> VLBuildSettingsInfo::versionCode() const {
    Value v = record_.get(Value("versionCode"));
    if (v.isNumber()) return v.asNumber();
    if (!v.isString()) return std::nullopt;
    const std::string& s = v.asString();
    double n = 0;
    // The whole text must be the number: "12" gives 12, while "12a" stops at the a and gives
    // nothing, as does an empty text.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

VL_REGISTER_MODULE(modules::VLBuildSettingsInfo,
                   [](engine::App& app) { return app.get<VLBuildSettingsInfo>().record(); });

}  // namespace vl
