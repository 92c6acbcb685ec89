/*
 * Turns a script's configuration table into a set of timed offers that share one set of
 * countdowns. The schemas fill an OffersManagerConfig, which `create` checks, stores in the
 * manager and uses to build first the countdowns, then the offers. That order matters: each offer
 * is handed the countdowns and listens for their announcements under the same prefix. Afterwards
 * the manager holds no offer state of its own and asks the offers whenever it is polled.
 */
#include "vllibrary/VLOffers/VLOffersManager.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void OffersClockConfig::schema(Schema<OffersClockConfig>& s) {
    using C = OffersClockConfig;
    s.field("filename", &C::filename).field("notificationsPrefix", &C::notificationsPrefix).field("tickDelay", &C::tickDelay);
}

void OffersManagerConfig::schema(Schema<OffersManagerConfig>& s) {
    using C = OffersManagerConfig;
    s.field("offersPriority", &C::offersPriority);
    // Keys become text because the map is keyed by string; two keys with the same text share one
    // entry and the later one visited wins. A value that is not a table leaves the map empty, so
    // `create` then raises for the first id in the priority list.
    s.field<Value>("offersConfig", [](C& c, const Value& configs, const Where& where) {
        if (!configs.isTable()) return;
        for (const auto& [id, config] : configs.asTable()->entries())
            c.offersConfig[id.toString()] = fromValue<OfferConfig>(config, where);
    });
    s.field("saveFilename", &C::saveFilename).field("clock", &C::clock);
}

std::shared_ptr<OffersManager> OffersManager::create(engine::App& app, OffersManagerConfig config) {
    app.get<VLOfferModule>();  // the notification globals
    const auto& clock = config.clock;
    if (!clock.notificationsPrefix || clock.notificationsPrefix->empty())
        throw Error("ERROR : VLOffersManager : new - clock.notificationsPrefix is required");
    // Checked before anything is made, so a bad list starts no countdown, and the `at(id)` below
    // cannot fail. A configured offer that is not listed is accepted but never made.
    for (const auto& id : config.offersPriority)
        if (!config.offersConfig.count(id))
            throw Error("ERROR : VLOffersManager : new - no configuration for offer " + id);

    auto manager = std::make_shared<OffersManager>(std::move(config));
    // From here the settings are read through the manager, since `config`, and `clock` which
    // refers into it, have been moved from.
    const auto& c = manager->config_;
    Value clocksConfig = Value::record({{"notificationsPrefix", toValue(*c.clock.notificationsPrefix)},
                                        {"tickDelay", c.clock.tickDelay.numberOr(kDefaultTickDelay)}});
    if (c.clock.filename) clocksConfig.set("filename", *c.clock.filename);
    manager->clocks_ = RealWorldClocks::create(app, clocksConfig);
    manager->clocks_->gameObject_start();
    for (const auto& id : c.offersPriority)
        manager->offers_.push_back(Offer::create(app, {.realWorldClocks = manager->clocks_,
                                                       .offerId = id,
                                                       .offerConfig = c.offersConfig.at(id),
                                                       .saveFilename = c.saveFilename,
                                                       .notificationsPrefix = *c.clock.notificationsPrefix}));
    // Must come after the loop, because an offer hears only the announcements made once it is
    // listening.
    manager->clocks_->update();
    return manager;
}

OfferPtr OffersManager::offer(const std::string& id) const {
    for (const auto& o : offers_)
        if (o->offerId() == id) return o;
    return nullptr;
}

std::vector<OfferPtr> OffersManager::checkForActiveOffers() {
    std::vector<OfferPtr> active;
    for (const auto& o : offers_) {
        // The update can start or stop the offer, so `active` is read only after it. Several
        // offers may be active together: with priority a, b, c and only b and c running, the
        // answer is b, c.
        o->update();
        if (o->active()) active.push_back(o);
    }
    return active;
}

void OffersManager::bind(Binder<OffersManager>& b) {
    using M = OffersManager;
    b.name("VLOffersManager")
        .property("offers",
                  [](const M& m) {
                      // A new table on each read, keyed by id, so it carries no priority order and
                      // changing it does not change the manager.
                      Value offers = Value::table();
                      for (const auto& o : m.offersInPriority()) offers.set(o->offerId(), Value(o));
                      return offers;
                  })
        .property("realWorldClocks", [](const M& m) { return m.realWorldClocks(); })
        .method("checkForActiveOffers", &M::checkForActiveOffers);
}

VLOffersManagerModule::VLOffersManagerModule(engine::App& app) : ModuleObject(app) { app.get<VLOfferModule>(); }

void VLOffersManagerModule::bind(Binder<VLOffersManagerModule>& b) {
    b.name("VLOffersManager").function("new", [](VLOffersManagerModule& m, const Value& config) {
        const Where where{&m.app().console(), "VLOffersManager", "new"};
        return OffersManager::create(m.app(), fromValue<OffersManagerConfig>(config, where));
    });
}

VL_REGISTER_MODULE(modules::VLOffers::VLOffersManager, moduleValue<VLOffersManagerModule>);

}  // namespace vl
