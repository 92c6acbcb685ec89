/*
 * Gathers the helpers that native code and dynamic callers share, from text conversion, guarded
 * calls and table dumps to keys, files, anchors, relative names, touches and layout. They are
 * mostly free functions working on their arguments; what must last between calls, such as the key
 * counters and the random generator, is held by the app. UtilModule binds the functions and, when
 * constructed, publishes a list of them as globals, then fixes the key mode and seeds the
 * generator. Errors caught by safeCall leave as an event on the runtime, while the caller gets a
 * plain failure result.
 */
#include "vllibrary/VLUtil.hpp"

// Sections: callbacks and texts · protected calls · dumps · keys · files · reference points ·
// module names · touch hand-over and layout · the module.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/display/Display.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl {

// ---- callbacks and texts ----

std::string injectiveToString(const Value& value) {
    // The quotes keep the text "1" apart from the number 1, which would otherwise look alike in a
    // dump.
    if (value.isString()) return "\"" + value.asString() + "\"";
    return value.toString();
}

Value bind(const Value& f, Args bound) {
    // The bound arguments are copied for each call, so calls do not affect one another. Binding 1
    // and 2 and calling with 3 runs f(1, 2, 3).
    return Function([f, bound = std::move(bound)](const Args& own) {
        Args all = bound;
        all.insert(all.end(), own.begin(), own.end());
        return f.call(all);
    });
}

double minElement(const Value& list) {
    // The search starts at 10000, which is therefore the answer for an empty list or a value that
    // is no table, and the largest answer possible.
    double m = 10000;
    if (list.isTable())
        for (const auto& v : list.asTable()->array())
            if (v.isNumber()) m = std::min(m, v.asNumber());
    return m;
}

double minElement(const std::vector<double>& list) {
    double m = 10000;
    for (double v : list) m = std::min(m, v);
    return m;
}

bool isDisplayObject(const Value& value) {
    auto o = value.asObjectOf<engine::DisplayObject>();
    // A display object that has been removed no longer counts, even while a caller still holds a
    // reference to it.
    return o && !o->isRemoved();
}

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February are counted with the year before, so a year runs from March and the
    // leap day falls at its end.
    y -= m <= 2;
    // Calendars repeat every 400 years. The shift by 399 makes the division round down for
    // negative years too, which keeps the year within the era between 0 and 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5
    // = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves the origin to 1970-01-01: that date has era 4 and
    // day 135080 in it, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}
}  // namespace

// Parses from left to right with one shared position: each helper either moves it past what it
// accepted or throws. "1970-01-02T00:00:00Z" gives 86400.
double makeTimeStamp(std::string_view s) {
    std::size_t i = 0;
    auto fail = [&]() -> double {
        throw Error("VLUtil : makeTimeStamp - malformed date-time text \"" + std::string(s) + "\"");
    };
    // The upper limit also splits digits that run together: in an offset "+0530" the first call
    // takes 05 and the second 30.
    auto number = [&](std::size_t minDigits, std::size_t maxDigits) -> long long {
        std::size_t start = i;
        long long v = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < maxDigits)
            v = v * 10 + (s[i++] - '0');
        if (i - start < minDigits) fail();
        return v;
    };
    auto expect = [&](char c) {
        if (i >= s.size() || s[i] != c) fail();
        ++i;
    };
    long long year = number(4, 4);
    expect('-');
    long long month = number(1, 2);
    expect('-');
    long long day = number(1, 2);
    // Any single letter may stand between date and time, not just T.
    if (i >= s.size() || !std::isalpha(static_cast<unsigned char>(s[i]))) fail();
    ++i;
    long long hour = number(1, 2);
    expect(':');
    long long minute = number(1, 2);
    expect(':');
    long long second = number(1, 2);
    double fraction = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        // Each digit weighs a tenth of the one before, so ".25" adds 2 * 0.1 and 5 * 0.01. A point
        // with no digit after it is an error.
        double scale = 0.1;
        std::size_t start = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            fraction += (s[i++] - '0') * scale;
            scale /= 10;
        }
        if (i == start) fail();
    }
    long long offset = 0;
    if (i < s.size() && s[i] == 'Z') {
        ++i;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        int sign = s[i++] == '-' ? -1 : 1;
        long long oh = number(2, 2);
        long long om = 0;
        if (i < s.size() && s[i] == ':') ++i;
        if (i < s.size()) om = number(2, 2);
        // The offset is how far local time runs ahead of UTC and is subtracted below:
        // "1970-01-01T02:00:00+02:00" gives 0. The minutes may be left out, as in "+02".
        offset = sign * (oh * 3600 + om * 60);
    } else {
        // A text without a zone is refused rather than taken as local time or UTC.
        fail();
    }
    // Text left over after the zone is an error. Second 60 is allowed for leap seconds and counts
    // as second 0 of the next minute.
    if (i != s.size() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        fail();
    long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offset) + fraction;
}

