/*
 * Implements plane geometry, weighted random draws, vector maths, a prime table and 64-bit bit
 * fields as plain functions, then exposes them to dynamic callers. The geometry functions build on
 * one another: projection onto a line feeds the closest point on a segment, which feeds the
 * distances to boxes and rectangles. The single-bit writers all go through modifyBit, and bit
 * reads go through getBit, which is where the index range is enforced. MathModule::bind describes
 * each function and constant once, with small adapters where a Value must become a Point, a bool
 * or an iterator, and the MathModule constructor then walks that description to publish the
 * globals.
 */
#include "vllibrary/VLMath.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
}  // namespace

// ---- geometry ----

double distanceBetweenTwoPoints(Point p1, Point p2) { return std::hypot(p2.x - p1.x, p2.y - p1.y); }

// Solves p - t1 = u (t3 - t1) + v (t2 - t1) from dot products. For t1 = (0,0), t2 = (4,0), t3 =
// (0,4) and p = (1,1), u and v are both 0.25 and their sum 0.5 is within 1, so p is inside. The
// corners must not be collinear, since denom is then zero.
bool pPointInTriangle(Point p, Point t1, Point t2, Point t3) {
    Point e0 = sub(t3, t1), e1 = sub(t2, t1), e2 = sub(p, t1);
    double d00 = dot(e0, e0), d01 = dot(e0, e1), d02 = dot(e0, e2), d11 = dot(e1, e1), d12 = dot(e1, e2);
    double denom = d00 * d11 - d01 * d01;
    double u = (d11 * d02 - d01 * d12) / denom;
    double v = (d00 * d12 - d01 * d02) / denom;
    return u >= 0 && v >= 0 && u + v <= 1;
}

// Three triangles let the corners come in either of two orders. Going round the outline, the first
// two cover the rectangle; given as top-left, top-right, bottom-left, bottom-right, the first and
// third do.
bool pPointInRect(Point p, Point r1, Point r2, Point r3, Point r4) {
    return pPointInTriangle(p, r1, r2, r3) || pPointInTriangle(p, r1, r3, r4) || pPointInTriangle(p, r2, r3, r4);
}

bool pPointInCircle(Point p, Point c, double r) {
    double dx = p.x - c.x, dy = p.y - c.y;
    // Comparing squares avoids a square root. With r = 5 the point at offset (3,4) gives 25 < 25,
    // so it counts as outside.
    return dx * dx + dy * dy < r * r;
}

// For p1 = (0,0), p2 = (10,0) and p = (3,4) this is 30 / 100 = 0.3. Values below 0 or above 1 mean
// the foot of the perpendicular lies beyond an end of the segment.
double closestPointOnLineU(Point p, Point p1, Point p2) {
    Point d = sub(p2, p1);
    return dot(sub(p, p1), d) / dot(d, d);
}

std::pair<double, Point> closestPointOnLineSegment(Point p, Point p1, Point p2) {
    // Clamping moves a projection that falls beyond an end back to that end point, which turns the
    // line formula into a segment formula.
    double u = std::clamp(closestPointOnLineU(p, p1, p2), 0.0, 1.0);
    return {u, Point{p1.x + u * (p2.x - p1.x), p1.y + u * (p2.y - p1.y)}};
}

double distanceToLineSegment(Point p, Point p1, Point p2) {
    return distanceBetweenTwoPoints(p, closestPointOnLineSegment(p, p1, p2).second);
}

// The corners are not in outline order: the sides are a-b, c-d, a-c and b-d. Passing the v1 to v4
// of a ContentRect here would measure to its two diagonals, so use distanceToRect for that. The
// result is the distance to the outline, so a point inside gets a positive value too.
double distanceToBox(Point p, Point a, Point b, Point c, Point d) {
    return std::min({distanceToLineSegment(p, a, b), distanceToLineSegment(p, c, d), distanceToLineSegment(p, a, c),
                     distanceToLineSegment(p, b, d)});
}

double distanceToRect(Point p, const ContentRect& r) {
    return std::min({distanceToLineSegment(p, r.v1, r.v2), distanceToLineSegment(p, r.v2, r.v3),
                     distanceToLineSegment(p, r.v3, r.v4), distanceToLineSegment(p, r.v4, r.v1)});
}

