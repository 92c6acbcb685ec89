#pragma once
// Binding: the one bridge between typed C++ and vl::Value. The typed API is the product; the
// dynamic face of a class or a module (what `require`, the boot steps, records and payloads
// reach) is generated from one declaration per member, and every conversion between a Value
// and a C++ type goes through the traits here.
//
// Sections: where a conversion happens (messages) · conversion traits (Convert, fromValue,
// toValue) · field schemas of parameter structs · calling typed callables with Values ·
// the binding declaration (Binding, Binder, VL_BOUND) · module objects and their views.
//
// A class declares its members once:
//
//     class Chronometer : public vl::Object {
//     public:
//         VL_BOUND(Chronometer);   // in the .cpp: void Chronometer::bind(vl::Binder<Chronometer>& b) {...}
//     };
//     b.name("VLChronometer")
//      .method("start", &Chronometer::start)                  // c.start(c): the object first
//      .property("time", &Chronometer::time, &Chronometer::setTime)  // live: reads and writes reach C++
//      .constant("kEvent", "chronometer");
//
// A module's state is an App-slot object deriving from vl::ModuleObject; its load-time work is
// its constructor, and its value is the view of that object:
//
//     VL_REGISTER_MODULE(vl::modules::VLChronometer, vl::moduleValue<ChronometerModule>);
//
// Calling conventions: a `method` takes the object it is called on as its first argument; a
// `function` of a module takes none (it is bound to the module object). In a declared callable,
// a parameter of type engine::App& or const vl::Where& is supplied by the call (the App of the
// object, the call's place for messages); in a module function a parameter of the module's own
// type is the module; a last parameter of type vl::Args takes the remaining arguments; every
// other parameter takes the next argument, converted by Convert. A wrong kind raises
// "ERROR : <Module> : <function> - argument #<n> expected <kind>, got <kind>".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Error.hpp"
#include "engine/SmallFunction.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
class Console;
}  // namespace engine

namespace vl {

// ---- where a conversion happens ----

// The place of a conversion, for its messages: the module (or class) and the function, and the
// console its warnings go to.
struct Where {
    engine::Console* console = nullptr;
    std::string_view module{}, function{};

