/*
 * Keeps the progress through a list of levels in script tables and saves it after each change.
 * create() builds the object and then runs initWithParams(), which must come before other use
 * because it loads state_, gives each level a saved record and indexes the names. Afterwards
 * setLevel() and setLevelLockedByIndex() alter the tables and call commit(), and move() adds range
 * and lock checks on top of those two. A lock is held both in the saved record and in the level
 * record, so the two have to be written together.
 */
#include "vllibrary/VLGameLevelsManager.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

void GameLevelsParams::schema(Schema<GameLevelsParams>& s) {
    using P = GameLevelsParams;
    s.field("key", &P::key)
        .field("saveFilename", &P::saveFilename)
        .field("initialLevel", &P::initialLevel)
        .field("levels", &P::levels)
        .completesRecord();
}

GameLevelsManager::GameLevelsManager(engine::App& app, GameLevelsParams params) : app_(app), params_(std::move(params)) {
    // Later code calls asTable() on levels without checking its type, so anything but a table
    // becomes an empty list here.
    if (!params_.levels.isTable()) params_.levels = Value::table();
}

std::shared_ptr<GameLevelsManager> GameLevelsManager::create(engine::App& app, GameLevelsParams params) {
    auto manager = std::make_shared<GameLevelsManager>(app, std::move(params));
    manager->initWithParams();
    return manager;
}

void GameLevelsManager::initWithParams() {
    state_ = params_.saveFilename ? app_.get<VLTableToDisk>().read(*params_.saveFilename)
                                  : app_.get<VLSettingsFile>().read(params_.key);
    if (!state_.isTable()) state_ = Value::table();
    // Only a missing currentLevel takes initialLevel. A position saved by an earlier run therefore
    // wins over the parameter.
    if (state_.get("currentLevel").isNil()) state_.set("currentLevel", params_.initialLevel);
    Value saved = state_.get("levels");
    if (!saved.isTable()) {
        saved = Value::table();
        // Tables are shared by reference, so linking this one into state_ now makes the records
        // added in the loop part of what commit() writes.
        state_.set("levels", saved);
    }
    const auto& list = params_.levels.asTable()->array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Value& level = list[i];
        const Value position(static_cast<double>(i + 1));
        Value record = saved.get(position);
        // A saved record wins. Without one, the level's own savedInfos table becomes the record
        // itself, not a copy, so later lock changes show in it too; with neither, an empty table
        // is used.
        if (!record.isTable()) record = level.get("savedInfos");
        if (!record.isTable()) record = Value::table();
        Value locked = record.get("locked");
        // The configured lock counts only while no boolean is saved: a level configured with
        // locked = true but saved with locked = false stays unlocked, and a level without either
        // setting gets false.
        if (!locked.isBool()) locked = Value(level.get("locked").truthy());
        record.set("locked", locked);
        if (level.isTable()) level.set("locked", locked);
        saved.set(position, record);
        // Positions are written in list order, so the names "a", "b", "a" leave "a" at 3. Levels
        // without a name can be reached by position only.
        if (Value name = level.get("name"); !name.isNil()) names_.set(name, position);
    }
    commit();
}

void GameLevelsManager::commit() {
    if (params_.saveFilename)
        app_.get<VLTableToDisk>().write(state_, *params_.saveFilename);
    else
        app_.get<VLSettingsFile>().write(params_.key, state_);
}

double GameLevelsManager::currentLevel() const { return state_.get("currentLevel").numberOr(params_.initialLevel); }

double GameLevelsManager::levelCount() const { return static_cast<double>(params_.levels.asTable()->length()); }

Value GameLevelsManager::savedRecord(double position) const { return state_.get("levels").get(Value(position)); }

bool GameLevelsManager::setLevel(const Value& positionOrName) {
    Value position = positionOrName;
    // A number is taken as a position; anything else is looked up as a name. The lookup's result
    // replaces the argument, so for an unknown name the error below reports the type of the failed
    // lookup, not that of the argument. It is thrown before state_ changes.
    if (!position.isNumber()) position = names_.get(position);
    if (!position.isNumber())
        throw Error("ERROR : VLGameLevelsManager : setLevel - number expected got " + std::string(vl::typeName(position.type())) +
                    " instead.");
    state_.set("currentLevel", position);
    commit();
    return true;
}