Value setCollisionFilterForShapes(const Value& filter, const Args& shapes) {
    Value out = Value::table();
    for (const auto& shape : shapes) {
        if (!shape.isTable()) continue;
        // The shape's keys are taken into a new table first and the filter is set afterwards, so
        // it replaces a filter the shape already had. Arguments that are no tables are skipped,
        // which can make the result shorter than the input.
        Value copy = VLTable::insertDefaultKeys(Value::table(), shape);
        copy.set("filter", filter);
        out.asTable()->push(copy);
    }
    return out;
}

std::uint64_t seedFromClockMs(std::uint64_t ms) {
    std::string digits = std::to_string(ms);
    // Reversing puts the fastest changing digits in front, so starts a moment apart get distant
    // seeds: 1700000000123 gives 3210000000, and one millisecond later gives 4210000000.
    std::reverse(digits.begin(), digits.end());
    // Ten digits at most always fit the 64-bit conversion below.
    if (digits.size() > 10) digits.resize(10);
    return std::stoull(digits);
}

void setRandomSeed(engine::App& app, std::optional<std::uint64_t> seed) {
    // A given seed is used as it is; the app's own seed option goes through the digit reversal
    // first.
    std::uint64_t s = seed ? *seed : seedFromClockMs(app.options().seed);
    app.random().seed(s);
    // Five numbers are thrown away, so callers start at the sixth. Changing this count changes
    // every sequence drawn from a fixed seed.
    for (int i = 0; i < 5; ++i) app.random().real();
}

// ---- protected calls ----

namespace {
// Reports a caught error as an "unhandledError" event; safeCall = true lets listeners tell it from
// an error that nobody caught.
void dispatchUnhandledError(engine::App& app, const std::string& message, std::string_view where) {
    std::string trace = "stack traceback:\n\t[C++]: in safeCall";
    if (!where.empty()) trace += " from " + std::string(where);
    Value event = engine::makeEvent("unhandledError");
    event.set("errorMessage", message);
    event.set("stackTrace", trace);
    event.set("safeCall", true);
    // A listener that raises in turn must not let the error travel on.
    protectedCall([&] { app.runtime().dispatchEvent(event); });
}
}  // namespace

// Runs fn and turns a raised error into false, after the event has been sent. The error itself
// does not reach the caller.
bool safeCall(engine::App& app, const std::function<void()>& fn, std::string_view where) {
    if (auto error = protectedCall(fn)) {
        dispatchUnhandledError(app, *error, where);
        return false;
    }
    return true;
}

std::optional<Value> safeCall(engine::App& app, const Value& func, const Args& args, std::string_view where) {
    Value result;
    if (auto error = protectedCall([&] { result = func.call(args); })) {
        dispatchUnhandledError(app, *error, where);
        // An empty optional means the function raised an error; a function that returned nil gives
        // a present optional holding nil.
        return std::nullopt;
    }
    return result;
}

namespace {
void showError(engine::App& app, std::string_view title, std::string_view message, std::string_view trace) {
    app.console().print("VL - " + std::string(title) + ": " + std::string(message) + " " + std::string(trace));
    app.get<engine::NativeUi>().showAlert(std::string(title), std::string(message) + "\n\n" + std::string(trace),
                                          {"Ok!"});
}
}  // namespace

