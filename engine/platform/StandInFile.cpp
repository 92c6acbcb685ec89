/*
 * Loads and saves small JSON records in the documents directory. A failed read yields nothing, so
 * the caller can start afresh, and a file that exists but cannot be used goes through
 * keepDamagedStandInFile first.
 */
#include "engine/platform/StandInFile.hpp"

#include <cerrno>

#include "engine/App.hpp"

namespace engine {

std::optional<vl::Value> readStandInFile(App& app, std::string_view service, std::string_view name) {
    FileError err;
    auto text = Files::read(app.files().pathFor(name, Directory::Documents), &err);
    if (!text) {
        // A missing file is an ordinary first run and stays silent; other read errors count as
        // damage.
        if (err.code != ENOENT) keepDamagedStandInFile(app, service, name, err.reason);
        return std::nullopt;
    }
    vl::Value doc = vl::decodeJson(*text);
    // Nil is taken as failed decoding, so a returned document is never nil.
    if (doc.isNil()) {
        keepDamagedStandInFile(app, service, name, "not JSON");
        return std::nullopt;
    }
    return doc;
}

bool writeStandInFile(App& app, std::string_view name, const vl::Value& doc, std::string* error) {
    std::string text = vl::encodeJson(doc);
    // No valid JSON text is empty, so an empty result can only mean failure. Returning before the
    // write leaves the old file untouched.
    if (text.empty()) {
        if (error) *error = "the record cannot be written as JSON";
        return false;
    }
    FileError err;
    if (Files::writeAtomic(app.files().pathFor(name, Directory::Documents), text, &err)) return true;
    if (error) *error = err.reason;
    return false;
}

void keepDamagedStandInFile(App& app, std::string_view service, std::string_view name, std::string_view why) {
    const std::string head = "WARNING : " + std::string(service) + " : " + std::string(name) + " is damaged (" +
                             std::string(why) + ")";
    FileError err;
    // A failed move is reported on the console alone; the caller gets no sign of it.
    if (auto kept = Files::keepAside(app.files().pathFor(name, Directory::Documents), &err))
        app.console().print(head + "; it is kept as " + *kept + " and a new one is started");
    else
        app.console().print(head + " and could not be moved aside (" + err.reason + "): the next save replaces it");
}

}  // namespace engine
