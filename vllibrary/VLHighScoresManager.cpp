/*
 * Keeps two score lists for each category in one stored record and rewrites that record whenever a
 * list changes. Each operation works from category configuration completed with defaults and from
 * the record as stored at that moment; nothing is cached between calls. Lookups pass through
 * getInfoForCategory, which builds an entry that is absent and repairs one holding unusable
 * values, so even a read may write. Adding a score posts it, updates both lists in memory, then
 * puts the new entry into a freshly read record. The record is a table from category name to
 * entry, so a write must carry the other categories along.
 */
#include "vllibrary/VLHighScoresManager.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "vllibrary/VLGameNetwork.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

namespace {
constexpr std::string_view kDefaultSettingsKey = "kHighScoresSettingsKey";
constexpr std::string_view kDescending = "kSortDescending";
constexpr std::string_view kAscending = "kSortAscending";

Value highScoreList(const std::vector<Value>& items) {
    Value list = Value::table();
    for (const auto& item : items) list.asTable()->push(item);
    return list;
}

// Anything that is not a table yields an empty vector, so callers can pass an absent list without
// checking it first.
std::vector<Value> itemsOf(const Value& list) {
    return list.isTable() ? list.asTable()->array() : std::vector<Value>{};
}
}  // namespace

HighScoresManager::HighScoresManager(engine::App& app, const Value& config)
    : app_(app), config_(config.isTable() ? VLTable::copy(config) : Value::table()) {}

std::shared_ptr<HighScoresManager> HighScoresManager::create(engine::App& app, const Value& config) {
    return std::make_shared<HighScoresManager>(app, config);
}

Value HighScoresManager::getConfigForCategory(const std::string& category) const {
    Value configured = config_.get("categories").get(Value(category));
    Value out = configured.isTable() ? VLTable::copy(configured) : Value::table();
    // Defaults fill only the fields that are nil. An explicit size of 0 therefore stays 0, and
    // both lists are cut to nothing at the next added score.
    if (out.get("size").isNil()) out.set("size", 10);
    if (out.get("sort").isNil()) out.set("sort", kDescending);
    if (out.get("initialScores").isNil()) out.set("initialScores", Value::table());
    return out;
}

// A configured filename takes precedence over settingsKey. Whatever the store answers, the caller
// gets a table, so it can look up and set categories right away.
Value HighScoresManager::readRecord() const {
    Value filename = config_.get("filename");
    Value record;
    if (filename.isString()) {
        record = app_.get<VLTableToDisk>().read(filename.asString());
    } else {
        std::string key = config_.get("settingsKey").stringOr(std::string(kDefaultSettingsKey));
        record = app_.get<VLSettingsFile>().read(key);
    }
    return record.isTable() ? record : Value::table();
}

// The choice between file and settings key must match the one in readRecord, or saved scores would
// not be found again.
void HighScoresManager::writeRecord(const Value& record) {
    Value filename = config_.get("filename");
    if (filename.isString()) {
        app_.get<VLTableToDisk>().write(record, filename.asString());
    } else {
        std::string key = config_.get("settingsKey").stringOr(std::string(kDefaultSettingsKey));
        app_.get<VLSettingsFile>().write(key, record);
    }
}

// Equal scores keep their relative order in each of the branches, which addScoreToCategory relies
// on for ties. Under the two named orders a value that is not a number counts as 0.
void HighScoresManager::sortScores(std::vector<Value>& scores, const Value& sort) const {
    if (sort.isString() && (sort.asString() == kDescending || sort.asString() == kAscending)) {
        bool descending = sort.asString() == kDescending;
        std::stable_sort(scores.begin(), scores.end(), [descending](const Value& a, const Value& b) {
            return descending ? a.numberOr(0) > b.numberOr(0) : a.numberOr(0) < b.numberOr(0);
        });
        return;
    }
    if (!sort.isFunction())
        throw Error("ERROR : VLHighScoresManager : sortScore - function expected got " +
                    std::string(sort.isString() ? "nil" : kindOf(sort)) + " instead");
    // The function must answer false for two equal scores, since std::stable_sort needs a strict
    // weak ordering.
    std::stable_sort(scores.begin(), scores.end(),
                     [&sort](const Value& a, const Value& b) { return sort(a, b).truthy(); });
}

Value HighScoresManager::newEntry(const Value& config) const {
    // The recent list keeps the initial scores in their configured order; only the best list is
    // sorted. The size limit is not applied here but when a score is added.
    std::vector<Value> initial = itemsOf(config.get("initialScores"));
    std::vector<Value> best = initial;
    sortScores(best, config.get("sort"));
    return Value::record({{"scores", highScoreList(initial)}, {"highScores", highScoreList(best)}});
}

