/*
 * Keeps interaction rules in a map by id and starts them on one notification centre. The
 * constructor makes the centre before it loads the configured rules, since adding a rule starts it
 * on that centre at once. Later calls find a rule by id, and perform and reset both cope with the
 * null pointer of a failed lookup.
 */
#include "vllibrary/VLInteraction/VLInteractionManager.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLInteraction/VLInteractionCenter.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

InteractionManager::InteractionManager(engine::App& app)
    : ModuleObject(app), centre_(app.get<InteractionCenterModule>().create()) {
    init();
}

// Also callable from outside through the binding. A second call builds the configured rules again
// and replaces those of the same ids, while rules added under other ids stay.
void InteractionManager::init() {
    const Value config = require(app(), configModule(app(), modules::VLConfig::VLInteractionConfig));
    const Value rules = config.get("interactions");
    if (!rules.isTable()) return;
    for (const auto& [id, rule] : rules.asTable()->entries()) addInteraction(id.toString(), rule);
}

std::shared_ptr<Interaction> InteractionManager::addInteraction(const std::string& id, const Value& config) {
    auto interaction = Interaction::create(app(), id, config);
    // Stored before it is started, so code that looks the id up during init already finds the new
    // rule.
    interactions_[id] = interaction;
    interaction->init(*centre_);
    return interaction;
}

std::shared_ptr<Interaction> InteractionManager::find(const std::string& id) const {
    auto it = interactions_.find(id);
    if (it != interactions_.end()) return it->second;
    app().console().print("VLInteractionManager :: WARNING :: no such interaction \"" + id + "\".");
    return nullptr;
}

bool InteractionManager::perform(const std::string& id, const Value& params) {
    auto interaction = find(id);
    if (!interaction || !interaction->criteriaAreMet()) return false;
    // Without an action record the answer reports just the criteria. With one, it is whatever
    // performAction returns.
    if (!interaction->config().get("action").isTable()) return true;
    return interaction->performAction(params);
}

void InteractionManager::reset(const std::string& id, const Value&) {
    if (auto interaction = find(id)) interaction->reset();
}

void InteractionManager::bind(Binder<InteractionManager>& b) {
    using M = InteractionManager;
    b.name("VLInteractionManager")
        .property("notificationCenter", [](const M& m) { return m.notificationCenter(); })
        .property("interactions",
                  [](const M& m) {
                      // A new table for each read: changing it does not add or remove rules here,
                      // though its values are the live rule objects.
                      Value all = Value::table();
                      for (const auto& [id, interaction] : m.interactions()) all.set(id, Value(std::static_pointer_cast<Object>(interaction)));
                      return all;
                  })
        .function("init", &M::init)
        .function("addInteraction", &M::addInteraction)
        .function("perform", [](M& m, const std::string& id, const Value& params) { return m.perform(id, params); })
        .function("reset", [](M& m, const std::string& id, const Value& params) { m.reset(id, params); });
}

VL_REGISTER_MODULE(modules::VLInteraction::VLInteractionManager, moduleValue<InteractionManager>);

}  // namespace vl
