#pragma once
// VLInteraction.VLInteractionCommonActions: the named criterion functions that rule
// configurations (and the parser of remote rules) refer to, in four sections. They take the
// usage data record {data} and the criterion name (data[name] below), and the target or the
// event's payload; "now" is the App's wall clock in seconds, the version code the build's
// (VLBuildSettingsInfo), stored as text.
//
//   update    incremental    data[name] = (data[name] or 0) + 1
//             flag           data[name] = true, false when the first payload value is false
//             flagVersion    data[name][version] = the same (data[name] made a record)
//             value          data[name] = the first payload value
//             timestamp      data[name] = now (the payload is not read)
//   condition equals         (data[name] or 0) == target
//             greater        (data[name] or 0) >= target (not strictly)
//             flag           (data[name] is set and not false) == target
//             flagVersion    data[name] is a non-empty record, its flag under the highest
//                            version (as numbers) is true, and (its flag under this version,
//                            false when absent) == target
//             flagOnCurrentVersion   (the flag under this version, false when absent) == target
//             multiple       data[name] (or 0) is not 0 and a multiple of target
//             timeDiffInDays    no time stored, or (now - data[name]) / 86400 >= target
//             timeDiffInSeconds no time stored, or now - data[name] >= target
//             versionUpdate  (data.version, or target without one) as a number < this version
//   reset     incremental, flag   data[name] removed
//   afterAction updateVersion    (interaction) data.version = this version
#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class InteractionCommonActions : public ModuleObject {
public:
    explicit InteractionCommonActions(engine::App& app);
    VL_BOUND(InteractionCommonActions);

    // {update = {...}, condition = {...}, reset = {...}, afterAction = {...}}.
    const Value& sections() const { return sections_; }

private:
    Value sections_;
};

}  // namespace vl