    // "ERROR : <module> : <function> - <text>" ("ERROR : <module> : <text>" without a function;
    // the text alone without a module).
    std::string error(std::string_view text) const;
    // Prints "WARNING : <module> : <function> - <text>" on the console; without a console the
    // warning is raised as the error of the same text (a warning is never dropped).
    void warn(std::string_view text) const;
};

// The kind of a value as messages name it: "nil", "boolean", "number", "string", "table",
// "function", "userdata".
inline std::string_view kindOf(const Value& v) { return typeName(v.type()); }

// The object a value refers to, looking through a module's view to the module object.
ObjectPtr objectOf(const Value& v);
// The same as a T (nullptr for another kind): objectOf<VLAnalytics>(require(app, name)).
template <class T>
std::shared_ptr<T> objectOf(const Value& v) {
    return std::dynamic_pointer_cast<T>(objectOf(v));
}

// ---- conversion traits ----
//
// Convert<T> gives, for a C++ type T: `kind` (its kind in messages), `fits(v)` (v converts),
// `from(v, where)` (the conversion of a fitting value) and `to(x)` (the value of x).
template <class T>
struct Convert;

template <class T>
using Bare = std::remove_cvref_t<T>;

// The C++ value of `v`; a value of another kind raises
// where.error("<what> expected <kind>, got <kind>").
template <class T>
Bare<T> fromValue(const Value& v, const Where& where = {}, std::string_view what = "value") {
    using C = Convert<Bare<T>>;
    if (!C::fits(v))
        throw Error(where.error(std::string(what) + " expected " + std::string(C::kind) + ", got " +
                                std::string(kindOf(v))));
    return C::from(v, where);
}

template <class T>
Value toValue(const T& x) {
    return Convert<Bare<T>>::to(x);
}
inline Value toValue(const char* s) { return Value(s); }

template <class T>
    requires std::is_floating_point_v<T>
struct Convert<T> {
    static constexpr std::string_view kind = "number";
    static bool fits(const Value& v) { return v.isNumber(); }
    static T from(const Value& v, const Where&) { return static_cast<T>(v.asNumber()); }
    static Value to(T x) { return Value(static_cast<double>(x)); }
};

// A number the integer type holds once its fraction is dropped (NaN and numbers out of the
// type's range do not fit).
template <class T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
struct Convert<T> {
    static constexpr std::string_view kind = "integer";
    static bool fits(const Value& v) {
        if (!v.isNumber()) return false;
        const double d = std::trunc(v.asNumber());
        return d >= static_cast<double>(std::numeric_limits<T>::min()) &&
               d < std::ldexp(1.0, std::numeric_limits<T>::digits);
    }
    static T from(const Value& v, const Where&) { return static_cast<T>(v.asNumber()); }
    static Value to(T x) { return Value(static_cast<double>(x)); }
};

template <>
struct Convert<bool> {
    static constexpr std::string_view kind = "boolean";
    static bool fits(const Value& v) { return v.isBool(); }
    static bool from(const Value& v, const Where&) { return v.asBool(); }
    static Value to(bool x) { return Value(x); }
};

template <>
struct Convert<std::string> {
    static constexpr std::string_view kind = "string";
    static bool fits(const Value& v) { return v.isString(); }
    static std::string from(const Value& v, const Where&) { return v.asString(); }
    static Value to(const std::string& x) { return Value(x); }
};

// A view of the value's own text: valid while the value lives (an argument: the whole call).
template <>
struct Convert<std::string_view> {
    static constexpr std::string_view kind = "string";
    static bool fits(const Value& v) { return v.isString(); }
    static std::string_view from(const Value& v, const Where&) { return v.asString(); }
    static Value to(std::string_view x) { return Value(x); }
};

template <>
struct Convert<Value> {
    static constexpr std::string_view kind = "value";
    static bool fits(const Value&) { return true; }
    static Value from(const Value& v, const Where&) { return v; }
    static Value to(const Value& v) { return v; }
};

// nil is nothing.
template <class T>
struct Convert<std::optional<T>> {
    static constexpr const auto& kind = Convert<T>::kind;
    static bool fits(const Value& v) { return v.isNil() || Convert<T>::fits(v); }
    static std::optional<T> from(const Value& v, const Where& w) {
        if (v.isNil()) return std::nullopt;
        return Convert<T>::from(v, w);
    }
    static Value to(const std::optional<T>& x)
        requires requires(const T& t) { Convert<T>::to(t); }
    {
        return x ? Convert<T>::to(*x) : Value();
    }
};

// Lists read and written as the array part of a table: std::vector, and a list type of our own
// that declares `using ValueList = void;` beside value_type, push_back, begin and end.
template <class L>
struct IsValueList : std::false_type {};
template <class T>
struct IsValueList<std::vector<T>> : std::bool_constant<!std::is_same_v<T, Value>> {};
template <class L>
    requires requires { typename L::ValueList; }
struct IsValueList<L> : std::true_type {};

// The array part of a table.
template <class L>
    requires IsValueList<L>::value
struct Convert<L> {
    using T = typename L::value_type;
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) {
        if (!v.isTable()) return false;
        for (const auto& item : v.asTable()->array())
            if (!Convert<T>::fits(item)) return false;
        return true;
    }
    static L from(const Value& v, const Where& w) {
        L out;
        for (const auto& item : v.asTable()->array()) out.push_back(Convert<T>::from(item, w));
        return out;
    }
    static Value to(const L& xs)
        requires requires(const T& t) { Convert<T>::to(t); }
    {
        Value list = Value::table();
        for (const auto& x : xs) list.asTable()->push(Convert<T>::to(x));
        return list;
    }
};

// A table as it is (its entries of any kind).
template <>
struct Convert<TablePtr> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static TablePtr from(const Value& v, const Where&) { return v.asTable(); }
    static Value to(const TablePtr& t) { return t ? Value(t) : Value(); }
};

template <>
struct Convert<std::vector<Value>> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static std::vector<Value> from(const Value& v, const Where&) { return v.asTable()->array(); }
    static Value to(const std::vector<Value>& xs);
};

// An object reference of a kind (any polymorphic class an object may be); nil is nullptr.
template <class T>
    requires std::is_polymorphic_v<T>
struct Convert<std::shared_ptr<T>> {
    static constexpr std::string_view kind = "userdata";
    static bool fits(const Value& v) { return v.isNil() || (v.isObject() && objectOf<T>(v)); }
    static std::shared_ptr<T> from(const Value& v, const Where&) { return objectOf<T>(v); }
    static Value to(const std::shared_ptr<T>& x) {
        if constexpr (std::is_base_of_v<Object, T>)
            return Value(x);
        else
            return Value(std::dynamic_pointer_cast<Object>(x));
    }
};

