#pragma once
// VLGameLevelsManager: an ordered list of game levels, which of them are locked and which one
// is current, also the global VLGameLevelsManager (set by the module VL). The state is saved at
// once after every change: in the settings store under `key` ("VLGameLevelsManager"), or, with
// `saveFilename`, as that whole logical file (table persistence). Nothing is read back after
// `new`.
//
// Saved state: {currentLevel = the 1-based position of the current level, levels = the saved
// level records by position: {locked, ...and whatever the level's initial `savedInfos` held}}.
// Kept in the settings store, the state is the very record the store holds, so any save of the
// settings writes it too. Saved records beyond the end of the list stay.
//
// Level records are the caller's own; the manager writes onto them: `locked` (the current
// lock) and, when a level is fetched, `index`, `previousIndex` (only from 2 on), `nextIndex`
// (only before the last) and `savedInfos` (its saved record). A level's lock is its saved one,
// else its configured `locked`, else false. Named levels are found by name, the later of two
// of the same name winning.
//
// `setLevel` takes a position or a level name and makes it current with no check of range or
// lock; anything that is no position (a name no level has) fails with "ERROR :
// VLGameLevelsManager : setLevel - number expected got <type> instead.". The moves go one
// position on or back, never out of the list, and into a locked level only when asked to
// unlock it.
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// The parameters of `new`; the caller's record is completed with the defaults.
struct GameLevelsParams {
    std::string key = "VLGameLevelsManager";
    std::optional<std::string> saveFilename{};
    double initialLevel = 1;
    Value levels{};  // the list of level records, in play order (none: an empty list)
    static void schema(Schema<GameLevelsParams>& s);
};

class GameLevelsManager : public Object {
public:
    // `new`: reads the saved state, completes it from the levels and writes it back.
    static std::shared_ptr<GameLevelsManager> create(engine::App& app, GameLevelsParams params = {});
    GameLevelsManager(engine::App& app, GameLevelsParams params);
    VL_BOUND(GameLevelsManager);
    std::string typeName() const override { return "VLGameLevelsManager"; }

    // Makes the position (or the named level's) current and commits; always true. Raises for
    // what is no position.
    bool setLevel(const Value& positionOrName);
    // The current level record; nil when the current position holds none.
    Value getLevel();
    // The level at a position (1-based), with its position fields and saved record; nil when none.
    Value getLevelForIndex(double position);
    Value getLevelForName(const std::string& name);
    // One position on (back); false, and nothing changes, out of the list or into a locked level
    // unless `unlock`, which unlocks it first.
    bool goToNextLevel(bool unlock = false) { return move(1, unlock); }
    bool goToPreviousLevel(bool unlock = false) { return move(-1, unlock); }
    // Locks or unlocks the level's saved record and the level record (each when it exists), then
    // commits.
    void setLevelLockedByIndex(double position, bool locked);
    // Nothing for a name no level has.
    void setLevelLockedByName(const std::string& name, bool locked);
    std::optional<double> levelIndexByName(const std::string& name) const;
    // Writes the state: the file, or the settings (which saves them).
    void commit();

    double currentLevel() const;
    const std::string& key() const { return params_.key; }
    const std::optional<std::string>& saveFilename() const { return params_.saveFilename; }
    const Value& savedInfos() const { return state_; }
    const Value& levels() const { return params_.levels; }
    const Value& names() const { return names_; }

private:
    void initWithParams();
    bool move(double step, bool unlock);
    double levelCount() const;
    Value savedRecord(double position) const;

    engine::App& app_;
    GameLevelsParams params_;
    Value state_;                      // {currentLevel, levels}
    Value names_ = Value::table();     // level name -> position
};

// The module "vllibrary.VLGameLevelsManager": `new` (parameters record) gives a manager.
class GameLevelsModule : public ModuleObject {
public:
    explicit GameLevelsModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(GameLevelsModule);
};

}  // namespace vl
