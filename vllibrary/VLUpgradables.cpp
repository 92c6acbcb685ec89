/*
 * Turns the purchase count of one consumable product into a level, and sells the next level by
 * rewriting that product's charge just before the shop sees it. create parses the configuration,
 * builds the object and only then subscribes it to purchases, since the subscription needs a
 * shared owner. Level queries go from the count to the configuration, where a value for the whole
 * ladder wins over the entry of the level. An upgrade ends with the call to the shop; the
 * announcement comes later, from the purchase callback, which matches the bought product by name.
 */
#include "vllibrary/VLUpgradables.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLShop.hpp"

namespace vl {

void UpgradableConfig::schema(Schema<UpgradableConfig>& s) {
    using C = UpgradableConfig;
    s.field("maxLevel", &C::maxLevel).field("disableAnalytics", &C::disableAnalytics);
    s.field("info", &C::info).field("chargeCredits", &C::chargeCredits);
}

// The default of maxLevel_ is counted from config_.levels, so the levels must be in the
// configuration before construction, and config_ must stay declared ahead of maxLevel_. Three
// entries and no maxLevel give 3.
Upgradable::Upgradable(engine::App& app, std::string name, Value configuration, UpgradableConfig config)
    : app_(app),
      name_(std::move(name)),
      configuration_(std::move(configuration)),
      config_(std::move(config)),
      maxLevel_(config_.maxLevel.value_or(static_cast<double>(config_.levels.size()))) {
    // The record starts without charge credits; setNextLevelPrice fills them in before each check
    // or purchase.
    ProductRecord record;
    record.consumable = true;
    record.disableAnalytics = config_.disableAnalytics;
    product_ = std::make_shared<Product>(app_, name_, std::move(record));
}

std::shared_ptr<Upgradable> Upgradable::create(engine::App& app, const std::string& name, const Value& configuration) {
    const Where where{&app.console(), "VLUpgradables", "new"};
    auto config = fromValue<UpgradableConfig>(configuration, where);
    // The array part is read up to the first nil, so entries at 1, 2 and 4 give two levels.
    // Entries stay raw values, which lets their fields be functions.
    if (configuration.isTable())
        for (std::size_t i = 1; !configuration.get(Value(static_cast<double>(i))).isNil(); ++i)
            config.levels.push_back(configuration.get(Value(static_cast<double>(i))));
    auto upgradable = std::make_shared<Upgradable>(app, name, configuration, std::move(config));
    // listen uses shared_from_this, which needs an owning shared_ptr, so the constructor could not
    // make this call.
    upgradable->listen();
    return upgradable;
}

void Upgradable::listen() {
    // The callback holds only a weak pointer; a strong one would let the subscription keep alive
    // the upgradable that owns it.
    std::weak_ptr<Upgradable> weak = std::static_pointer_cast<Upgradable>(shared_from_this());
    purchases_ = defaultNotificationCentre(app_)->registerCallback(
        Signal(kNotificationDidBuy), Value(Function([weak](const Args& a) {
            auto self = weak.lock();
            if (!self || a.size() < 2) return Value();
            const auto bought = a[1].asObjectOf<Product>();
            // Comparing names rather than pointers lets each upgradable of the same name announce
            // the purchase, whichever product object was bought.
            if (bought && bought->name == self->name_)
                defaultNotificationCentre(self->app_)->notify(Signal(kVLUpgradableDidUpgradeNotification), {Value(self)});
            return Value();
        })),
        weak);
}

double Upgradable::getLevel() const { return product_->getPurchaseCount() + 1; }

void Upgradable::resetLevel() { product_->resetPurchaseCount(); }

Value Upgradable::levelField(double level, const char* field) const {
    const auto index = static_cast<std::size_t>(level);
    // Levels count from 1 and must be whole: 2.5 becomes index 2, differs from it and gives nil,
    // as does level 3 with two entries.
    if (level < 1 || static_cast<double>(index) != level || index > config_.levels.size()) return {};
    return config_.levels[index - 1].get(field);
}

Value Upgradable::getInfoForLevel(double level) {
    if (level > maxLevel_) return {};
    Value info = config_.info.isNil() ? levelField(level, "info") : config_.info;
    // A function is called whether it came from the whole ladder or from the level's own entry,
    // and its answer is returned unchanged, nil included.
    if (info.isFunction()) return info.call({Value(std::static_pointer_cast<Upgradable>(shared_from_this())), level});
    return info.isNil() ? Value::table() : info;
}

Value Upgradable::getPriceForLevel(double level, const Value& currency) {
    if (level > maxLevel_) return {};
    const Value prices = config_.chargeCredits.isNil() ? levelField(level, "chargeCredits") : config_.chargeCredits;
    if (prices.isFunction())
        return prices.call({Value(std::static_pointer_cast<Upgradable>(shared_from_this())), currency, level});
    if (!prices.isTable() || currency.isNil()) return {};
    return prices.get(currency);
}

void Upgradable::setNextLevelPrice(const Value& currency) {
    const Value price = getNextLevelPrice(currency);
    // Without a price table the old charge is removed, so a price from an earlier call in another
    // currency cannot linger.
    if (!price.isTable()) {
        product_->record.chargeCredits.reset();
        return;
    }
    std::vector<CreditAmount> charges;
    // A price {gold = 50, gems = 2} becomes two charges; pairs without a text key or a numeric
    // quantity are dropped.
    for (const auto& [credit, quantity] : price.asTable()->entries())
        if (credit.isString() && quantity.isNumber()) charges.push_back({credit.asString(), quantity.asNumber()});
    product_->record.chargeCredits = std::move(charges);
}

bool Upgradable::canUpgradeWithCurrency(const Value& currency) {
    if (atTop()) return false;
    // Asking has a side effect: the product keeps this currency's charge until the next check or
    // upgrade rewrites it.
    setNextLevelPrice(currency);
    return product_->canBuyProductWithCredits();
}

bool Upgradable::upgrade(const Value& currency, const std::optional<std::string>& offerIAP,
                         const std::optional<std::string>& offerMSG) {
    if (atTop()) return false;
    setNextLevelPrice(currency);
    // The charge must be set before this call, because the product carries its price to the shop.
    app_.get<VLShop>().buy(product_, {.isIAP = false, .offerIAP = offerIAP, .offerMSG = offerMSG});
    return true;
}

void Upgradable::bind(Binder<Upgradable>& b) {
    using U = Upgradable;
    b.name("VLUpgradable")
        .property("name", [](const U& u) { return u.name(); })
        .property("configuration", [](const U& u) { return u.configuration(); })
        .property("product", [](const U& u) { return u.product(); })
        .property("maxLevel", [](const U& u) { return u.getMaxLevel(); })
        .method("getLevel", &U::getLevel)
        .method("getMaxLevel", &U::getMaxLevel)
        .method("resetLevel", &U::resetLevel)
        .method("getInfoForLevel", &U::getInfoForLevel)
        .method("getLevelInfo", &U::getLevelInfo)
        .method("getNextLevelInfo", &U::getNextLevelInfo)
        .method("getPriceForLevel", &U::getPriceForLevel)
        .method("getNextLevelPrice", &U::getNextLevelPrice)
        .method("canUpgradeWithCurrency", &U::canUpgradeWithCurrency)
        .method("upgrade", withDefaults(
                               [](U& u, const Value& currency, std::optional<std::string> offerIAP,
                                  std::optional<std::string> offerMSG) { return u.upgrade(currency, offerIAP, offerMSG); },
                               std::optional<std::string>{}, std::optional<std::string>{}));
}

void VLUpgradables::bind(Binder<VLUpgradables>& b) {
    b.name("VLUpgradables")
        .function("new", [](VLUpgradables& m, const std::string& name, const Value& configuration) {
            return Upgradable::create(m.app(), name, configuration);
        })
        .constant("didUpgradeNotification", std::string(kVLUpgradableDidUpgradeNotification));
}

VL_REGISTER_MODULE(modules::VLUpgradables, moduleValue<VLUpgradables>);

}  // namespace vl
