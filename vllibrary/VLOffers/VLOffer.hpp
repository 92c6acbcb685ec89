#pragma once
// VLOffers.VLOffer: one timed shop offer. It starts when its triggers hold, then runs for
// `duration` hours on a wall-clock countdown (VLRealWorldClocks, under the offer's id) so that it
// survives restarts; it may open with a discount period of `discount.duration` hours during
// which the discount's product is offered instead; it stops when its countdown ends or its
// conditions fail; it records every purchase by offer version; after a stop it may start again
// once `delay` hours have passed, or at once when its `version` differs from the one it last
// ran with. Hours are 3600 s for delays and 3600 x 1000 ms for durations.
//
// Saved data (the logical file `saveFilename`, documents directory, keyed by offer id; every
// save reads the whole file, sets this offer's entry and writes it back): `lastVersionOffered`
// (the version when it last started), `lastTimeOffered` (whole wall-clock seconds when it last
// stopped), `purchaseHistory` ({version} per purchase, oldest first). `active` is not saved: a
// surviving countdown makes the offer active again at its first announcement.
//
// The offer is a game object, started when made: it listens for the countdowns' announcements
// under `notificationsPrefix` and for VLShop's kNotificationDidBuy; stopping it ends both.
// - update(elapsedSeconds): conditions failing on an active offer stop it; else, with the
//   elapsed seconds (the countdown's own announcements), it is active and its discount time is
//   computed; else, when the conditions and triggers hold, it is inactive and its version or
//   delay allows, it starts. Every update posts kVLOfferUpdatedNotification {offerId}.
// - A countdown announcement for this id at its end stops the offer; otherwise it updates with
//   the seconds since the countdown's start; `remainingSeconds` follows the countdown's end.
// - Start: active, the countdown set and saved, `lastVersionOffered`, saved, `onStart`.
// - Stop: inactive, the countdown cleared, `lastTimeOffered` now, saved, `onStop`, then
//   kVLOfferStopedNotification {offerId}.
// - A purchase of the very product record (`product`, or the discount's) clears the countdown
//   and ends the offer without the stop notification and without touching `lastTimeOffered`,
//   appends {version} to the history, saves and calls `onDidBuy`. Records are compared by
//   identity: an equal copy does not count.
// - buy(): update, then VLShop's buy of the offered product.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRealWorldClocks.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kVLOfferUpdatedNotification = "kVLOfferUpdatedNotification";
inline constexpr std::string_view kVLOfferStopedNotification = "kVLOfferStopedNotification";

class Offer;
using OfferPtr = std::shared_ptr<Offer>;
using OfferTest = std::function<bool(const OfferPtr& offer)>;
using OfferCallback = std::function<void(const OfferPtr& offer)>;

struct OfferDiscount {
    ProductPtr product{};
    Value value{};          // anything; handed out by getDiscount
    double duration = 0;    // hours from the offer's start
    static void schema(Schema<OfferDiscount>& s);
};

struct OfferConfig {
    ProductPtr product{};
    std::optional<OfferDiscount> discount{};
    double duration = 0;  // hours the offer runs
    double delay = 0;     // hours after a stop before the same version may start again
    Value version{};
    std::vector<OfferTest> conditions{}, triggers{};
    OfferCallback onStart{}, onStop{}, onDidBuy{};
    static void schema(Schema<OfferConfig>& s);
};

struct OfferParams {
    std::shared_ptr<RealWorldClocks> realWorldClocks{};
    std::string offerId{};
    OfferConfig offerConfig{};
    std::string saveFilename{};
    Signal notificationsPrefix{};
};

class Offer : public Object, public GameObject {
public:
    static constexpr double kHourSeconds = 3600, kHourMs = 3600 * 1000;

    // Makes the offer, reads its saved entry and starts it. Raises without countdowns or an id.
    static OfferPtr create(engine::App& app, OfferParams params);
    Offer(engine::App& app, OfferParams params);
    VL_BOUND(Offer);
    std::string typeName() const override { return "VLOffer"; }

    void update(std::optional<double> elapsedSeconds = std::nullopt);
    void startOffer();
    void stopOffer();
    void buy();
    // {value, product, active, remainingTime (ms, or false)}; nil without a discount.
    Value getDiscount() const;
    const ProductPtr& getProduct() const { return params_.offerConfig.product; }
    ProductPtr getOfferedProduct() const;
    const Value& getCurrentVersion() const { return params_.offerConfig.version; }
    // The version of the last purchase; nil before any.
    Value getLastVersionPurchased() const;

    const std::string& offerId() const { return params_.offerId; }
    const OfferConfig& config() const { return params_.offerConfig; }
    const std::string& saveFilename() const { return params_.saveFilename; }
    const std::shared_ptr<RealWorldClocks>& realWorldClocks() const { return params_.realWorldClocks; }
    const Value& saveData() const { return saveData_; }
    bool active() const { return active_; }
    bool discountActive() const { return discountActive_; }
    std::optional<double> discountRemainingTime() const { return discountRemainingTime_; }
    double remainingSeconds() const { return remainingSeconds_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    double now() const;
    OfferPtr self() { return std::static_pointer_cast<Offer>(shared_from_this()); }
    bool allHold(const std::vector<OfferTest>& tests);
    void onCountdown(const Value& entry, const Value& key);
    void onPurchase(const ProductPtr& product);
    void saveEntry();
    void call(const OfferCallback& callback);

    engine::App& app_;
    OfferParams params_;
    Value saveData_;
    bool active_ = false, discountActive_ = false;
    std::optional<double> discountRemainingTime_{};
    double remainingSeconds_ = 0;
    engine::ScopedConnection countdowns_, purchases_;
};

// The module "vllibrary.VLOffers.VLOffer": `new(params)` ({realWorldClocks, offerId,
// offerConfig, saveFilename, notificationsPrefix}); loading it sets the globals
// kVLOfferUpdatedNotification and kVLOfferStopedNotification.
class VLOfferModule : public ModuleObject {
public:
    explicit VLOfferModule(engine::App& app);
    VL_BOUND(VLOfferModule);
};

}  // namespace vl
