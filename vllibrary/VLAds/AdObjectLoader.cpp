/*
 * Runs a chain of ad preparations, one Attempt per network, over a queue and a callback that the
 * whole chain shares. prepareNetwork stores the attempt, starts its timers and calls the hook
 * after a zero delay. Network answers and the time limit both arrive in answer, while tryNext,
 * reached from the other timer or from a failure, goes back into prepareNetwork for the next
 * network. An attempt lives as long as attempts_ holds it, so removing it leaves later timers and
 * answers nothing to lock.
 */
#include "vllibrary/VLAds/AdObjectLoader.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLAds/AdObject.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void AdObjectLoaderParams::schema(Schema<AdObjectLoaderParams>& s) {
    using P = AdObjectLoaderParams;
    s.field("timeToTryNext", &P::timeToTryNext).field("prepareTimeLimit", &P::prepareTimeLimit);
    s.field("screen", &P::screen).field("networkType", &P::networkType);
}

// State of one network's turn. The queue and the callback are common to the chain, while the
// timers and flags belong to this attempt alone.
struct AdObjectLoader::Attempt {
    AdNetworkPtr network;
    BackfillQueue backfill;
    LoadCallback callback;
    AdTimer tryNextTimer, abortTimer;
    // tryNextUsed says the single chance to move on was spent, even on an empty queue; hasNext
    // says a successor really started, which passes the duty to report failure on to it.
    bool tryNextUsed = false, hasNext = false, ended = false;
};

AdObjectLoader::AdObjectLoader(engine::App& app, AdObjectLoaderParams params, PrepareHook prepareAdObject)
    : app_(app), params_(std::move(params)), prepare_(std::move(prepareAdObject)) {}

bool AdObjectLoader::debug() const { return configVL(app_).debug; }

void AdObjectLoader::print(const std::string& line) const {
    if (debug()) app_.console().print("AdObjectLoader(" + params_.networkType + ") " + line);
}

// Copies the list into a new queue, so the pops made by the chain never reach the caller's vector.
void AdObjectLoader::prepareNetwork(const AdNetworkPtr& network, const std::vector<AdNetworkPtr>& backfill,
                                    LoadCallback callback) {
    prepareNetwork(network, std::make_shared<std::deque<AdNetworkPtr>>(backfill.begin(), backfill.end()),
                   std::move(callback));
}

void AdObjectLoader::prepareNetwork(const AdNetworkPtr& network, BackfillQueue backfill, LoadCallback callback) {
    if (!prepare_) throw Error("prepareAdObject must be implemented");
    if (!backfill) backfill = std::make_shared<std::deque<AdNetworkPtr>>();
    print("\xF0\x9F\x92\x99 prepareNetwork  - " + (network ? network->describe() : std::string("network nil")));
    print("\xF0\x9F\x92\x99 backfill: " + describe(NetworkList(backfill->begin(), backfill->end())));
    auto attempt = std::make_shared<Attempt>();
    attempt->network = network;
    attempt->backfill = std::move(backfill);
    attempt->callback = std::move(callback);
    // shared_from_this needs the loader to be owned by a shared_ptr already, as create arranges.
    const std::weak_ptr<AdObjectLoader> weak = std::static_pointer_cast<AdObjectLoader>(shared_from_this());
    const std::weak_ptr<Attempt> weakAttempt = attempt;
    // The attempt owns this timer, so a strong capture of the attempt here would be a cycle.
    attempt->tryNextTimer.start(app_, params_.timeToTryNext, [weak, weakAttempt] {
        auto self = weak.lock();
        auto a = weakAttempt.lock();
        if (self && a) self->tryNext(a);
    });
    attempt->abortTimer.start(app_, params_.prepareTimeLimit, [weak, weakAttempt] {
        auto self = weak.lock();
        auto a = weakAttempt.lock();
        if (self && a) self->answer(a, false, nullptr);
    });
    // This is the reference that outlives the function; without it the attempt would die on return
    // and its callbacks would find nothing.
    attempts_.insert(attempt);
    afterDelay(app_, 0, [weak, weakAttempt] {
        auto self = weak.lock();
        auto a = weakAttempt.lock();
        if (!self || !a || a->ended) return;
        // Held weakly because the network may keep the answer callback, which would otherwise keep
        // the network itself alive.
        const std::weak_ptr<AdNetwork> network = a->network;
        self->prepare_(a->network, [weak, weakAttempt, network](bool success, const AdObjectPtr& adObject) {
            auto loader = weak.lock();
            auto answered = weakAttempt.lock();
            if (loader && answered) {
                loader->answer(answered, success, adObject);
                return;
            }
            // The attempt has ended (the loader lets go of ended attempts): the answer only tags.
            if (auto n = network.lock(); adObject && n) convertTable(adObject, n);
        });
    });
}

