/*
 * Gives ad network modules their base behaviour, the check of their parameters and the face that
 * dynamic callers use. The base serves no ads: showBanner and the prepare methods report failure
 * through their callback at once, and the calls that return an ad or a display object return null.
 * Settings live in two layers, one per ad type and one per ad type and screen, and
 * getConfigurationField reads the narrower one first. The bound methods turn type and field names
 * into enumerators before calling the same C++ methods, and raise an Error for an unknown name.
 */
#include "vllibrary/VLAds/AdNetwork.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/App.hpp"
#include "engine/Error.hpp"

namespace vl {

namespace {
// The address tells apart two objects that print the same name. The form of %p depends on the
// platform, so the text is for reading, not for parsing.
std::string identity(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

std::string quotedList(const std::vector<std::string>& keys) {
    std::string out;
    // The opening piece depends on whether anything has been written yet: the keys a and b give
    // 'a', 'b', and an empty list gives an empty text.
    for (const auto& k : keys) out += (out.empty() ? "'" : ", '") + k + "'";
    return out;
}
}  // namespace

// ---- ad objects ----

std::string AdObject::describe() const {
    // Held in a local so that the null test and the call use the same pointer.
    const AdNetworkPtr n = network();
    return "{ adObject: " + identity(this) + "; " + (n ? n->describe() : std::string("network nil")) + " }";
}

void AdObject::bind(Binder<AdObject>& b) {
    b.name("AdObject")
        .property(
            "network", [](const AdObject& a) { return a.network(); },
            [](AdObject& a, const AdNetworkPtr& n) { a.setNetwork(n); })
        .property("screen", &AdObject::screen)
        .property("view", &AdObject::view);
}

// ---- what the contract passes ----

void BannerCallbacks::schema(Schema<BannerCallbacks>& s) { s.field("blockUI", &BannerCallbacks::blockUI); }
void InterstitialCallbacks::schema(Schema<InterstitialCallbacks>& s) {
    s.field("close", &InterstitialCallbacks::close).field("invalidate", &InterstitialCallbacks::invalidate);
}
void IncentivizedCallbacks::schema(Schema<IncentivizedCallbacks>& s) {
    s.field("available", &IncentivizedCallbacks::available).field("invalidate", &IncentivizedCallbacks::invalidate);
}
void MoreGamesCallbacks::schema(Schema<MoreGamesCallbacks>& s) {
    s.field("close", &MoreGamesCallbacks::close).field("fail", &MoreGamesCallbacks::fail);
}
void NetworkCallbacks::schema(Schema<NetworkCallbacks>& s) {
    using C = NetworkCallbacks;
    // The four keys are spelled as adTypeName spells these types; native ads have no record of
    // callbacks here.
    s.field("banner", &C::banner).field("interstitial", &C::interstitial);
    s.field("incentivizedInterstitial", &C::incentivizedInterstitial).field("moreGames", &C::moreGames);
}
void NetworkConfig::schema(Schema<NetworkConfig>& s) {
    s.field("weight", &NetworkConfig::weight).field("backfillPriority", &NetworkConfig::backfillPriority);
}

// ---- network parameters ----

void checkNetworkParams(const Value& params, const std::vector<std::string>& keys,
                        const std::vector<std::vector<std::string>>& needs, const Where& where) {
    // The whole check only warns and returns nothing, so a caller cannot learn the outcome from
    // it. Nil gets past this test and is then reported once for each group in needs, while any
    // other value that is no table gets this single warning and no further checks.
    if (!params.isNil() && !params.isTable()) {
        where.warn("networkParams expected table, got " + std::string(kindOf(params)));
        return;
    }
    if (params.isTable())
        for (const auto& [key, value] : params.asTable()->entries()) {
            (void)value;
            // A key that is no string, such as a list index, is turned into text so that it can be
            // compared and named in the warning too.
            const std::string text = key.isString() ? key.asString() : key.toString();
            if (std::find(keys.begin(), keys.end(), text) == keys.end())
                where.warn("networkParams key '" + text + "' is not a parameter of this network");
        }
    // Each inner list holds alternatives, and every group has to be met by itself. With the groups
    // {"id"} and {"a", "b"} and params holding only id, the first passes and the second warns that
    // one of 'a', 'b' is needed. A key whose value is nil counts as absent.
    for (const auto& group : needs) {
        const bool present = params.isTable() && std::any_of(group.begin(), group.end(), [&](const std::string& k) {
                                 return !params.get(Value(k)).isNil();
                             });
        if (!present)
            where.warn(group.size() == 1 ? "networkParams needs the key " + quotedList(group)
                                         : "networkParams needs one of the keys " + quotedList(group));
    }
}

// ---- the network module ----

AdNetwork::AdNetwork(engine::App& app, std::string moduleName)
    : ModuleObject(app), moduleName_(std::move(moduleName)), name_(moduleName_) {}

// Prints name_, which starts out equal to the module name but can be set through the "name"
// property; whereFor reports under moduleName_ instead.
std::string AdNetwork::describe() const { return "network " + name_ + ":" + identity(this); }

Where AdNetwork::whereFor(std::string_view operation) const { return Where{&app().console(), moduleName_, operation}; }

bool AdNetwork::init(const Value&, const NetworkCallbacks&) { return false; }

// The answer comes before this call returns, so a caller must have its own state in order before
// asking. The callback may be empty, and calling an empty std::function would throw, hence the
// test here and in the prepare methods.
void AdNetwork::showBanner(double, double, const std::optional<BannerAnchor>&, const BannerLoaded& loaded) {
    if (loaded) loaded(false, name_);
}

void AdNetwork::prepareInterstitial(const std::string&, const AdPrepared& prepared) {
    if (prepared) prepared(false, nullptr);
}

void AdNetwork::displayInterstitial(const AdObjectPtr&, const std::string&) {}

AdObjectPtr AdNetwork::getPreparedInterstitial(const std::string&) { return nullptr; }

// Accepts whatever it is given, null included, so a true from the base says nothing about whether
// an ad exists.
bool AdNetwork::validateCache(const AdObjectPtr&) { return true; }

void AdNetwork::prepareIncentivizedInterstitial(const AdPrepared& prepared) {
    if (prepared) prepared(false, nullptr);
}

// The finished callback is not called here. The base's prepare step has already answered false
// without an ad, so a caller that respects that answer does not get this far.
void AdNetwork::showIncentivizedInterstitial(const AdObjectPtr&, const VideoFinished&) {}

void AdNetwork::simulateAutoCache(AdType) {}

void AdNetwork::prepareNative(const std::string&, const AdPrepared& prepared) {
    if (prepared) prepared(false, nullptr);
}

engine::DisplayObjectPtr AdNetwork::createNative(const AdObjectPtr&, const std::string&, const Value&) {
    return nullptr;
}

// Replaces the type's whole record: a field set by an earlier call and left out of this one is
// gone, not merged.
void AdNetwork::addConfiguration(AdType type, NetworkConfig config) { configs_[type] = config; }

void AdNetwork::addExtraConfiguration(AdType type, const std::string& screen, NetworkConfig config) {
    overrides_[{type, screen}] = config;
}

std::optional<double> AdNetwork::getConfigurationField(AdType type, const std::string& screen,
                                                       NetworkField field) const {
    auto pick = [field](const NetworkConfig& c) {
        return field == NetworkField::Weight ? c.weight : c.backfillPriority;
    };
    // The fallback works field by field. If a type has weight 3 and backfillPriority 10, and its
    // override for one screen sets only weight 5, that screen gets weight 5 from the override and
    // backfillPriority 10 from the type.
    if (auto o = overrides_.find({type, screen}); o != overrides_.end())
        if (auto value = pick(o->second)) return value;
    // No value, either from an unset field or from an unknown type, leaves the choice of a default
    // to the caller.
    if (auto c = configs_.find(type); c != configs_.end()) return pick(c->second);
    return std::nullopt;
}

void AdNetwork::addExtraConfigurationToScreen(const std::string& screen, const Value& record) {
    if (!extraConfig_.isTable()) extraConfig_ = Value::table();
    Value perScreen = extraConfig_.get(Value(screen));
    // The screen's table is created on first use and kept afterwards, so records add up: {a = 1, b
    // = 2} followed by {b = 3} leaves {a = 1, b = 3}. A record that is no table adds no keys, but
    // the screen still gets its empty table.
    if (!perScreen.isTable()) {
        perScreen = Value::table();
        // Stored before it is filled, so the entries set below reach extraConfig_ only because
        // both values refer to one table.
        extraConfig_.set(Value(screen), perScreen);
    }
    if (record.isTable())
        for (const auto& [key, value] : record.asTable()->entries()) perScreen.set(key, value);
}

std::string describe(const NetworkList& list) {
    std::string out = "{ ";
    // Each entry brings its own trailing comma, so the last one has it too; an empty list prints
    // "{ }".
    for (const auto& n : list) out += (n ? n->describe() : std::string("network nil")) + ", ";
    return out + "}";
}

namespace {
// Ad type names as the dynamic face gives them.
AdType typeOf(std::string_view name, const Where& where) {
    // adTypeNamed merely returns nothing for an unknown name; here that becomes an Error, raised
    // before the network method is called, so a misspelt type changes no configuration.
    if (auto type = adTypeNamed(name)) return *type;
    throw Error(where.error("'" + std::string(name) + "' is no ad type"));
}
NetworkField fieldOf(std::string_view name, const Where& where) {
    if (name == "weight") return NetworkField::Weight;
    if (name == "backfillPriority") return NetworkField::BackfillPriority;
    throw Error(where.error("'" + std::string(name) + "' is no configuration field"));
}
}  // namespace

void AdNetwork::bind(Binder<AdNetwork>& b) {
    using N = AdNetwork;
    b.name("AdNetwork")
        .property(
            "name", [](const N& n) { return n.name(); }, [](N& n, const std::string& s) { n.setName(s); })
        .method("init",
                [](N& n, const Value& params, const NetworkCallbacks& callbacks) { return n.init(params, callbacks); })
        .method("isAvailable", [](const N& n) { return n.isAvailable(); })
        .method("showBanner", [](N& n, double x, double y, const std::optional<BannerAnchor>& anchor,
                                 const BannerLoaded& loaded) { n.showBanner(x, y, anchor, loaded); })
        .method("hideBanner", [](N& n) { n.hideBanner(); })
        .method("prepareInterstitial", [](N& n, const std::string& screen,
                                          const AdPrepared& prepared) { n.prepareInterstitial(screen, prepared); })
        .method("displayInterstitial",
                [](N& n, const AdObjectPtr& ad, const std::optional<std::string>& screen) {
                    // Dynamic callers may leave the screen out; the network then receives an empty
                    // text.
                    n.displayInterstitial(ad, screen.value_or(""));
                })
        .method("getPreparedInterstitial",
                [](N& n, const std::string& screen) { return n.getPreparedInterstitial(screen); })
        .method("validateCache", [](N& n, const AdObjectPtr& ad) { return n.validateCache(ad); })
        .method("prepareIncentivizedInterstitial",
                [](N& n, const AdPrepared& prepared) { n.prepareIncentivizedInterstitial(prepared); })
        .method("showIncentivizedInterstitial",
                [](N& n, const AdObjectPtr& ad, const VideoFinished& finished) {
                    n.showIncentivizedInterstitial(ad, finished);
                })
        .method("simulateAutoCache",
                [](N& n, std::string_view type, const Where& w) { n.simulateAutoCache(typeOf(type, w)); })
        .method("showMoreGames", [](N& n) { n.showMoreGames(); })
        .method("enableMoreGamesCache", [](N& n) { n.enableMoreGamesCache(); })
        .method("prepareNative",
                [](N& n, const std::string& screen, const AdPrepared& prepared) { n.prepareNative(screen, prepared); })
        .method("createNative", [](N& n, const AdObjectPtr& ad, const std::string& screen,
                                   const Value& params) { return n.createNative(ad, screen, params); })
        .method("addConfiguration", [](N& n, std::string_view type, const NetworkConfig& c,
                                       const Where& w) { n.addConfiguration(typeOf(type, w), c); })
        .method("addExtraConfiguration",
                [](N& n, std::string_view type, const std::string& screen, const NetworkConfig& c, const Where& w) {
                    n.addExtraConfiguration(typeOf(type, w), screen, c);
                })
        .method("getConfigurationField",
                [](const N& n, std::string_view type, const std::string& screen, std::string_view field,
                   const Where& w) { return n.getConfigurationField(typeOf(type, w), screen, fieldOf(field, w)); })
        .method("describe", [](const N& n) { return n.describe(); })
        .property("extraConfig", [](const N& n) { return n.extraConfig(); });
}

}  // namespace vl
