// Resource identifiers of the viewer's OpenGL extension windows: the
// extension list window and the window for one extension. Shared by
// quarvel_glext.rc, the viewer's sources and the tests.
#pragma once

// Dialogs
#define IDD_GL_EXTENSION_LIST 134
#define IDD_GL_EXTENSION_INFO 136

// Extension list window (134)
#define IDC_GLEXT_SHOW_SUPPORTED 1044
#define IDC_GLEXT_SHOW_ALL 1045
#define IDC_GLEXT_COUNT_LABEL 1046
#define IDC_GLEXT_LIST 1047
#define IDC_GLEXT_RENDERER 1051
#define IDC_GLEXT_DRIVER 1052
#define IDC_GLEXT_MAKER_PAGE 1142

// Extension window (136)
#define IDC_GLEXT_INFO_NAME 1048
#define IDC_GLEXT_INFO_REQUIREMENT 1049
#define IDC_GLEXT_INFO_JUMP 1050

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
