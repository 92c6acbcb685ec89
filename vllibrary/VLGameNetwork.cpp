/*
 * Connects game code to the engine's network service through a set of records kept in the
 * settings. The constructor runs init, which loads the configuration, completes the stored records
 * and then starts the network that fits the current store. A successful start or login leads to
 * synchronise, which sends every unlocked record back through unlockAchievement. The value chosen
 * in network_ during init decides which id field later calls read. Answers arrive through
 * callbacks, so the records are read from the settings again in each operation instead of being
 * held as a member.
 */
#include "vllibrary/VLGameNetwork.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/platform/Backends.hpp"
#include "vllibrary/VLConfigSelectorByStore.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace vl {

namespace {
// Gives callers a value on which asTable() can be used without a check: a missing or malformed
// setting or configuration section becomes an empty table.
Value tableOr(const Value& v) { return v.isTable() ? v : Value::table(); }
// Missing, non-string and empty fields all come back as nil, so callers need one isString() test
// to know whether an id can be used.
Value textField(const Value& record, const char* field) {
    const Value v = record.get(field);
    return v.isString() && !v.asString().empty() ? v : Value();
}
}  // namespace

VLGameNetwork::VLGameNetwork(engine::App& app) : ModuleObject(app) { init(); }

bool VLGameNetwork::failed(const Value& answer) {
    return answer.get("isError").truthy() || answer.get("errorCode").truthy();
}

// The single gate for the network. The operations below call it first and leave when it gives
// nullptr, so the simulator flag turns them off even where the engine does offer a network.
engine::GameNetwork* VLGameNetwork::service() const {
    if (platformFlag(app(), "simulator")) return nullptr;
    return engine::gameNetwork(app());
}

Value VLGameNetwork::stored() const { return tableOr(app().get<VLSettingsFile>().read(kAchievementsKey)); }

void VLGameNetwork::init() {
    engine::GameNetwork* net = service();
    // Without a service started_ stays false, so a later init may still do the work. Once started,
    // further calls return here and neither reread the configuration nor start the network twice.
    if (!net || started_) return;
    started_ = true;
    const Value config = require(app(), configModule(app(), modules::VLConfig::VLGameNetworkConfig));
    boards_ = tableOr(config.get("leaderboards"));
    achievements_ = tableOr(config.get("achievements"));

    Value records = stored();
    // Walks the configured ids, not the stored ones: a record whose id has left the configuration
    // stays in the settings untouched. A new record is put into the table before it is filled, as
    // both names refer to the same table.
    for (const auto& [id, configured] : achievements_.asTable()->entries()) {
        Value record = records.get(id);
        if (!record.isTable()) {
            record = Value::table();
            records.set(id, record);
        }
        // Just nil fields are filled. With "a" stored as gamecenterID and "b" now configured, the
        // record keeps "a", while a gpgsID it lacked is taken from the configuration.
        for (const char* field : {"gamecenterID", "gpgsID"})
            if (record.get(field).isNil()) record.set(field, configured.get(field));
    }
    // Saved before the network starts, because synchronise and unlockAchievement read the ids from
    // the settings and not from achievements_.
    app().get<VLSettingsFile>().write(kAchievementsKey, records);

    // The store is optional. An empty one equals neither name below, so network_ stays None and no
    // network is started.
    const auto& store = app().get<VLConfigSelectorByStore>().getCurrentStore();
    if (store == std::optional<std::string>("apple")) {
        network_ = Network::GameCenter;
        engine::BackendListener listener([this](const Value& answer) {
            if (!failed(answer)) synchronise();
        });
        // init runs inside the constructor, where weak_from_this() is still empty, so this
        // listener cannot be tied to the object the way login does it. Its connection is kept in
        // init_ instead, and is stored before the request that may answer.
        init_ = listener.connection();
        net->init("gamecenter", listener);
    } else if (store == std::optional<std::string>("google")) {
        network_ = Network::PlayGames;
        engine::BackendListener listener([this](const Value&) { login(); });
        init_ = listener.connection();
        net->init("google", listener);
    }
}