void showRecoverableError(engine::App& app, std::string_view errorMessage, std::string_view stackTrace) {
    showError(app, "Recoverable error", errorMessage, stackTrace);
}

void showSeriousError(engine::App& app, std::string_view errorMessage, std::string_view stackTrace) {
    showError(app, "Serious error", errorMessage, stackTrace);
}

// ---- dumps ----

ValueSet Convert<ValueSet>::from(const Value& set, const Where&) {
    // The dynamic form of a set has its members as keys, and only keys with a true value count: {a
    // = true, b = false} gives just a.
    ValueSet out;
    for (const auto& [k, v] : set.asTable()->entries())
        if (v.truthy()) out.push_back(k);
    return out;
}

Value Convert<ValueSet>::to(const ValueSet& set) {
    Value t = Value::table();
    for (const auto& v : set) t.set(v, true);
    return t;
}

void PrintTableOptions::schema(Schema<PrintTableOptions>& s) {
    using O = PrintTableOptions;
    s.field("maxDepth", &O::maxDepth)
        .field("skipKeys", &O::skipKeys)
        .field("skipValues", &O::skipValues)
        .field("indentSize", &O::indentSize)
        .field("customIndent", &O::customIndent)
        .field("printChildren", &O::printChildren)
        .field("dontPrintNonChildren", &O::dontPrintNonChildren);
}

namespace {
constexpr std::size_t kLinesPerChunk = 7000;

class Dumper {
public:
    explicit Dumper(const PrintTableOptions& o) : o_(o) {
        // A custom indent wins over indentSize, and a negative size counts as 0.
        unit_ = o.customIndent ? *o.customIndent : std::string(static_cast<std::size_t>(std::max(0, o.indentSize)), ' ');
    }

    std::vector<std::string> run(const Value& value) {
        if (value.isTable()) {
            line(unit_ + value.toString() + " {");
            // The table's own line has one indent unit and its fields start with two, so the body
            // is handed a doubled indent at depth 1.
            body(value, 1, unit_ + unit_);
            line(unit_ + "}");
        } else {
            line(unit_ + value.toString());
        }
        std::vector<std::string> out;
        for (std::size_t p = 0; p < chunks_.size(); ++p)
            out.push_back((p == 0 ? "printTable call :\n" : "printTable call (cont.) :\n") + chunks_[p]);
        return out;
    }

private:
    void line(const std::string& text) {
        // A chunk is opened for the first line and whenever the current one is full, so 7001 lines
        // give two chunks.
        if (chunks_.empty() || lines_ == kLinesPerChunk) {
            chunks_.emplace_back();
            lines_ = 0;
        }
        // The line break goes before each line but the first, so no chunk ends with an empty line.
        if (lines_ > 0) chunks_.back() += '\n';
        chunks_.back() += text;
        ++lines_;
    }
    static bool holds(const std::vector<Value>& set, const Value& v) {
        return std::find(set.begin(), set.end(), v) != set.end();
    }
    std::vector<std::pair<Value, Value>> fields(const Value& t) {
        Value pairs = t.get("pairs");
        // A table can offer its own view of its contents through a "pairs" function. If that
        // answers no table, the raw entries are dumped.
        if (pairs.isFunction()) {
            Value view = pairs(t);
            if (view.isTable()) return view.asTable()->entries();
        }
        return t.asTable()->entries();
    }
    void body(const Value& t, int depth, const std::string& indent) {
        // Each table is expanded once per dump and later shown with a star, which also ends the
        // recursion for tables that contain themselves.
        if (printed_.count(t.identity())) {
            line(indent + "*" + t.toString());
            return;
        }
        // The root's fields are depth 1, so maxDepth 1 prints them and cuts off the tables inside
        // them.
        if (o_.maxDepth && depth > *o_.maxDepth) {
            line(indent + "(max depth limit reached)");
            return;
        }
        // Marked only after the depth test, so a table cut off deep down can still be expanded
        // when it turns up again at a shallower place.
        printed_.insert(t.identity());
        if (!o_.dontPrintNonChildren)
            for (const auto& [k, v] : fields(t)) entry(k, v, depth, indent);
        // Children are fetched by index from 1 to numChildren through get, since they need not be
        // among the table's entries.
        if (o_.printChildren) {
            Value n = t.get("numChildren");
            if (n.isNumber())
                for (std::size_t i = 1; i <= static_cast<std::size_t>(n.asNumber()); ++i)
                    entry(Value(static_cast<double>(i)), t.get(Value(static_cast<double>(i))), depth, indent);
        }
    }
    void entry(const Value& k, const Value& v, int depth, const std::string& indent) {
        std::string prefix = indent + "[" + injectiveToString(k) + "] = ";
        // A skipped key wins over everything else, so its value is not even named. skipValues
        // below applies to tables only.
        if (holds(o_.skipKeys, k)) {
            line(prefix + "(skipped),");
        } else if (v.isTable() && holds(o_.skipValues, v)) {
            line(prefix + v.toString() + " { (skipped) },");
        } else if (v.isTable()) {
            line(prefix + v.toString() + " {");
            body(v, depth + 1, indent + unit_);
            line(indent + "},");
        } else {
            line(prefix + injectiveToString(v) + ",");
        }
    }

