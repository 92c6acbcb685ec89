#pragma once
// vl::FactoryModule<T, Id>: the module of a control or bar of the library whose one operation is
// `new`: an App-slot module object (named as the module `Id`) whose create(options) is
// T::create(app, options), and whose face is that one function, `new(options)` (the options
// read from a record by T::Options' schema). Its registration, like any module object's:
//     using PowerBarModule = FactoryModule<VLPowerBar, modules::VLPowerBar>;
//     VL_REGISTER_MODULE(modules::VLPowerBar, moduleValue<PowerBarModule>);
#include <memory>
#include <string>
#include <utility>

#include "engine/Binding.hpp"
#include "engine/Modules.hpp"

namespace vl {

template <class T, const engine::ModuleId& Id>
class FactoryModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    std::string typeName() const override { return std::string(Id.local()); }
    std::shared_ptr<T> create(typename T::Options options = {}) const { return T::create(app(), std::move(options)); }
    VL_BOUND(FactoryModule) { b.name(std::string(Id.local())).function("new", &FactoryModule::create); }
};

}  // namespace vl
