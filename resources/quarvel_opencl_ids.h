// The "OpenCL detailed information" window (181), opened from the OpenCL page.
#pragma once

#define IDD_OPENCL_DETAILS 181
#define IDC_OPENCL_DETAILS_LIST 1225
