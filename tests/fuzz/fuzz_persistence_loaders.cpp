// libFuzzer target: arbitrary bytes as what the settings and table loaders find on the disk (a
// settings file of the simulator, a row of "tables.db", the whole "tables.db"). Loading never
// crashes, garbage gives the defaults (an empty settings record), and the next save works.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/Sqlite.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTableToDB.hpp"
#include "vllibrary/VLTableToDiskCommon.hpp"

namespace {

const std::string& dataDirectory() {
    static const std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "skyhopper-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }();
    return dir;
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = dataDirectory();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    const int mode = size > 0 ? data[0] % 3 : 0;
    const std::string bytes = size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
    switch (mode) {
        case 0: engine::Files::writeAtomic(dir + "/VLSettingsFile.json", bytes); break;
        case 1: {
            auto db = engine::sql::Database::open(dir + "/tables.db");
            db->exec(vl::VLTableToDB::schema().createSql.c_str());
            db->prepare("INSERT INTO tabletodb (file, content) VALUES ('VLSettingsFile.json', ?)").bind(1, bytes).run();
            break;
        }
        default: engine::Files::writeAtomic(dir + "/tables.db", bytes); break;
    }
    engine::AppOptions options;
    options.dataDir = dir;
    options.simulator = mode == 0;
    engine::App app(options);
    app.console().capture(false);
    auto& settings = app.get<vl::VLSettingsFile>();
    vl::Value record = settings.get();
    check(record.isTable());
    if (mode != 2 && !vl::decodeRecord(bytes).isTable()) check(record.asTable()->empty());
    settings.write("fuzzed", true);
    check(app.get<vl::VLSettingsFile>().read("fuzzed") == vl::Value(true));
    return 0;
}
