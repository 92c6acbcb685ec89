/*
 * Turns remote rule tables into configurations whose criterion fields hold functions in place of
 * names. A call gathers one table per macro, copies the gathered set and then rewrites the copy in
 * place, so the tables that came in keep their names. The parser keeps no state between calls.
 */
#include "vllibrary/VLInteraction/VLInteractionGTMParser.hpp"

#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLInteraction/VLInteractionCommonActions.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNonStandardTableUtil.hpp"
#include "vllibrary/VLTagsManager.hpp"

namespace vl {

Value InteractionGTMParser::newInteractionsConfig(const Value& params) {
    Value collected = Value::table();
    const Value macros = params.get("gtmMacros");
    if (macros.isTable())
        for (const auto& [name, value] : macros.asTable()->entries()) {
            if (value.isTable())
                collected.set(name, value);
            else
                collected.set(name, Value(std::static_pointer_cast<Object>(app().get<VLTagsManager>().getTable(name.toString()))));
        }

    const Value actions = params.get("actions");
    if (!actions.isNil() && !actions.isTable())
        throw Error("VLInteractionGTMParser :: newConfig :: ERROR : params.actions is not a table nor nil.");
    std::vector<Value> dictionaries;
    if (actions.isTable()) dictionaries.push_back(actions);
    // The order of this list is the precedence, because the search below stops at the first
    // function it meets. A caller's `update.incremental` therefore hides the common function of
    // that name.
    dictionaries.push_back(app().get<InteractionCommonActions>().sections());

    Value rules = VLNonStandardTableUtil::generalTableCopy(collected);
    // The writes below go into the rule and criterion records, while the two tables being iterated
    // keep their own entries. Adding or removing a rule or a criterion here would disturb the
    // iteration.
    for (const auto& [id, rule] : rules.asTable()->entries()) {
        if (!rule.isTable()) continue;
        Value criteria = rule.get("criteria");
        if (!criteria.isTable()) {
            criteria = Value::table();
            rule.set("criteria", criteria);
        }
        for (const auto& [name, criterion] : criteria.asTable()->entries()) {
            if (!criterion.isTable()) continue;
            for (const char* section : {"update", "condition"}) {
                const Value named = criterion.get(section);
                if (!named.isString()) continue;
                Value found;
                for (const Value& dictionary : dictionaries) {
                    const Value f = dictionary.get(section).get(named);
                    // An entry of the right name that is not a function is passed over, so a later
                    // dictionary can still supply one.
                    if (f.isFunction()) {
                        found = f;
                        break;
                    }
                }
                criterion.set(section, found);  // nil removes a name no dictionary holds
            }
        }
    }
    return rules;
}

void InteractionGTMParser::bind(Binder<InteractionGTMParser>& b) {
    b.name("VLInteractionGTMParser").function("newInteractionsConfig", &InteractionGTMParser::newInteractionsConfig);
}

VL_REGISTER_MODULE(modules::VLInteraction::VLInteractionGTMParser, moduleValue<InteractionGTMParser>);

}  // namespace vl