// One of several kinds: the first alternative the value fits ("userdata or string" in messages).
template <class... T>
struct Convert<std::variant<T...>> {
    static inline const std::string kind = [] {
        std::string out;
        ((out += (out.empty() ? "" : " or ") + std::string(Convert<T>::kind)), ...);
        return out;
    }();
    static bool fits(const Value& v) { return (Convert<T>::fits(v) || ...); }
    static std::variant<T...> from(const Value& v, const Where& w) { return fromFirst<T...>(v, w); }
    static Value to(const std::variant<T...>& x) {
        return std::visit([](const auto& a) { return toValue(a); }, x);
    }

private:
    template <class A, class... More>
    static std::variant<T...> fromFirst(const Value& v, const Where& w) {
        if constexpr (sizeof...(More) > 0)
            if (!Convert<A>::fits(v)) return fromFirst<More...>(v, w);
        return Convert<A>::from(v, w);
    }
};

namespace detail {
template <class A>
void appendArg(Args& args, const A& a) {
    if constexpr (std::is_same_v<Bare<A>, Args>)
        args.insert(args.end(), a.begin(), a.end());
    else
        args.push_back(toValue(a));
}
}  // namespace detail

// A callback from a function value: its arguments converted by toValue (a last Args spread),
// its result by fromValue (a boolean result is the value's truth). nil is no callback.
namespace detail {
template <class R, class... A>
auto callbackOf(const Value& f) {
    return [f](A... a) -> R {
        Args args;
        args.reserve(sizeof...(A));
        (detail::appendArg(args, a), ...);
        Value r = f.call(args);
        if constexpr (std::is_same_v<R, bool>)
            return r.truthy();
        else if constexpr (!std::is_void_v<R>)
            return fromValue<R>(r);
    };
}
}  // namespace detail

template <class R, class... A>
struct Convert<std::function<R(A...)>> {
    static constexpr std::string_view kind = "function";
    static bool fits(const Value& v) { return v.isNil() || v.isFunction(); }
    static std::function<R(A...)> from(const Value& f, const Where&) {
        if (f.isNil()) return {};
        return detail::callbackOf<R, A...>(f);
    }
};

// The same for a callback kept in place (engine::SmallFunction).
template <class R, class... A, std::size_t N>
struct Convert<engine::SmallFunction<R(A...), N>> {
    static constexpr std::string_view kind = "function";
    static bool fits(const Value& v) { return v.isNil() || v.isFunction(); }
    static engine::SmallFunction<R(A...), N> from(const Value& f, const Where&) {
        if (f.isNil()) return {};
        return detail::callbackOf<R, A...>(f);
    }
};

// ---- field schemas of parameter structs ----
//
// A parameter struct declares its fields once, `static void schema(vl::Schema<P>& s)`, and
// converts like any other type: a record (or nil) reads into the struct's defaults, each field
// present and of the right kind replacing its default; a field of another kind prints one
// warning ("field '<name>' expected <kind>, got <kind>") and keeps the default. toValue writes
// every field. A field is
//   - a member: field("time", &P::time);
//   - a member of a member, for flat records over nested structs:
//     field("startColorRed", &P::startColor, &engine::Color::r);
//   - a value of a C++ type read by `set(P&, V)` (or `set(P&, V, const Where&)`, to raise for
//     a value it refuses) and written from `get(const P&)` (no get: no record form), for clamps,
//     enumerations and callbacks the struct wraps:
//     field<double>("maxParticles", [](P& p, double n) { ... }, [](const P& p) { ... }).
// `leftOutWhenEmpty()` keeps the field declared last out of written (and completed) records
// while it is empty (an empty text or list); `rest(&P::extra)` gathers the record's undeclared
// fields into a table (written first), `rest(each)` hands them to `each(P&, key, value)` in
// the record's order. A schema that `completesRecord()` also writes the struct's values into the
// fields the caller's record lacks, so the caller sees its record completed from the defaults.
template <class P>
class Schema {
public:
    template <class M>
    Schema& field(std::string name, M P::*member) {
        return add<M>(std::move(name), [member](P& p, M v) { p.*member = std::move(v); },
                      [member](const P& p) -> const M& { return p.*member; });
    }
    template <class M, class N>
    Schema& field(std::string name, M P::*outer, N M::*inner) {
        return add<N>(std::move(name), [outer, inner](P& p, N v) { (p.*outer).*inner = std::move(v); },
                      [outer, inner](const P& p) -> const N& { return (p.*outer).*inner; });
    }
    template <class V, class Set, class Get = std::nullptr_t>
        requires std::is_invocable_v<const Set&, P&, V> || std::is_invocable_v<const Set&, P&, V, const Where&>
    Schema& field(std::string name, Set set, Get get = nullptr) {
        return add<V>(std::move(name), std::move(set), std::move(get));
    }
    Schema& leftOutWhenEmpty() {
        fields_.back().leftOutWhenEmpty = true;
        return *this;
    }
    Schema& rest(Value P::*extra) {
        // Reached through functions, not a member pointer, so that a struct without a Value
        // member never has code that could write one (g++'s bounds check at -O3 sees the null
        // member pointer's access as out of bounds of a small struct).
        setExtra_ = [extra](P& p, Value v) { p.*extra = std::move(v); };
        extraOf_ = [extra](const P& p) -> const Value& { return p.*extra; };
        return *this;
    }
    Schema& rest(std::function<void(P&, const Value& key, const Value& value)> each) {
        restEach_ = std::move(each);
        return *this;
    }
    Schema& completesRecord() {
        completes_ = true;
        return *this;
    }

