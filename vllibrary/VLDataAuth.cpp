/*
 * Wraps data in an envelope with keyed digests and checks such envelopes on arrival. secureData
 * and authenticateData both build the signed text through digestInput, so the two sides agree only
 * when key, contents and any device id agree. hasKey guards both and must come before the key is
 * used.
 */
#include "vllibrary/VLDataAuth.hpp"

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

// Looks the setting up on each call, so a key filled in later takes effect at once; warnedNoKey_
// limits the warning to one for this object.
bool DataAuth::hasKey() {
    if (!app().get<DataAuthSettings>().key.empty()) return true;
    if (!warnedNoKey_) app().console().print("WARNING : VLDataAuth : no data authentication key is set; envelopes are neither signed nor verified");
    warnedNoKey_ = true;
    return false;
}

std::string DataAuth::digestInput(const Value& contents) const {
    // Missing contents are encoded as an empty table.
    std::string input = encodeJson(contents.isNil() ? Value::table() : contents);
    // Only the boolean true adds the id; a device without one adds nothing.
    if (contents.get("options").get("deviceID") == Value(true))
        input += app().get<engine::DeviceInfo>().facts().deviceId.value_or("");
    return input;
}

Value DataAuth::secureData(const Value& data, const Value& options) {
    Value contents = Value::record({{"data", data}});
    const Value types = options.get("types");
    // Must precede digestInput, which covers the options too; without types the field stays out of
    // the JSON text.
    if (!types.isNil()) contents.set("options", types);
    Value envelope = Value::record({{"contents", contents}});
    if (!hasKey()) return envelope;
    const std::string& key = app().get<DataAuthSettings>().key;
    const std::string input = digestInput(contents);
    envelope.set("__hmac", engine::crypto::toHex(engine::crypto::hmacSha256(key, input)));
    envelope.set("__hash", engine::crypto::toHex(engine::crypto::sha1(key + input)));
    return envelope;
}

DataAuth::Check DataAuth::authenticateData(const Value& envelope) {
    Check check;
    const Value contents = envelope.get("contents");
    check.data = contents.get("data");
    if (!hasKey()) return check;
    const std::string& key = app().get<DataAuthSettings>().key;
    const std::string input = digestInput(contents);
    const Value hmac = envelope.get("__hmac");
    // A string here settles the answer: when it does not match, the older digest is not consulted.
    if (hmac.isString()) {
        check.verified =
            engine::crypto::constantTimeEquals(engine::crypto::toHex(engine::crypto::hmacSha256(key, input)), hmac.asString());
        return check;
    }
    const Value hash = envelope.get("__hash");
    if (hash.isString())
        check.legacyDigestMatches =
            engine::crypto::constantTimeEquals(engine::crypto::toHex(engine::crypto::sha1(key + input)), hash.asString());
    return check;
}

void DataAuth::bind(Binder<DataAuth>& b) {
    b.name("VLDataAuth")
        .function("secureData", [](DataAuth& d, const Value& data, const Value& options) { return d.secureData(data, options); })
        .function("authenticateData", [](DataAuth& d, const Value& envelope) {
            auto check = d.authenticateData(envelope);
            return Value::array({Value(check.verified), check.data});
        });
}

VL_REGISTER_MODULE(modules::VLDataAuth, moduleValue<DataAuth>);

}  // namespace vl
