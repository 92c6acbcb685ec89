/*
 * Runs a timed offer: decides when it may start, follows its countdown and puts a discounted
 * product forward for the first part of its time. Two signals drive it: a countdown leads to
 * onCountdown, which stops the offer or passes the elapsed seconds to update(), and a purchase
 * leads to onPurchase. The active and discount states live in memory only, while last version,
 * last time and purchases sit in saveData_ and are written to disk under the offer's id. Offers
 * have to be made by create(), which loads that record before the listeners start.
 */
#include "vllibrary/VLOffers/VLOffer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

namespace {
// Keys of the saved record. Changing one makes values already on disk read as absent.
constexpr const char* kLastVersionOffered = "lastVersionOffered";
constexpr const char* kLastTimeOffered = "lastTimeOffered";
constexpr const char* kPurchaseHistory = "purchaseHistory";

// Lets a script's table be read into OfferParams: the schema reaches each field through params,
// which `new` then takes out.
struct OfferParamsRecord {
    OfferParams params;
    static void schema(Schema<OfferParamsRecord>& s) {
        using R = OfferParamsRecord;
        s.field("realWorldClocks", &R::params, &OfferParams::realWorldClocks)
            .field("offerId", &R::params, &OfferParams::offerId)
            .field("offerConfig", &R::params, &OfferParams::offerConfig)
            .field("saveFilename", &R::params, &OfferParams::saveFilename)
            .field("notificationsPrefix", &R::params, &OfferParams::notificationsPrefix);
    }
};
}  // namespace

void OfferDiscount::schema(Schema<OfferDiscount>& s) {
    s.field("product", &OfferDiscount::product).field("value", &OfferDiscount::value);
    s.field("duration", &OfferDiscount::duration);
}

void OfferConfig::schema(Schema<OfferConfig>& s) {
    using C = OfferConfig;
    s.field("product", &C::product).field("discount", &C::discount);
    // duration and delay are both in hours: startOffer() turns the first into milliseconds,
    // update() the second into seconds.
    s.field("duration", &C::duration).field("delay", &C::delay).field("version", &C::version);
    s.field("conditions", &C::conditions).field("triggers", &C::triggers);
    s.field("onStart", &C::onStart).field("onStop", &C::onStop).field("onDidBuy", &C::onDidBuy);
}

Offer::Offer(engine::App& app, OfferParams params) : GameObject(app), app_(app), params_(std::move(params)) {}

OfferPtr Offer::create(engine::App& app, OfferParams params) {
    if (!params.realWorldClocks) throw Error("ERROR : VLOffer : new - realWorldClocks is required");
    if (params.offerId.empty()) throw Error("ERROR : VLOffer : new - offerId is required");
    // params is moved from here on, so the lines below read offer->params_ instead.
    auto offer = addFeaturesTo(std::make_shared<Offer>(app, std::move(params)));
    const Value saved = app.get<VLTableToDisk>().read(offer->params_.saveFilename);
    const Value entry = saved.get(offer->params_.offerId);
    // A first run finds no table under this id and starts with an empty record, which update()
    // reads as never offered.
    offer->saveData_ = entry.isTable() ? entry : Value::table();
    // Comes last: the listeners need an offer already held by a shared_ptr, and update() reads
    // saveData_.
    offer->gameObject_start();
    return offer;
}

double Offer::now() const { return app_.get<engine::WallClock>().now(); }

void Offer::gameObject_onStart(const Args&) {
    // The centre holds plain callbacks strongly, so a strong capture would keep the offer alive
    // for as long as it is registered. The same reference is passed as the owner, which lets the
    // entry go once the offer is gone.
    std::weak_ptr<Offer> weak = self();
    auto centre = defaultNotificationCentre(app_);
    // Argument 0 is the subject, so the clock's entry and key are arguments 1 and 2, and fewer
    // than three arguments are ignored.
    countdowns_ = centre->registerCallback(params_.notificationsPrefix, Value(Function([weak](const Args& a) {
                                               if (auto o = weak.lock(); o && a.size() > 2) o->onCountdown(a[1], a[2]);
                                               return Value();
                                           })),
                                           weak);
    purchases_ = centre->registerCallback(Signal(kNotificationDidBuy), Value(Function([weak](const Args& a) {
                                              if (auto o = weak.lock(); o && a.size() > 1)
                                                  o->onPurchase(a[1].asObjectOf<Product>());
                                              return Value();
                                          })),
                                          weak);
}