    P read(const Value& record, const Where& where) const {
        P out{};
        if (!record.isTable()) return out;
        for (const auto& f : fields_) {
            Value v = record.get(Value(f.name));
            if (v.isNil()) continue;
            if (f.fits(v))
                f.read(v, out, where);
            else
                where.warn("field '" + f.name + "' expected " + f.kind + ", got " + std::string(kindOf(v)));
        }
        if (setExtra_ || restEach_) {
            Value extra = Value::table();
            for (const auto& [key, v] : record.asTable()->entries()) {
                if (declares(key)) continue;
                if (setExtra_) extra.set(key, v);
                if (restEach_) restEach_(out, key, v);
            }
            if (setExtra_) setExtra_(out, std::move(extra));
        }
        if (completes_)
            for (const auto& f : fields_)
                if (f.write && !leftOut(f, out) && record.get(Value(f.name)).isNil()) record.set(Value(f.name), f.write(out));
        return out;
    }
    Value write(const P& in) const {
        Value record = Value::table();
        writeInto(record, in);
        return record;
    }
    // Writes the fields into `record` (after the fields it has).
    void writeInto(const Value& record, const P& in) const {
        if (extraOf_)
            if (const Value& extra = extraOf_(in); extra.isTable())
                for (const auto& [key, v] : extra.asTable()->entries()) record.set(key, v);
        for (const auto& f : fields_) {
            if (!f.write || leftOut(f, in)) continue;
            record.set(Value(f.name), f.write(in));
        }
    }

private:
    struct Field {
        std::string name, kind;
        std::function<bool(const Value&)> fits;
        std::function<void(const Value&, P&, const Where&)> read;
        std::function<Value(const P&)> write;  // empty: no record form (a callback)
        std::function<bool(const P&)> empty;   // empty: the value has no emptiness
        bool leftOutWhenEmpty = false;
    };
    template <class V, class Set, class Get>
    Schema& add(std::string name, Set set, Get get) {
        Field f;
        f.name = std::move(name);
        f.kind = std::string(Convert<V>::kind);
        f.fits = [](const Value& v) { return Convert<V>::fits(v); };
        f.read = [set = std::move(set)](const Value& v, P& out, const Where& w) {
            if constexpr (std::is_invocable_v<const Set&, P&, V, const Where&>)
                set(out, Convert<V>::from(v, w), w);
            else
                set(out, Convert<V>::from(v, w));
        };
        if constexpr (requires(const Get& g, const P& p) { Convert<V>::to(g(p)); }) {
            f.write = [get](const P& in) { return Convert<V>::to(get(in)); };
            if constexpr (requires(const Get& g, const P& p) { g(p).empty(); })
                f.empty = [get](const P& in) { return get(in).empty(); };
        }
        fields_.push_back(std::move(f));
        return *this;
    }
    static bool leftOut(const Field& f, const P& in) { return f.leftOutWhenEmpty && f.empty && f.empty(in); }
    bool declares(const Value& key) const {
        if (!key.isString()) return false;
        for (const auto& f : fields_)
            if (f.name == key.asString()) return true;
        return false;
    }
    std::vector<Field> fields_;
    std::function<void(P&, Value)> setExtra_;
    std::function<const Value&(const P&)> extraOf_;
    std::function<void(P&, const Value&, const Value&)> restEach_;
    bool completes_ = false;
};

template <class P>
concept HasSchema = requires(Schema<P>& s) { P::schema(s); };

template <class P>
const Schema<P>& schemaOf() {
    static const Schema<P> schema = [] {
        Schema<P> s;
        P::schema(s);
        return s;
    }();
    return schema;
}

template <HasSchema P>
struct Convert<P> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isNil() || v.isTable(); }
    static P from(const Value& v, const Where& w) { return schemaOf<P>().read(v, w); }
    static Value to(const P& x) { return schemaOf<P>().write(x); }
};

