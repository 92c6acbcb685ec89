#pragma once
// VLInteraction.VLInteraction: one interaction rule, a prompt that opens a content screen once
// its usage criteria are met. Made by the manager (VLInteractionManager) from a rule id and its
// configuration; `new(id, config)` makes one for dynamic callers.
//
// Configuration (a record, read at every use, so the object's `config` field is it):
//   criteria       criterion name -> {update, condition, target, reset}; the name is also the
//                  name of the bus event that feeds it. update(usageData, name, payload...) runs
//                  when the event arrives; condition(usageData, name, target) tests; reset(usageData,
//                  name) clears. Each is optional (VLInteractionCommonActions holds named ones).
//   action         {config = the content's module path, params = defaults of the perform
//                  parameters}; without it performing opens nothing
//   beforeAction, afterAction   functions (interaction) run around the action
// Usage data: the record {data} of VLInteractionUsageData, whose `data` is the rule's table in
// the usage-data file (counts, flags, timestamps, version marks), kept across runs.
//
//   init(centre)          one observer entry per criterion on the bus, the interaction its
//                         observer (it ends with it); the entry applies the criterion's update
//                         and answers its result; `notificationListener` maps the names to them
//   criteriaAreMet()      every criterion without a condition, or whose condition answers true
//                         (the test stops at the first that fails); a condition that is no
//                         function counts as not met; no criteria: met
//   performAction(params) beforeAction; the parameters (a new record without them) completed
//                         from the action's params (the caller's keys win; the caller's record
//                         gets the added keys); with params.contentStack the content is pushed on
//                         that stack and started with them, else its module's `new(params)`;
//                         afterAction; true
//   reset()               every criterion's reset; true
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class NotificationCentre;

class Interaction : public Object {
public:
    Interaction(engine::App& app, std::string id, Value config);
    static std::shared_ptr<Interaction> create(engine::App& app, std::string id, Value config);
    std::string typeName() const override { return "VLInteraction"; }
    VL_BOUND(Interaction);

    void init(NotificationCentre& centre);
    bool reset();
    bool criteriaAreMet() const;
    // True; `params` is completed in place (nil: a new record).
    bool performAction(Value params = {});

    const std::string& id() const { return id_; }
    const Value& config() const { return config_; }
    const Value& usageData() const { return usageData_; }
    const Value& notificationListener() const { return listeners_; }
    // The criteria record (empty when the configuration has none).
    Value criteria() const;
    // The interaction as a value (what its functions are given).
    Value self();

private:
    engine::App& app_;
    std::string id_;
    Value config_;
    Value usageData_;
    Value listeners_;
};

// The module: `new(id, config)`.
class InteractionModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(InteractionModule);
};

}  // namespace vl
