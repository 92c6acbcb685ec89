#pragma once
// engine::Group, the display object that holds children, is declared with DisplayObject
// (DisplayObject.hpp), whose parent link it keeps; its definitions are in Group.cpp.
#include "engine/display/DisplayObject.hpp"
