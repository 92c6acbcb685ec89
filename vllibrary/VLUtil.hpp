#pragma once
// VLUtil: the library's utility functions, and the module "vllibrary.VLUtil" (the second step of
// the library boot, right after the module loader), whose value offers them to dynamic callers.
//
// Sections: callbacks and texts · protected calls · dumps · keys · files · reference points ·
// module names · touch hand-over and layout · the module.
//
// Display objects and records are reached through their fields (Value::get and Value::set):
// an engine display object answers its properties, a record its entries.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Files.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// ---- callbacks and texts ----

// The default callback: does nothing (kfIdentity, its partner, returns its first argument).
inline void kfEmpty() {}

// A text inside double quotes, any other value as its plain text form ("\"1\"" and "1").
std::string injectiveToString(const Value& value);

// A function that calls `f` with `bound` followed by its own arguments, both lists at their
// exact length (nil included), and returns what `f` returns.
Value bind(const Value& f, Args bound);

// The smallest number of a list, starting from 10000 (so an empty list gives 10000).
double minElement(const Value& list);
double minElement(const std::vector<double>& list);

// True for an engine display object that was not removed.
bool isDisplayObject(const Value& value);

// Seconds since the epoch of "YYYY-MM-DDThh:mm:ss[.fff](Z|+hh[:mm]|-hh[:mm])" (any one letter
// between date and time). The fields are read as universal time and the offset is subtracted,
// so "...T10:00:00+02:00" is 08:00 universal time. Other text raises vl::Error.
double makeTimeStamp(std::string_view dateString);

// Copies of the physics shape records, each completed onto an empty record and given `filter`
// as its collision filter (field `filter`); the shapes stay unchanged. Returns an array.
Value setCollisionFilterForShapes(const Value& filter, const Args& shapes);

// Seeds the App's random source and draws five values. Without a seed, the seed is the
// decimal digits of the launch clock reading in reverse order, the first 10 of them; the launch
// reading is the App's seed (--seed, or the wall clock the program read once at launch), so a
// seeded run replays exactly.
void setRandomSeed(engine::App& app, std::optional<std::uint64_t> seed = std::nullopt);
// The first 10 of the reversed decimal digits of `ms`, read as a number.
std::uint64_t seedFromClockMs(std::uint64_t ms);

// ---- protected calls ----

// Calls `fn` under protection. On an error, dispatches the runtime event "unhandledError"
// {errorMessage, stackTrace, safeCall = true} and returns false; the error goes no further.
// `where` names the caller in the stack trace text.
bool safeCall(engine::App& app, const std::function<void()>& fn, std::string_view where = {});
// The same for a function value: its result on success, nothing on an error.
std::optional<Value> safeCall(engine::App& app, const Value& func, const Args& args, std::string_view where = {});

// Prints "VL - Recoverable error: <message> <trace>" (the native alert titled "Recoverable
// error" with the button "Ok!" comes with the engine's native alerts).
void showRecoverableError(engine::App& app, std::string_view errorMessage, std::string_view stackTrace);
// The same with the title "Serious error".
void showSeriousError(engine::App& app, std::string_view errorMessage, std::string_view stackTrace);

// ---- dumps ----

// Values given as a set: a record's keys whose values are true ({[k] = true}).
struct ValueSet : std::vector<Value> {
    using std::vector<Value>::vector;
};
template <>
struct Convert<ValueSet> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static ValueSet from(const Value& set, const Where&);
    static Value to(const ValueSet& set);
};

struct PrintTableOptions {
    std::optional<int> maxDepth{};    // the dumped record has depth 1; nothing = no limit
    ValueSet skipKeys{};              // entries with these keys print as skipped
    ValueSet skipValues{};            // these records print as skipped
    int indentSize = 4;               // spaces per indent unit (negative counts as 0)
    std::optional<std::string> customIndent{};  // replaces the indent unit
    bool printChildren = false;       // also the children 1..numChildren
    bool dontPrintNonChildren = false;  // no ordinary fields
    static void schema(Schema<PrintTableOptions>& s);
};
// The dump's console chunks (each at most 7000 lines, the first headed "printTable call :",
// the others "printTable call (cont.) :").
std::vector<std::string> printTableChunks(engine::App& app, const Value& value, const PrintTableOptions& options = {});
// Prints the chunks, one console print each.
void printTable(engine::App& app, const Value& value, const PrintTableOptions& options = {});

// ---- keys ----

// The key enumerator, decided by configVL.debug when the module loads: in debug builds keys
// stay as given; otherwise groups are 1, 2, 3 ... and keys count up from 1 within their group.
Value newKeyGroup(engine::App& app, const Args& args = {});
Value newKey(engine::App& app, const Value& key, const Value& group = {});

// ---- files ----

