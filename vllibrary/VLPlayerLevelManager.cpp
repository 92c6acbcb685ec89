/*
 * Keeps a player's level and experience in a saved record, raises the level as experience reaches
 * its thresholds, and dispatches events as gains are taken. create loads the record by key or
 * makes a new one; increaseExperience feeds setCurrentExperience, which loops through
 * increaseLevel until the total fits the current level. Thresholds are computed on demand from the
 * chosen progression and stored in the record under the level's number as text. The operations
 * work on info_, which must be a table by the time they are called.
 */
#include "vllibrary/VLPlayerLevelManager.hpp"

#include <cmath>
#include <cstdlib>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace vl {

namespace {
constexpr std::string_view kLevelModule = "VLPlayerLevelManager";

bool isWhole(double n) { return std::isfinite(n) && n == std::floor(n); }

// A stored key ("12") as a level; nothing for a key that is no whole number.
std::optional<double> levelOfKey(const Value& key) {
    if (!key.isString()) return std::nullopt;
    const std::string& text = key.asString();
    char* end = nullptr;
    const double n = std::strtod(text.c_str(), &end);
    // An empty text converts to 0 with nothing left over, so it needs its own test; a key such as
    // 12x stops at the x and is refused.
    if (text.empty() || *end != '\0' || !isWhole(n)) return std::nullopt;
    return n;
}

Value optionalNumber(const std::optional<double>& n) { return n ? Value(*n) : Value(); }
}  // namespace

Value PlayerLevelEvent::toValue() const {
    Value e = info.isTable() ? info : Value::table();
    e.set("name", Value(kName));
    e.set("phase", Value(kPhases.name(phase)));
    e.set("target", Value(target));
    e.set("currentLevel", currentLevel);
    e.set("currentExperience", currentExperience);
    e.set("experienceToLevelUp", optionalNumber(experienceToLevelUp));
    e.set("currentExperienceDelta", currentExperienceDelta);
    e.set("experienceDeltaToLevelUp", experienceDeltaToLevelUp);
    if (phase == PlayerLevelPhase::ExperienceIncrease) e.set("increasedExperience", optionalNumber(increasedExperience));
    return e;
}

// A missing level or experience becomes 0, while the two optional numbers stay empty. The whole
// record is kept as info, so toValue gives its other fields back.
PlayerLevelEvent PlayerLevelEvent::fromValue(const Value& r) {
    auto number = [&r](const char* field) -> std::optional<double> {
        Value v = r.get(field);
        return v.isNumber() ? std::optional<double>(v.asNumber()) : std::nullopt;
    };
    return {kPhases.from(r.get("phase"), PlayerLevelPhase::ExperienceIncrease),
            r.get("target").asObjectOf<PlayerLevelManager>(),
            r.get("currentLevel").numberOr(0),
            r.get("currentExperience").numberOr(0),
            number("experienceToLevelUp"),
            r.get("currentExperienceDelta").numberOr(0),
            r.get("experienceDeltaToLevelUp").numberOr(0),
            number("increasedExperience"),
            r};
}

void ProgressionStepParams::schema(Schema<ProgressionStepParams>& s) {
    using P = ProgressionStepParams;
    s.field("base", &P::base).field("ceiling", &P::ceiling).field("progressionTable", &P::progressionTable).completesRecord();
}

void ExperienceProgression::schema(Schema<ExperienceProgression>& s) {
    s.field("type", &ExperienceProgression::type).field("params", &ExperienceProgression::params).completesRecord();
}

void PlayerLevelParams::schema(Schema<PlayerLevelParams>& s) {
    using P = PlayerLevelParams;
    s.field("key", &P::key)
        .field("initialLevel", &P::initialLevel)
        .field("minLevel", &P::minLevel)
        .field("maxLevel", &P::maxLevel)
        .field("initialExperience", &P::initialExperience)
        .field("initialExperienceToLevelUp", &P::initialExperienceToLevelUp)
        .field("experienceProgression", &P::experienceProgression)
        .completesRecord();
}

PlayerLevelManager::PlayerLevelManager(engine::App& app, PlayerLevelParams params) : app_(app), params_(std::move(params)) {}

