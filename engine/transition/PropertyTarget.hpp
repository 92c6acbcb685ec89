#pragma once
// Numeric properties by name: what value transitions (and the library's tweens) animate.
// Display objects implement it ("x", "y", "width", ..., "maskRotation"); RecordTarget and
// ProxyTarget make any record or any pair of accessors a target. It lives with the
// transitions, which know nothing of the display tree.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Value.hpp"

namespace engine {

class PropertyTarget {
public:
    virtual ~PropertyTarget() = default;
    // The current value; nothing when the target has no such numeric property (or is gone).
    virtual std::optional<double> getProperty(std::string_view name) const = 0;
    // Writes a value; false when the target has no such writable property.
    virtual bool setProperty(std::string_view name, double value) = 0;
    // False once the target is gone (a removed display object): its transitions end.
    virtual bool propertyTargetAlive() const { return true; }
};

// The numeric fields of a table value (reference semantics: writes are seen by every holder).
class RecordTarget : public PropertyTarget {
public:
    explicit RecordTarget(vl::Value record) : record_(std::move(record)) {}
    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    const vl::Value& record() const { return record_; }

private:
    vl::Value record_;
};

// A target whose reads and writes go through callbacks (write interception, proxies).
class ProxyTarget : public PropertyTarget {
public:
    using Getter = std::function<std::optional<double>(std::string_view name)>;
    using Setter = std::function<bool(std::string_view name, double value)>;
    ProxyTarget(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}
    std::optional<double> getProperty(std::string_view name) const override { return get_(name); }
    bool setProperty(std::string_view name, double value) override { return set_(name, value); }

private:
    Getter get_;
    Setter set_;
};

}  // namespace engine