void Offer::gameObject_onStop(const Args&) {
    countdowns_.disconnect();
    purchases_.disconnect();
}

// An empty list holds, and so does an unset test: an offer without conditions or triggers is held
// back only by its delay.
bool Offer::allHold(const std::vector<OfferTest>& tests) {
    auto me = self();
    return std::all_of(tests.begin(), tests.end(), [&](const OfferTest& test) { return !test || test(me); });
}

void Offer::call(const OfferCallback& callback) {
    if (callback) callback(self());
}

// Failed conditions stop an active offer before anything else. Otherwise elapsed seconds mean that
// the clock is running and refresh the state, while a call without them may start the offer.
void Offer::update(std::optional<double> elapsedSeconds) {
    const OfferConfig& config = params_.offerConfig;
    const bool conditions = allHold(config.conditions);
    if (!conditions && active_) {
        stopOffer();
    } else if (elapsedSeconds) {
        // A clock that already runs makes the offer active without startOffer(), so onStart is not
        // called again.
        active_ = true;
        if (config.discount) {
            // In milliseconds. A discount of 2 hours after 5400 seconds gives 7200000 - 5400000 =
            // 1800000, half an hour; at exactly 0 the discount is over.
            const double remaining = config.discount->duration * kHourMs - *elapsedSeconds * 1000;
            discountActive_ = remaining > 0;
            discountRemainingTime_ = discountActive_ ? std::optional<double>(remaining) : std::nullopt;
        }
    } else if (conditions && allHold(config.triggers) && !active_) {
        // Written by stopOffer(), so the delay counts from the end of the last run. A missing
        // value reads as 0, which puts that end far in the past.
        const double lastTime = saveData_.get(kLastTimeOffered).numberOr(0);
        // A changed version starts at once. With the same version and a delay of 24, ten hours
        // after the stop is too early.
        if (config.version != saveData_.get(kLastVersionOffered) || now() - lastTime >= config.delay * kHourSeconds)
            startOffer();
    }
    // Posted at the end of every update, whether or not anything changed.
    defaultNotificationCentre(app_)->notify(Signal(kVLOfferUpdatedNotification),
                                            {Value::record({{"offerId", params_.offerId}})});
}

void Offer::startOffer() {
    // Set before the clock and the callback run, so that an update() reached from them does not
    // start the offer a second time.
    active_ = true;
    params_.realWorldClocks->setClock(Value(params_.offerId), params_.offerConfig.duration * kHourMs);
    saveData_.set(kLastVersionOffered, params_.offerConfig.version);
    saveEntry();
    call(params_.offerConfig.onStart);
}

void Offer::stopOffer() {
    active_ = false;
    params_.realWorldClocks->clearClock(Value(params_.offerId));
    // Saved before onStop and the notification, so that an update() called from either already
    // measures the delay from this stop.
    saveData_.set(kLastTimeOffered, std::floor(now()));
    saveEntry();
    call(params_.offerConfig.onStop);
    defaultNotificationCentre(app_)->notify(Signal(kVLOfferStopedNotification),
                                            {Value::record({{"offerId", params_.offerId}})});
}

void Offer::onCountdown(const Value& entry, const Value& key) {
    // The signal can carry the clocks of other offers too; the key picks out this one's.
    if (key != Value(params_.offerId) || !entry.isTable()) return;
    const ClockValues clock = params_.realWorldClocks->getValuesOf(entry);
    const double fraction = RealWorldClocks::clampElapsedFraction(clock.elapsedFraction);
    if (fraction >= 1)
        stopOffer();
    else
        update(clock.now - clock.startTime);
    // Uses the values read above, because stopOffer() may have cleared the clock by now.
    remainingSeconds_ = clock.endTime - clock.now;
}