// ---- calling typed callables with Values ----

// A declared callable whose last arguments may be left out or nil, taking the declared defaults
// instead: `.function("setCredits", vl::withDefaults(&Credits::setCredits, false))` gives
// `notSave` false when the call gives none. The defaults stand for the last parameters that take
// arguments, in order (the object, the App, the place and a last Args take none).
template <class F, class... D>
struct WithDefaults {
    F f;
    std::tuple<D...> defaults;
};
template <class F, class... D>
WithDefaults<F, std::decay_t<D>...> withDefaults(F f, D&&... defaults) {
    return {std::move(f), {std::forward<D>(defaults)...}};
}

namespace detail {

template <class R, class... P>
struct Sig {
    using Result = R;
    using Params = std::tuple<P...>;
};
template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> : Sig<R, P...> {};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Sig<R, P...> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...)> : Sig<R, C&, P...> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const> : Sig<R, const C&, P...> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) noexcept> : Sig<R, C&, P...> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Sig<R, const C&, P...> {};
template <class F>
struct LambdaSignature;
template <class R, class L, class... P>
struct LambdaSignature<R (L::*)(P...) const> : Sig<R, P...> {};
template <class R, class L, class... P>
struct LambdaSignature<R (L::*)(P...)> : Sig<R, P...> {};
template <class F>
    requires requires { &F::operator(); }
struct Signature<F> : LambdaSignature<decltype(&F::operator())> {};
template <class F, class... D>
struct Signature<WithDefaults<F, D...>> : Signature<F> {};

// The callable itself, unwrapped from its defaults.
template <class F>
const F& target(const F& f) {
    return f;
}
template <class F, class... D>
const F& target(const WithDefaults<F, D...>& f) {
    return f.f;
}

engine::Console* consoleOf(engine::App* app);

template <class C>
engine::App* appOf(C& c) {
    if constexpr (requires { c.app(); })
        return &c.app();
    else
        return nullptr;
}

// What a call knows: the object it is bound to (functions) or called on (methods), the
// arguments, the next argument to take, and its place.
struct Call {
    Call(Object* b, const Args& a) : bound(b), args(a) {}
    Object* bound = nullptr;
    const Args& args;
    std::size_t next = 0;
    engine::App* app = nullptr;
    Where where;
    const Value& arg() {
        static const Value nil;
        const std::size_t i = next++;
        return i < args.size() ? args[i] : nil;
    }
    std::string argName(std::size_t i) const { return "argument #" + std::to_string(i + 1); }
};

template <class P>
constexpr bool isContext = std::is_same_v<Bare<P>, engine::App> || std::is_same_v<Bare<P>, Where>;
template <class P, bool Last>
constexpr bool isRest = Last && std::is_same_v<Bare<P>, Args>;

// How a parameter is held during the call: the object and the context by reference, views as
// views, everything else by value.
template <class P, bool Self>
using Held = std::conditional_t<std::is_lvalue_reference_v<P> && (Self || isContext<P>),
                                std::reference_wrapper<std::remove_reference_t<P>>, Bare<P>>;

template <class D>
D* castTo(Object* o) {
    if constexpr (std::is_base_of_v<D, Object>)
        return o;
    else
        return dynamic_cast<D*>(o);
}

// The object a method is called on: its first argument (a module's view stands for the module).
template <class D>
D& selfOf(Call& c) {
    const std::size_t i = c.next;
    Value v = c.arg();
    D* self = v.isObject() ? castTo<D>(objectOf(v).get()) : nullptr;
    if (!self)
        throw Error(c.where.error(c.argName(i) + " expected " + std::string(c.where.module) + ", got " +
                                  std::string(kindOf(v))));
    return *self;
}

// One parameter of a call. `Self`: the parameter is the object (a method's first parameter, or
// a module function's parameter of the module's own type).
template <class P, bool Self, bool Last, class Default = std::nullptr_t>
Held<P, Self> supply(Call& c, Default fallback = nullptr) {
    using D = Bare<P>;
    if constexpr (std::is_same_v<D, engine::App>) {
        static_assert(std::is_lvalue_reference_v<P>, "take the App by reference");
        if (!c.app) throw Error(c.where.error("no App to call with"));
        return std::ref(*c.app);
    } else if constexpr (std::is_same_v<D, Where>) {
        return std::cref(c.where);
    } else if constexpr (Self) {
        if (c.bound) {
            D* self = castTo<D>(c.bound);
            if (!self) throw Error(c.where.error("called on a " + c.bound->typeName()));
            return Held<P, Self>(*self);
        }
        D& self = selfOf<D>(c);
        c.app = appOf(self);
        c.where.console = consoleOf(c.app);
        return Held<P, Self>(self);
    } else if constexpr (isRest<P, Last>) {
        Args rest;
        for (std::size_t i = c.next; i < c.args.size(); ++i) rest.push_back(c.args[i]);
        c.next = c.args.size();
        return rest;
    } else {
        static_assert(!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
                      "a parameter taken from an argument is a value or a const reference");
        const std::size_t i = c.next;
        const Value& v = c.arg();
        if constexpr (!std::is_null_pointer_v<Default>)
            if (v.isNil()) return D(*fallback);
        return fromValue<D>(v, c.where, c.argName(i));
    }
}

