// Resource ids of the viewer's online services: the "Check For Update" window.
#pragma once

#define IDD_CHECK_UPDATE 140
#define IDC_UPDATE_TEXT 1082
#define IDC_UPDATE_HOMEPAGE 1083
