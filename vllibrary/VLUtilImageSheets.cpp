#include "vllibrary/VLUtilImageSheets.hpp"

#include <cstdlib>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

SheetInfoPtr scaledImageSheet(engine::App& app, std::string_view moduleName) {
    return objectOf<SheetInfo>(require(app, std::string(moduleName)));
}

// ---- the cache ----

engine::ImageSheetPtr ImageSheetCache::find(const std::string& path) const {
    auto it = sheets_.find(path);
    return it == sheets_.end() ? nullptr : it->second.lock();
}

void ImageSheetCache::put(const std::string& path, const engine::ImageSheetPtr& sheet) {
    std::erase_if(sheets_, [](const auto& entry) { return entry.second.expired(); });
    sheets_[path] = sheet;
}

std::size_t ImageSheetCache::size() const {
    std::size_t live = 0;
    for (const auto& [path, sheet] : sheets_) live += !sheet.expired();
    return live;
}

ImageSheetWithInfo newImageSheet(engine::App& app, const ImageSheetSource& imageSheet,
                                 const SheetInfoSource& sheetInfo) {
    ImageSheetWithInfo out;
    if (const auto* name = std::get_if<std::string>(&sheetInfo))
        out.sheetInfo = scaledImageSheet(app, *name);
    else
        out.sheetInfo = std::get<SheetInfoPtr>(sheetInfo);
    if (!out.sheetInfo) throw Error("ERROR : VLUtil : newImageSheet - sheetInfo could not be created");
    if (const auto* path = std::get_if<std::string>(&imageSheet)) {
        auto& cache = app.get<ImageSheetCache>();
        out.imageSheet = cache.find(*path);
        if (!out.imageSheet) {
            out.imageSheet = engine::ImageSheet::create(app, *path, out.sheetInfo->getSheet());
            if (out.imageSheet) cache.put(*path, out.imageSheet);
        }
    } else {
        out.imageSheet = std::get<engine::ImageSheetPtr>(imageSheet);
    }
    if (!out.imageSheet) throw Error("ERROR : VLUtil : newImageSheet - imageSheet could not be created");
    return out;
}

// ---- frame numbers ----

std::vector<std::size_t> frameIndexesFromImageSheetByName(const SheetInfo& sheetInfo, std::string_view name) {
    if (auto n = sheetInfo.getFrameIndex(name)) return {*n};
    return {};
}

std::vector<std::size_t> frameIndexesFromImageSheetByName(const SheetInfo& sheetInfo,
                                                          const std::vector<std::string>& names) {
    std::vector<std::size_t> out;
    for (const std::string& name : names)
        if (auto n = sheetInfo.getFrameIndex(name)) out.push_back(*n);
    return out;
}

namespace {

// A name format: the text around its one "%d" conversion.
struct NameFormat {
    std::string before, after;
    bool hasNumber = false, zeroPad = false;
    int width = 0;

    explicit NameFormat(std::string_view format) {
        for (std::size_t i = 0; i < format.size(); ++i) {
            std::string& text = hasNumber ? after : before;
            if (format[i] != '%') {
                text += format[i];
                continue;
            }
            std::size_t j = i + 1;
            if (j < format.size() && format[j] == '%') {
                text += '%';
                i = j;
                continue;
            }
            if (hasNumber) fail(format, "has more than one conversion");
            if (j < format.size() && format[j] == '0') {
                zeroPad = true;
                ++j;
            }
            // At most two digits of width.
            for (int digits = 0; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j, ++digits) {
                if (digits == 2) fail(format, "has too wide a conversion");
                width = width * 10 + (format[j] - '0');
            }
            if (j >= format.size() || format[j] != 'd') fail(format, "has a conversion other than %d");
            hasNumber = true;
            i = j;
        }
    }
    [[noreturn]] static void fail(std::string_view format, const char* problem) {
        throw Error("ERROR : VLUtil : numberedImageNames - the format \"" + std::string(format) + "\" " + problem);
    }
    std::string name(long long n) const {
        if (!hasNumber) return before;
        std::string digits = std::to_string(n < 0 ? -n : n);
        const std::string sign = n < 0 ? "-" : "";
        const std::size_t used = digits.size() + sign.size();
        const std::size_t pad = static_cast<std::size_t>(width) > used ? static_cast<std::size_t>(width) - used : 0;
        const std::string number =
            zeroPad ? sign + std::string(pad, '0') + digits : std::string(pad, ' ') + sign + digits;
        return before + number + after;
    }
};

}  // namespace

std::vector<std::string> numberedImageNames(std::string_view format, int start, int finish, int increment) {
    if (increment == 0) throw Error("ERROR : VLUtil : numberedImageNames - the increment is 0");
    const NameFormat f(format);
    std::vector<std::string> out;
    for (long long n = start; increment > 0 ? n <= finish : n >= finish; n += increment) out.push_back(f.name(n));
    return out;
}

std::vector<std::size_t> frameIndexesFromImageSheetByFormat(const SheetInfo& sheetInfo, std::string_view format,
                                                            int start, int finish, int increment) {
    return frameIndexesFromImageSheetByName(sheetInfo, numberedImageNames(format, start, finish, increment));
}

std::optional<std::pair<double, double>> imageFromImageSheetSize(const SheetInfo& sheetInfo, std::string_view name) {
    auto n = sheetInfo.getFrameIndex(name);
    if (!n) return std::nullopt;
    const engine::SheetFrame& f = *sheetInfo.frame(*n);
    return std::make_pair(f.untrimmedWidth(), f.untrimmedHeight());
}

engine::SpritePtr newSprite(engine::App& app, const engine::ImageSheetPtr& imageSheet,
                            std::vector<engine::SpriteSequence> sequenceData) {
    return engine::Sprite::create(app, imageSheet, std::move(sequenceData));
}

}  // namespace vl