bool HighScoresManager::mendEntry(const std::string& category, Value& entry) const {
    // The named orders compare numbers; an order of the game's own may compare records too.
    const bool recordsAllowed = getConfigForCategory(category).get("sort").isFunction();
    // Holds each distinct rejected value once, for the warning. Under a named order the list 120,
    // "abc", "abc" keeps 120 and notes 'abc' a single time.
    std::vector<std::string> dropped;
    Value mended = Value::table();
    for (const char* list : {"scores", "highScores"}) {
        std::vector<Value> kept;
        for (const auto& score : itemsOf(entry.get(list))) {
            if (score.isNumber() || (recordsAllowed && score.isTable())) kept.push_back(score);
            else if (std::string shown = score.isString() ? "'" + score.asString() + "'" : score.toString();
                     std::find(dropped.begin(), dropped.end(), shown) == dropped.end())
                dropped.push_back(std::move(shown));
        }
        mended.set(list, highScoreList(kept));
    }
    // An entry whose lists are missing counts as changed even when no value was dropped, because
    // the mended one has two real, possibly empty, lists.
    const bool listsWereLists = entry.get("scores").isTable() && entry.get("highScores").isTable();
    if (dropped.empty() && listsWereLists) return false;
    std::string shown;
    for (const auto& d : dropped) shown += (shown.empty() ? "" : ", ") + d;
    app_.console().print("WARNING : VLHighScoresManager : getInfoForCategory - the saved scores of '" + category +
                         "' held " + (dropped.empty() ? std::string("no lists") : "what is no score (" + shown + ")") +
                         "; dropped");
    // The result is a new table holding just the two lists. The stored record still has the old
    // one until the caller sets the entry again.
    entry = mended;
    return true;
}

Value HighScoresManager::getInfoForCategory(const std::string& category) {
    Value record = readRecord();
    Value entry = record.get(Value(category));
    if (entry.isTable()) {
        // Mended once, and stored mended, so the warning is not said again.
        if (mendEntry(category, entry)) {
            record.set(Value(category), entry);
            writeRecord(record);
        }
        return entry;
    }
    entry = newEntry(getConfigForCategory(category));
    record.set(Value(category), entry);
    writeRecord(record);
    return entry;
}

std::vector<Value> HighScoresManager::getScoresForCategory(const std::string& category) {
    return itemsOf(getInfoForCategory(category).get("scores"));
}

std::vector<Value> HighScoresManager::getHighScoresForCategory(const std::string& category) {
    return itemsOf(getInfoForCategory(category).get("highScores"));
}

// With a table such as {id = "top", key = "points"} and the score {points = 50}, 50 is posted to
// "top". With a plain id the score itself must be a number, otherwise the post carries no value.
void HighScoresManager::postToLeaderboard(const Value& leaderboard, const Value& score) {
    if (leaderboard.isNil()) return;
    Value id = leaderboard, value = score;
    if (leaderboard.isTable()) {
        id = leaderboard.get("id");
        value = score.get(leaderboard.get("key"));
    }
    // The platform's game network; where it has none every post is dropped there.
    app_.get<VLGameNetwork>().postHighScore(id.isNil() ? std::nullopt : std::optional<std::string>(id.toString()),
                                            value.isNumber() ? std::optional<double>(value.asNumber()) : std::nullopt);
}

void HighScoresManager::addScoreToCategory(const std::string& category, const Value& score) {
    Value config = getConfigForCategory(category);
    Value entry = getInfoForCategory(category);
    postToLeaderboard(config.get("leaderboard"), score);
    // A size that is no number counts as 10, and a negative one is raised to 0 before the cast,
    // since converting a negative double to an unsigned type is undefined. A size of 2.9 becomes
    // 2.
    auto size = static_cast<std::size_t>(std::max(0.0, config.get("size").numberOr(10)));

    std::vector<Value> scores = itemsOf(entry.get("scores"));
    // Newest first, so the cut removes the oldest: with size 3, adding 40 to 30, 20, 10 leaves 40,
    // 30, 20.
    scores.insert(scores.begin(), score);
    if (scores.size() > size) scores.resize(size);

    std::vector<Value> best = itemsOf(entry.get("highScores"));
    // Appended before the stable sort, so a new score stands behind older equal ones. With size 3
    // in descending order, adding 50 to 90, 70, 50 puts the new 50 fourth, and it is the one cut.
    best.push_back(score);
    sortScores(best, config.get("sort"));
    if (best.size() > size) best.resize(size);

    // Read again because getInfoForCategory may have just stored a new or mended entry. Only this
    // category is replaced; the others go back as read.
    Value record = readRecord();
    record.set(Value(category), Value::record({{"scores", highScoreList(scores)}, {"highScores", highScoreList(best)}}));
    writeRecord(record);
}

void HighScoresManager::resetCategory(const std::string& category) {
    // Does not go through getInfoForCategory, so a damaged old entry is replaced without being
    // mended or warned about.
    Value record = readRecord();
    record.set(Value(category), newEntry(getConfigForCategory(category)));
    writeRecord(record);
}

void HighScoresManager::bind(Binder<HighScoresManager>& b) {
    using M = HighScoresManager;
    b.name("VLHighScoresManager")
        .method("getConfigForCategory", &M::getConfigForCategory)
        .method("getInfoForCategory", &M::getInfoForCategory)
        .method("getScoresForCategory", &M::getScoresForCategory)
        .method("getHighScoresForCategory", &M::getHighScoresForCategory)
        .method("addScoreToCategory", &M::addScoreToCategory)
        .method("resetCategory", &M::resetCategory);
}

void HighScoresManagerModule::bind(Binder<HighScoresManagerModule>& b) {
    b.name("VLHighScoresManager").function("new", [](engine::App& app, const Value& config) {
        return HighScoresManager::create(app, config);
    });
}

VL_REGISTER_MODULE(modules::VLHighScoresManager, moduleValue<HighScoresManagerModule>);

}  // namespace vl