Value GameLevelsManager::getLevelForIndex(double position) {
    Value level = params_.levels.get(Value(position));
    if (!level.isTable()) return Value();
    level.set("index", position);
    // Both neighbours are set on each fetch, to nil at an end of the list. With three levels,
    // position 1 gets nil and 2, and position 3 gets 2 and nil.
    level.set("previousIndex", position - 1 >= 1 ? Value(position - 1) : Value());
    level.set("nextIndex", position + 1 <= levelCount() ? Value(position + 1) : Value());
    if (Value saved = savedRecord(position); saved.isTable()) {
        level.set("locked", saved.get("locked"));
        level.set("savedInfos", saved);
    }
    return level;
}

Value GameLevelsManager::getLevel() { return getLevelForIndex(currentLevel()); }

std::optional<double> GameLevelsManager::levelIndexByName(const std::string& name) const {
    Value position = names_.get(Value(name));
    if (!position.isNumber()) return std::nullopt;
    return position.asNumber();
}

Value GameLevelsManager::getLevelForName(const std::string& name) {
    auto position = levelIndexByName(name);
    return position ? getLevelForIndex(*position) : Value();
}

bool GameLevelsManager::move(double step, bool unlock) {
    const double target = currentLevel() + step;
    // Stated as a negated range test so that a NaN target is refused as well. With three levels, a
    // step of 1 from position 3 gives 4 and returns false before anything is changed.
    if (!(target >= 1 && target <= levelCount())) return false;
    if (savedRecord(target).get("locked").truthy()) {
        if (!unlock) return false;
        // This commits by itself and setLevel() commits again, so a move that unlocks its target
        // saves twice.
        setLevelLockedByIndex(target, false);
    }
    return setLevel(Value(target));
}

void GameLevelsManager::setLevelLockedByIndex(double position, bool locked) {
    // The local value refers to the same table that state_ holds, so setting the field here
    // changes what commit() saves.
    if (Value saved = savedRecord(position); saved.isTable()) saved.set("locked", locked);
    if (Value level = params_.levels.get(Value(position)); level.isTable()) level.set("locked", locked);
    commit();
}

void GameLevelsManager::setLevelLockedByName(const std::string& name, bool locked) {
    if (auto position = levelIndexByName(name)) setLevelLockedByIndex(*position, locked);
}

void GameLevelsManager::bind(Binder<GameLevelsManager>& b) {
    using M = GameLevelsManager;
    // The two moves are bound through lambdas because a member pointer does not carry its C++
    // default argument; a script call without unlock thus passes false.
    b.name("VLGameLevelsManager")
        .method("setLevel", &M::setLevel)
        .method("getLevel", &M::getLevel)
        .method("getLevelForIndex", &M::getLevelForIndex)
        .method("getLevelForName", &M::getLevelForName)
        .method("goToNextLevel", [](M& m, std::optional<bool> unlock) { return m.goToNextLevel(unlock.value_or(false)); })
        .method("goToPreviousLevel",
                [](M& m, std::optional<bool> unlock) { return m.goToPreviousLevel(unlock.value_or(false)); })
        .method("setLevelLockedByIndex", &M::setLevelLockedByIndex)
        .method("setLevelLockedByName", &M::setLevelLockedByName)
        .method("levelIndexByName", &M::levelIndexByName)
        .method("commit", &M::commit)
        .property("key", &M::key)
        .property("saveFilename", &M::saveFilename)
        .property("savedInfos", &M::savedInfos)
        .property("levels", &M::levels)
        .property("names", &M::names);
}

void GameLevelsModule::bind(Binder<GameLevelsModule>& b) {
    b.name("VLGameLevelsManager").function("new", &GameLevelsManager::create);
}

VL_REGISTER_MODULE(modules::VLGameLevelsManager, moduleValue<GameLevelsModule>);

}  // namespace vl