// The base directory named by a text: "documents", "resource", "temporary", "caches".
std::optional<engine::Directory> directoryNamed(std::string_view name);
// A directory as dynamic callers give it: one of those texts.
template <>
struct Convert<engine::Directory> {
    static constexpr std::string_view kind = "directory";
    static bool fits(const Value& v) { return v.isString() && directoryNamed(v.asString()); }
    static engine::Directory from(const Value& v, const Where&) { return *directoryNamed(v.asString()); }
    static Value to(engine::Directory d);
};
// True when `fname` in `dir` is a file that opens for reading.
bool doesFileExist(engine::App& app, std::string_view fname, engine::Directory dir);

enum class CopyFileResult {
    SourceMissing,      // nothing: the source does not exist
    DestinationExists,  // 1: not overwritten
    Failed,             // false: "writeFileName open error!", "read error!" or "write error!"
    Copied,             // 2
};
// Copies a file byte for byte. The source is read whole before the destination is touched, and
// the destination is replaced through a temporary file and a rename, so a failed copy never
// leaves it empty or half written.
CopyFileResult copyFile(engine::App& app, std::string_view srcName, engine::Directory srcDir,
                        std::string_view dstName, engine::Directory dstDir, bool overwrite = false);
// The result as dynamic callers see it: nil, 1, false or 2.
template <>
struct Convert<CopyFileResult> {
    static Value to(CopyFileResult result);
};

// ---- reference points ----

// The nine legacy reference points (values of the texts below in the dynamic form).
enum class ReferencePoint { Center, TopCenter, BottomCenter, CenterLeft, CenterRight, TopLeft, TopRight, BottomLeft, BottomRight };
// The text constant of a reference point ("referencePointCenter", "referencePointTopLeft", ...).
std::string_view referencePointName(ReferencePoint point);
std::optional<ReferencePoint> referencePointNamed(std::string_view name);
template <>
struct Convert<ReferencePoint> {
    static constexpr std::string_view kind = "reference point";
    static bool fits(const Value& v) { return v.isString() && referencePointNamed(v.asString()); }
    static ReferencePoint from(const Value& v, const Where&) { return *referencePointNamed(v.asString()); }
    static Value to(ReferencePoint p) { return Value(referencePointName(p)); }
};
struct Anchor {
    double anchorX = 0.5, anchorY = 0.5;
    static void schema(Schema<Anchor>& s);
};
Anchor anchorForReferencePoint(ReferencePoint point);
// The anchor of a reference-point constant (its text); nothing for any other value.
std::optional<Anchor> convertReferencePointConstantsToAnchor(const Value& referencePointConstant);
// Does nothing (kept for callers of the legacy display constructors).
inline void convertReferenceToAnchor(const Value&, const Value&) {}
// The global table from each reference-point constant to {anchorX, anchorY}.
Value anchorForReferencePointTable();

// ---- module names ----

// The module name of `path` relative to the module named `origin`; each leading "../" goes one
// folder up ("../a.B" relative to "x.y.Z" is "x.a.B").
std::string relativePath(std::string_view path, std::string_view origin);

// ---- touch hand-over and layout ----

// True for a "moved" touch 8 content units or more from its start on either axis.
bool isOutOfBoundsForScroll(const Value& event);
// Dispatches a copy of the event with phase "cancelled" to its current target, then a copy
// whose target is `newTarget` to `newTarget`; returns the first dispatch's result.
Value delegateTouchToNewTarget(engine::App& app, const Value& event, const Value& newTarget);
// A listener (target, event) that hands a touch gone out of bounds to `targetForDelegatedTouch`
// and otherwise calls `eventListener(target, event)`.
Value newTouchEventListenerForScrollListObjects(engine::App& app, const Value& targetForDelegatedTouch,
                                                const Value& eventListener);
// Places `objects` along one axis of a segment, centred on its middle (params: objects,
// coordinate "x" or "y", segmentSize, measure, leftSpaceSizeFactor 1, rightSpaceSizeFactor 1).
void distributeAlongAxis(engine::App& app, Value params);
// Deprecated: releases a pressed button (or each of its `buttons`) by a synthetic touch.
void depressButton(engine::App& app, const Value& button, std::string_view phase = "moved");

// ---- the module ----

// The module "vllibrary.VLUtil" (app.get<UtilModule>()): loading it loads VLMath, installs the
// utility globals (kfEmpty, kfIdentity, setRandomSeed, injectiveToString, printTable,
// minElement, isDisplayObject, makeTimeStamp, setCollisionFilterForShapes, bind, newKeyGroup,
// newKey, depressButton, doesFileExist, copyFile, safeCall,
// convertReferencePointConstantsToAnchor, convertReferenceToAnchor, relativePath and the table
// anchorForReferencePoint), decides the key enumerator and seeds the random source once. Its
// value offers the same functions and delegateTouchToNewTarget, isOutOfBoundsForScroll,
// newTouchEventListenerForScrollListObjects, showRecoverableError, showSeriousError and
// distributeAlongAxis; a directory is named by its text ("resource" when absent).
class UtilModule : public ModuleObject {
public:
    explicit UtilModule(engine::App& app);
    VL_BOUND(UtilModule);

private:
    // The image-sheet functions (VLUtilImageSheets.cpp).
    static void bindImageSheets(Binder<UtilModule>& b);
};

}  // namespace vl
