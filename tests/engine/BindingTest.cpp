#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using testing_support::errorOf;
using vl::Args;
using vl::Value;

// A parameter struct with a field schema; reading a record completes it from the defaults.
struct CounterParams {
    double step = 1;
    bool wraps = false;
    std::optional<std::string> label{};
    std::vector<double> marks{};
    static void schema(vl::Schema<CounterParams>& s) {
        s.field("step", &CounterParams::step)
            .field("wraps", &CounterParams::wraps)
            .field("label", &CounterParams::label)
            .field("marks", &CounterParams::marks)
            .completesRecord();
    }
};

// A small class with the three kinds of members.
class Counter : public vl::Object {
public:
    explicit Counter(engine::App& app, CounterParams p = {}) : app_(app), params_(std::move(p)) {}
    VL_BOUND(Counter);
    engine::App& app() const { return app_; }

    double count() const { return count_; }
    void setCount(double n) { count_ = n; }
    // Adds `times` steps; a negative number of times is the caller's error.
    double add(int times) {
        if (times < 0) throw vl::Error("ERROR : Counter : add - times must not be negative");
        count_ += params_.step * times;
        return count_;
    }
    std::string describe(std::string_view prefix, const Args& rest) const {
        return std::string(prefix) + ":" + std::to_string(rest.size());
    }
    const CounterParams& params() const { return params_; }

private:
    engine::App& app_;
    CounterParams params_;
    double count_ = 0;
};

void Counter::bind(vl::Binder<Counter>& b) {
    b.name("Counter")
        .method("add", &Counter::add)
        .method("describe", &Counter::describe)
        .property("count", &Counter::count, &Counter::setCount)
        .property("step", [](const Counter& c) { return c.params().step; })
        .constant("kind", "counter");
}

// A module of counters: its App slot, its functions, a live property.
class CounterModule : public vl::ModuleObject {
public:
    explicit CounterModule(engine::App& app) : ModuleObject(app) { ++loads; }
    VL_BOUND(CounterModule);
    std::shared_ptr<Counter> make(CounterParams p) { return std::make_shared<Counter>(app(), std::move(p)); }
    double total = 0;
    int loads = 0;
};

void CounterModule::bind(vl::Binder<CounterModule>& b) {
    b.name("VLCounter")
        .function("new", &CounterModule::make)
        .function("sum", vl::withDefaults([](double a, double b) { return a + b; }, 10))
        // Defaults stand for the last parameters that take arguments: not the place, not the module.
        .function("scale", vl::withDefaults(
                               [](const vl::Where& w, CounterModule& m, double x, double by, std::string_view unit) {
                                   return std::string(w.function) + ":" + vl::formatNumber(x * by + m.total) +
                                          std::string(unit);
                               },
                               2, "u"))
        .function("pick", [](double n) { return "number " + vl::formatNumber(n); },
                  [](std::string_view s) { return "text " + std::string(s); })
        .property("total", &CounterModule::total)
        .constant("version", 2);
}

TEST(Binding, TypedAndDynamicCallsGiveTheSameResultsAndTheSameErrors) {
    testing_support::TestApp t;
    auto typed = std::make_shared<Counter>(*t, CounterParams{.step = 2});
    auto dynamic = std::make_shared<Counter>(*t, CounterParams{.step = 2});
    const Value d(dynamic);
    for (int times : {1, 3}) EXPECT_EQ(Value(typed->add(times)), d.get("add")(d, times));
    EXPECT_EQ(typed->count(), dynamic->count());
    // The typed function's own error reaches the dynamic caller unchanged.
    EXPECT_EQ(errorOf([&] { typed->add(-1); }), errorOf([&] { d.get("add")(d, -1); }));
    // The dynamic caller's own mistakes: one message each, naming the argument.
    const std::pair<Args, std::string> mistakes[] = {
        {{d, "two"}, "argument #2 expected integer, got string"},
        {{d}, "argument #2 expected integer, got nil"},
        // A number an int cannot hold is no integer.
        {{d, 1e300}, "argument #2 expected integer, got number"},
        {{d, std::nan("")}, "argument #2 expected integer, got number"},
        {{5, 1}, "argument #1 expected Counter, got number"},
    };
    for (const auto& [args, message] : mistakes)
        EXPECT_EQ(errorOf([&, &args = args] { d.get("add").call(args); }), "ERROR : Counter : add - " + message);
    // A view of the text and the remaining arguments.
    EXPECT_EQ(d.get("describe")(d, "x", 1, 2, 3), Value("x:3"));
}

