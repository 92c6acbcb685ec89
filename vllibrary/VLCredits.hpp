#pragma once
// VLCredits: the credit ledger, also the global VLCredits. Every countable thing the player owns
// is a named number (coins, continues, the no-ads flag, each hero and upgrade step), kept in one
// map loaded once from the logical file "VLCreditsFile.json" and written back whole on every
// change (unless told not to), on `saveCredits` and on the system's suspend and exit events.
//
// Loading completes the map from the configuration module VLCreditsConfig (credit name to
// initial balance; balances already saved stay) and writes it. A saved balance that is not a
// number is reset to its initial balance, that credit alone, and a saved member whose name is
// not a text (a ledger saved as a list) is dropped; the faults are reported in one hit (the
// first few named, the rest counted). An unreadable file is kept aside by the table persistence
// and the ledger starts from the initial balances.
//
// Every change posts the signal path "VLCredits", "creditsChanged", <name> on the default
// notification centre with one record {name, previousValue, newValue, saved}; while logging is
// on (off from load; the purchase front end switches it), `addCredits` and `removeCredits` also
// log "vl_credits_changed" with "credit_name", "current_<name>" and "delta_<name>" to
// VLAnalytics.logEvent. The ledger never refuses a change: balances have no floor, no ceiling
// and no rounding.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Events.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class VLCredits : public ModuleObject {
public:
    static constexpr std::string_view kFileName = "VLCreditsFile.json";

    // Loads the map, completes it from the configuration and writes it (`init`), and listens for
    // suspend and exit.
    explicit VLCredits(engine::App& app);
    VL_BOUND(VLCredits);

    // Adds each configured credit the map lacks with its initial balance, then writes the file.
    // Without a configuration: a warning, and nothing is written.
    void init();
    // The balance; 0 for a credit the ledger does not hold (no entry is made).
    double getCredits(const std::string& name) const;
    // Stores the balance, writes the file unless `notSave`, then posts the change signal. True
    // when the change was saved.
    bool setCredits(const std::string& name, double quantity, bool notSave = false);
    // Adds (removes) `quantity` (1 when left out); the new balance.
    double addCredits(const std::string& name, std::optional<double> quantity = std::nullopt, bool notSave = false);
    double removeCredits(const std::string& name, std::optional<double> quantity = std::nullopt, bool notSave = false);
    // Removes the credit from the map; no signal, no analytics.
    void deleteCredits(const std::string& name, bool notSave = false);
    void enableLogCreditsChanged() { logging_ = true; }
    void disableLogCreditsChanged() { logging_ = false; }
    bool logsCreditsChanged() const { return logging_; }
    // Writes the whole map now; false when it could not be saved (reported by table persistence).
    bool saveCredits();

    // The map itself (credit name to balance), in the order credits entered it.
    const Value& ledger() const { return credits_; }
    // How many writes failed since loading: callers that move several credits learn from it
    // whether all of them were saved.
    std::size_t failedSaves() const { return failedSaves_; }

private:
    void load();
    // The common road of adding (sign 1) and removing (sign -1).
    double change(const std::string& name, double sign, std::optional<double> quantity, bool notSave);

    Value config_;   // VLCreditsConfig's record, or nil
    Value credits_;  // credit name -> balance (numbers only)
    bool logging_ = false;
    std::size_t failedSaves_ = 0;
    engine::ScopedConnection onSystem_;  // saves on suspend and exit
};

}  // namespace vl
