#pragma once
// VLNatives.VLGTM: the tag-manager bridge, a tag value source of VLTagsManager (TagSource) and
// the receiver of its data-layer values, over the app's native module VLNTagsManager. Loading
// binds the native when the engine holds it; otherwise it prints "Sollex Enterprise:
// VLNTagsManager missing." and every reading gives nothing, the loaded flag stays false and
// pushes are dropped (after the value check).
//
//   initGTM()          with the native: the container id of the current store in
//                      VLConfig.VLTagsManagerConfig (the store selector's gtm mapping: appleId,
//                      googleId, amazonId, and "microsoft" under its own name); with one, the
//                      loaded flag becomes the native's init(containerId) answer; without one,
//                      when the configuration lists default files (`fileList`), the error hit
//                      "Missing GTM id for store '<store>'."
//   hasLoadedData()    the loaded flag
//   getTable(key)      the native's JSON text decoded (nothing for nothing or a text that does
//                      not decode); remembered by key while the caller still holds the table
//   getString(key)     the native's text; the empty text is nothing, so the next source is asked
//   getNumber(key), getBoolean(key)   the native's answer
//   pushValue(key, value)   a text or a number only, else the error "Trying to push an invalid
//                      value type to GTM" (with or without the native); then the native's pushValue
// VLTagsManager calls initGTM once, at its own load, before it pushes its persisted values.
#include <map>
#include <memory>
#include <string>

#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"
#include "vllibrary/VLTagsManager.hpp"

namespace engine {
class App;
}

namespace vl {

class VLGTM : public TagSource {
public:
    static constexpr const char* kNative = "VLNTagsManager";

    explicit VLGTM(engine::App& app);
    std::string typeName() const override { return "VLGTM"; }
    VL_BOUND(VLGTM);

    void initGTM() override;
    bool hasLoadedData() override { return loaded_; }
    Value getTable(const std::string& key) override;
    Value getString(const std::string& key) override;
    Value getNumber(const std::string& key) override;
    Value getBoolean(const std::string& key) override;
    void pushValue(const std::string& key, const Value& value) override;

private:
    engine::App& app_;
    Native native_;
    bool loaded_ = false;
    std::map<std::string, std::weak_ptr<Table>> memo_;
};

}  // namespace vl
