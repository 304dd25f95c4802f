// Resource ids of the demo framework's dialogs (quarvel_demos.rc).
#pragma once

#define IDD_DEMO_WINDOW 137
#define IDD_DEMO_STARTUP_OPTIONS 161

#define IDC_DEMO_OPT_WIDTH 1108
#define IDC_DEMO_OPT_HEIGHT 1109
#define IDC_DEMO_OPT_SIZE_GROUP 1110
#define IDC_DEMO_OPT_LINK 1124
#define IDC_DEMO_OPT_LINK_LABEL 1125
#define IDC_DEMO_OPT_OPEN_LINK 1126
#define IDC_DEMO_OPT_DESCRIPTION 1128
#define IDC_DEMO_OPT_MSAA 1134