// Whether the arguments fit the parameters (the object parameter is not checked here).
template <class P, bool Method, bool Self, bool Last, bool HasDefault>
bool fitsParam(const Args& args, std::size_t& next) {
    if constexpr (isContext<P> || Self) {
        if constexpr (Method && Self) ++next;
        return true;
    } else if constexpr (isRest<P, Last>) {
        next = args.size();
        return true;
    } else {
        const std::size_t i = next++;
        const Value& v = i < args.size() ? args[i] : Value();
        return (HasDefault && v.isNil()) || Convert<Bare<P>>::fits(v);
    }
}

// The index of the parameter that is the object: 0 in a method; in a function, the first
// parameter of the module's own type (or none).
template <class T, bool Method, class Params, std::size_t I>
constexpr bool isSelf() {
    using P = std::tuple_element_t<I, Params>;
    if constexpr (Method)
        return I == 0;
    else
        return std::is_lvalue_reference_v<P> && std::is_base_of_v<Bare<P>, T> && !isContext<P>;
}

// Whether parameter I takes an argument (the object, the context and a last Args take none).
template <class T, bool Method, class Params, std::size_t I>
constexpr bool takesArgument() {
    using P = std::tuple_element_t<I, Params>;
    return !isContext<P> && !isSelf<T, Method, Params, I>() && !isRest<P, I + 1 == std::tuple_size_v<Params>>;
}
template <class T, bool Method, class Params, std::size_t I, std::size_t... J>
constexpr std::size_t argumentsAfter(std::index_sequence<J...>) {
    return ((J > I && takesArgument<T, Method, Params, J>() ? std::size_t{1} : std::size_t{0}) + ... + std::size_t{0});
}

// The default declared for parameter I (a pointer to it), or nullptr.
template <class T, bool Method, std::size_t I, class F>
std::nullptr_t defaultFor(const F&) {
    return nullptr;
}
template <class T, bool Method, std::size_t I, class F, class... D>
auto defaultFor(const WithDefaults<F, D...>& f) {
    using Params = typename Signature<F>::Params;
    constexpr std::size_t after =
        argumentsAfter<T, Method, Params, I>(std::make_index_sequence<std::tuple_size_v<Params>>{});
    if constexpr (takesArgument<T, Method, Params, I>() && after < sizeof...(D))
        return &std::get<sizeof...(D) - 1 - after>(f.defaults);
    else
        return nullptr;
}
template <class T, bool Method, std::size_t I, class F>
constexpr bool hasDefault = !std::is_null_pointer_v<decltype(defaultFor<T, Method, I>(std::declval<const F&>()))>;

template <class T, bool Method, class F, std::size_t... I>
Value invoke(const F& f, Call& c, std::index_sequence<I...>) {
    using S = Signature<F>;
    using Params = typename S::Params;
    [[maybe_unused]] constexpr std::size_t N = sizeof...(I);
    // Braced initialisation takes the arguments in order.
    std::tuple<Held<std::tuple_element_t<I, Params>, isSelf<T, Method, Params, I>()>...> held{
        supply<std::tuple_element_t<I, Params>, isSelf<T, Method, Params, I>(), I + 1 == N>(
            c, defaultFor<T, Method, I>(f))...};
    if constexpr (std::is_void_v<typename S::Result>) {
        std::apply(target(f), held);
        return {};
    } else {
        return toValue(std::apply(target(f), held));
    }
}

template <class T, bool Method, class F, std::size_t... I>
bool fitsAll(const Args& args, std::index_sequence<I...>) {
    using Params = typename Signature<F>::Params;
    constexpr std::size_t N = sizeof...(I);
    std::size_t next = 0;
    return (fitsParam<std::tuple_element_t<I, Params>, Method, isSelf<T, Method, Params, I>(), I + 1 == N,
                      hasDefault<T, Method, I, F>>(args, next) &&
            ...);
}

template <class F>
using Indexes = std::make_index_sequence<std::tuple_size_v<typename Signature<F>::Params>>;

