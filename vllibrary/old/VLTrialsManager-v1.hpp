#pragma once
// VLTrialsManager-v1 ("vllibrary.old.VLTrialsManager-v1", reached only by that versioned name):
// the first form of the regenerating credit, one module-wide manager over the current one
// (vllibrary/VLTrialsManager/VLTrialsManager.hpp). What it keeps of it: the credit in the ledger,
// the settings record {lastUpdateTime} (here always under "kTrialsManagerKey"), whole periods
// applied at once with the rest of a period dropped. Where it differs:
// - `init(params)` replaces the parameters (`trialsCredit`, `trialsForUpdate`, `maxTrials`,
//   `updateTime`; no key, no lower bound) and keeps a stored time;
// - `check` restarts the clock only once a whole period has passed (also when the balance is
//   full, so the clock restarts then and nothing is added);
// - `timeToFullTrials` is (maxTrials - balance) x updateTime whatever the step;
// - there are no setters, no persistence choice and no negative-time repair.
// Before the first `init` the operations use the default parameters.
#include <memory>
#include <optional>

#include "engine/Binding.hpp"
#include "vllibrary/VLTrialsManager/VLTrialsManager.hpp"

namespace engine {
class App;
}

namespace vl {

class TrialsManagerV1 : public ModuleObject {
public:
    static constexpr const char* kKey = "kTrialsManagerKey";

    explicit TrialsManagerV1(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(TrialsManagerV1);

    void init(const Value& params = {});
    void check();
    void update(std::optional<double> periods = std::nullopt);
    double timeToUpdate();
    bool isMaxed();
    double timeToFullTrials();

private:
    TrialsManager& manager();
    std::shared_ptr<TrialsManager> manager_;
};

}  // namespace vl
