#pragma once
// AdObjectLoader: prepares an ad on one network and, when that network is slow or fails, moves
// on through a backfill list. The rewarded videos use it with 30000 ms and 240000 ms; the
// interstitials with 5000 ms and 15000 ms, per placement.
//
// The user supplies the one hook `prepareAdObject(network, answer)`, which asks the network for
// an ad and has it answer(success, adObject); a loader without it raises "prepareAdObject must be
// implemented" when it starts an attempt.
//
// prepareNetwork(network, backfill, callback) starts one attempt; all attempts of one chain share
// the backfill queue (taken from its front) and the callback. An attempt starts a try-next timer
// (`timeToTryNext`) and an abort timer (`prepareTimeLimit`, which answers (false)), and asks the
// network on the next frame. Try-next, once per attempt, at the first of its timer or the
// attempt's failure: the next backfill network starts an attempt of its own; the earlier
// attempt keeps running. An answer:
//   1. an ad object that came with it is tagged with the attempt's network (convertTable);
//   2. an answer to an attempt that has ended is ignored;
//   3. an ad object whose `screen` differs from the loader's `screen` is ignored, and the attempt
//      waits on;
//   4. the attempt ends (both timers cancelled);
//   5. success: callback(true, adObject);
//   6. failure: try-next at once, then callback(false, nothing) unless this attempt ever
//      started a next one.
// So a network failing early hands over at once, a slow one gets company after timeToTryNext
// and keeps its chance until prepareTimeLimit, and a chain may report success more than once.
//
// Timers are the ad types' one-shot timers (AdConstants.hpp); an ended attempt's timers are
// cancelled, and cancelling one that fired is harmless. The timers and the answers hold the
// loader weakly: answers after the loader is gone are dropped. In debug builds every step is
// printed under "AdObjectLoader(<type>)".
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/Binding.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"

namespace engine {
class App;
}

namespace vl {

struct AdObjectLoaderParams {
    double timeToTryNext = 0;     // ms
    double prepareTimeLimit = 0;  // ms
    std::optional<std::string> screen{};
    std::string networkType{};  // for the debug lines
    static void schema(Schema<AdObjectLoaderParams>& s);
};

using BackfillQueue = std::shared_ptr<std::deque<AdNetworkPtr>>;
using LoadCallback = std::function<void(bool success, const AdObjectPtr& adObject)>;

class AdObjectLoader : public Object {
public:
    using PrepareHook = std::function<void(const AdNetworkPtr& network, const AdPrepared& answer)>;

    AdObjectLoader(engine::App& app, AdObjectLoaderParams params, PrepareHook prepareAdObject = {});
    static std::shared_ptr<AdObjectLoader> create(engine::App& app, AdObjectLoaderParams params,
                                                  PrepareHook prepareAdObject = {}) {
        return std::make_shared<AdObjectLoader>(app, std::move(params), std::move(prepareAdObject));
    }
    VL_BOUND(AdObjectLoader);
    std::string typeName() const override { return "adObjectLoader"; }

    const AdObjectLoaderParams& params() const { return params_; }
    void setPrepareAdObject(PrepareHook hook) { prepare_ = std::move(hook); }

    // `backfill` is consumed from its front by every attempt of the chain: hand over a copy.
    void prepareNetwork(const AdNetworkPtr& network, BackfillQueue backfill, LoadCallback callback);
    // The same with a list copied into a fresh queue.
    void prepareNetwork(const AdNetworkPtr& network, const std::vector<AdNetworkPtr>& backfill, LoadCallback callback);

private:
    struct Attempt;
    void tryNext(const std::shared_ptr<Attempt>& attempt);
    void answer(const std::shared_ptr<Attempt>& attempt, bool success, const AdObjectPtr& adObject);
    bool debug() const;
    void print(const std::string& line) const;

    engine::App& app_;
    AdObjectLoaderParams params_;
    PrepareHook prepare_;
    // The attempts that have not ended (their timers and answers refer to them weakly).
    std::set<std::shared_ptr<Attempt>> attempts_;
};
using AdObjectLoaderPtr = std::shared_ptr<AdObjectLoader>;

// The module "vllibrary.VLAds.AdObjectLoader": `new(params)`, its hook the loader's field
// `prepareAdObject` (a function (loader, network, answer)).
class AdObjectLoaderModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(AdObjectLoaderModule);
};

}  // namespace vl
