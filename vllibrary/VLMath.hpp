#pragma once
// VLMath: plane geometry, weighted random choice, vectors, the prime table and bit fields.
// Points and vectors are in content units, y growing downward; angles in radians.
//
// Sections: geometry · random · vectors · primes · bit fields.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Random.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLPoint.hpp"

namespace engine {
class App;
}

namespace vl {

// A content rectangle: corners top-left, top-right, bottom-right, bottom-left, and the edges.
struct ContentRect {
    Point v1, v2, v3, v4;
    double left = 0, right = 0, top = 0, bottom = 0;
};

// ---- geometry ----
double distanceBetweenTwoPoints(Point p1, Point p2);
// Inside the triangle, edges and corners included (barycentric test).
bool pPointInTriangle(Point p, Point t1, Point t2, Point t3);
// Inside one of the triangles (r1, r2, r3), (r1, r3, r4), (r2, r3, r4).
bool pPointInRect(Point p, Point r1, Point r2, Point r3, Point r4);
// Strictly inside the circle; a point on the circle is outside.
bool pPointInCircle(Point p, Point c, double r);
// The parameter u of the projection of p on the line p1-p2 (p1 and p2 must differ).
double closestPointOnLineU(Point p, Point p1, Point p2);
// u clamped to 0..1 and the point p1 + u (p2 - p1).
std::pair<double, Point> closestPointOnLineSegment(Point p, Point p1, Point p2);
double distanceToLineSegment(Point p, Point p1, Point p2);
// Smallest distance to AB, CD, AC and BD of a box given top-left, top-right, bottom-left,
// bottom-right.
double distanceToBox(Point p, Point a, Point b, Point c, Point d);
// Smallest distance to the four sides v1-v2, v2-v3, v3-v4, v4-v1.
double distanceToRect(Point p, const ContentRect& r);
// True unless r2 lies wholly right of, left of, below or above r1 (touching intersects).
bool rectIntersectsRect(const ContentRect& r1, const ContentRect& r2);
// The content rectangle of a display object (or of a record with the same fields): its origin
// in content coordinates and its `contentWidth` x `contentHeight`.
ContentRect getObjectRect(const Value& object);

// ---- random ----
// The mean of `count` uniform draws between `initial` and `final`.
double normalRandom(engine::Random& random, double initial, double final, int count = 25);
// One weighted entry of drawNumberFromDistribution.
struct WeightedEntry {
    Value number;      // the value returned when chosen
    double freq = 0;   // its weight, not negative
};
// A weighted random choice; nothing for an empty list or one whose weights are all 0.
std::optional<Value> drawNumberFromDistribution(engine::Random& random, const std::vector<WeightedEntry>& entries);
// The same over an array value of records {number, freq}.
Value drawNumberFromDistribution(engine::Random& random, const Value& distribution);
// A random point on an arc of the ellipse with semi-axes a, b turned by fi (radians).
Point drawPointOnElipsis(engine::Random& random, double a, double b, double angleStart, double angleVar, double fi);
// n! (1 for n below 2).
double factorial(double n);

inline constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
inline constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// ---- vectors ----
double vectorNorm(Point v);
// Divides both components by the length, in place (a zero vector is the caller's error).
void normalizeVector(Point& v);
// Rotates in place by `angle` radians and returns it.
Point& rotateVector(Point& v, double angle);

// ---- primes ----
// nextPrime[i]: the smallest prime greater than i, for i in 0..112.
extern const std::array<int, 113> nextPrime;

// ---- bit fields (non-negative whole numbers; bit 1 is the lowest) ----
using Bits = std::uint64_t;
// A bit field from flags: the first gives bit 1, the second bit 2, and so on.
Bits bitMask(std::initializer_list<bool> flags);
template <class... B>
Bits bitMask(B... flags) {
    return bitMask({static_cast<bool>(flags)...});
}
bool getBit(Bits bits, int i);
// Bit i replaced by f(current bit as 0 or 1, val), which gives 0 or 1.
Bits modifyBit(const std::function<int(int bit, bool val)>& f, Bits bits, int i, bool val);
Bits setBit(Bits bits, int i, bool val);
Bits andBit(Bits bits, int i, bool val);
Bits orBit(Bits bits, int i, bool val);
Bits xandBit(Bits bits, int i, bool val);  // the new bit is 1 when the old bit equals val
Bits xorBit(Bits bits, int i, bool val);
// (index, bit) for the indexes firstIndex..lastIndex; raises
// "VLMath : bitRange : ERROR : index interval [%d,%d] is empty." when first > last.
std::vector<std::pair<int, bool>> bitRange(Bits bits, int firstIndex, int lastIndex);
// bitRange(bits, n): the indexes 1..n (nothing for 0).
std::vector<std::pair<int, bool>> bitRange(Bits bits, int lastIndex);
// The checked form over values, with the type messages of the library ("... type error in
// argument firstIndex : expected number, got %s instead.").
std::vector<std::pair<int, bool>> bitRange(const Value& bits, const Value& first, const Value& last);

// ---- the module ----

// Points as dynamic callers write them: {x, y}; a content rectangle as {v1, v2, v3, v4, left,
// right, top, bottom}.
template <>
struct Convert<Point> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static Point from(const Value& v, const Where&) { return {v.get("x").numberOr(0), v.get("y").numberOr(0)}; }
    static Value to(Point p) { return Value::record({{"x", p.x}, {"y", p.y}}); }
};
template <>
struct Convert<ContentRect> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static ContentRect from(const Value& v, const Where& where);
    static Value to(const ContentRect& r);
};

// The module "vllibrary.VLMath": loading it installs every function and constant of its face
// as a global of the same name (distanceBetweenTwoPoints ... bitRange, in the module's order).
// In the dynamic form the in-place vector operations change the caller's record, a
// closestPointOnLineSegment answers {u, point}, drawPointOnElipsis a point {x, y}, and bitRange
// a step function answering {index, bit} (nil at the end), for a for-each loop.
class MathModule : public ModuleObject {
public:
    explicit MathModule(engine::App& app);
    VL_BOUND(MathModule);
};

}  // namespace vl