    // Kept by reference, so the options must outlive the dumper; printTableChunks uses it up
    // within one expression.
    const PrintTableOptions& o_;
    std::string unit_;
    std::vector<std::string> chunks_;
    std::size_t lines_ = 0;
    std::set<const void*> printed_;
};
}  // namespace

std::vector<std::string> printTableChunks(engine::App& app, const Value& value, const PrintTableOptions& options) {
    return Dumper(options).run(value);
}

void printTable(engine::App& app, const Value& value, const PrintTableOptions& options) {
    for (const auto& part : printTableChunks(app, value, options)) app.console().print(part);
}

// ---- keys ----

namespace {
// One record per app. Counters start at 0 and are raised before use, so the first key or group is
// 1.
struct KeyEnumerator {
    std::optional<bool> debug;  // decided when the module loads (or on first use)
    double groups = 0;
    double general = 0;
    std::map<Value, double, Value::KeyLess> counters;
};
KeyEnumerator& keys(engine::App& app) {
    auto& k = app.get<KeyEnumerator>();
    // The configuration is read only while the mode is undecided, so later calls do not mix
    // readable keys with numbers.
    if (!k.debug) k.debug = configVL(app).debug;
    return k;
}
}  // namespace

Value newKeyGroup(engine::App& app, const Args& args) {
    auto& k = keys(app);
    // In debug mode a group is just the name the caller passed, or nil without one; otherwise
    // groups are numbered 1, 2, 3.
    if (*k.debug) return args.empty() ? Value() : args[0];
    return Value(++k.groups);
}

Value newKey(engine::App& app, const Value& key, const Value& group) {
    auto& k = keys(app);
    if (*k.debug) return key;
    if (group.isNil()) return Value(++k.general);
    // Each group counts for itself, so numbers are unique only within their group: two keys of
    // group 1 get 1 and 2, and the first key of group 2 gets 1 again.
    return Value(++k.counters[group]);
}

// ---- files ----

std::optional<engine::Directory> directoryNamed(std::string_view name) {
    if (name == "documents") return engine::Directory::Documents;
    if (name == "resource") return engine::Directory::Resource;
    if (name == "temporary") return engine::Directory::Temporary;
    if (name == "caches") return engine::Directory::Caches;
    return std::nullopt;
}

