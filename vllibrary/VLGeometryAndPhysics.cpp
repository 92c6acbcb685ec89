/*
 * Moves, scales and weighs polygon and circle parts, in two layers. The functions in vl::geometry
 * do the arithmetic on typed shapes, parts and bodies, with each body function looping over the
 * matching part function. The module below them serves dynamic callers: it reads a record into a
 * typed part, runs the same arithmetic and writes the changed geometry back. Its body functions do
 * this on copies of the records, while the shape and part functions edit the caller's own table.
 */
#include "vllibrary/VLGeometryAndPhysics.hpp"

#include <cmath>
#include <numbers>
#include <utility>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl::geometry {

namespace {
// The vertex pairs in reverse order, each keeping x before y.
void reverseVertices(Shape& s) {
    // Swapping stops at the half, and with an odd count the middle pair stays: 1,2,3,4,5,6 has n =
    // 3, so one swap gives 5,6,3,4,1,2.
    const std::size_t n = s.size() / 2;
    for (std::size_t i = 0; i < n / 2; ++i) {
        std::swap(s[2 * i], s[2 * (n - 1 - i)]);
        std::swap(s[2 * i + 1], s[2 * (n - 1 - i) + 1]);
    }
}
// The shape wins: a part with both a shape and a radius is treated as a polygon. A part with
// neither is no circle either, and its area comes out as 0.
bool isCircle(const Part& p) { return p.shape.empty() && p.radius.has_value(); }
}  // namespace

void translateShape(Shape& shape, double dx, double dy) {
    // Testing i + 1 leaves an unpaired last number alone and copes with an empty list.
    for (std::size_t i = 0; i + 1 < shape.size(); i += 2) {
        shape[i] += dx;
        shape[i + 1] += dy;
    }
}

void translatePart(Part& part, double dx, double dy) {
    if (!isCircle(part)) translateShape(part.shape, dx, dy);
}

Body translateBody(double dx, double dy, Body parts) {
    for (auto& p : parts) translatePart(p, dx, dy);
    return parts;
}

void scaleShapeDimensions(Shape& shape, double sx, double sy) {
    for (std::size_t i = 0; i + 1 < shape.size(); i += 2) {
        shape[i] *= sx;
        shape[i + 1] *= sy;
    }
    // A mirror turns the winding round, and reversing the order turns it back. With sx = -1 and sy
    // = 1 the triangle (0,0),(1,0),(0,1) becomes (0,0),(-1,0),(0,1), then is stored as
    // (0,1),(-1,0),(0,0). Two negative factors make a half turn, which keeps the winding, so their
    // positive product skips this.
    if (sx * sy < 0) reverseVertices(shape);
}

void scalePartDimensions(Part& part, double sx, double sy, double sr) {
    if (isCircle(part))
        *part.radius *= std::abs(sr);
    else
        scaleShapeDimensions(part.shape, sx, sy);
}

Body scaleBodyDimensions(double sx, double sy, double sr, Body parts) {
    for (auto& p : parts) scalePartDimensions(p, sx, sy, sr);
    return parts;
}

double getShapeArea(const Shape& shape) {
    // Sums (x1 + x2)(y1 - y2) over the edges, which gives twice the signed area; the sign depends
    // only on the winding and is dropped at the end. For (0,0),(4,0),(0,3) the terms are 0, 0 and
    // -12, so the area is 6. Fewer than three vertices enclose nothing.
    const std::size_t n = shape.size() / 2;
    if (n < 3) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The previous vertex, wrapping from the first to the last; adding n before subtracting
        // keeps the unsigned index from going below zero.
        const std::size_t p = (i + n - 1) % n;
        sum += (shape[2 * p] + shape[2 * i]) * (shape[2 * p + 1] - shape[2 * i + 1]);
    }
    return std::abs(sum) * 0.5;
}

double getPartArea(const Part& part) {
    if (isCircle(part)) return std::numbers::pi * *part.radius * *part.radius;
    return getShapeArea(part.shape);
}

double getBodyArea(const Body& parts) {
    double a = 0;
    for (const auto& p : parts) a += getPartArea(p);
    return a;
}

void scalePartDensity(Part& part, double factor) { part.density *= factor; }

Body scaleBodyDensity(double factor, Body parts) {
    for (auto& p : parts) scalePartDensity(p, factor);
    return parts;
}

double getPartMass(const Part& part) { return getPartArea(part) * part.density; }

double getBodyMass(const Body& parts) {
    double m = 0;
    for (const auto& p : parts) m += getPartMass(p);
    return m;
}

Body setBodyMass(double mass, Body parts) {
    // Mass is linear in density, so one common factor reaches the target. Parts of mass 2 and 6
    // with a target of 4 get the factor 4 / 8 = 0.5 and end at 1 and 3.
    const double current = getBodyMass(parts);
    if (current == 0) return parts;
    return scaleBodyDensity(mass / current, std::move(parts));
}

}  // namespace vl::geometry