TEST(Binding, PropertiesAreLiveAndConstantsAndMethodsReadOnly) {
    testing_support::TestApp t;
    auto c = std::make_shared<Counter>(*t);
    const Value v(c);
    c->setCount(4);
    EXPECT_EQ(v.get("count"), Value(4));
    v.set("count", 9);
    EXPECT_EQ(c->count(), 9);
    EXPECT_EQ(v.get("kind"), Value("counter"));
    EXPECT_EQ(v.get("add"), Value(std::make_shared<Counter>(*t)).get("add"));  // one method value per class
    EXPECT_EQ(errorOf([&] { v.set("count", "many"); }), "ERROR : Counter : field 'count' expected number, got string");
    for (const char* name : {"step", "kind", "add"})
        EXPECT_EQ(errorOf([&] { v.set(name, 1); }), "ERROR : Counter : field '" + std::string(name) + "' is read-only");
}

TEST(Binding, AModuleValueIsALiveViewOfItsAppSlot) {
    testing_support::TestApp t;
    t->modules().installFactory("VLCounter", vl::moduleValue<CounterModule>);
    Value module = t->modules().load("VLCounter").value;
    ASSERT_TRUE(module.isObject());
    // The typed path and the dynamic path share one object, made once.
    auto& slot = t->get<CounterModule>();
    EXPECT_EQ(slot.loads, 1);
    slot.total = 5;
    EXPECT_EQ(module.get("total"), Value(5));
    module.set("total", 7);
    EXPECT_EQ(slot.total, 7);
    EXPECT_EQ(module.get("version"), Value(2));
    // Functions are bound to the module: called without it, the same value at every read.
    EXPECT_EQ(module.get("sum")(1, 2), Value(3));
    EXPECT_EQ(module.get("sum")(1), Value(11));
    EXPECT_EQ(module.get("sum"), module.get("sum"));
    EXPECT_EQ(errorOf([&] { module.get("sum")(); }), "ERROR : VLCounter : sum - argument #1 expected number, got nil");
    // Declared defaults: an argument left out or nil takes its default; one of another kind raises.
    EXPECT_EQ(module.get("scale")(3), Value("scale:13u"));
    EXPECT_EQ(module.get("scale")(3, Value(), "m"), Value("scale:13m"));
    EXPECT_EQ(module.get("scale")(3, 4), Value("scale:19u"));
    EXPECT_EQ(errorOf([&] { module.get("scale")(3, "x"); }),
              "ERROR : VLCounter : scale - argument #2 expected number, got string");
    EXPECT_EQ(errorOf([&] { module.get("scale")(); }), "ERROR : VLCounter : scale - argument #1 expected number, got nil");
    // Overloads: the first whose parameters the arguments fit.
    EXPECT_EQ(module.get("pick")(3), Value("number 3"));
    EXPECT_EQ(module.get("pick")("a"), Value("text a"));
    EXPECT_EQ(errorOf([&] { module.get("pick")(true); }),
              "ERROR : VLCounter : pick - argument #1 expected number, got boolean");
    // Ad-hoc fields of the module land on the module object.
    module.set("extra", "x");
    EXPECT_EQ(Value(t->get<CounterModule>().shared_from_this()).get("extra"), Value("x"));
}