// Reads just the four edges, never the corners, so a ContentRect filled in by hand needs its edges
// set for this test.
bool rectIntersectsRect(const ContentRect& r1, const ContentRect& r2) {
    return !(r2.left > r1.right || r2.right < r1.left || r2.top > r1.bottom || r2.bottom < r1.top);
}

ContentRect getObjectRect(const Value& object) {
    // A display object's origin in content coordinates; a record's is its (x, y).
    Point c{object.get("x").numberOr(0), object.get("y").numberOr(0)};
    // For a display object the parent-relative x and y are replaced by its local (0, 0) mapped to
    // content coordinates, so objects in moved or scaled groups can be compared with one another.
    if (auto o = object.asObjectOf<engine::DisplayObject>()) {
        const auto p = o->localToContent(0, 0);
        c = {p.x, p.y};
    }
    double w = object.get("contentWidth").numberOr(0);
    double h = object.get("contentHeight").numberOr(0);
    ContentRect r;
    // The origin is taken as the centre of the rectangle. An origin of (100, 50) with size 40 x 20
    // gives left 80, right 120, top 40 and bottom 60. A missing width or height counts as 0 and
    // collapses the rectangle on that axis.
    r.left = c.x - w / 2;
    r.right = c.x + w / 2;
    r.top = c.y - h / 2;
    r.bottom = c.y + h / 2;
    r.v1 = {r.left, r.top};
    r.v2 = {r.right, r.top};
    r.v3 = {r.right, r.bottom};
    r.v4 = {r.left, r.bottom};
    return r;
}

// ---- random ----

double normalRandom(engine::Random& random, double initial, double final, int count) {
    // A count below 1 becomes a single draw, which also keeps the division below away from zero. A
    // larger count pulls the mean towards the midpoint of the range.
    if (count < 1) count = 1;
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += initial + (final - initial) * random.real();
    return sum / count;
}

// Walks the list, taking each weight off r until one covers what is left. With weights 1 and 3 and
// a draw of 0.5, r starts at 2; the first entry leaves 1, which the second covers, so the second
// is returned.
std::optional<Value> drawNumberFromDistribution(engine::Random& random, const std::vector<WeightedEntry>& entries) {
    double total = 0;
    for (const auto& e : entries) total += e.freq;
    // Returns before touching the generator, so an empty or weightless list leaves the random
    // sequence where it was.
    if (entries.empty() || total <= 0) return std::nullopt;
    double r = total * random.real();
    for (const auto& e : entries) {
        // The test for a positive weight keeps an entry of weight 0 from being chosen when r is
        // exactly 0.
        if (e.freq > 0 && e.freq >= r) return e.number;
        r -= e.freq;
    }
    // Rounding may leave r a hair above the last weight: the last entry with weight wins.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->freq > 0) return it->number;
    return std::nullopt;
}

// A value that is not a table behaves as an empty list, and an entry without a numeric freq has
// weight 0. When nothing can be drawn the answer is a default Value.
Value drawNumberFromDistribution(engine::Random& random, const Value& distribution) {
    std::vector<WeightedEntry> entries;
    if (distribution.isTable())
        for (const auto& e : distribution.asTable()->array())
            entries.push_back({e.get("number"), e.get("freq").numberOr(0)});
    return drawNumberFromDistribution(random, entries).value_or(Value());
}

Point drawPointOnElipsis(engine::Random& random, double a, double b, double angleStart, double angleVar, double fi) {
    // The draw is uniform in the ellipse parameter t, not in arc length, so points on an elongated
    // ellipse are not evenly spaced along the curve.
    double t = angleStart + random.real() * angleVar;
    return {a * std::cos(t) * std::cos(fi) - b * std::sin(t) * std::sin(fi),
            a * std::cos(t) * std::sin(fi) + b * std::sin(t) * std::cos(fi)};
}

double factorial(double n) {
    double r = 1;
    // The counter is a double, so a fractional n stops at the last whole step: 4.5 gives 24.
    // Results beyond the range of a double, from 171 on, become infinity.
    for (double i = 2; i <= n; ++i) r *= i;
    return r;
}

