// Resource identifiers of the monitor (Orvane). Shared by orvane.rc and the
// monitor's sources.
#pragma once

// Icons
#define IDI_ORVANE_LARGE 107
#define IDI_ORVANE_SMALL 108

// Menu, accelerator table and the string holding the window class name
#define IDR_ORVANE_MENU 109
#define IDS_ORVANE_WINDOW_CLASS 109

// Dialogs
#define IDD_ORVANE_ABOUT 103
#define IDD_ORVANE_MEMORY 130

// Menu commands
#define IDM_ORVANE_ABOUT 104
#define IDM_ORVANE_EXIT 105
#define IDM_ORVANE_TOGGLE_MODE 32771
#define IDM_ORVANE_VERSIONS 32772
#define IDM_ORVANE_LINK_NEWS 32773
#define IDM_ORVANE_LINK_HOME 32775
#define IDM_ORVANE_MEMORY_INFO 32777
#define IDM_ORVANE_LINK_ENGINE 32778
#define IDM_ORVANE_LINK_TOOL1 32779
#define IDM_ORVANE_LINK_TOOL2 32780
#define IDM_ORVANE_LINK_TOOL3 32781
#define IDM_ORVANE_LINK_VIEWER 32782
#define IDM_ORVANE_LINK_TOOL4 32783
#define IDM_ORVANE_GRAPH_VIEW 32790
#define IDM_ORVANE_LOGGING 32791

// About box controls
#define IDC_ABOUT_HOME_BUTTON 1000
#define IDC_ABOUT_ENGINE_BUTTON 1001
#define IDC_ABOUT_PRODUCT_LINE 1002
#define IDC_ABOUT_NOTICE_LINE 1003
#define IDC_ABOUT_TRIBUTE_LINE 1004

// Memory dialog
#define IDC_MEMORY_TEXT 1005

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
