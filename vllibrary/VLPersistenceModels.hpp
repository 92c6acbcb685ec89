#pragma once
// What the progression managers share about their persistence models (the experience manager,
// vllibrary/VLExperienceManager/, and the regenerating credit, vllibrary/VLTrialsManager/): a
// manager keeps its state through a model, either an object made in C++ that derives from the
// manager's model interface, or a dynamic record whose `new(params)` gives the persistence
// object, typed, or itself a record whose operations are called with it first.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/Value.hpp"

namespace vl {

// A script's persistence record: its operations called with the record first.
class PersistenceRecord {
public:
    PersistenceRecord(Value record, std::string module) : record_(std::move(record)), module_(std::move(module)) {}
    Value call(const char* operation, const Value& argument = {}) const {
        Value fn = record_.get(operation);
        if (!fn.isFunction())
            throw Error("ERROR : " + module_ + " : the persistence object has no operation '" + operation + "'");
        return argument.isNil() ? fn(record_) : fn(record_, argument);
    }

private:
    Value record_;
    std::string module_;
};

// The persistence object `model` gives for `params` (whose record form is `record`): a typed
// model's `newPersistence`, else the record's `new(record)`, a typed object or a record that
// `Adapter` (made from a PersistenceRecord) wraps. Raises "ERROR : <module> : new - ..." for a
// model that is neither.
template <class Persistence, class Model, class Adapter, class Params>
std::shared_ptr<Persistence> persistenceFrom(const Value& model, const Params& params, const Value& record,
                                             const std::string& module) {
    if (auto typed = std::dynamic_pointer_cast<Model>(objectOf(model))) return typed->newPersistence(params, record);
    Value make = model.get("new");
    if (!make.isFunction()) throw Error("ERROR : " + module + " : new - the persistence model has no function 'new'");
    Value made = make(record);
    if (auto typed = objectOf<Persistence>(made)) return typed;
    if (!made.isTable() && !made.isObject())
        throw Error("ERROR : " + module + " : new - the persistence model's new gave " + std::string(kindOf(made)));
    return std::make_shared<Adapter>(PersistenceRecord(made, module));
}

}  // namespace vl