namespace vl {

namespace {

using geometry::Shape;

// The dynamic face works on part records, so that keys the physics world reads besides the
// geometry (friction, filters, names) travel along unchanged; only these three are read.
struct PartRecord {
    // Optional, so that an absent field differs from a zero or empty one: writeBack adds no field
    // the record lacked, and partMass can reject a missing density.
    std::optional<Shape> shape{};
    std::optional<double> radius{}, density{};
    static void schema(Schema<PartRecord>& s) {
        s.field("shape", &PartRecord::shape).field("radius", &PartRecord::radius).field("density", &PartRecord::density);
    }
};

PartRecord readPart(const Value& record, const Where& where) { return schemaOf<PartRecord>().read(record, where); }

// The record's geometry as a part (density 0 when absent: the mass functions check first).
geometry::Part partOf(const PartRecord& r) {
    geometry::Part p;
    p.shape = r.shape.value_or(Shape{});
    p.radius = r.radius;
    p.density = r.density.value_or(0);
    return p;
}
geometry::Part partOf(const Value& record, const Where& where) { return partOf(readPart(record, where)); }

// Writes a part's geometry back into the fields of its record that were read.
void writeBack(const Value& record, const PartRecord& read, const geometry::Part& p) {
    // A circle record {radius} does not gain an empty shape here. Density is not written, since
    // the geometry edits leave it alone; scaleDensityOf changes it directly.
    if (read.shape) record.set("shape", toValue(p.shape));
    if (read.radius && p.radius) record.set("radius", *p.radius);
}

Value listOf(const Args& parts) {
    Value out = Value::table();
    for (const auto& p : parts) out.asTable()->push(p);
    return out;
}

// Runs `f` on a copy of each part and lists the copies in argument order.
template <class F>
Value eachCopy(const Args& parts, F&& f) {
    Args out;
    for (const auto& p : parts) {
        Value c = VLTable::copy(p);
        f(c);
        out.push_back(c);
    }
    return listOf(out);
}

double partMass(const Value& part, const Where& where) {
    const PartRecord r = readPart(part, where);
    // A density of 0 is accepted and gives mass 0; only an absent one raises. In bodyMass a single
    // such part ends the whole sum.
    if (!r.density) throw Error(where.error("a part without density has no mass"));
    return geometry::getPartMass(partOf(r));
}

double bodyMass(const Args& parts, const Where& where) {
    double m = 0;
    for (const auto& p : parts) m += partMass(p, where);
    return m;
}

// A shape list changed in place by `edit`.
template <class F>
void editShape(const Value& shape, F&& edit) {
    Shape s = fromValue<Shape>(shape);
    edit(s);
    // List keys start at 1, so s[0] goes to key 1. The edits used here keep the number of
    // elements, so no old entry is left over at the end.
    for (std::size_t i = 0; i < s.size(); ++i) shape.set(static_cast<double>(i + 1), s[i]);
}

// A part record's geometry changed in place by `edit`.
template <class F>
void editPart(const Value& part, const Where& where, F&& edit) {
    const PartRecord read = readPart(part, where);
    auto p = partOf(read);
    edit(p);
    writeBack(part, read, p);
}

void scaleDensityOf(const Value& part, double factor, const Where& where) {
    // Unlike partMass, this does not raise for a part without a density but leaves the record
    // unchanged.
    if (const auto density = readPart(part, where).density) part.set("density", *density * factor);
}

}  // namespace

void GeometryAndPhysicsModule::bind(Binder<GeometryAndPhysicsModule>& b) {
    using W = const Where&;
    b.name("VLGeometryAndPhysics")
        .function("translateShape",
                  [](const Value& shape, double dx, double dy) {
                      editShape(shape, [&](Shape& s) { geometry::translateShape(s, dx, dy); });
                  })
        .function("translatePart",
                  [](const Value& part, double dx, double dy, W w) {
                      editPart(part, w, [&](geometry::Part& p) { geometry::translatePart(p, dx, dy); });
                  })
        .function("translateBody",
                  [](double dx, double dy, W w, Args parts) {
                      return eachCopy(parts, [&](const Value& c) {
                          editPart(c, w, [&](geometry::Part& p) { geometry::translatePart(p, dx, dy); });
                      });
                  })
        .function("scaleShapeDimensions",
                  [](const Value& shape, double sx, double sy) {
                      editShape(shape, [&](Shape& s) { geometry::scaleShapeDimensions(s, sx, sy); });
                  })
        .function("scalePartDimensions",
                  [](const Value& part, double sx, double sy, double sr, W w) {
                      editPart(part, w, [&](geometry::Part& p) { geometry::scalePartDimensions(p, sx, sy, sr); });
                  })
        .function("scaleBodyDimensions",
                  [](double sx, double sy, double sr, W w, Args parts) {
                      return eachCopy(parts, [&](const Value& c) {
                          editPart(c, w, [&](geometry::Part& p) { geometry::scalePartDimensions(p, sx, sy, sr); });
                      });
                  })
        .function("getShapeArea", [](const Shape& s) { return geometry::getShapeArea(s); })
        .function("getPartArea", [](const Value& part, W w) { return geometry::getPartArea(partOf(part, w)); })
        .function("getBodyArea",
                  [](W w, Args parts) {
                      double a = 0;
                      // Area needs no density, so parts without one are accepted here.
                      for (const auto& p : parts) a += geometry::getPartArea(partOf(p, w));
                      return a;
                  })
        .function("scalePartDensity", [](const Value& part, double factor, W w) { scaleDensityOf(part, factor, w); })
        .function("scaleBodyDensity",
                  [](double factor, W w, Args parts) {
                      return eachCopy(parts, [&](const Value& c) { scaleDensityOf(c, factor, w); });
                  })
        .function("getPartMass", [](const Value& part, W w) { return partMass(part, w); })
        .function("getBodyMass", [](W w, Args parts) { return bodyMass(parts, w); })
        .function("setBodyMass", [](double mass, W w, Args parts) {
            // Weighing comes before copying, so a part without a density raises before any copy is
            // made. For a target of 10 and a current mass of 4 every density is multiplied by 2.5;
            // a current mass of 0 gives the factor 1, and the copies keep their densities.
            const double current = bodyMass(parts, w);
            const double factor = current == 0 ? 1 : mass / current;
            return eachCopy(parts, [&](const Value& c) { scaleDensityOf(c, factor, w); });
        });
}

VL_REGISTER_MODULE(modules::VLGeometryAndPhysics, moduleValue<GeometryAndPhysicsModule>);

}  // namespace vl
