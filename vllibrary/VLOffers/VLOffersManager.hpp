#pragma once
// VLOffers.VLOffersManager: a set of timed offers (VLOffers.VLOffer) in a fixed priority order,
// sharing one set of wall-clock countdowns. Making it makes the countdowns (VLRealWorldClocks
// with the `clock` record's `filename`, `notificationsPrefix`, required, and `tickDelay`, 1000 ms
// when not a number) and starts them, which restores the saved countdowns and announces every
// one each tick; then one offer per id of `offersPriority`, in order, each with its
// `offersConfig` entry (required) and the `saveFilename`; then it announces every countdown
// once, so offers whose countdown survived a restart are active before the first tick.
//
// checkForActiveOffers() updates every offer in priority order and answers the active ones in
// that order (never in order of start).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLOffers/VLOffer.hpp"

namespace engine {
class App;
}

namespace vl {

struct OffersClockConfig {
    std::optional<std::string> filename{};
    std::optional<Signal> notificationsPrefix{};
    Value tickDelay{};  // 1000 when not a number
    static void schema(Schema<OffersClockConfig>& s);
};

struct OffersManagerConfig {
    std::vector<std::string> offersPriority{};
    std::map<std::string, OfferConfig> offersConfig{};
    std::string saveFilename{};
    OffersClockConfig clock{};
    static void schema(Schema<OffersManagerConfig>& s);
};

class OffersManager : public Object {
public:
    static constexpr double kDefaultTickDelay = 1000;

    // Raises "ERROR : VLOffersManager : new - ..." without a countdown prefix, or for an id of
    // the priority list with no configuration.
    static std::shared_ptr<OffersManager> create(engine::App& app, OffersManagerConfig config);
    explicit OffersManager(OffersManagerConfig config) : config_(std::move(config)) {}
    VL_BOUND(OffersManager);
    std::string typeName() const override { return "VLOffersManager"; }

    std::vector<OfferPtr> checkForActiveOffers();

    // By id.
    OfferPtr offer(const std::string& id) const;
    const std::vector<OfferPtr>& offersInPriority() const { return offers_; }
    const OffersManagerConfig& config() const { return config_; }
    const std::shared_ptr<RealWorldClocks>& realWorldClocks() const { return clocks_; }

private:
    OffersManagerConfig config_;
    std::shared_ptr<RealWorldClocks> clocks_;
    std::vector<OfferPtr> offers_;  // in priority order
};

// The module "vllibrary.VLOffers.VLOffersManager": `new(config)`. Loading it loads VLOffers.VLOffer.
class VLOffersManagerModule : public ModuleObject {
public:
    explicit VLOffersManagerModule(engine::App& app);
    VL_BOUND(VLOffersManagerModule);
};

}  // namespace vl