template <class T, bool Method, class... F>
bool anyFits(const Args& args) {
    return (fitsAll<T, Method, F>(args, Indexes<F>{}) || ...);
}

// Calls the first overload whose parameters the arguments fit (the first one when none does,
// so that its conversion raises the message).
template <class T, bool Method, class F, class... More>
Value callOverloads(Call& c, const F& f, const More&... more) {
    if constexpr (sizeof...(More) > 0) {
        if (!fitsAll<T, Method, F>(c.args, Indexes<F>{}) && anyFits<T, Method, More...>(c.args))
            return callOverloads<T, Method>(c, more...);
    }
    return invoke<T, Method>(f, c, Indexes<F>{});
}

// A class nothing derives from: the owner of a free function value.
struct Unbound {};

}  // namespace detail

// ---- the binding declaration ----

// The members one class declares, in declaration order (an included class's first).
class Binding {
public:
    // bound: the object a function is bound to (nullptr for a method, whose first argument is
    // the object).
    using Invoke = std::function<Value(Object* bound, const Args& args)>;
    struct Member {
        enum class Kind { Method, Function, Property, Constant };
        Kind kind;
        std::string name;
        Invoke invoke;  // methods and functions
        Value value;    // a method's function value (the object first) or a constant
        std::function<Value(Object&)> get;                // properties
        std::function<void(Object&, const Value&)> set;  // properties; empty: read-only
    };

    const std::string& name() const { return name_; }
    const Member* find(std::string_view name) const;
    const std::vector<Member>& members() const { return members_; }
    // True when the expando field `name` holds object references strongly (owning).
    bool owns(std::string_view name) const;

private:
    template <class T>
    friend class Binder;
    void add(Member m);
    std::string name_ = "object";
    std::vector<Member> members_;
    std::map<std::string, std::size_t, std::less<>> index_;
    std::vector<std::string> owning_;
};

// The declaration of class T's members (T::bind receives it).
template <class T>
class Binder {
public:
    explicit Binder(Binding& b) : b_(b) {}

    // The name messages give ("VLTimer", "Chronometer").
    Binder& name(std::string n) {
        b_.name_ = std::move(n);
        return *this;
    }
    // A member called with the object first (obj.f(obj, ...)); overloads are tried in order.
    template <class F, class... More>
    Binder& method(std::string name, F f, More... more) {
        auto invoke = makeInvoke<true>(name, f, more...);
        Value value = Function([invoke](const Args& a) { return invoke(nullptr, a); });
        b_.add({Binding::Member::Kind::Method, std::move(name), invoke, std::move(value), {}, {}});
        return *this;
    }
    // A member of a module called without the object (module.f(...)); overloads in order.
    template <class F, class... More>
    Binder& function(std::string name, F f, More... more) {
        auto invoke = makeInvoke<false>(name, f, more...);
        b_.add({Binding::Member::Kind::Function, std::move(name), invoke, {}, {}, {}});
        return *this;
    }
    // A live field: a data member (read and written), or a getter (read-only) and a setter.
    template <class G>
    Binder& property(std::string name, G getter) {
        if constexpr (std::is_member_object_pointer_v<G>)
            return property(name, [getter](const T& o) { return o.*getter; },
                            [getter](T& o, const std::remove_cvref_t<decltype(std::declval<T&>().*getter)>& v) {
                                o.*getter = v;
                            });
        else
            return addProperty(std::move(name), getter, nullptr);
    }
    template <class G, class S>
    Binder& property(std::string name, G getter, S setter) {
        return addProperty(std::move(name), getter, setter);
    }
    Binder& constant(std::string name, Value value) {
        b_.add({Binding::Member::Kind::Constant, std::move(name), {}, std::move(value), {}, {}});
        return *this;
    }
    // Every member a base class declares (members declared later replace those of its name).
    template <class Base>
    Binder& include();
    // An expando field that holds object references strongly (expandos hold them weakly).
    Binder& owning(std::string field) {
        b_.owning_.push_back(std::move(field));
        return *this;
    }

private:
    template <bool Method, class F, class... More>
    Binding::Invoke makeInvoke(const std::string& member, F f, More... more) {
        const std::string module = b_.name_;
        return [module, member, f, more...](Object* bound, const Args& args) {
            detail::Call c{bound, args};
            c.where.module = module;
            c.where.function = member;
            if (bound) {
                if (T* self = detail::castTo<T>(bound)) c.app = detail::appOf(*self);
                c.where.console = detail::consoleOf(c.app);
            }
            return detail::callOverloads<T, Method>(c, f, more...);
        };
    }
    template <class G, class S>
    Binder& addProperty(std::string name, G getter, S setter) {
        const std::string module = b_.name_;
        Binding::Member m{Binding::Member::Kind::Property, name, {}, {}, {}, {}};
        m.get = [getter](Object& o) {
            T* self = detail::castTo<T>(&o);
            return self ? toValue(std::invoke(getter, *self)) : Value();
        };
        if constexpr (!std::is_null_pointer_v<S>) {
            m.set = [setter, module, name](Object& o, const Value& v) {
                T* self = detail::castTo<T>(&o);
                if (!self) return;
                using Params = typename detail::Signature<S>::Params;
                using V = Bare<std::tuple_element_t<1, Params>>;
                Where where{detail::consoleOf(detail::appOf(*self)), module, {}};
                std::invoke(setter, *self, fromValue<V>(v, where, "field '" + name + "'"));
            };
        }
        b_.add(std::move(m));
        return *this;
    }
    Binding& b_;
};

