#pragma once
// vl::Point: a point in content units, y growing downward. VLMath's geometry is built on it.

namespace vl {

struct Point {
    double x = 0, y = 0;
};

}  // namespace vl