void VLGameNetwork::login(Callback callback) {
    engine::GameNetwork* net = service();
    if (!net) return;
    // The weak pointer goes with the lambda because the lambda uses a bare this and the answer may
    // come after the module is gone. Synchronising comes before the caller's callback, which is
    // also called with a failed answer.
    net->login(true, {weak_from_this(), [this, callback](const Value& answer) {
                          if (!failed(answer)) synchronise();
                          if (callback) callback(answer);
                      }});
}

void VLGameNetwork::logout(Callback callback) {
    engine::GameNetwork* net = service();
    if (!net) return;
    net->logout();
    // The callback runs from a timer, so it is not called before logout has returned. It gets an
    // empty table, and without a callback no timer is started.
    if (callback)
        app().runtime().startTimer(1, weak_from_this(), [callback](const engine::TimerEvent&) { callback(Value::table()); });
}

// An empty result means there is no service, which differs from false, the answer of a service
// that is not connected.
std::optional<bool> VLGameNetwork::isConnected() {
    engine::GameNetwork* net = service();
    if (!net) return std::nullopt;
    return net->isConnected();
}

void VLGameNetwork::showLeaderboard(const std::optional<std::string>& boardID) {
    engine::GameNetwork* net = service();
    if (!net) return;
    // A missing key, an unknown board and a board without a usable id all end as nil here, and so
    // lead to the plain view instead of an error.
    const Value gamecenterID = boardID ? textField(boards_.get(*boardID), "gamecenterID") : Value();
    if (network_ == Network::GameCenter && gamecenterID.isString())
        net->showLeaderboards(gamecenterID.asString(), std::string("Week"));
    else
        net->showLeaderboards();
}

// The order of the checks matters to callers: without a service nothing is printed or raised, and
// a missing score is reported before the board key is looked at, so a nil score with an unknown
// board prints but does not throw.
void VLGameNetwork::postHighScore(const std::optional<std::string>& boardID, std::optional<double> score) {
    engine::GameNetwork* net = service();
    if (!net) return;
    if (!score) {
        app().console().print("WARNING : VLGameNetwork : trying to post nil score to Game Center");
        return;
    }
    if (!boardID) throw Error("ERROR : VLGameNetwork : postHighScore - boardID cannot be nil");
    const Value board = boards_.get(*boardID);
    if (!board.isTable()) throw Error("ERROR : VLGameNetwork : postHighScore - No leaderboard was found with boardID " + *boardID);
    if (network_ == Network::GameCenter) {
        if (const Value id = textField(board, "gamecenterID"); id.isString()) net->setHighScore(id.asString(), *score);
    } else if (network_ == Network::PlayGames) {
        // The factor applies to this network alone. A score of 12.5 with multiplier 100 is posted
        // as 1250; without a multiplier it is posted as 12.5.
        if (const Value id = textField(board, "gpgsID"); id.isString())
            net->setHighScore(id.asString(), *score * board.get("multiplier").numberOr(1));
    }
}

void VLGameNetwork::showAchievements() {
    if (engine::GameNetwork* net = service()) net->showAchievements();
}

// Serves both a fresh unlock from the game and the repeats from synchronise. The unlocked and sent
// flags are tested separately, so a record already unlocked but not acknowledged still causes a
// request.
void VLGameNetwork::unlockAchievement(const std::string& id, Callback extraCallback, bool showBanner) {
    engine::GameNetwork* net = service();
    if (!net) return;
    auto& settings = app().get<VLSettingsFile>();
    Value records = stored();
    Value record = records.get(id);
    if (!record.isTable()) return;
    record.set("showBanner", showBanner);
    if (!record.get("unlocked").truthy()) {
        record.set("unlocked", true);
        // Saved before the request is made, so the unlock is kept even when no answer ever comes.
        settings.write(kAchievementsKey, records);
    }
    if (!record.get("sent").truthy()) {
        const char* field = network_ == Network::GameCenter  ? "gamecenterID"
                            : network_ == Network::PlayGames ? "gpgsID"
                                                             : nullptr;
        // The id comes from the stored record. With no network chosen, or no id for the chosen
        // one, no request is made and the record stays unsent.
        const Value networkId = field ? textField(record, field) : Value();
        if (networkId.isString())
            net->unlockAchievement(networkId.asString(), 100, showBanner,
                                   {weak_from_this(), [this, id, extraCallback](const Value& answer) {
                                        // An error is no acknowledgement: the unlock stays unsent and
                                        // goes out again at the next synchronisation.
                                        if (failed(answer)) return;
                                        Value r = stored().get(id);
                                        if (r.isTable()) r.set("sent", true);
                                        if (extraCallback) extraCallback(answer);
                                    }});
    }
    // Runs without waiting for the answer and also saves the banner choice of an achievement that
    // was unlocked before.
    settings.write(kAchievementsKey, records);
}