// ---- vectors ----

double vectorNorm(Point v) { return std::hypot(v.x, v.y); }

void normalizeVector(Point& v) {
    // The length is taken once, before either component changes, because both divisions need the
    // original length. A zero vector gives 0 / 0, which is NaN in both components.
    double n = vectorNorm(v);
    v.x /= n;
    v.y /= n;
}

Point& rotateVector(Point& v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    // Both new components need the old x and y, so they are built in r before v is overwritten. A
    // quarter turn takes (1,0) to (0,1), which looks clockwise on screen because y grows downward.
    Point r{c * v.x - s * v.y, s * v.x + c * v.y};
    v = r;
    return v;
}

// ---- primes ----

namespace {
std::array<int, 113> makeNextPrime() {
    auto isPrime = [](int n) {
        if (n < 2) return false;
        for (int d = 2; d * d <= n; ++d)
            if (n % d == 0) return false;
        return true;
    };
    std::array<int, 113> t{};
    for (int i = 0; i < 113; ++i) {
        // Starting at i + 1 makes the result strictly greater than i, even when i is prime: entry
        // 7 holds 11, and entry 112 holds 113.
        int p = i + 1;
        while (!isPrime(p)) ++p;
        t[static_cast<std::size_t>(i)] = p;
    }
    return t;
}
}  // namespace

// Filled during static initialisation, so an initialiser of a global in another source file must
// not rely on it being ready.
const std::array<int, 113> nextPrime = makeNextPrime();

// ---- bit fields ----

Bits bitMask(std::initializer_list<bool> flags) {
    Bits bits = 0;
    int i = 0;
    for (bool f : flags) {
        // Bits{1} makes the shift 64 bits wide; a plain int 1 would not reach the upper bits. The
        // flags true, false, true give 1 + 4 = 5. The list must hold at most 64 flags, since a
        // shift by 64 is undefined.
        if (f) bits |= Bits{1} << i;
        ++i;
    }
    return bits;
}

// The range test comes first so that the shift count stays within 0 to 63. An index outside 1 to
// 64 reads as false.
bool getBit(Bits bits, int i) { return i >= 1 && i <= 64 && ((bits >> (i - 1)) & 1u) == 1u; }

// Shared core of the single-bit writers. An index outside 1 to 64 returns the field unchanged
// without calling f, and any nonzero answer from f counts as 1.
Bits modifyBit(const std::function<int(int, bool)>& f, Bits bits, int i, bool val) {
    if (i < 1 || i > 64) return bits;
    int bit = f(getBit(bits, i) ? 1 : 0, val) ? 1 : 0;
    Bits mask = Bits{1} << (i - 1);
    return bit ? (bits | mask) : (bits & ~mask);
}

Bits setBit(Bits bits, int i, bool val) {
    return modifyBit([](int, bool v) { return v ? 1 : 0; }, bits, i, val);
}
Bits andBit(Bits bits, int i, bool val) {
    return modifyBit([](int b, bool v) { return (b == 1 && v) ? 1 : 0; }, bits, i, val);
}
Bits orBit(Bits bits, int i, bool val) {
    return modifyBit([](int b, bool v) { return (b == 1 || v) ? 1 : 0; }, bits, i, val);
}
// For old bit 0 and val false the two are equal, so the bit becomes 1; xorBit gives the opposite
// in each case.
Bits xandBit(Bits bits, int i, bool val) {
    return modifyBit([](int b, bool v) { return (b == 1) == v ? 1 : 0; }, bits, i, val);
}
Bits xorBit(Bits bits, int i, bool val) {
    return modifyBit([](int b, bool v) { return (b == 1) != v ? 1 : 0; }, bits, i, val);
}

std::vector<std::pair<int, bool>> bitRange(Bits bits, int firstIndex, int lastIndex) {
    if (firstIndex > lastIndex) {
        char buf[96];
        // The text needs at most 78 characters with two 11-character numbers, so it fits the
        // buffer whole.
        std::snprintf(buf, sizeof buf, "VLMath : bitRange : ERROR : index interval [%d,%d] is empty.", firstIndex,
                      lastIndex);
        throw Error(buf);
    }
    std::vector<std::pair<int, bool>> out;
    for (int i = firstIndex; i <= lastIndex; ++i) out.emplace_back(i, getBit(bits, i));
    return out;
}