std::shared_ptr<PlayerLevelManager> PlayerLevelManager::create(engine::App& app, PlayerLevelParams params) {
    const std::string& type = params.experienceProgression.type;
    if (type != kGeometricProgression && type != kLinearProgression && type != kConstantProgression &&
        type != kTabledProgression)
        throw Error("ERROR : VLPlayerLevelManager : new - unknown progression type '" + type + "'");
    // Written as a negated comparison so that NaN is refused too. The first span must be positive
    // because later spans are derived from it.
    if (!(params.initialExperienceToLevelUp > params.initialExperience))
        throw Error("ERROR : VLPlayerLevelManager : new - initialExperienceToLevelUp (" +
                    formatNumber(params.initialExperienceToLevelUp) + ") must be above initialExperience (" +
                    formatNumber(params.initialExperience) + ")");
    auto manager = std::make_shared<PlayerLevelManager>(app, std::move(params));
    auto& settings = app.get<VLSettingsFile>();
    manager->info_ = settings.read(manager->params_.key);
    if (!manager->info_.isTable()) {
        manager->info_ = manager->newRecord();
        manager->write();
    }
    // The parameters given now replace those kept in a saved record, while its level, experience
    // and stored thresholds stay as they were.
    manager->copyParams(manager->info_);
    return manager;
}

const Value& PlayerLevelManager::info(std::string_view method) const {
    if (!info_.isTable())
        throw Error("ERROR : VLPlayerLevelManager : " + std::string(method) + " - Player level manager has no info on player");
    return info_;
}

double PlayerLevelManager::number(std::string_view method, std::string_view field) {
    return info(method).get(Value(field)).numberOr(0);
}

// On a reset the initial values come from the current record, with the parameters as fallback;
// with no record yet, the parameters alone decide. Starting at level 1 with 0 experience and 100
// to level up, the thresholds are 0 for level 1 and 100 for level 2. That pair is what
// computeThreshold first builds on.
Value PlayerLevelManager::newRecord() const {
    const Value& old = info_;
    auto from = [&old](const char* field, double fallback) { return old.isTable() ? old.get(field).numberOr(fallback) : fallback; };
    const double level = from("initialLevel", params_.initialLevel);
    const double experience = from("initialExperience", params_.initialExperience);
    const double toLevelUp = from("initialExperienceToLevelUp", params_.initialExperienceToLevelUp);
    Value thresholds = Value::table();
    thresholds.set(Value(formatNumber(level)), experience);
    thresholds.set(Value(formatNumber(level + 1)), toLevelUp);
    return Value::record({{"currentLevel", level},
                          {"currentExperience", experience},
                          {"currentExperienceDelta", 0},
                          {"experienceDeltaToLevelUp", toLevelUp - experience},
                          {"experienceForLevel", thresholds}});
}

void PlayerLevelManager::copyParams(const Value& record) const {
    record.set("initialLevel", params_.initialLevel);
    record.set("minLevel", params_.minLevel);
    record.set("maxLevel", optionalNumber(params_.maxLevel));
    record.set("initialExperience", params_.initialExperience);
    record.set("initialExperienceToLevelUp", params_.initialExperienceToLevelUp);
    record.set("experienceProgression", toValue(params_.experienceProgression));
}

void PlayerLevelManager::write() {
    // Inside a gain the store holds every step at once, and the file is saved when the gain ends.
    app_.get<VLSettingsFile>().write(params_.key, info_, gaining_);
    // Set during a gain so that its end knows a save is still owed, and cleared by a write outside
    // one.
    unsaved_ = gaining_;
}

double PlayerLevelManager::getLevel() { return number("getLevel", "currentLevel"); }

// A missing or out-of-range level is ignored, not clamped. Only currentLevel changes: experience
// and the two deltas stay, so increaseLevel sets those itself.
void PlayerLevelManager::setLevel(std::optional<double> level) {
    info("setLevel");
    if (!level || (params_.maxLevel && *level > *params_.maxLevel) || *level < params_.minLevel) return;
    setNumber("currentLevel", *level);
    write();
}

// ---- thresholds ----

std::map<double, double> PlayerLevelManager::storedThresholds() const {
    // Keyed by number, level 2 sorts before level 10, which as text would be the other way round;
    // the searches for pairs rely on this order.
    std::map<double, double> known;
    Value map = info_.get("experienceForLevel");
    if (!map.isTable()) return known;
    for (const auto& [key, threshold] : map.asTable()->entries())
        if (auto level = levelOfKey(key); level && threshold.isNumber()) known[*level] = threshold.asNumber();
    return known;
}

