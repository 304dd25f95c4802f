// Internal: the OpenGL headers the library's sources use.
#pragma once
#include <windows.h>
#include <GL/glew.h>
#include <GL/wglew.h>
