#pragma once
// A remote tag source for tests: its data, whether it reports loaded data, and a log of what
// was asked of it ("<name>.init", "<name>.push <key> <value>").
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "vllibrary/VLTagsManager.hpp"

namespace persistence_testing {

class TagSourceDouble : public vl::TagSource {
public:
    TagSourceDouble(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    bool hasLoadedData() override { return loaded; }
    vl::Value getString(const std::string& key) override { return typed(key, vl::Type::String); }
    vl::Value getBoolean(const std::string& key) override { return typed(key, vl::Type::Boolean); }
    vl::Value getNumber(const std::string& key) override { return typed(key, vl::Type::Number); }
    vl::Value getTable(const std::string& key) override { return typed(key, vl::Type::Table); }
    void initGTM() override { log_->push_back(name_ + ".init"); }
    void pushValue(const std::string& key, const vl::Value& value) override {
        log_->push_back(name_ + ".push " + key + " " + value.toString());
    }
    // Installs the source as module `id` of `app`.
    static std::shared_ptr<TagSourceDouble> install(engine::App& app, engine::ModuleId id, std::string name,
                                                    std::vector<std::string>* log) {
        auto source = std::make_shared<TagSourceDouble>(std::move(name), log);
        app.modules().installFactory(id, [source](engine::App&) { return vl::Value(source); });
        return source;
    }

    bool loaded = true;
    vl::Value data = vl::Value::table();

private:
    vl::Value typed(const std::string& key, vl::Type type) {
        vl::Value v = data.get(vl::Value(key));
        return v.type() == type ? v : vl::Value();
    }
    std::string name_;
    std::vector<std::string>* log_;
};

}  // namespace persistence_testing