// A span is the experience between the threshold of the level below and that of this level.
// Geometric with base 2 and a ceiling of 500 turns a previous 200 into 400 and then 500, not 800.
// The ceiling does not apply to constant or tabled spans.
double PlayerLevelManager::span(double level, double previousSpan) const {
    const ProgressionStepParams& p = params_.experienceProgression.params;
    const std::string& type = params_.experienceProgression.type;
    auto capped = [&p](double s) { return p.ceiling ? std::min(*p.ceiling, s) : s; };
    if (type == kGeometricProgression) return capped(previousSpan * p.base);
    if (type == kLinearProgression) return capped(previousSpan + p.base);
    if (type == kConstantProgression) return p.base;
    Value entry = p.progressionTable.isTable() ? p.progressionTable.get(Value(level)) : Value();
    return entry.isNumber() ? entry.asNumber() : previousSpan;
}

double PlayerLevelManager::nextThreshold(double level, double below, double previousSpan) const {
    double s = span(level, previousSpan);
    if (!(s > 0)) {
        app_.console().print("WARNING : VLPlayerLevelManager : getExperienceForLevel - the progression gives level " +
                             formatNumber(level) + " a span of " + formatNumber(s) +
                             "; it keeps the span of the level below (" + formatNumber(previousSpan) + ")");
        s = previousSpan;
    }
    const double threshold = below + s;
    // A span can vanish in rounding: 1e17 + 1 is still 1e17 in a double. Taking the next
    // representable value keeps finite thresholds strictly rising, so the spans derived from them
    // stay positive.
    return threshold > below ? threshold : std::nextafter(below, HUGE_VAL);
}

// Gives the threshold and, only after a walk, that of the level just below. It tries the stored
// value, the two levels below, a walk up from the highest stored pair beneath, and last a straight
// line from the lowest pair. Nothing is stored here; a level that is not whole has no threshold.
std::optional<std::pair<double, std::optional<double>>> PlayerLevelManager::computeThreshold(double level) const {
    if (!isWhole(level)) return std::nullopt;
    // The level-by-level road: the two levels below are stored.
    const Value map = info_.get("experienceForLevel");
    if (Value stored = map.get(Value(formatNumber(level))); stored.isNumber())
        return std::pair{stored.asNumber(), std::optional<double>()};
    const Value below = map.get(Value(formatNumber(level - 1))), belowTwo = map.get(Value(formatNumber(level - 2)));
    if (below.isNumber() && belowTwo.isNumber())
        return std::pair{nextThreshold(level, below.asNumber(), below.asNumber() - belowTwo.asNumber()),
                         std::optional<double>()};
    const std::map<double, double> known = storedThresholds();
    // The highest pair of consecutive stored levels below: walk up from it.
    for (auto it = known.lower_bound(level); it != known.begin();) {
        --it;
        // A lone stored level gives no span, so the search goes on down to one whose lower
        // neighbour is stored too.
        auto lower = known.find(it->first - 1);
        if (lower == known.end()) continue;
        if (level - it->first > kMaxThresholdWalk) {
            app_.console().print("WARNING : VLPlayerLevelManager : getExperienceForLevel - level " + formatNumber(level) +
                                 " is too far above the thresholds known to compute its own");
            return std::nullopt;
        }
        double below = it->second, belowTwo = lower->second;
        // With levels 1 and 2 at 0 and 100 and geometric base 2, asking for level 4 gives 100 +
        // 200 = 300 for level 3, then 300 + 400 = 700; the result is 700 with 300 below it.
        for (double n = it->first + 1; n <= level; ++n) {
            const double t = nextThreshold(n, below, below - belowTwo);
            belowTwo = below;
            below = t;
        }
        return std::pair{below, std::optional<double>(belowTwo)};
    }
    // Below every pair: the lowest pair's span repeats downward.
    double lowest = params_.initialLevel, low = params_.initialExperience, high = params_.initialExperienceToLevelUp;
    // Ascending order makes the first pair found the lowest; without one, the initial parameters
    // serve. If the pair is level 5 at 0 and level 6 at 100, level 3 gives 0 - 2 * 100 = -200.
    for (const auto& [l, t] : known)
        if (auto next = known.find(l + 1); next != known.end()) {
            lowest = l, low = t, high = next->second;
            break;
        }
    return std::pair{low - (lowest - level) * (high - low), std::optional<double>()};
}

// Computes without storing or saving, unlike getExperienceForLevel. The second argument has no
// effect.
std::optional<double> PlayerLevelManager::calculateExperienceForLevel(double level, std::optional<double>) {
    info("calculateExperienceForLevel");
    auto computed = computeThreshold(level);
    if (!computed) return std::nullopt;
    return computed->first;
}

