/*
 * Keeps named numeric balances in one table, fills it from a saved file and a configuration, and
 * announces each balance that is set. Adding and removing meet in change, which computes the new
 * balance and hands it to setCredits; that stores it, saves if asked and then notifies. Saving
 * writes the whole table, so one successful write also carries earlier changes that were not
 * saved.
 */
#include "vllibrary/VLCredits.hpp"

#include <vector>

#include "engine/App.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

VLCredits::VLCredits(engine::App& app) : ModuleObject(app) {
    // The order matters: load takes replacement balances from config_, and init fills only the
    // gaps that load leaves.
    config_ = require(app, configModule(app, modules::VLConfig::VLCreditsConfig));
    load();
    init();
    onSystem_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        if (event.type == "applicationSuspend" || event.type == "applicationExit") saveCredits();
        return false;
    });
}

void VLCredits::load() {
    Value saved = app().get<VLTableToDisk>().read(std::string(kFileName));
    // Starts from an empty table, so when nothing usable was read, init can still add the
    // configured balances.
    credits_ = Value::table();
    if (!saved.isTable()) return;
    // What is wrong with the saved members, said in one hit: the first few, and how many more.
    constexpr std::size_t kNamed = 3;
    std::vector<std::string> faults;
    std::size_t faultCount = 0;
    // Keeps the first three texts but counts every fault: with five faults the report names three
    // and ends "; and 2 more like these."
    auto fault = [&](std::string text) {
        if (faults.size() < kNamed) faults.push_back(std::move(text));
        ++faultCount;
    };
    for (const auto& [key, balance] : saved.asTable()->entries()) {
        if (!key.isString()) {
            // A ledger saved as a list, say: its positions are no credit names.
            fault("the saved credit name " + key.toString() + " is not a text (" + std::string(kindOf(key)) +
                  "), dropped");
            continue;
        }
        if (balance.isNumber()) {
            credits_.set(key, balance);
            continue;
        }
        // One bad balance costs that credit alone: it starts again from its initial balance.
        Value initial = config_.isTable() ? config_.get(key) : Value();
        fault("the saved balance of '" + key.asString() + "' is not a number (" + std::string(kindOf(balance)) +
              "), reset to " + (initial.isNumber() ? initial.toString() : std::string("nothing")));
        // Set here rather than left to init, so the credit keeps its place in the saved order.
        // Without a numeric initial balance it stays out of the table and reads as 0.
        if (initial.isNumber()) credits_.set(key, initial);
    }
    if (faultCount == 0) return;
    std::string text = "VLCredits: ";
    for (std::size_t i = 0; i < faults.size(); ++i) text += (i ? "; " : "") + faults[i];
    if (faultCount > faults.size()) text += "; and " + std::to_string(faultCount - faults.size()) + " more like these";
    sendErrorHit(app(), text + ".");
}

void VLCredits::init() {
    if (!config_.isTable()) {
        app().console().print("WARNING : VLCredits : init - VLCreditsConfig not found!");
        return;
    }
    for (const auto& [name, initial] : config_.asTable()->entries())
        if (credits_.get(name).isNil() && initial.isNumber()) credits_.set(name, initial);
    saveCredits();
}

double VLCredits::getCredits(const std::string& name) const {
    // Asked for every pickup a run places: the ledger is looked up by the text itself.
    if (credits_.isTable()) return credits_.asTable()->getText(name).numberOr(0);
    return credits_.get(Value(name)).numberOr(0);
}

bool VLCredits::saveCredits() {
    bool saved = app().get<VLTableToDisk>().write(credits_, std::string(kFileName));
    // A failed write leaves the table in memory as it was, so a later save tries the same changes
    // again.
    if (!saved) ++failedSaves_;
    return saved;
}

bool VLCredits::setCredits(const std::string& name, double quantity, bool notSave) {
    // Read before the store, or the signal would carry the new value twice. Listeners run last and
    // already see the new balance: coins going from 10 to 15 with notSave post previousValue 10,
    // newValue 15 and saved false. The same false stands for a failed write.
    double previous = getCredits(name);
    credits_.set(Value(name), quantity);
    bool saved = !notSave && saveCredits();
    defaultNotificationCentre(app())->notify(
        Signal{"VLCredits", "creditsChanged", name},
        Args{Value::record(
            {{"name", name}, {"previousValue", previous}, {"newValue", quantity}, {"saved", saved}})});
    return saved;
}

double VLCredits::change(const std::string& name, double sign, std::optional<double> quantity, bool notSave) {
    // Only a missing quantity becomes 1; an explicit 0 stays 0 and still sends the signal. The
    // sign multiplies the amount, so removing -2 adds 2.
    double moved = quantity.value_or(1);
    double current = getCredits(name);
    double balance = current + sign * moved;
    setCredits(name, balance, notSave);
    if (logging_)
        app().get<VLAnalytics>().logEvent("vl_credits_changed", Value::record({{"credit_name", name},
                                                                                {"current_" + name, current},
                                                                                {"delta_" + name, moved}}));
    return balance;
}

double VLCredits::addCredits(const std::string& name, std::optional<double> quantity, bool notSave) {
    return change(name, 1, quantity, notSave);
}

double VLCredits::removeCredits(const std::string& name, std::optional<double> quantity, bool notSave) {
    return change(name, -1, quantity, notSave);
}

void VLCredits::deleteCredits(const std::string& name, bool notSave) {
    // Storing nil takes the credit out, so it reads as 0. If the configuration still lists it with
    // a number, the next init or load brings it back at its initial balance.
    credits_.set(Value(name), Value());
    if (!notSave) saveCredits();
}

void VLCredits::bind(Binder<VLCredits>& b) {
    using C = VLCredits;
    // The false given to withDefaults stands in for a left-out notSave, so script calls save
    // unless told otherwise. saveCredits, like setCredits, gives scripts no result.
    b.name("VLCredits")
        .function("init", &C::init)
        .function("getCredits", &C::getCredits)
        // setCredits answers nothing on the dynamic face.
        .function("setCredits", withDefaults([](C& c, const std::string& name, double quantity,
                                                bool notSave) { c.setCredits(name, quantity, notSave); },
                                             false))
        .function("addCredits", withDefaults(&C::addCredits, false))
        .function("removeCredits", withDefaults(&C::removeCredits, false))
        .function("deleteCredits", withDefaults(&C::deleteCredits, false))
        .function("enableLogCreditsChanged", &C::enableLogCreditsChanged)
        .function("disableLogCreditsChanged", &C::disableLogCreditsChanged)
        .function("saveCredits", [](C& c) { c.saveCredits(); });
}

VL_REGISTER_MODULE(modules::VLCredits, moduleValueAsGlobal<VLCredits>("VLCredits"));

}  // namespace vl
