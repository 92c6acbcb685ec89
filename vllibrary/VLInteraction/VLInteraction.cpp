/*
 * Ties one rule's configuration to its stored usage data. Bus events pass through listeners that
 * run the criteria's updates on that data, and the conditions later read the same data. Events
 * count only after init has registered the listeners. Testing and performing do not call each
 * other, so the caller has to ask criteriaAreMet before performAction if the criteria are to
 * matter.
 */
#include "vllibrary/VLInteraction/VLInteraction.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLInteraction/VLInteractionUsageData.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl {

Interaction::Interaction(engine::App& app, std::string id, Value config)
    : app_(app), id_(std::move(id)), config_(std::move(config)) {
    usageData_ = app.get<InteractionUsageData>().usageDataFor(id_);
}

std::shared_ptr<Interaction> Interaction::create(engine::App& app, std::string id, Value config) {
    return std::make_shared<Interaction>(app, std::move(id), std::move(config));
}

// shared_from_this needs an existing shared owner, so objects are made through create, and this
// must not be called from the constructor.
Value Interaction::self() { return Value(std::static_pointer_cast<Object>(shared_from_this())); }

// The loops over the criteria use asTable() without a test, so anything that is no table is
// replaced by an empty one here.
Value Interaction::criteria() const {
    const Value c = config_.get("criteria");
    return c.isTable() ? c : Value::table();
}

void Interaction::init(NotificationCentre& centre) {
    listeners_ = Value::table();
    const Value observer = self();
    for (const auto& [name, criterion] : criteria().asTable()->entries()) {
        // Called as (interaction, centre, payload...): the criterion's update on the usage data.
        const Value key = name, rule = criterion;
        // The listener takes the interaction from its first argument instead of capturing it. The
        // interaction keeps the listener in `listeners_`, so a captured reference would form a
        // cycle and keep both alive.
        const Value listener(Function([key, rule](const Args& args) -> Value {
            const Value interaction = args.empty() ? Value() : args[0];
            const Value update = rule.get("update");
            if (!update.isFunction()) return {};
            Args call{interaction.get("usageData"), key};
            // Arguments 0 and 1 are the interaction and the centre, so the payload starts at 2:
            // (interaction, centre, 5) becomes update(usageData, name, 5).
            for (std::size_t i = 2; i < args.size(); ++i) call.push_back(args[i]);
            return update.call(call);
        }));
        (void)centre.registerObserver(Signal(name.toString()), observer, listener);
        listeners_.set(name, listener);
    }
}

bool Interaction::criteriaAreMet() const {
    for (const auto& [name, criterion] : criteria().asTable()->entries()) {
        const Value condition = criterion.get("condition");
        if (condition.isNil()) continue;
        if (!condition.isFunction()) return false;
        if (!condition.call({usageData_, name, criterion.get("target")}).truthy()) return false;
    }
    return true;
}

bool Interaction::performAction(Value params) {
    const Value action = config_.get("action");
    if (const Value before = config_.get("beforeAction"); before.isFunction()) before.call({self()});
    if (!params.isTable()) params = Value::table();
    // The defaults are filled in before the branch below, so the stack and the module's `new`
    // receive the same completed record.
    if (const Value defaults = action.get("params"); defaults.isTable()) VLTable::insertDefaultKeys(params, defaults);
    const Value content = action.get("config");
    if (auto stack = objectOf<ContentStack>(params.get("contentStack"))) {
        stack->pushContentAndStart(content, {params});
    } else {
        // Only text is resolved through require; any other value is taken as the module itself.
        // The stack branch passes the content on unresolved.
        const Value module = content.isString() ? require(app_, content.asString()) : content;
        if (const Value make = module.get("new"); make.isFunction()) make.call({params});
    }
    // This hook runs, and true is returned, whether or not a `new` was found above, so the result
    // does not tell that a screen opened.
    if (const Value after = config_.get("afterAction"); after.isFunction()) after.call({self()});
    return true;
}

bool Interaction::reset() {
    // A criterion without a reset function keeps its stored value.
    for (const auto& [name, criterion] : criteria().asTable()->entries())
        if (const Value r = criterion.get("reset"); r.isFunction()) r.call({usageData_, name});
    return true;
}

void Interaction::bind(Binder<Interaction>& b) {
    using I = Interaction;
    b.name("VLInteraction")
        .property("id", [](const I& i) { return i.id(); })
        .property("config", [](const I& i) { return i.config(); })
        .method("init",
                [](I& i, const Value& params) {
                    // init(params): params.notificationCenter, or the centre itself.
                    Value centre = params.get("notificationCenter");
                    // The argument itself is tried when the field is nil; if the value found is no
                    // centre, nothing is registered.
                    if (centre.isNil()) centre = params;
                    if (auto c = objectOf<NotificationCentre>(centre)) i.init(*c);
                })
        .method("reset", &I::reset)
        .method("criteriaAreMet", &I::criteriaAreMet)
        .method("performAction", [](I& i, const Value& params) { return i.performAction(params); })
        .property("usageData", [](const I& i) { return i.usageData(); })
        .property("notificationListener", [](const I& i) { return i.notificationListener(); });
}

void InteractionModule::bind(Binder<InteractionModule>& b) {
    b.name("VLInteraction").function("new", [](InteractionModule& m, const std::string& id, const Value& config) {
        return Interaction::create(m.app(), id, config);
    });
}

VL_REGISTER_MODULE(modules::VLInteraction::VLInteraction, moduleValue<InteractionModule>);

}  // namespace vl