// Computes only when the level is not in the record yet, and stores what it finds. Such a miss
// writes the record, even when the call comes from a plain query such as getExperienceToLevelUp.
std::optional<double> PlayerLevelManager::getExperienceForLevel(std::optional<double> level, std::optional<double>) {
    const Value& record = info("getExperienceForLevel");
    if (!level) return std::nullopt;
    Value map = record.get("experienceForLevel");
    if (!map.isTable()) {
        map = Value::table();
        record.set("experienceForLevel", map);
    }
    if (Value stored = map.get(Value(formatNumber(*level))); stored.isNumber()) return stored.asNumber();
    auto computed = computeThreshold(*level);
    if (!computed) return std::nullopt;
    const auto [threshold, below] = *computed;
    if (std::isfinite(threshold)) map.set(Value(formatNumber(*level)), threshold);
    // The walk's last pair, so that the next level's walk starts there.
    if (below && std::isfinite(*below) && map.get(Value(formatNumber(*level - 1))).isNil())
        map.set(Value(formatNumber(*level - 1)), *below);
    write();
    return threshold;
}

std::optional<double> PlayerLevelManager::getExperienceToLevelUp() {
    const double level = number("getExperienceToLevelUp", "currentLevel");
    return getExperienceForLevel(level + 1, level);
}

double PlayerLevelManager::getExperienceDeltaToLevelUp() {
    return number("getExperienceDeltaToLevelUp", "experienceDeltaToLevelUp");
}

double PlayerLevelManager::getCurrentExperience() { return number("getCurrentExperience", "currentExperience"); }

double PlayerLevelManager::getExperienceDelta() { return number("getCurrentExperienceDelta", "currentExperienceDelta"); }

bool PlayerLevelManager::isMaxed() {
    const double level = number("isMaxed", "currentLevel");
    return params_.maxLevel && level >= *params_.maxLevel;
}

// ---- gains ----

void PlayerLevelManager::increaseLevel() {
    const double next = number("increaseLevel", "currentLevel") + 1;
    if ((params_.maxLevel && next > *params_.maxLevel) || next < params_.minLevel) return;
    // Both thresholds are found before anything changes, so a missing one leaves the player's
    // state as it was. The level must still be the old one here, because getExperienceToLevelUp
    // works from currentLevel.
    const auto reached = getExperienceToLevelUp();
    const auto following = getExperienceForLevel(next + 1, next);
    if (!reached || !following) return;
    // Experience is set to the threshold exactly, and any excess is left to setCurrentExperience.
    // Rising to level 2 with thresholds 100 and 300 gives experience 100, delta 0 and 200 to the
    // next level.
    setNumber("currentExperience", *reached);
    setNumber("currentExperienceDelta", 0);
    setNumber("experienceDeltaToLevelUp", *following - *reached);
    setLevel(next);
    write();
    dispatchLevelUpEvent();
}

// Takes a new total, not a gain; experienceDelta is only what the event reports. A total below the
// current one is accepted and lowers the experience without lowering the level.
void PlayerLevelManager::setCurrentExperience(std::optional<double> experience, std::optional<double> experienceDelta) {
    info("setCurrentExperience");
    if (!experience) return;
    // Holds back the file save until the outermost call ends, on every return path. outer is
    // initialised before the constructor body sets gaining_, so a nested call sees the flag
    // already set and leaves the final write to the first.
    struct Gain {
        PlayerLevelManager& m;
        bool outer = !m.gaining_;
        explicit Gain(PlayerLevelManager& manager) : m(manager) { m.gaining_ = true; }
        ~Gain() {
            if (!outer) return;
            m.gaining_ = false;
            if (m.unsaved_) m.write();
        }
    } gain_(*this);
    double total = *experience;
    std::optional<double> gain = experienceDelta;
    // Take thresholds 100, 300 and 700, level 1 and a total of 350: the first round reaches level
    // 2 with 250 over, the second level 3 with 50 over, and the third stores 350 and reports a
    // gain of 50.
    for (int levelUps = 0;; ++levelUps) {
        const auto threshold = getExperienceToLevelUp();
        if (threshold && total >= *threshold) {
            const double level = getLevel();
            const double next = level + 1;
            const bool canRise = levelUps < kMaxLevelUpsPerGain && !(params_.maxLevel && next > *params_.maxLevel) &&
                                 !(next < params_.minLevel);
            if (canRise) increaseLevel();
            // Comparing levels catches both a refused rise and an increaseLevel that found no
            // threshold. Level-ups of earlier rounds stay: with a maxLevel of 2 in the same
            // example, the player ends at level 2 with 100 and the other 250 is dropped.
            if (getLevel() == level) {
                // The threshold cannot be passed: the gain is not taken.
                dispatchExperienceChangedEvent(0.0);
                return;
            }
            // The excess goes on into the new level.
            const double excess = total - *threshold;
            gain = excess;
            total = getCurrentExperience() + excess;
            continue;
        }
        const double old = getCurrentExperience();
        // The delta counts experience gained within the level. experienceDeltaToLevelUp is left
        // alone: it is the width of the level, not the amount still missing.
        setNumber("currentExperienceDelta", getExperienceDelta() + (total - old));
        setNumber("currentExperience", total);
        write();
        dispatchExperienceChangedEvent(gain);
        return;
    }
}

