#pragma once
// VLHighScoresManager: per score category, the most recent scores (newest first) and the best
// scores (in the category's order), each cut to the category's size, kept in one high-score
// record: a value of the settings store (under `settingsKey`, "kHighScoresSettingsKey" unless
// configured) or, with `filename`, that whole logical file. A manager holds only its
// configuration: every operation reads the stored record afresh, so managers made from the
// same configuration anywhere see the same scores. Every added score goes first to the
// category's leaderboard through VLGameNetwork (nothing where the platform has none). Saved
// scores of the wrong kind are dropped when found, with one warning, and the record is saved
// mended.
//
// Category configuration: `size` (10), `sort` ("kSortDescending", "kSortAscending" or a function
// of two scores answering whether the first comes first), `leaderboard` (an id, or {id, key} for
// record scores), `initialScores` (what a new or reset category starts with).
#include <memory>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class HighScoresManager : public Object {
public:
    // Keeps a deep copy of `config` ({categories, filename, settingsKey}).
    HighScoresManager(engine::App& app, const Value& config);
    static std::shared_ptr<HighScoresManager> create(engine::App& app, const Value& config);
    VL_BOUND(HighScoresManager);
    std::string typeName() const override { return "VLHighScoresManager"; }

    // The configured record completed with the defaults (a new record each call).
    Value getConfigForCategory(const std::string& category) const;
    // The stored entry {scores, highScores}; a category not stored yet is made from its initial
    // scores and stored.
    Value getInfoForCategory(const std::string& category);
    std::vector<Value> getScoresForCategory(const std::string& category);
    std::vector<Value> getHighScoresForCategory(const std::string& category);
    // Posts the score to the leaderboard, then adds it to both lists and stores the record.
    void addScoreToCategory(const std::string& category, const Value& score);
    // Replaces the entry by one made from the initial scores and stores the record.
    void resetCategory(const std::string& category);

private:
    Value readRecord() const;
    void writeRecord(const Value& record);
    Value newEntry(const Value& config) const;
    // Drops the saved scores of the wrong kind (anything but numbers, and records under an order
    // that is a function) and lists that are none, with one warning; true when it changed `entry`.
    bool mendEntry(const std::string& category, Value& entry) const;
    void sortScores(std::vector<Value>& scores, const Value& sort) const;
    void postToLeaderboard(const Value& leaderboard, const Value& score);

    engine::App& app_;
    Value config_;
};

// The module "vllibrary.VLHighScoresManager": `new` (configuration) gives a manager.
class HighScoresManagerModule : public ModuleObject {
public:
    explicit HighScoresManagerModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(HighScoresManagerModule);
};

}  // namespace vl
