/*
 * Connects C++ objects to dynamic values: a field read or write by key is routed to a declared
 * binding member, to the class's own fields, or to a per-object table of added fields. Functions
 * handed out and most object references stored in fields are weak, so they do not keep their
 * object alive. Module views forward the same reads and writes to a target they also hold weakly.
 * The message helpers give errors and warnings a common prefix.
 */
#include "engine/Binding.hpp"

// Sections: messages · conversions · the binding declaration · objects' fields · module views.
#include "engine/App.hpp"
#include "engine/Console.hpp"

namespace vl {

// ---- messages ----

std::string Where::error(std::string_view text) const {
    // With module "m" and function "f" the text becomes "ERROR : m : f - text"; without a module
    // it stays bare.
    if (module.empty()) return std::string(text);
    std::string out = "ERROR : " + std::string(module) + " : ";
    if (!function.empty()) out += std::string(function) + " - ";
    return out + std::string(text);
}

void Where::warn(std::string_view text) const {
    // With no console to print to, a warning is raised as an error instead.
    if (!console) throw Error(error(text));
    std::string line = "WARNING : " + std::string(module) + " : ";
    if (!function.empty()) line += std::string(function) + " - ";
    console->print(line + std::string(text));
}

namespace detail {
engine::Console* consoleOf(engine::App* app) { return app ? &app->console() : nullptr; }
}  // namespace detail

// ---- conversions ----

ObjectPtr objectOf(const Value& v) {
    if (!v.isObject()) return nullptr;
    const ObjectPtr& o = v.asObject();
    // A view is replaced by the object it stands for, which raises an error once that object is
    // gone.
    if (auto* view = dynamic_cast<const ModuleView*>(o.get())) return view->target();
    return o;
}

Value Convert<std::vector<Value>>::to(const std::vector<Value>& xs) {
    Value list = Value::table();
    for (const auto& x : xs) list.asTable()->push(x);
    return list;
}

// The first argument is a placeholder that the object overwrites: f(nil, 3) calls method(object,
// 3), and f() calls method(object). Once the object is gone the call does nothing and returns nil.
Value withSelf(const Value& method, std::weak_ptr<Object> self) {
    return Function([method, self = std::move(self)](const Args& a) {
        auto object = self.lock();
        if (!object) return Value();
        Args args = a;
        if (args.empty()) args.emplace_back();
        args[0] = Value(object);
        return method.call(args);
    });
}

void hostOn(const Value& record, const ObjectPtr& object, std::string_view self, std::string_view prefix) {
    if (const Binding* binding = object->binding())
        for (const auto& m : binding->members())
            if (m.kind == Binding::Member::Kind::Method) record.set(std::string(prefix) + m.name, withSelf(m.value, object));
    // Set last, so it wins over a method whose prefixed name is the same.
    record.set(std::string(self), Value(object));
}

// ---- the binding declaration ----

void Binding::add(Member m) {
    // A repeated name replaces the member at its old position, so the index stays valid.
    if (auto it = index_.find(m.name); it != index_.end()) {
        members_[it->second] = std::move(m);
        return;
    }
    index_.emplace(m.name, members_.size());
    members_.push_back(std::move(m));
}

// The pointer goes into the member vector, so a later add may invalidate it.
const Binding::Member* Binding::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &members_[it->second];
}

bool Binding::owns(std::string_view name) const {
    for (const auto& f : owning_)
        if (f == name) return true;
    return false;
}

// ---- objects' fields ----

struct Object::Fields {
    // An expando entry: a value held strongly, or an object reference held weakly.
    struct Entry {
        // One of the two is in use; a nil strong value marks the entry as weak.
        Value strong;
        std::weak_ptr<Object> weak;
    };
    std::map<Value, Entry, Value::KeyLess> expando;
    // The binding's functions bound to this object, by member position (made on first read).
    std::vector<Value> bound;
};

Object::Object() = default;
Object::~Object() = default;

Value Object::ownField(std::string_view) const { return {}; }
bool Object::setOwnField(std::string_view, const Value&) { return false; }

// Look-up order is binding member, own field, added field. A declared name therefore hides an
// added one, while a nil own field falls through.
Value Object::getField(const Value& key) const {
    const Binding* b = binding();
    if (key.isString()) {
        if (const Binding::Member* m = b ? b->find(key.asString()) : nullptr) {
            using Kind = Binding::Member::Kind;
            auto* self = const_cast<Object*>(this);
            switch (m->kind) {
                case Kind::Method:
                case Kind::Constant: return m->value;
                case Kind::Property: return m->get(*self);
                case Kind::Function: {
                    if (!fields_) fields_ = std::make_unique<Fields>();
                    auto& bound = fields_->bound;
                    // The member's offset in the vector, which doubles as its slot among the bound
                    // functions.
                    const auto i = static_cast<std::size_t>(m - b->members().data());
                    if (bound.size() <= i) bound.resize(b->members().size());
                    if (bound[i].isNil()) {
                        // Held weakly because the object itself stores this function; a strong
                        // reference would be a cycle that never frees. Later reads return the
                        // stored one.
                        bound[i] = Function([weak = self->weak_from_this(), invoke = m->invoke](const Args& a) {
                            auto object = weak.lock();
                            if (!object) throw Error("the object of this function is gone");
                            return invoke(object.get(), a);
                        });
                    }
                    return bound[i];
                }
            }
        }
        if (Value own = ownField(key.asString()); !own.isNil()) return own;
    }
    if (!fields_) return {};
    auto it = fields_->expando.find(key);
    if (it == fields_->expando.end()) return {};
    if (!it->second.strong.isNil()) return it->second.strong;
    // An expired reference reads as nil, though its entry stays in the table.
    if (auto o = it->second.weak.lock()) return Value(o);
    return {};
}

void Object::setField(const Value& key, Value value) {
    const Binding* b = binding();
    if (key.isString()) {
        if (const Binding::Member* m = b ? b->find(key.asString()) : nullptr) {
            // Methods, constants, functions and properties without a setter all refuse a write,
            // even of nil.
            if (m->kind != Binding::Member::Kind::Property || !m->set)
                throw Error("ERROR : " + b->name() + " : field '" + key.asString() + "' is read-only");
            m->set(*this, value);
            return;
        }
        if (setOwnField(key.asString(), value)) return;
    }
    if (key.isNil()) throw Error("table index is nil");
    // Writing nil removes the added field, so no entry is stored with a nil value.
    if (value.isNil()) {
        if (fields_) fields_->expando.erase(key);
        return;
    }
    if (!fields_) fields_ = std::make_unique<Fields>();
    Fields::Entry entry;
    // An object is kept alive by this field only if the binding lists the name as owning; under
    // other names, and under keys that are not strings, something else must hold it.
    if (value.isObject() && !(b && key.isString() && b->owns(key.asString())))
        entry.weak = value.asObject();
    else
        entry.strong = std::move(value);
    fields_->expando[key] = std::move(entry);
}

// ---- module views ----

ObjectPtr ModuleView::target() const {
    auto t = target_.lock();
    if (!t) throw Error("the module's App is gone");
    return t;
}

Value ModuleView::getField(const Value& key) const { return target()->getField(key); }

void ModuleView::setField(const Value& key, Value value) { target()->setField(key, std::move(value)); }

}  // namespace vl
