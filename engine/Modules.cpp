/*
 * Resolves module names to values, running a factory when a name has no entry yet. A request looks
 * in entries_ first, then in the App's own factories, then in the shared registry. The entry's
 * state steers load: it is set to Loading before the factory runs, so a request that comes back
 * round to the same name stops there instead of recursing.
 */
#include "engine/Modules.hpp"

#include <exception>

#include "engine/Error.hpp"

namespace engine {

ModuleRegistry& ModuleRegistry::global() {
    static ModuleRegistry registry;
    return registry;
}

void ModuleRegistry::add(ModuleId name, ModuleFactory factory) {
    // emplace leaves the first factory in place when the name is taken. A third registration
    // records the name again, so checkUnique lists it twice.
    if (!factories_.emplace(std::string(name.full()), std::move(factory)).second) duplicates_.emplace_back(name.full());
}

void ModuleRegistry::checkUnique() const {
    if (duplicates_.empty()) return;
    std::string message = "modules registered more than once:";
    for (const auto& name : duplicates_) message += " '" + name + "'";
    throw vl::Error(message);
}

const ModuleFactory* ModuleRegistry::find(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : &it->second;
}

std::vector<std::string> ModuleRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, f] : factories_) out.push_back(name);
    return out;
}

const ModuleFactory* Modules::factory(const std::string& name) const {
    if (auto it = local_.find(name); it != local_.end()) return &it->second;
    return ModuleRegistry::global().find(name);
}

bool Modules::exists(const std::string& name) const {
    // An entry in any state counts, so a preloaded name exists without a factory.
    return factory(name) != nullptr || entries_.count(name) > 0;
}

bool Modules::isLoaded(const std::string& name) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.state == State::Loaded;
}

vl::Value Modules::loaded(const std::string& name) const {
    auto it = entries_.find(name);
    return (it != entries_.end() && it->second.state == State::Loaded) ? it->second.value : vl::Value();
}

void Modules::preload(const std::string& name, vl::Value value) {
    // Replaces whatever entry the name had, a remembered failure included, and leaves trace_
    // alone.
    entries_[name] = Entry{State::Loaded, std::move(value), {}};
}

void Modules::installFactory(const std::string& name, ModuleFactory f) { local_[name] = std::move(f); }

// Dropping the entry also clears a failure, so the next load tries again; a module loaded twice
// this way appears twice in trace_.
void Modules::unload(const std::string& name) { entries_.erase(name); }

ModuleResult Modules::load(const std::string& name) {
    if (auto it = entries_.find(name); it != entries_.end()) {
        switch (it->second.state) {
            case State::Loaded: return {ModuleStatus::Loaded, it->second.value, {}};
            case State::Loading:
            // The error text is empty while the module is still loading.
            case State::Failed: return {ModuleStatus::LoopOrPreviousError, {}, it->second.error};
        }
    }
    const ModuleFactory* f = factory(name);
    if (!f) return {ModuleStatus::NotFound, {}, {}};
    ModuleFactory make = *f;  // the factory may install others while it runs
    entries_[name] = Entry{State::Loading, {}, {}};
    try {
        vl::Value v = make(app_);
        entries_[name] = Entry{State::Loaded, v, {}};
        trace_.push_back(name);
        return {ModuleStatus::Loaded, v, {}};
    } catch (const std::exception& e) {
        entries_[name] = Entry{State::Failed, {}, e.what()};
        return {ModuleStatus::Failed, {}, e.what()};
    }
}

}  // namespace engine