void Offer::onPurchase(const ProductPtr& product) {
    // Without this check a null product would equal an unset product in the configuration and
    // count as a purchase.
    if (!product) return;
    const OfferConfig& config = params_.offerConfig;
    // Either product ends the offer, even the discounted one after its discount has run out.
    const bool ours = product == config.product || (config.discount && product == config.discount->product);
    if (!ours) return;
    // Does not go through stopOffer(), so neither onStop nor the stop notification follows, and
    // the last time offered keeps its value.
    params_.realWorldClocks->clearClock(Value(params_.offerId));
    active_ = false;
    Value history = saveData_.get(kPurchaseHistory);
    if (!history.isTable()) {
        history = Value::table();
        // The record and history now share one table, so the append below also reaches saveData_.
        saveData_.set(kPurchaseHistory, history);
    }
    // Positions start at 1: with two purchases stored, the new one goes to 3, where
    // getLastVersionPurchased() finds it as the last.
    history.set(static_cast<double>(history.asTable()->length() + 1), Value::record({{"version", config.version}}));
    saveEntry();
    call(config.onDidBuy);
}

// Reads the file again before writing, because other offers may keep their records in it; only the
// entry under this id is replaced.
void Offer::saveEntry() {
    auto& files = app_.get<VLTableToDisk>();
    Value saved = files.read(params_.saveFilename);
    if (!saved.isTable()) saved = Value::table();
    saved.set(params_.offerId, saveData_);
    files.write(saved, params_.saveFilename);
}

void Offer::buy() {
    // May start or stop the offer, which can run its callbacks, before the product is chosen.
    update();
    app_.get<VLShop>().buy(getOfferedProduct());
}

ProductPtr Offer::getOfferedProduct() const {
    const auto& discount = params_.offerConfig.discount;
    return discount && discountActive_ ? discount->product : params_.offerConfig.product;
}

// Nil means that no discount is configured. One that is configured but not running gives a record
// with active and remainingTime both false.
Value Offer::getDiscount() const {
    const auto& discount = params_.offerConfig.discount;
    if (!discount) return {};
    return Value::record({{"value", discount->value},
                          {"product", discount->product ? Value(discount->product) : Value()},
                          {"active", discountActive_},
                          {"remainingTime", discountRemainingTime_ ? Value(*discountRemainingTime_) : Value(false)}});
}

Value Offer::getLastVersionPurchased() const {
    const Value history = saveData_.get(kPurchaseHistory);
    if (!history.isTable() || history.asTable()->length() == 0) return {};
    return history.get(static_cast<double>(history.asTable()->length())).get("version");
}

void Offer::bind(Binder<Offer>& b) {
    using O = Offer;
    b.name("VLOffer")
        .include<GameObject>()
        .property("offerId", [](const O& o) { return o.offerId(); })
        .property("saveFilename", [](const O& o) { return o.saveFilename(); })
        .property("realWorldClocks", [](const O& o) { return o.realWorldClocks(); })
        .property("saveData", [](const O& o) { return o.saveData(); })
        .property("active", [](const O& o) { return o.active(); })
        .property("discountActive", [](const O& o) { return o.discountActive(); })
        .property("discountRemainingTime",
                  [](const O& o) { return o.discountRemainingTime() ? Value(*o.discountRemainingTime()) : Value(false); })
        .property("remainingSeconds", [](const O& o) { return o.remainingSeconds(); })
        .method("update", &O::update)
        .method("startOffer", &O::startOffer)
        .method("stopOffer", &O::stopOffer)
        .method("buy", &O::buy)
        .method("getDiscount", &O::getDiscount)
        .method("getProduct", [](const O& o) { return o.getProduct(); })
        .method("getOfferedProduct", &O::getOfferedProduct)
        .method("getCurrentVersion", [](const O& o) { return o.getCurrentVersion(); })
        .method("getLastVersionPurchased", &O::getLastVersionPurchased);
}

VLOfferModule::VLOfferModule(engine::App& app) : ModuleObject(app) {
    setGlobal(app, "kVLOfferUpdatedNotification", Value(kVLOfferUpdatedNotification));
    setGlobal(app, "kVLOfferStopedNotification", Value(kVLOfferStopedNotification));
}

void VLOfferModule::bind(Binder<VLOfferModule>& b) {
    b.name("VLOffer").function("new", [](VLOfferModule& m, const Value& params) {
        const Where where{&m.app().console(), "VLOffer", "new"};
        return Offer::create(m.app(), fromValue<OfferParamsRecord>(params, where).params);
    });
}

VL_REGISTER_MODULE(modules::VLOffers::VLOffer, moduleValue<VLOfferModule>);

}  // namespace vl
