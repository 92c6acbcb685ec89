// The JSON decoder and encoder: any bytes decode without a crash, and what one decode and
// encode give is stable (decoding and encoding it again gives the same text).
#include <string>

#include "engine/Value.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vl::Value value = vl::decodeJson(fuzz::text(data, size));
    const std::string once = vl::encodeJson(value);
    vl::Value again = vl::decodeJson(once);
    fuzz::check(value.isNil() || !again.isNil(), "an encoded value does not decode");
    fuzz::check(vl::encodeJson(again) == once, "encode(decode(encode(decode(x)))) differs from encode(decode(x))");
    return 0;
}