void PlayerLevelManager::increaseExperience(std::optional<double> gain) {
    info("increaseExperience");
    if (!gain || *gain < 0) return;
    setCurrentExperience(getCurrentExperience() + *gain, gain);
}

Value PlayerLevelManager::reset() {
    Value old = info_;
    // Made while info_ is still the old record, which supplies the initial values. No event is
    // dispatched for a reset.
    Value record = newRecord();
    copyParams(record);
    info_ = record;
    write();
    return old;
}

void PlayerLevelManager::dispatchLevelManagerEvent(PlayerLevelPhase phase, const Value& eventInfo,
                                                   std::optional<double> increasedExperience) {
    PlayerLevelEvent event{phase,
                           std::static_pointer_cast<PlayerLevelManager>(shared_from_this()),
                           getLevel(),
                           getCurrentExperience(),
                           getExperienceToLevelUp(),
                           getExperienceDelta(),
                           getExperienceDeltaToLevelUp(),
                           increasedExperience,
                           eventInfo};
    app_.runtime().dispatchEvent(std::move(event));
}

void PlayerLevelManager::bind(Binder<PlayerLevelManager>& b) {
    using M = PlayerLevelManager;
    b.name(std::string(kLevelModule))
        .method("getLevel", &M::getLevel)
        .method("setLevel", &M::setLevel)
        .method("increaseLevel", &M::increaseLevel)
        .method("calculateExperienceForLevel", &M::calculateExperienceForLevel)
        .method("getExperienceForLevel", &M::getExperienceForLevel)
        .method("getExperienceToLevelUp", &M::getExperienceToLevelUp)
        .method("getExperienceDeltaToLevelUp", &M::getExperienceDeltaToLevelUp)
        .method("getCurrentExperience", &M::getCurrentExperience)
        .method("setCurrentExperience", &M::setCurrentExperience)
        .method("getExperienceDelta", &M::getExperienceDelta)
        .method("increaseExperience", &M::increaseExperience)
        .method("isMaxed", &M::isMaxed)
        .method("reset", &M::reset)
        .method("dispatchLevelManagerEvent",
                [](M& m, const Where& where, const std::string& phase, const Value& eventInfo) {
                    // Only the names of these two phases are accepted, and increasedExperience is
                    // left at its default for events sent this way.
                    for (auto p : {PlayerLevelPhase::LevelIncrease, PlayerLevelPhase::ExperienceIncrease})
                        if (phase == PlayerLevelEvent::kPhases.name(p)) return m.dispatchLevelManagerEvent(p, eventInfo);
                    throw Error(where.error("unknown phase '" + phase + "'"));
                })
        .method("dispatchLevelUpEvent", &M::dispatchLevelUpEvent)
        .method("dispatchExperienceChangedEvent", &M::dispatchExperienceChangedEvent)
        .property("key", &M::key)
        .property("savedInfo", &M::savedInfo, &M::setSavedInfo);
}

PlayerLevelModule::PlayerLevelModule(engine::App& app) : ModuleObject(app) {
    // Each type name becomes a global whose value is the name itself, so scripts can use it as a
    // constant for the progression type.
    for (auto type : {kGeometricProgression, kLinearProgression, kConstantProgression, kTabledProgression})
        setGlobal(app, type, Value(type));
}

void PlayerLevelModule::bind(Binder<PlayerLevelModule>& b) {
    b.name(std::string(kLevelModule)).function("new", &PlayerLevelManager::create);
}

VL_REGISTER_MODULE(modules::VLPlayerLevelManager, moduleValue<PlayerLevelModule>);

}  // namespace vl
