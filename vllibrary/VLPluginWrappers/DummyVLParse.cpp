/*
 * Builds two records of callable functions once, in the constructor, and routes their calls to the
 * module's own methods, which pass the caller's callbacks on to parse::failLater. No request
 * leaves the app from here, and the two records are the only state.
 */
#include "vllibrary/VLPluginWrappers/DummyVLParse.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLParse.hpp"

namespace vl {

DummyVLParse::DummyVLParse(engine::App& app) : ModuleObject(app) {
    // The functions look the module up through `app` when called instead of capturing `this`;
    // `app` is held by reference, so it must outlive them.
    cloud_ = Value::record({{"run", functionValue(app, "DummyVLParse", "run",
                                                  [&app](const std::string& name, const Value& callbacks) {
                                                      app.get<DummyVLParse>().run(name, callbacks);
                                                  })}});
    user_ = Value::record(
        {{"current", functionValue(app, "DummyVLParse", "current", [] { return Value(); })},
         {"logInWithFacebook", functionValue(app, "DummyVLParse", "logInWithFacebook", [&app](const Value& params) {
              app.get<DummyVLParse>().logInWithFacebook(params);
          })}});
}

void DummyVLParse::run(const std::string&, const Value& callbacks) { parse::failLater(app(), callbacks); }

void DummyVLParse::logInWithFacebook(const Value& params) {
    // Params that are not a table become an empty Value, so such a call still takes the same
    // failing path.
    parse::failLater(app(), params.isTable() ? params.get("callbacks") : Value());
}

void DummyVLParse::bind(Binder<DummyVLParse>& b) {
    b.name("DummyVLParse").property("Cloud", &DummyVLParse::cloud).property("User", &DummyVLParse::user);
}

VL_REGISTER_MODULE(modules::VLPluginWrappers::DummyVLParse, moduleValue<DummyVLParse>);

}  // namespace vl
