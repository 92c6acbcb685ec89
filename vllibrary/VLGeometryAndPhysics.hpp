#pragma once
// VLGeometryAndPhysics: the parts of a physics body (polygon and circle fixtures) moved, scaled,
// mirrored and weighed before they are handed to the physics world.
//
// A shape is a flat vertex list x1, y1, x2, y2, ...; a part is an engine::FixtureDef (its
// `shape`, or `radius` when the shape is empty, and its density); a body is a list of parts.
// The body functions return new parts and leave the given ones as they are; the shape and part
// functions change what they are given.
//
// Areas are in square content units and masses are area × density, the library's own measure
// (the physics world divides by 30² to reach square metres, so proportions are the same).
// Division by zero: setBodyMass of a body whose mass is 0 cannot reach another mass by scaling
// densities, and returns the parts unchanged.
#include <vector>

#include "engine/Binding.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace vl::geometry {

using Shape = engine::VertexList;
using Part = engine::FixtureDef;
using Body = std::vector<engine::FixtureDef>;

void translateShape(Shape& shape, double dx, double dy);
// A circle part is left as it is.
void translatePart(Part& part, double dx, double dy);
Body translateBody(double dx, double dy, Body parts);
// Every x times sx and every y times sy; a mirroring scale (sx × sy < 0) reverses the vertex
// order so that the winding is kept.
void scaleShapeDimensions(Shape& shape, double sx, double sy);
// A circle's radius times |sr|.
void scalePartDimensions(Part& part, double sx, double sy, double sr);
Body scaleBodyDimensions(double sx, double sy, double sr, Body parts);
// The polygon's area, either winding.
double getShapeArea(const Shape& shape);
double getPartArea(const Part& part);
double getBodyArea(const Body& parts);
void scalePartDensity(Part& part, double factor);
Body scaleBodyDensity(double factor, Body parts);
double getPartMass(const Part& part);
double getBodyMass(const Body& parts);
// Copies whose total mass is `mass`, the densities in the same proportions.
Body setBodyMass(double mass, Body parts);

}  // namespace vl::geometry

namespace vl {

// The module "vllibrary.VLGeometryAndPhysics": the functions above over part records ({shape}
// or {radius}, density and any other fixture keys, copied along unchanged); the body functions
// take the parts as separate arguments and give them as a list in the same order. A part
// without a density has no mass, and the mass functions raise for it.
class GeometryAndPhysicsModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(GeometryAndPhysicsModule);
};

}  // namespace vl