// Unlike the two-index form, an upper bound below 1 gives an empty result here rather than an
// error.
std::vector<std::pair<int, bool>> bitRange(Bits bits, int lastIndex) {
    std::vector<std::pair<int, bool>> out;
    for (int i = 1; i <= lastIndex; ++i) out.emplace_back(i, getBit(bits, i));
    return out;
}

// With two arguments the second one is the upper bound, which is why a bad first is reported as
// lastIndex in that branch. A last that is not a number counts as left out.
std::vector<std::pair<int, bool>> bitRange(const Value& bits, const Value& first, const Value& last) {
    auto typeError = [](const char* argument, const Value& v) {
        return Error(std::string("VLMath : bitRange : ERROR : type error in argument ") + argument +
                     " : expected number, got " + injectiveToString(v) + " instead.");
    };
    // Clamping at 0 matters because converting a negative double to an unsigned integer is
    // undefined. A value that is not a number reads as an empty field.
    Bits b = static_cast<Bits>(std::max(0.0, bits.numberOr(0)));
    if (!last.isNumber()) {
        if (!first.isNumber()) throw typeError("lastIndex", first);
        return bitRange(b, static_cast<int>(first.asNumber()));
    }
    if (!first.isNumber()) throw typeError("firstIndex", first);
    return bitRange(b, static_cast<int>(first.asNumber()), static_cast<int>(last.asNumber()));
}

// ---- the module ----

ContentRect Convert<ContentRect>::from(const Value& v, const Where& where) {
    // Corners are converted through fromValue with their field names, while a missing edge becomes
    // 0. Corners and edges are copied independently and not compared with each other.
    ContentRect r;
    r.v1 = fromValue<Point>(v.get("v1"), where, "field 'v1'");
    r.v2 = fromValue<Point>(v.get("v2"), where, "field 'v2'");
    r.v3 = fromValue<Point>(v.get("v3"), where, "field 'v3'");
    r.v4 = fromValue<Point>(v.get("v4"), where, "field 'v4'");
    r.left = v.get("left").numberOr(0);
    r.right = v.get("right").numberOr(0);
    r.top = v.get("top").numberOr(0);
    r.bottom = v.get("bottom").numberOr(0);
    return r;
}

Value Convert<ContentRect>::to(const ContentRect& r) {
    return Value::record({{"v1", toValue(r.v1)},
                          {"v2", toValue(r.v2)},
                          {"v3", toValue(r.v3)},
                          {"v4", toValue(r.v4)},
                          {"left", r.left},
                          {"right", r.right},
                          {"top", r.top},
                          {"bottom", r.bottom}});
}

namespace {
// Only the value true sets a bit.
bool bitValue(const Value& val) { return val == Value(true); }

void writePoint(const Value& record, Point p) {
    record.set("x", p.x);
    record.set("y", p.y);
}

// Keeps the list and a position inside the closure, so each call hands out the next pair and later
// calls keep answering nil. One step function serves one pass; call bitRange again to restart.
Value bitSteps(std::vector<std::pair<int, bool>> bits) {
    return Function([bits = std::move(bits), i = std::size_t{0}](const Args&) mutable {
        if (i >= bits.size()) return Value();
        const auto [index, bit] = bits[i++];
        return Value::array({Value(index), Value(bit)});
    });
}

using BitRule = Bits (*)(Bits, int, bool);
// The rule is a template argument, so each instantiation is an ordinary function that the binder
// can take by address, with the flag read from a Value.
template <BitRule rule>
Bits applyBit(Bits bits, int i, const Value& val) {
    return rule(bits, i, bitValue(val));
}
}  // namespace

// Publishes functions and constants from the binding, so a member added in bind becomes a global
// without a change here. Members of other kinds are passed over.
MathModule::MathModule(engine::App& app) : ModuleObject(app) {
    for (const auto& member : bindingOf<MathModule>().members()) {
        if (member.kind == Binding::Member::Kind::Function)
            setGlobal(app, member.name, moduleFunction<MathModule>(app, member.name));
        else if (member.kind == Binding::Member::Kind::Constant)
            setGlobal(app, member.name, member.value);
    }
}

