#pragma once
// vl::Native: the one bridge from the library to the software outside it — a native module of
// the app ("VLNNativeInfo", "VLNAdcolony", ...), an engine plug-in ("plugin.supersonic"), or a
// stand-in in their place (a host wrapper) — and the `native` field of the ad adapters and the
// service bridges. It holds the native's name and what was found under it, and is a member of
// its owner: what it hands to the native ends with it.
//
// Binding, once, when the owner is made:
//   Native(app, name)           the module the engine holds by that name (preloaded or loaded:
//                               engine::NativeModules), the presence test of the natives
//   Native(app, name, module)   a module found elsewhere (a host wrapper; a per-instance module
//                               loaded by name); nil is none
//   Native::plugin(app, name)   an engine plug-in loaded through the library's loader (VLRequire),
//                               which answers nothing when it cannot be loaded
// A native found absent is said once, at binding, with the line "Sollex Enterprise: <name>
// missing." (Missing::Quiet binds without it, for the natives whose callers say nothing).
//
// Typed calls: call<R>(operation, args...) converts every argument with the binding's one
// conversion (vl::toValue; a vl::Args argument is spread) and the answer with vl::fromValue
// into R; R = void answers whether the call was made. A C++ callable among the arguments becomes a function value whose arguments
// are converted the same way (parameters of type engine::App& and vl::Where are supplied); the
// native may keep it, and once the bridge is gone (its owner with it) calling it does nothing,
// and the callable (with what it captured) is already let go of.
//
// Degrading: an absent native answers every call with no result and no further line, so each
// operation of a bridge does nothing, answers nothing or false. A present native's faults are
// one line each and no result:
//   "WARNING : <name> : <operation> - the native has no such operation"
//   "WARNING : <name> : <operation> - answer expected <kind>, got <kind>"
//   an operation that raises: the "unhandledError" event of safeCall (VLUtil.hpp)
// and arguments of the wrong kind given to a callback: "WARNING : <name> : <operation> - callback
// argument #<n> expected <kind>, got <kind>", the callback not called. Operations that a native
// may lack are asked for with offers() first, and then called without a warning.
//
//   class AdColonyAdapter : public vl::ModuleObject {
//       vl::Native native_{app(), "VLNAdcolony"};
//       void init() {
//           native_.call("registerInterstitialClosedCallback", [this] { closed(); });
//           if (auto ready = native_.call<bool>("hasInterstitialReady")) use(*ready);
//       }
//   };
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class Native {
public:
    enum class Missing { Say, Quiet };
    // What a call with answer type R gives: whether it was made (R = void), else the answer.
    template <class R>
    using Result = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

    // Unbound: absent, nameless, silent.
    Native() = default;
    // The native the engine holds by `name`.
    Native(engine::App& app, std::string name, Missing missing = Missing::Say);
    // `module` under `name` (nil: absent).
    Native(engine::App& app, std::string name, Value module, Missing missing = Missing::Say);
    // The engine plug-in `name`, loaded through the library's module loader.
    static Native plugin(engine::App& app, std::string name, Missing missing = Missing::Say);

    Native(Native&&) noexcept = default;
    Native& operator=(Native&&) noexcept = default;
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    bool present() const { return state_ && !state_->module.isNil(); }
    const std::string& name() const;
    // Whether the native offers `operation` (a function under that name).
    bool offers(std::string_view operation) const;
    // The native's value, nil when absent.
    const Value& module() const;

    template <class R = void, class... A>
    Result<R> call(std::string_view operation, const A&... args) {
        if (!present()) return Result<R>{};
        Args values;
        values.reserve(sizeof...(A));
        (append(values, operation, args), ...);
        const std::shared_ptr<State> keep = state_;  // the call may end the bridge with its owner
        std::optional<Value> answer = invoke(*keep, operation, values);
        if constexpr (std::is_void_v<R>) {
            return answer.has_value();
        } else {
            if (!answer) return std::nullopt;
            using C = Convert<Bare<R>>;
            const Where at = where(*keep, operation);
            if (!C::fits(*answer)) {
                at.warn("answer expected " + std::string(C::kind) + ", got " + std::string(kindOf(*answer)));
                return std::nullopt;
            }
            return C::from(*answer, at);
        }
    }

private:
    struct State {
        engine::App* app = nullptr;
        std::string name;
        Value module;
        // The callables handed to the native, by number: they live while both the bridge and
        // the function value the native holds do.
        std::map<std::uint64_t, std::shared_ptr<const Function>> callbacks;
        std::uint64_t next = 1;
    };
    // What a function value handed to the native holds: it removes its callable when dropped.
    struct Handed {
        std::weak_ptr<State> state;
        std::uint64_t id = 0;
        ~Handed();
    };

    static Where where(const State& state, std::string_view operation);
    // The call itself: nothing when the operation is missing (a warning) or raises (safeCall).
    static std::optional<Value> invoke(State& state, std::string_view operation, const Args& args);
    Value handOver(Function typed);

    // An Args argument is spread (its values are arguments of their own), as in the binding.
    template <class A>
    void append(Args& values, std::string_view operation, const A& a) {
        if constexpr (std::is_same_v<Bare<A>, Args>)
            values.insert(values.end(), a.begin(), a.end());
        else
            values.push_back(argument(operation, a));
    }
    template <class A>
    Value argument(std::string_view operation, const A& a) {
        using T = Bare<A>;
        if constexpr (std::is_same_v<T, Value>) {
            return a;
        } else if constexpr (std::is_array_v<T> || std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
            return Value(std::string_view(a));
        } else if constexpr (requires { Convert<T>::to(a); }) {
            return Convert<T>::to(a);
        } else {
            static_assert(requires { &T::operator(); }, "an argument of a native call converts to a value or is a callable");
            if constexpr (requires { static_cast<bool>(a); })
                if (!static_cast<bool>(a)) return Value();  // an empty function: no callback
            return callback(operation, a);
        }
    }

    // The function value of callable `f`, its arguments converted as a bound function's are.
    template <class F>
    Value callback(std::string_view operation, const F& f) {
        engine::App* app = state_->app;
        const std::string module = state_->name, op(operation);
        return handOver([app, module, op, f](const Args& args) -> Value {
            detail::Call c{nullptr, args};
            c.app = app;
            c.where = {detail::consoleOf(app), module, op};
            if (!detail::fitsAll<detail::Unbound, false, F>(args, detail::Indexes<F>{})) {
                warnArguments<F>(c.where, args, detail::Indexes<F>{});
                return Value();
            }
            return detail::invoke<detail::Unbound, false>(f, c, detail::Indexes<F>{});
        });
    }

    // "callback argument #<n> expected <kind>, got <kind>" for the first argument that does not fit.
    template <class F, std::size_t... I>
    static void warnArguments(const Where& where, const Args& args, std::index_sequence<I...>) {
        using Params = typename detail::Signature<F>::Params;
        std::size_t next = 0;
        bool warned = false;
        (
            [&] {
                using P = std::tuple_element_t<I, Params>;
                // The context and a last Args take no argument of their own.
                if constexpr (!detail::isContext<P> && !detail::isRest<P, I + 1 == sizeof...(I)>) {
                    if (warned) return;
                    const std::size_t i = next++;
                    const Value v = i < args.size() ? args[i] : Value();
                    if (Convert<Bare<P>>::fits(v)) return;
                    warned = true;
                    where.warn("callback argument #" + std::to_string(i + 1) + " expected " +
                               std::string(Convert<Bare<P>>::kind) + ", got " + std::string(kindOf(v)));
                }
            }(),
            ...);
    }

    std::shared_ptr<State> state_;
};

}  // namespace vl
