/*
 * Keeps one table of usage data in memory, read at construction and written back on suspend or
 * exit. Rules work directly on tables inside it, so saving needs no collecting step.
 */
#include "vllibrary/VLInteraction/VLInteractionUsageData.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

InteractionUsageData::InteractionUsageData(engine::App& app) : ModuleObject(app) {
    file_ = app.get<VLTableToDisk>().read(std::string(kFileName));
    if (!file_.isTable()) file_ = Value::table();
    // The handler captures a bare `this`, which holds because the scoped connection `system_` ends
    // together with the object.
    system_ = app.runtime().addEventListener("system", [this](const Value& event) {
        const Value type = event.get("type");
        if (type == Value("applicationSuspend") || type == Value("applicationExit")) save();
        return false;
    });
}

Value InteractionUsageData::usageDataFor(const std::string& id) {
    Value data = file_.get(id);
    if (!data.isTable()) {
        data = Value::table();
        file_.set(id, data);
    }
    // The outer record is new at each call but the table in it is shared, so two calls for one id
    // see each other's changes.
    return Value::record({{"data", data}});
}

bool InteractionUsageData::save() { return app().get<VLTableToDisk>().write(file_, std::string(kFileName)); }

void InteractionUsageData::bind(Binder<InteractionUsageData>& b) {
    b.name("VLInteractionUsageData").function("new", [](InteractionUsageData& m, const Value& config) {
        return m.usageDataFor(config.get("interaction").get("id").toString());
    });
}

VL_REGISTER_MODULE(modules::VLInteraction::VLInteractionUsageData, moduleValue<InteractionUsageData>);

}  // namespace vl