void MathModule::bind(Binder<MathModule>& b) {
    using App = engine::App;
    Value primes = Value::table();
    // Keys start at 0, as in the C++ array, so the same index gives the same prime in both forms.
    for (std::size_t i = 0; i < nextPrime.size(); ++i) primes.set(Value(static_cast<double>(i)), nextPrime[i]);
    b.name("VLMath")
        .function("distanceBetweenTwoPoints", &distanceBetweenTwoPoints)
        .function("pPointInTriangle", &pPointInTriangle)
        .function("pPointInRect", &pPointInRect)
        .function("pPointInCircle", &pPointInCircle)
        .function("closestPointOnLineU", &closestPointOnLineU)
        .function("closestPointOnLineSegment",
                  [](Point p, Point p1, Point p2) {
                      const auto [u, at] = closestPointOnLineSegment(p, p1, p2);
                      return Value::array({Value(u), toValue(at)});
                  })
        .function("distanceToLineSegment", &distanceToLineSegment)
        .function("distanceToBox", &distanceToBox)
        .function("distanceToRect", &distanceToRect)
        .function("rectIntersectsRect", static_cast<bool (*)(const ContentRect&, const ContentRect&)>(&rectIntersectsRect))
        .function("getObjectRect", &getObjectRect)
        .function("normalRandom",
                  [](App& app, double initial, double final, std::optional<int> count) {
                      // The default of 25 is repeated because a default argument in the C++
                      // declaration does not apply to a bound call; keep the two equal.
                      return normalRandom(app.random(), initial, final, count.value_or(25));
                  })
        .function("drawNumberFromDistribution",
                  [](App& app, const Value& distribution) { return drawNumberFromDistribution(app.random(), distribution); })
        .function("factorial", &factorial)
        .constant("kRadiansToDegrees", kRadiansToDegrees)
        .constant("kDegreesToRadians", kDegreesToRadians)
        .function("vectorNorm", &vectorNorm)
        .function("normalizeVector",
                  [](const Value& vector, const Where& where) {
                      // v is a separate Point, so the result has to be written back to the
                      // caller's record at the end.
                      Point v = fromValue<Point>(vector, where, "argument #1");
                      normalizeVector(v);
                      writePoint(vector, v);
                  })
        .function("rotateVector",
                  [](const Value& vector, double angle, const Where& where) {
                      Point v = fromValue<Point>(vector, where, "argument #1");
                      writePoint(vector, rotateVector(v, angle));
                      return vector;
                  })
        .function("drawPointOnElipsis",
                  [](App& app, double a, double bAxis, double angleStart, double angleVar, double fi) {
                      return drawPointOnElipsis(app.random(), a, bAxis, angleStart, angleVar, fi);
                  })
        .constant("nextPrime", primes)
        .function("bitMask",
                  [](Args flags) {
                      Bits bits = 0;
                      // Flags after the 64th are ignored, which also keeps the shift count below
                      // 64.
                      for (std::size_t i = 0; i < flags.size() && i < 64; ++i)
                          if (bitValue(flags[i])) bits |= Bits{1} << i;
                      return bits;
                  })
        .function("getBit", &getBit)
        .function("modifyBit",
                  [](const Value& f, Bits bits, int i, const Value& val) {
                      // A callback answer that is not a number counts as 0, so the bit is cleared.
                      return modifyBit([f](int bit, bool v) { return static_cast<int>(f(bit, v).numberOr(0)); }, bits,
                                       i, bitValue(val));
                  })
        .function("setBit", &applyBit<&setBit>)
        .function("andBit", &applyBit<&andBit>)
        .function("orBit", &applyBit<&orBit>)
        .function("xandBit", &applyBit<&xandBit>)
        .function("xorBit", &applyBit<&xorBit>)
        .function("bitRange", [](const Value& bits, const Value& first, const Value& last) {
            // The whole range is read before the step function is returned, so argument errors
            // surface at the call and not at the first step.
            return bitSteps(bitRange(bits, first, last));
        });
}

VL_REGISTER_MODULE(modules::VLMath, moduleValue<MathModule>);

}  // namespace vl