// The binding of T, declared once by T::bind.
template <class T>
const Binding& bindingOf() {
    static const Binding binding = [] {
        Binding b;
        Binder<T> declare(b);
        T::bind(declare);
        return b;
    }();
    return binding;
}

template <class T>
template <class Base>
Binder<T>& Binder<T>::include() {
    for (const auto& m : bindingOf<Base>().members()) b_.add(m);
    for (const auto& f : bindingOf<Base>().owning_) b_.owning_.push_back(f);
    return *this;
}

// In a class deriving from vl::Object: its binding, declared by `static void bind(vl::Binder<C>&)`.
#define VL_BOUND(Class)                                                                            \
    const ::vl::Binding* binding() const override { return &::vl::bindingOf<Class>(); } \
    static void bind(::vl::Binder<Class>& b)

// A method value whose first argument is replaced by `self` (held weakly): the record-host form,
// where a record carries the methods of an object standing behind it.
Value withSelf(const Value& method, std::weak_ptr<Object> self);

// Makes `record` the host of `object`: each method of the object's binding becomes the record's
// field `prefix` + its name, a withSelf of the object (record.m(record, ...) calls object:m(...)),
// and the field `self` holds the object, so the record keeps what its methods reach.
void hostOn(const Value& record, const ObjectPtr& object, std::string_view self, std::string_view prefix = {});

// A function value of one typed callable, with the same conversions and messages as a bound
// module function (the App supplied to a parameter of type engine::App&).
template <class F>
Value functionValue(engine::App& app, std::string module, std::string name, F f) {
    return Function([&app, module, name, f](const Args& args) {
        detail::Call c{nullptr, args};
        c.app = &app;
        c.where = {detail::consoleOf(&app), module, name};
        return detail::invoke<detail::Unbound, false>(f, c, detail::Indexes<F>{});
    });
}

// The function member `name` of the module object M, found in the App at each call (for the
// globals a module installs while it is being made).
template <class M, class A = engine::App>
Value moduleFunction(A& app, std::string_view name) {
    const Binding::Member* m = bindingOf<M>().find(name);
    if (!m || m->kind != Binding::Member::Kind::Function)
        throw Error("ERROR : " + bindingOf<M>().name() + " : no function '" + std::string(name) + "'");
    return Function([&app, invoke = m->invoke](const Args& args) { return invoke(&app.template get<M>(), args); });
}

// ---- module objects and their views ----

// The base of a module's App-slot object (app.get<M>()): its constructor is the module's
// load-time work, so the typed path (app.get<M>()) and the dynamic one (require) start the same.
class ModuleObject : public Object {
public:
    explicit ModuleObject(engine::App& app) : app_(app) {}
    engine::App& app() const { return app_; }
    std::string typeName() const override { return "module"; }

private:
    engine::App& app_;
};

// A module's value: the view of its App-slot object. Reads and writes of the view's fields are
// the object's (live); the view holds the object weakly, so the App's slots end as they should.
class ModuleView final : public Object {
public:
    explicit ModuleView(std::weak_ptr<Object> target) : target_(std::move(target)) {}
    std::string typeName() const override { return "module"; }
    Value getField(const Value& key) const override;
    void setField(const Value& key, Value value) override;
    // The module object (raises once the App has released it).
    ObjectPtr target() const;

private:
    std::weak_ptr<Object> target_;
};

// The factory of a module whose value is the view of the App-slot object M.
template <class M, class A = engine::App>
Value moduleValue(A& app) {
    M& module = app.template get<M>();
    return Value(std::make_shared<ModuleView>(module.weak_from_this()));
}

}  // namespace vl
