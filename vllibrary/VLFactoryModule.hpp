#pragma once
// vl::FactoryModule<T>: the value of a module whose one operation is `new`, an object whose
// create(options) is T::create(app, options) (the controls and bars of the library). Its
// registration: VL_REGISTER_MODULE(modules::VLPowerBar, factoryModule<VLPowerBar>(modules::VLPowerBar));
#include <memory>
#include <string>
#include <utility>

#include "engine/Modules.hpp"
#include "engine/Value.hpp"

namespace vl {

template <class T>
class FactoryModule : public Object {
public:
    FactoryModule(engine::App& app, std::string name) : app_(app), name_(std::move(name)) {}
    std::string typeName() const override { return name_; }
    std::shared_ptr<T> create(typename T::Options options = {}) const { return T::create(app_, std::move(options)); }

private:
    engine::App& app_;
    std::string name_;
};

// The module factory of a FactoryModule<T> named as the module `id` (its name in the library).
template <class T>
engine::ModuleFactory factoryModule(engine::ModuleId id) {
    return [name = std::string(id.local())](engine::App& app) {
        return Value(std::make_shared<FactoryModule<T>>(app, name));
    };
}

}  // namespace vl
