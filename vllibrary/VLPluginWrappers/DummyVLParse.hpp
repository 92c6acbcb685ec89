#pragma once
// DummyVLParse: the backend that stands in for the plug-in "plugin.parse" where it cannot be
// loaded (the desktop), so that VLParse (VLParse.hpp) and its callers run unchanged and every
// request fails the way an unreachable backend's would. It offers three operations and nothing
// else:
//
//   Cloud.run(name, callbacks)             fails through `callbacks`
//   User.current()                         nothing: nobody is signed in
//   User.logInWithFacebook(params)         fails through `params.callbacks`
//
// To fail is to call the callbacks record's `error` member, when it is a function, with an empty
// record, from a 500 ms timer (never inside the call), as parse::failLater (VLParse.hpp) does; the other members are
// not called. What VLParse asks beyond these of a real plug-in (init, the datastore and
// automatic-user switches, the installation, queries, objects) the stand-in does not offer, and
// VLParse leaves out for it.
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}


namespace vl {

class DummyVLParse : public ModuleObject {
public:
    explicit DummyVLParse(engine::App& app);
    VL_BOUND(DummyVLParse);

    void run(const std::string& name, const Value& callbacks);
    Value currentUser() const { return {}; }
    void logInWithFacebook(const Value& params);

    // The records of its face: {run} and {current, logInWithFacebook}.
    const Value& cloud() const { return cloud_; }
    const Value& user() const { return user_; }

private:
    Value cloud_, user_;
};

}  // namespace vl
