#pragma once
// The record that persistence_writer saves as its save number `n`: big enough that a kill
// often lands inside a write, and derived from `n` alone, so that a reader can tell a whole
// copy from a mixed or cut one.
#include <string>

#include "engine/Value.hpp"

inline vl::Value crashRecord(double n) {
    vl::Value list = vl::Value::table();
    for (int i = 0; i < 200; ++i) list.asTable()->push(vl::Value(n * 1000 + i));
    const char letter = static_cast<char>('a' + static_cast<long long>(n) % 26);
    return vl::Value::record({{"seq", n}, {"payload", std::string(20000, letter)}, {"list", list}});
}
