// The viewer's view of Nuvra, the 3D engine library its OpenGL 2 demos draw
// through (singletons, scenes, objects, materials, shaders, textures, the
// renderer) and its shell uses (trace log, ids, list).
#pragma once
#include "nuvra/Nuvra.h"