// Three outcomes: empty without a service or for an unknown id, false for a known locked
// achievement, true for an unlocked one.
std::optional<bool> VLGameNetwork::isAchievementUnlocked(const std::string& id) const {
    if (!service()) return std::nullopt;
    const Value record = stored().get(id);
    if (!record.isTable()) return std::nullopt;
    return record.get("unlocked").truthy();
}

void VLGameNetwork::resetAchievements() {
    engine::GameNetwork* net = service();
    if (!net || network_ != Network::GameCenter) return;
    auto& settings = app().get<VLSettingsFile>();
    Value records = stored();
    // The sent flags are cleared before the request and the unlocked flags after its success. If
    // the reset fails, the records are unlocked and unsent, so the next synchronisation reports
    // them again.
    for (const auto& [id, record] : records.asTable()->entries())
        if (record.isTable()) record.set("sent", false);
    settings.write(kAchievementsKey, records);
    net->resetAchievements({weak_from_this(), [this](const Value& answer) {
                                if (failed(answer)) return;
                                Value all = stored();
                                for (const auto& [id, record] : all.asTable()->entries())
                                    if (record.isTable()) record.set("unlocked", false);
                                app().get<VLSettingsFile>().write(kAchievementsKey, all);
                            }});
}

// Passes each record's own banner choice back in, because unlockAchievement overwrites the stored
// one with its argument.
void VLGameNetwork::synchronise() {
    const Value records = stored();
    for (const auto& [id, record] : records.asTable()->entries())
        if (record.isTable() && record.get("unlocked").truthy() && id.isString())
            unlockAchievement(id.asString(), {}, record.get("showBanner").truthy());
}

void VLGameNetwork::bind(Binder<VLGameNetwork>& b) {
    using M = VLGameNetwork;
    // Anything that is not a function becomes an empty Callback, which the operations test before
    // calling. The lambda holds the script function until the answer arrives.
    auto callbackOf = [](const Value& f) -> Callback {
        if (!f.isFunction()) return {};
        return [f](const Value& answer) { f.call({answer}); };
    };
    auto unlocked = [](const M& m, const std::string& id) { return m.isAchievementUnlocked(id); };
    auto achievements = [](const M& m) { return m.getAchievementsArray(); };
    b.name("VLGameNetwork")
        .function("init", &M::init)
        .function("login", [callbackOf](M& m, const Value& f) { m.login(callbackOf(f)); })
        .function("logout", [callbackOf](M& m, const Value& f) { m.logout(callbackOf(f)); })
        .function("isConnected", &M::isConnected)
        .function("showLeaderboard", [](M& m, std::optional<std::string> board) { m.showLeaderboard(board); })
        .function("postHighScore", &M::postHighScore)
        .function("showAchievements", &M::showAchievements)
        .function("unlockAchievement",
                  [callbackOf](M& m, const std::string& id, const Value& f, std::optional<bool> banner) {
                      m.unlockAchievement(id, callbackOf(f), banner.value_or(false));
                  })
        .function("isAchievementUnlocked", unlocked)
        .function("isAchievUnlocked", unlocked)
        .function("getAchievementsArray", achievements)
        .function("getAchievArray", achievements)
        .function("resetAchievements", &M::resetAchievements)
        .function("loadAchievements", &M::loadAchievements);
}

VL_REGISTER_MODULE(modules::VLGameNetwork, moduleValue<VLGameNetwork>);

}  // namespace vl
