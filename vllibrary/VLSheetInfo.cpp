/*
 * Turns the JSON text of a sheet-data file into a checked frame table and hooks that loading into
 * the module registry. A module name becomes a file path, the file is read from the resource
 * directory, and one pass checks and copies its contents: the sheet size first, then the frames
 * against that size, then the names against the frame count. Each stage relies on the one before
 * it. The first fault throws, so a caller gets a complete object or none.
 */
#include "vllibrary/VLSheetInfo.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/App.hpp"
#include "engine/Error.hpp"

namespace vl {

namespace {

using nlohmann::json;

class Reader {
public:
    explicit Reader(std::string_view what) : what_(what) {}

    [[noreturn]] void fail(const std::string& problem) const {
        throw Error("ERROR : SheetInfo : " + what_ + " - " + problem);
    }
    // Returns a reference into `object`, not a copy, so it holds only while the parsed document
    // lives; fromJson keeps that document for its whole run.
    const json& member(const json& object, const char* key, const std::string& where) const {
        auto it = object.find(key);
        if (it == object.end()) fail(where + " has no " + key);
        return *it;
    }
    // A whole number from 0 to INT_MAX.
    int whole(const json& object, const char* key, const std::string& where) const {
        const json& v = member(object, key, where);
        if (!v.is_number()) fail(where + "." + key + " is not a number");
        // Through a double, 64 and 64.0 both pass and 64.5 fails the floor test, while 3000000000
        // is still held and can be refused before the cast to int would overflow.
        const double d = v.get<double>();
        if (!(d >= 0) || d > std::numeric_limits<int>::max() || std::floor(d) != d)
            fail(where + "." + key + " is not a whole number from 0");
        return static_cast<int>(d);
    }

private:
    std::string what_;
};

}  // namespace

std::shared_ptr<SheetInfo> SheetInfo::fromJson(std::string_view text, std::string_view what) {
    const Reader r(what);
    // With exceptions switched off, malformed text gives a discarded value, so bad syntax is
    // reported as the same vl::Error as any other fault.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) r.fail("not a JSON object");
    const json& sheet = r.member(doc, "sheet", "the data");
    if (!sheet.is_object()) r.fail("sheet is not an object");
    const json& frames = r.member(sheet, "frames", "sheet");
    if (!frames.is_array()) r.fail("sheet.frames is not a list");

    // The constructor is private, which rules out std::make_shared.
    auto info = std::shared_ptr<SheetInfo>(new SheetInfo());
    info->contentWidth_ = r.whole(sheet, "sheetContentWidth", "sheet");
    info->contentHeight_ = r.whole(sheet, "sheetContentHeight", "sheet");
    info->sheet_.sheetContentWidth = info->contentWidth_;
    info->sheet_.sheetContentHeight = info->contentHeight_;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const json& f = frames[i];
        const std::string where = "frame " + std::to_string(i + 1);
        if (!f.is_object()) r.fail(where + " is not an object");
        engine::SheetFrame frame;
        const int x = r.whole(f, "x", where), y = r.whole(f, "y", where);
        const int w = r.whole(f, "width", where), h = r.whole(f, "height", where);
        if (w == 0 || h == 0) r.fail(where + " has no size");
        // A frame may touch the edge: x 96 with width 32 fits a sheet 128 wide, x 97 does not. The
        // sums are widened because two values near INT_MAX would overflow an int.
        if (static_cast<long long>(x) + w > info->contentWidth_ || static_cast<long long>(y) + h > info->contentHeight_)
            r.fail(where + " lies outside the sheet");
        frame.x = x;
        frame.y = y;
        frame.width = w;
        frame.height = h;
        const int trimmedFields = static_cast<int>(f.contains("sourceX")) + static_cast<int>(f.contains("sourceY")) +
                                  static_cast<int>(f.contains("sourceWidth")) +
                                  static_cast<int>(f.contains("sourceHeight"));
        if (trimmedFields == 4) {
            frame.sourceX = r.whole(f, "sourceX", where);
            frame.sourceY = r.whole(f, "sourceY", where);
            frame.sourceWidth = r.whole(f, "sourceWidth", where);
            frame.sourceHeight = r.whole(f, "sourceHeight", where);
        } else if (trimmedFields != 0) {
            r.fail(where + " has some of sourceX, sourceY, sourceWidth and sourceHeight but not all");
        }
        info->sheet_.frames.push_back(frame);
    }

    const json& index = r.member(doc, "frameIndex", "the data");
    if (!index.is_object()) r.fail("frameIndex is not an object");
    // One flag per frame. With three frames and the numbers 1 and 3 in the index, the flags end as
    // true, false, true, and the search below reports frame 2.
    std::vector<bool> named(frames.size(), false);
    for (auto it = index.begin(); it != index.end(); ++it) {
        const std::string& name = it.key();
        const json& number = it.value();
        // The type is tested before the value is taken, and the range before n - 1 is used as a
        // position. Unlike the sizes, 2.0 is refused here.
        if (!number.is_number_integer() || number.get<long long>() < 1 ||
            number.get<long long>() > static_cast<long long>(frames.size()))
            r.fail("frameIndex." + name + " is not a frame number");
        const auto n = static_cast<std::size_t>(number.get<long long>());
        if (named[n - 1]) r.fail("frame " + std::to_string(n) + " has two names");
        named[n - 1] = true;
        info->frameIndex_.emplace(name, n);
    }
    if (const auto unnamed = std::find(named.begin(), named.end(), false); unnamed != named.end())
        r.fail("frame " + std::to_string(unnamed - named.begin() + 1) + " has no name");
    return info;
}

std::optional<std::size_t> SheetInfo::getFrameIndex(std::string_view name) const {
    auto it = frameIndex_.find(name);
    if (it == frameIndex_.end()) return std::nullopt;
    return it->second;
}

const engine::SheetFrame* SheetInfo::frame(std::size_t number) const {
    // Zero must be caught first, since number - 1 would wrap round to a huge unsigned position.
    // The pointer returned lasts only as long as this SheetInfo.
    if (number < 1 || number > sheet_.frames.size()) return nullptr;
    return &sheet_.frames[number - 1];
}

std::string sheetDataFile(std::string_view moduleName) {
    std::string path(moduleName);
    std::replace(path.begin(), path.end(), '.', '/');
    return path + ".json";
}

std::shared_ptr<SheetInfo> readSheetInfo(engine::App& app, std::string_view moduleName) {
    const std::string file = sheetDataFile(moduleName);
    auto text = engine::Files::read(app.files().pathFor(file, engine::Directory::Resource));
    if (!text) throw Error("ERROR : SheetInfo : " + std::string(moduleName) + " - no data file " + file);
    // A fault of the data names the file it is in: that file is what the build must mend.
    return SheetInfo::fromJson(*text, std::string(moduleName) + " (" + file + ")");
}

engine::ModuleFactory sheetDataModule(engine::ModuleId module) {
    // The factory runs later, so it keeps its own copy of the name.
    const std::string name(module.full());
    return [name](engine::App& app) { return Value(readSheetInfo(app, name)); };
}

SheetRegistration::SheetRegistration(std::span<const SheetModules> sheets) {
    // Only factories are registered here; no data file is opened until one of them runs.
    for (const SheetModules& s : sheets)
        for (engine::ModuleId id : {s.base, s.ipad, s.ipadhd}) engine::ModuleRegistry::global().add(id, sheetDataModule(id));
}

}  // namespace vl