bool doesFileExist(engine::App& app, std::string_view fname, engine::Directory dir) {
    std::string path = app.files().pathFor(fname, dir);
    if (!engine::Files::exists(path)) return false;
    // Existing is not enough: the file must also open for reading, so an unreadable one is
    // reported as absent.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

CopyFileResult copyFile(engine::App& app, std::string_view srcName, engine::Directory srcDir,
                        std::string_view dstName, engine::Directory dstDir, bool overwrite) {
    // The order decides the answer when both apply: a missing source is reported before an
    // existing destination.
    if (!doesFileExist(app, srcName, srcDir)) return CopyFileResult::SourceMissing;
    if (!overwrite && doesFileExist(app, dstName, dstDir)) return CopyFileResult::DestinationExists;
    const std::string src = app.files().pathFor(srcName, srcDir);
    const std::string dst = app.files().pathFor(dstName, dstDir);
    // The destination must be a place a file can be written to.
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(dst).parent_path();
    // The error code overloads keep these tests from throwing; a destination that does not exist
    // yet simply is no directory. The parent folder must exist, as it is not created here.
    if (std::filesystem::is_directory(dst, ec) || !std::filesystem::is_directory(parent, ec) ||
        ::access(parent.c_str(), W_OK) != 0) {
        app.console().print("writeFileName open error!");
        return CopyFileResult::Failed;
    }
    // Read the whole source first: a failed read leaves the destination as it was.
    auto data = engine::Files::read(src);
    if (!data) {
        app.console().print("read error!");
        return CopyFileResult::Failed;
    }
    if (!engine::Files::writeAtomic(dst, *data)) {
        app.console().print("write error!");
        return CopyFileResult::Failed;
    }
    return CopyFileResult::Copied;
}

Value Convert<engine::Directory>::to(engine::Directory d) {
    // Tries each name through directoryNamed, so both directions of the conversion agree.
    for (std::string_view name : {"documents", "resource", "temporary", "caches"})
        if (directoryNamed(name) == d) return Value(name);
    return {};
}

Value Convert<CopyFileResult>::to(CopyFileResult result) {
    // In a condition nil and false both read as not copied, while 1 and 2 both read as true; a
    // caller must compare with 2 to know that a copy was made.
    switch (result) {
        case CopyFileResult::SourceMissing: return {};
        case CopyFileResult::DestinationExists: return Value(1);
        case CopyFileResult::Failed: return Value(false);
        case CopyFileResult::Copied: return Value(2);
    }
    return {};
}

// ---- reference points ----

namespace {
// The lookups by name and the anchor table walk this list, so a new reference point must be added
// here as well as to the two switches below.
constexpr ReferencePoint kAllReferencePoints[] = {
    ReferencePoint::Center,     ReferencePoint::TopCenter, ReferencePoint::BottomCenter,
    ReferencePoint::CenterLeft, ReferencePoint::CenterRight, ReferencePoint::TopLeft,
    ReferencePoint::TopRight,   ReferencePoint::BottomLeft, ReferencePoint::BottomRight};
}  // namespace

std::optional<ReferencePoint> referencePointNamed(std::string_view name) {
    for (auto point : kAllReferencePoints)
        if (referencePointName(point) == name) return point;
    return std::nullopt;
}

std::string_view referencePointName(ReferencePoint point) {
    switch (point) {
        case ReferencePoint::Center: return "referencePointCenter";
        case ReferencePoint::TopCenter: return "referencePointTopCenter";
        case ReferencePoint::BottomCenter: return "referencePointBottomCenter";
        case ReferencePoint::CenterLeft: return "referencePointCenterLeft";
        case ReferencePoint::CenterRight: return "referencePointCenterRight";
        case ReferencePoint::TopLeft: return "referencePointTopLeft";
        case ReferencePoint::TopRight: return "referencePointTopRight";
        case ReferencePoint::BottomLeft: return "referencePointBottomLeft";
        case ReferencePoint::BottomRight: return "referencePointBottomRight";
    }
    return {};
}

Anchor anchorForReferencePoint(ReferencePoint point) {
    // Anchors are fractions of the object's size, with x from the left edge and y from the top:
    // the bottom right corner is {1, 1}.
    switch (point) {
        case ReferencePoint::Center: return {0.5, 0.5};
        case ReferencePoint::TopCenter: return {0.5, 0};
        case ReferencePoint::BottomCenter: return {0.5, 1};
        case ReferencePoint::CenterLeft: return {0, 0.5};
        case ReferencePoint::CenterRight: return {1, 0.5};
        case ReferencePoint::TopLeft: return {0, 0};
        case ReferencePoint::TopRight: return {1, 0};
        case ReferencePoint::BottomLeft: return {0, 1};
        case ReferencePoint::BottomRight: return {1, 1};
    }
    return {};
}

std::optional<Anchor> convertReferencePointConstantsToAnchor(const Value& constant) {
    if (!constant.isString()) return std::nullopt;
    for (ReferencePoint p : kAllReferencePoints)
        if (constant.asString() == referencePointName(p)) return anchorForReferencePoint(p);
    return std::nullopt;
}

void Anchor::schema(Schema<Anchor>& s) { s.field("anchorX", &Anchor::anchorX).field("anchorY", &Anchor::anchorY); }

Value anchorForReferencePointTable() {
    Value t = Value::table();
    for (ReferencePoint p : kAllReferencePoints) t.set(Value(referencePointName(p)), toValue(anchorForReferencePoint(p)));
    return t;
}

// ---- module names ----

std::string relativePath(std::string_view path, std::string_view origin) {
    auto cutLast = [](std::string& folder) {
        // "x.y." -> "x."; "x." -> ""
        if (folder.empty()) return;
        folder.pop_back();
        auto dot = folder.rfind('.');
        folder = dot == std::string::npos ? std::string() : folder.substr(0, dot + 1);
    };
    std::string folder(origin);
    auto dot = folder.rfind('.');
    // Drops the origin's own name and keeps its folder with the final dot: "a.b.c" leaves "a.b.",
    // and an origin without a dot leaves nothing.
    folder = dot == std::string::npos ? std::string() : folder.substr(0, dot + 1);
    std::string rest(path);
    // Each "../" is removed and takes one folder with it: "../d" seen from "a.b.c" gives "a.d",
    // while plain "d" gives "a.b.d". Steps beyond the top leave the folder empty.
    for (std::size_t at; (at = rest.find("../")) != std::string::npos;) {
        rest.erase(at, 3);
        cutLast(folder);
    }
    return folder + rest;
}

// ---- touch hand-over and layout ----

bool isOutOfBoundsForScroll(const Value& event) {
    if (event.get("phase") != Value("moved")) return false;
    double dx = std::fabs(event.get("x").numberOr(0) - event.get("xStart").numberOr(0));
    double dy = std::fabs(event.get("y").numberOr(0) - event.get("yStart").numberOr(0));
    // The axes are tested separately, not as a distance: a move of 7 by 7 stays within bounds, 8
    // by 0 does not.
    return dx >= 8 || dy >= 8;
}

namespace {
// Delivers an event through the target's `dispatchEvent` field (target, event): a display
// object's own, or a record's function; true when a listener handled it.
bool dispatchTo(const Value& target, const Value& event) {
    Value dispatch = target.get("dispatchEvent");
    return dispatch.isFunction() && dispatch(target, event).truthy();
}
}  // namespace

Value delegateTouchToNewTarget(engine::App&, const Value& event, const Value& newTarget) {
    // Works on copies, so the caller's event keeps its phase and target. The old target gets its
    // "cancelled" before the new one sees the touch, so it can let go first.
    Value cancelled = VLTable::shallowcopy(event);
    cancelled.set("phase", "cancelled");
    Value results(dispatchTo(event.get("target"), cancelled));
    Value handedOver = VLTable::shallowcopy(event);
    handedOver.set("target", newTarget);
    dispatchTo(newTarget, handedOver);
    // The answer is whether the old target handled the cancellation; what the new target answered
    // is not passed on.
    return results;
}

Value newTouchEventListenerForScrollListObjects(engine::App& app, const Value& targetForDelegatedTouch,
                                                const Value& eventListener) {
    return functionValue(app, "VLUtil", "touchListener",
                         [targetForDelegatedTouch, eventListener](engine::App& a, const Value& target, const Value& event) {
                             // While the finger stays near its start the object's own listener
                             // gets the events; once it has moved far enough the touch goes to the
                             // delegate, usually the list that scrolls.
                             if (isOutOfBoundsForScroll(event))
                                 return delegateTouchToNewTarget(a, event, targetForDelegatedTouch);
                             return eventListener(target, event);
                         });
}

namespace {
struct DistributeParams {
    std::string coordinate = "x", measure = "width";
    double leftSpaceSizeFactor = 1, rightSpaceSizeFactor = 1, segmentSize = 0;
    std::vector<Value> objects{};
    static void schema(Schema<DistributeParams>& s) {
        using P = DistributeParams;
        s.field("coordinate", &P::coordinate).field("measure", &P::measure);
        s.field("leftSpaceSizeFactor", &P::leftSpaceSizeFactor).field("rightSpaceSizeFactor", &P::rightSpaceSizeFactor);
        s.field("segmentSize", &P::segmentSize).field("objects", &P::objects);
    }
};
}  // namespace

void distributeAlongAxis(engine::App& app, Value params) {
    Value coordinate = params.get("coordinate");
    // The default measure depends on the coordinate, so it is filled in here before the schema's
    // fixed defaults apply.
    Value defaults = Value::record({{"measure", coordinate == Value("y") ? "height" : "width"},
                                    {"leftSpaceSizeFactor", 1},
                                    {"rightSpaceSizeFactor", 1}});
    params = VLTable::insertDefaultKeys(params, defaults);
    const auto p = schemaOf<DistributeParams>().read(params, Where{&app.console(), "VLUtil", "distributeAlongAxis"});
    const std::string& coord = p.coordinate;
    const std::string& measure = p.measure;
    const double lf = p.leftSpaceSizeFactor, rf = p.rightSpaceSizeFactor, segment = p.segmentSize;
    const auto& list = p.objects;
    std::size_t n = list.size();
    // With no objects there is nothing to place, and the gap formula below would have no meaning.
    if (n == 0) return;
    std::vector<double> sizes;
    double total = 0;
    for (const auto& o : list) {
        sizes.push_back(o.get(Value(measure)).numberOr(0));
        total += sizes.back();
    }
    // The free space is shared by the n - 1 inner gaps and the two outer ones, which are weighted
    // by their factors. A segment of 100 with two widths of 20 and factors 1 gives (100 - 40) / 3
    // = 20.
    double inner = (segment - total) / (static_cast<double>(n) - 1 + lf + rf);
    double before = inner * lf, after = inner * rf + total + inner * (static_cast<double>(n) - 1);
    for (std::size_t i = 0; i < n; ++i) {
        after -= sizes[i];
        // With the space before and after the object known, half their difference is its centre
        // measured from the middle of the segment. In the example, (20 - 60) / 2 = -20 for the
        // first object and (60 - 20) / 2 = 20 for the second.
        list[i].set(Value(coord), Value((before - after) / 2));
        before += sizes[i] + inner;
        after -= inner;
    }
}

void depressButton(engine::App& app, const Value& button, std::string_view phase) {
    app.console().print(
        "WARNING : VLUtil : depressButton - depressButton is deprecated, use button:loseFocus() instead");
    auto release = [&](const Value& b) {
        Value event = engine::makeEvent("touch");
        event.set("phase", Value(phase));
        event.set("x", 0);
        double bottom = b.get("contentBounds").get("yMax").numberOr(0);
        // Puts the touch a whole screen height below the button's lower edge, so that the button
        // sees it as outside its bounds.
        event.set("y", bottom + global(app, "screenHeight").numberOr(0));
        event.set("target", b);
        dispatchTo(b, event);
        // The focus is released only for real display objects and only if the app has a display,
        // so records and runs without a display pass through.
        if (auto o = b.asObjectOf<engine::DisplayObject>(); o && app.has<engine::Display>())
            app.get<engine::Display>().stage()->releaseFocus(o.get());
    };
    Value buttons = button.get("buttons");
    // A group with a "buttons" table has each member released in turn; the group itself gets no
    // event.
    if (buttons.isTable()) {
        for (const auto& b : buttons.asTable()->array()) release(b);
    } else {
        release(button);
    }
}

// ---- the module ----

namespace {
// The constructor looks up each of these names in the module, so each must be bound below or by
// bindImageSheets. Functions bound but not listed, such as distributeAlongAxis, are reached
// through the module alone.
constexpr const char* kUtilityGlobals[] = {
    "kfEmpty",     "kfIdentity",    "setRandomSeed",     "injectiveToString",
    "printTable",  "minElement",    "isDisplayObject",   "makeTimeStamp",
    "setCollisionFilterForShapes",  "bind",              "newKeyGroup",
    "newKey",      "depressButton", "doesFileExist",     "copyFile",
    "safeCall",    "convertReferencePointConstantsToAnchor", "convertReferenceToAnchor",
    "relativePath",
    // image sheets
    "scaledImageSheet", "newImageSheet", "imageFromImageSheetSize", "imageFromImageSheet", "fitProportion",
    "fillProportion", "bgImageFromImageSheet", "bgImageFromImageName", "frameIndexesFromImageSheetByName",
    "numberedImageNames", "frameIndexesFromImageSheetByFormat", "addSelfRemoveToSprite", "newSprite"};



engine::Directory directoryOr(std::optional<std::string_view> name) {
    // A missing name and an unknown one both mean the resource directory.
    return directoryNamed(name.value_or("resource")).value_or(engine::Directory::Resource);
}
}  // namespace

UtilModule::UtilModule(engine::App& app) : ModuleObject(app) {
    // VLMath is loaded before any global is set, so it is in place when the utilities are first
    // called.
    require(app, libModule(app, modules::VLMath));
    for (const char* name : kUtilityGlobals) setGlobal(app, name, moduleFunction<UtilModule>(app, name));
    setGlobal(app, "anchorForReferencePoint", anchorForReferencePointTable());
    // Sets the key mode when the module loads, replacing one that an earlier native call may have
    // settled.
    app.get<KeyEnumerator>().debug = configVL(app).debug;
    setRandomSeed(app);
}

void UtilModule::bind(Binder<UtilModule>& b) {
    using engine::App;
    using Name = std::optional<std::string_view>;
    // Small wrappers stand where an overload must be picked, where directory names need
    // translating, or where an empty result must become nil. Through the safeCall bound here, a
    // raised error and a nil result look the same to the caller.
    b.name("VLUtil")
        .function("kfEmpty", [] {})
        .function("kfIdentity", [](const Value& v) { return v; })
        .function("setRandomSeed", &setRandomSeed)
        .function("injectiveToString", &injectiveToString)
        .function("printTable", &printTable)
        .function("minElement", [](const Value& list) { return minElement(list); })
        .function("isDisplayObject", &isDisplayObject)
        .function("makeTimeStamp", &makeTimeStamp)
        .function("setCollisionFilterForShapes", &setCollisionFilterForShapes)
        .function("bind", &vl::bind)
        .function("newKeyGroup", &newKeyGroup)
        .function("newKey", &newKey)
        .function("depressButton", withDefaults(&depressButton, "moved"))
        .function("doesFileExist",
                  [](App& app, std::string_view name, Name dir) { return doesFileExist(app, name, directoryOr(dir)); })
        .function("copyFile",
                  withDefaults(
                      [](App& app, std::string_view src, Name srcDir, std::string_view dst, Name dstDir, bool overwrite) {
                          return copyFile(app, src, directoryOr(srcDir), dst, directoryOr(dstDir), overwrite);
                      },
                      false))
        .function("safeCall",
                  [](App& app, const Value& f, const Args& args) { return safeCall(app, f, args).value_or(Value()); })
        .function("convertReferencePointConstantsToAnchor", &convertReferencePointConstantsToAnchor)
        .function("convertReferenceToAnchor", &convertReferenceToAnchor)
        .function("relativePath", &relativePath)
        .function("delegateTouchToNewTarget", &delegateTouchToNewTarget)
        .function("isOutOfBoundsForScroll", &isOutOfBoundsForScroll)
        .function("newTouchEventListenerForScrollListObjects", &newTouchEventListenerForScrollListObjects)
        .function("showRecoverableError",
                  withDefaults([](App& app, const Value& message,
                                  std::string_view trace) { showRecoverableError(app, message.toString(), trace); },
                               ""))
        .function("showSeriousError",
                  withDefaults([](App& app, const Value& message,
                                  std::string_view trace) { showSeriousError(app, message.toString(), trace); },
                               ""))
        .function("distributeAlongAxis", &distributeAlongAxis);
    // The image sheet functions join the same module, which is why their names can stand in the
    // list of globals above.
    bindImageSheets(b);
}

VL_REGISTER_MODULE(modules::VLUtil, moduleValue<UtilModule>);

}  // namespace vl
