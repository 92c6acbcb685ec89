#pragma once
// VLTagsManager: typed values the maker can change remotely, by key. Two remote sources are
// asked in order, the engagement-analytics service VLOmniata and the tag-manager bridge
// VLNatives.VLGTM (modules whose value is a `TagSource`; a missing one is a source without
// data), then the defaults that the game may ship as JSON files of the resources
// (VLTagsManagerConfig's `fileList`, merged in order; none in this game). A getter whose key no source holds and whose
// default is missing or of another type raises "Default value for '%s' with wrong type.
// Expected '%s', got '%s'"; callers that must go on call it protected.
//
// The persisted data layer ("VLPersistentDataLayer.json", text or number values) is handed to
// the bridge at every start. A pair the bridge could not take is refused when it is stored, and
// a stored pair that is neither text nor number is skipped, so no stored pair stops a start.
#include <memory>
#include <optional>
#include <string>

#include "engine/Value.hpp"
#include "vllibrary/VLNonStandardTableUtil.hpp"
#include "vllibrary/VLTableProxy.hpp"

namespace engine {
class App;
}

namespace vl {

// A source of remote tag values. Each getter gives the value under the key when it has that
// type, else nil.
class TagSource : public Object {
public:
    virtual bool hasLoadedData() = 0;
    virtual Value getString(const std::string& key) = 0;
    virtual Value getBoolean(const std::string& key) = 0;
    virtual Value getNumber(const std::string& key) = 0;
    virtual Value getTable(const std::string& key) = 0;
    // Starts the source (the bridge: the native tag manager; the engagement service: its
    // saved channel data).
    virtual void initGTM() {}
    // Hands a pair to the source (the bridge only).
    virtual void pushValue(const std::string& key, const Value& value) {}
};

class VLTagsManager : public Object {
public:
    static constexpr std::string_view kDataLayerFileName = "VLPersistentDataLayer.json";

    // Loads and starts the sources and hands the data layer to the bridge.
    explicit VLTagsManager(engine::App& app);
    std::string typeName() const override { return "VLTagsManager"; }
    // The module's face: the operations below by their names (remotePairs as a step function).
    VL_BOUND(VLTagsManager);

    std::string getString(const std::string& key);
    // A remote false is a value and stops the search.
    bool getBoolean(const std::string& key);
    double getNumber(const std::string& key);
    // The first record of the remote sources, never the defaults; nil when none has one.
    Value getTableWithoutDefault(const std::string& key);
    // The typed table: a read-only proxy over the default record of `key` (iterating it walks
    // the default's keys); a key reads the remote record's value when its type is the
    // default's, else the default (with an error hit). Raises when the defaults hold no record.
    std::shared_ptr<TableProxy> getTable(const std::string& key);
    // The remote record's keys, each with its value read through the typed table; empty
    // without a remote record; raises at the first step when the defaults hold no record.
    PairIteration remotePairs(const std::string& key);
    void pushValue(const std::string& key, const Value& value);
    // Stores the pair in the data layer, saves the layer, then pushes it. A key that is not a
    // text or a value that is neither text nor number is refused (a warning in debug builds).
    void pushPersistentValue(const Value& key, const Value& value);

    // The defaults record, built at its first use.
    const Value& defaults();

private:
    Value typed(const std::string& key, Type type, Value (TagSource::*getter)(const std::string&));
    engine::App& app_;
    std::shared_ptr<TagSource> omniata_;
    std::shared_ptr<TagSource> gtm_;
    std::optional<Value> defaults_;
    Value dataLayer_;
};

}  // namespace vl
