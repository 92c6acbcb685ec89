#pragma once
// The walk a renderer makes over the display tree: depth first in draw order (a group's
// children from index 0 up, the last on top), with each object's local-to-content matrix
// and its alpha multiplied down from its ancestors. Hidden objects and their subtrees are
// skipped (hit-testable ones too: they are touched, not drawn).
#include <functional>

#include "engine/display/DisplayObject.hpp"

namespace engine {

// Called before an object's subtree; return false to skip the subtree (the leave call for it
// still follows).
using DrawEnter = std::function<bool(const DisplayObject& object, const Matrix& world, double alpha)>;
// Called after an object's subtree (to pop a mask or a blend state).
using DrawLeave = std::function<void(const DisplayObject& object)>;

// `parentWorld` and `parentAlpha` are those of the root's parent (identity and 1 for the stage).
void visitDrawOrder(const DisplayObject& root, const DrawEnter& enter, const DrawLeave& leave = {},
                    const Matrix& parentWorld = Matrix{}, double parentAlpha = 1);

}  // namespace engine
