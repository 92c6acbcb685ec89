#pragma once
// VLUpgradables: an upgrade ladder priced per level. An upgradable owns one consumable level
// product (named as the upgradable, with no store id and no purchase credits) whose purchase
// count is the level: level 1 is never upgraded, and the count lives in "VLProductsFile.json"
// under the name, so the level survives restarts and two upgradables of one name share it.
// Before each check or purchase the product's charge credits are rewritten from the price of
// the next level in the currency the caller names (a key of its own choosing); with no price
// there the product has no charge credits, so it cannot be bought with credits.
//
// Configuration (`new(name, configuration)`): the array part holds one level configuration per
// level ({info, chargeCredits}); `maxLevel` (default: the number of level configurations);
// `disableAnalytics` (default true: the front end sends no product hit); `info` (a record, or a
// function of (upgradable, level)) and `chargeCredits` (a price table {currency = price}, or a
// function of (upgradable, currency, level) answering a price), which win over the level
// configurations' fields of the same name. A price is {credit name = quantity}; the price of
// level n is what moving from level n-1 to n costs. Above `maxLevel` there is no information and
// no price.
//
// upgrade(currency, offerIAP, offerMSG) buys the level product through VLShop's credit route
// (answering false at the top level, else true at once: the outcome arrives as the shop's
// notifications). The upgradable listens for kNotificationDidBuy (bound to itself) and posts
// "kVLUpgradableDidUpgradeNotification" with itself as the payload whenever the bought
// product's name is its own. resetLevel sets the count to 0 and writes the file; no credits
// come back.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLProducts.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kVLUpgradableDidUpgradeNotification = "kVLUpgradableDidUpgradeNotification";

struct UpgradableConfig {
    std::optional<double> maxLevel{};
    bool disableAnalytics = true;
    Value info{};           // a record, or function(upgradable, level)
    Value chargeCredits{};  // {currency = price}, or function(upgradable, currency, level)
    std::vector<Value> levels{};  // the array part: level configurations {info, chargeCredits}
    static void schema(Schema<UpgradableConfig>& s);
};

class Upgradable : public Object {
public:
    // Makes the upgradable and its level product, and starts listening for purchases.
    static std::shared_ptr<Upgradable> create(engine::App& app, const std::string& name, const Value& configuration);
    Upgradable(engine::App& app, std::string name, Value configuration, UpgradableConfig config);
    VL_BOUND(Upgradable);
    std::string typeName() const override { return "upgradable"; }

    double getLevel() const;
    double getMaxLevel() const { return maxLevel_; }
    void resetLevel();
    // nil above maxLevel; otherwise the information (an empty record when none is configured).
    Value getInfoForLevel(double level);
    Value getLevelInfo() { return getInfoForLevel(getLevel()); }
    Value getNextLevelInfo() { return getInfoForLevel(getLevel() + 1); }
    // The price record; nil above maxLevel or without a price in that currency.
    Value getPriceForLevel(double level, const Value& currency);
    Value getNextLevelPrice(const Value& currency) { return getPriceForLevel(getLevel() + 1, currency); }
    bool canUpgradeWithCurrency(const Value& currency);
    bool upgrade(const Value& currency, const std::optional<std::string>& offerIAP = std::nullopt,
                 const std::optional<std::string>& offerMSG = std::nullopt);

    const std::string& name() const { return name_; }
    const Value& configuration() const { return configuration_; }
    const ProductPtr& product() const { return product_; }

private:
    bool atTop() const { return getLevel() + 1 > maxLevel_; }
    Value levelField(double level, const char* field) const;
    // The next level's price in `currency` as the level product's charge credits.
    void setNextLevelPrice(const Value& currency);
    void listen();

    engine::App& app_;
    std::string name_;
    Value configuration_;
    UpgradableConfig config_;
    double maxLevel_;
    ProductPtr product_;
    engine::ScopedConnection purchases_;
};
using UpgradablePtr = std::shared_ptr<Upgradable>;

// The module "vllibrary.VLUpgradables": `new(name, configuration)` and `didUpgradeNotification`.
class VLUpgradables : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(VLUpgradables);
};

}  // namespace vl
