// Resource ids of the viewer's shell: the splash, the main dialog and the ids
// of the page dialogs and the icon it loads (the page dialogs themselves are
// in quarvel_pages.rc, with the same numbers in quarvel_pages_ids.h).
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Page dialogs and the icon (shared with quarvel_pages_ids.h).
#define IDD_ADAPTER_PAGE 130
#define IDD_OPENGL_PAGE 131
#define IDD_ABOUT_PAGE 133
#define IDD_TOOLS_PAGE 160
#define IDI_QUARVEL 169
#define IDD_CUDA_PAGE 175
#define IDD_OPENCL_PAGE 179

// Splash window.
#define IDD_SPLASH 172
#define IDC_SPLASH_MESSAGE 1143
#define IDC_SPLASH_PRODUCT 1144

// Main window.
#define IDD_MAIN 129
#define IDC_MAIN_TABS 1000
#define IDC_MAIN_DEMO_GROUP 1110
#define IDC_MAIN_GL_START 1111
#define IDC_MAIN_CL_START 1112
#define IDC_MAIN_BUILD 1127
#define IDC_MAIN_GL_DEMOS 1135
#define IDC_MAIN_CL_DEMOS 1136
#define IDC_MAIN_GL_LABEL 1247
#define IDC_MAIN_CL_LABEL 1248