// Runs from the timer and from a failure, whichever comes first. With timeToTryNext 5000 and queue
// [B, C], A starts B at 5000; if A then fails at 7000, this returns at once and C stays queued for
// B.
void AdObjectLoader::tryNext(const std::shared_ptr<Attempt>& attempt) {
    if (attempt->tryNextUsed) return;
    attempt->tryNextUsed = true;
    attempt->tryNextTimer.cancel();
    if (attempt->backfill->empty()) return;
    AdNetworkPtr next = attempt->backfill->front();
    attempt->backfill->pop_front();
    attempt->hasNext = true;
    prepareNetwork(next, attempt->backfill, attempt->callback);
}

void AdObjectLoader::answer(const std::shared_ptr<Attempt>& attempt, bool success, const AdObjectPtr& adObject) {
    // Tagging comes before the checks below, so an ad that is then ignored still knows its
    // network.
    if (adObject && attempt->network) convertTable(adObject, attempt->network);
    print(std::string("\xF0\x9F\x92\x9C prepareCallback - ") +
          (attempt->network ? attempt->network->describe() : std::string("network nil")) +
          "; success: " + (success ? "\xE2\x9C\x85" : "\xE2\x9D\x8C"));
    if (attempt->ended) return;
    // An ad without a screen passes for any loader, but one with a screen is refused by a loader
    // that has none. Returning here leaves both timers running, so the time limit can still end
    // the attempt.
    if (adObject && adObject->screen && adObject->screen != params_.screen) return;
    // Set before any callback runs, so an answer arriving from inside one is stopped by the check
    // above.
    attempt->ended = true;
    attempt->abortTimer.cancel();
    attempt->tryNextTimer.cancel();
    const std::shared_ptr<Attempt> keep = attempt;  // the callbacks below may start more attempts
    attempts_.erase(attempt);
    if (success) {
        attempt->callback(true, adObject);
        return;
    }
    tryNext(attempt);
    // Only an attempt without a successor reports failure. An earlier, slower attempt may still be
    // running then, so callers can get false first and true later: with queue [B], B fails at 6000
    // and A succeeds at 8000.
    if (!attempt->hasNext) attempt->callback(false, nullptr);
}

void AdObjectLoader::bind(Binder<AdObjectLoader>& b) {
    using L = AdObjectLoader;
    b.name("AdObjectLoader")
        .property("timeToTryNext", [](const L& l) { return l.params().timeToTryNext; })
        .property("prepareTimeLimit", [](const L& l) { return l.params().prepareTimeLimit; })
        .property("screen", [](const L& l) { return l.params().screen; })
        .property("networkType", [](const L& l) { return l.params().networkType; })
        // A dynamic hook is called with (loader, network, answer), answer(success, adObject).
        .property(
            "prepareAdObject", [](const L&) { return Value(); },
            [](L& l, const Value& hook) {
                // Any value that is not a function clears the hook, and the next prepareNetwork
                // raises its error.
                if (!hook.isFunction()) {
                    l.setPrepareAdObject({});
                    return;
                }
                // The loader stores this hook, so a strong reference to the loader inside it would
                // keep the loader alive forever.
                const std::weak_ptr<Object> weak = l.weak_from_this();
                l.setPrepareAdObject([hook, weak](const AdNetworkPtr& network, const AdPrepared& answer) {
                    const Value reply(Function([answer](const Args& args) {
                        // A reply without arguments counts as failure, and a missing second
                        // argument gives a null ad.
                        answer(!args.empty() && args[0].truthy(),
                               args.size() > 1 ? objectOf<AdObject>(args[1]) : nullptr);
                        return Value();
                    }));
                    hook.call({Value(weak.lock()), Value(std::static_pointer_cast<Object>(network)), reply});
                });
            })
        .method("prepareNetwork", [](L& l, const AdNetworkPtr& network, const std::vector<AdNetworkPtr>& backfill,
                                     const std::function<void(bool)>& callback) {
            // The dynamic callback receives only the outcome, not the ad object, and may be left
            // out.
            l.prepareNetwork(network, backfill, [callback](bool ok, const AdObjectPtr&) {
                if (callback) callback(ok);
            });
        });
}

void AdObjectLoaderModule::bind(Binder<AdObjectLoaderModule>& b) {
    // The loader is made without a hook, so prepareAdObject has to be set before prepareNetwork is
    // called.
    b.name("AdObjectLoader").function("new", [](const AdObjectLoaderModule& m, const AdObjectLoaderParams& p) {
        return AdObjectLoader::create(m.app(), p);
    });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::AdObjectLoader, moduleValue<AdObjectLoaderModule>);

}  // namespace vl