TEST(Binding, AParameterRecordReadsIntoTheStructCompletesTheRecordAndWarnsOncePerWrongField) {
    testing_support::TestApp t;
    t->modules().installFactory("VLCounter", vl::moduleValue<CounterModule>);
    Value module = t->modules().load("VLCounter").value;
    Value params = Value::record({{"step", 3}, {"wraps", "yes"}, {"marks", Value::array({1, 2})}});
    Value counter = module.get("new")(params);
    const CounterParams& read = counter.asObjectOf<Counter>()->params();
    EXPECT_EQ(read.step, 3);
    EXPECT_FALSE(read.wraps);  // the wrong kind keeps the default
    EXPECT_EQ(read.marks, (std::vector<double>{1, 2}));
    EXPECT_EQ(t->console().take(),
              std::vector<std::string>{"WARNING : VLCounter : new - field 'wraps' expected boolean, got string"});
    // The caller's record gains the fields it lacked; its own values stay, wrong ones included.
    EXPECT_EQ(params.get("wraps"), Value("yes"));
    EXPECT_TRUE(params.get("label").isNil());  // nothing to write for an absent optional
    // No record at all: the defaults.
    EXPECT_EQ(module.get("new")().asObjectOf<Counter>()->params().step, 1);
    EXPECT_EQ(errorOf([&] { module.get("new")(5); }), "ERROR : VLCounter : new - argument #1 expected table, got number");
    // The same struct as a record.
    Value written = vl::toValue(CounterParams{.step = 4, .label = "L"});
    EXPECT_EQ(written.get("step"), Value(4));
    EXPECT_EQ(written.get("label"), Value("L"));
    EXPECT_EQ(written.get("wraps"), Value(false));
}

TEST(Binding, CallbacksFromFunctionValuesConvertBothWays) {
    std::vector<std::string> seen;
    Value f = vl::Function([&](const Args& a) {
        std::string s;
        for (const auto& v : a) s += v.toString() + ";";
        seen.push_back(s);
        return Value(a.size() == 3 ? Value() : Value(2.5));
    });
    auto half = vl::fromValue<std::function<double(int)>>(f);
    EXPECT_EQ(half(7), 2.5);
    auto spread = vl::fromValue<std::function<bool(const std::string&, const Args&)>>(f);
    EXPECT_FALSE(spread("a", {1, 2}));  // a nil result is false
    EXPECT_EQ(seen, (std::vector<std::string>{"7;", "a;1;2;"}));
    EXPECT_FALSE(vl::fromValue<std::function<void()>>(Value()));
    EXPECT_EQ(errorOf([] { vl::fromValue<std::function<void()>>(Value(1)); }), "value expected function, got number");
}

// Objects whose fields refer to each other: a platform group and its sensor, made by a level.
TEST(ObjectFields, AnExpandoBackReferenceIsWeakSoAPlatformAndItsSensorFreeEachOther) {
    std::weak_ptr<vl::Object> platformAlive, sensorAlive;
    {
        auto platform = std::make_shared<vl::Object>();
        auto sensor = std::make_shared<vl::Object>();
        Value p(platform), s(sensor);
        p.set("sensor", s);
        s.set("platform", p);
        s.set("bodyId", 12);
        EXPECT_EQ(s.get("platform"), p);
        EXPECT_EQ(p.get("sensor").get("bodyId"), Value(12));
        platformAlive = platform;
        sensorAlive = sensor;
    }
    EXPECT_TRUE(platformAlive.expired());
    EXPECT_TRUE(sensorAlive.expired());
}

// A class whose binding declares an owning expando field.
class Holder : public vl::Object {
public:
    VL_BOUND(Holder) { b.name("Holder").owning("kept"); }
};

TEST(ObjectFields, AnOwningFieldKeepsItsObjectAndAWeakOneReadsNilOnceItIsGone) {
    auto holder = std::make_shared<Holder>();
    Value h(holder);
    h.set("kept", Value(std::make_shared<vl::Object>()));
    h.set("seen", Value(std::make_shared<vl::Object>()));
    EXPECT_TRUE(h.get("kept").isObject());
    EXPECT_TRUE(h.get("seen").isNil());  // nothing else held it
    // Plain values and tables are held as they are; nil removes the field.
    h.set("buttons", Value::array({1, 2}));
    EXPECT_EQ(h.get("buttons").get(2), Value(2));
    h.set("buttons", Value());
    EXPECT_TRUE(h.get("buttons").isNil());
}

}  // namespace
