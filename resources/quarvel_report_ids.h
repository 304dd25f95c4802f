// Resource identifiers of the viewer's "Report" window (the full report and
// its XML export). Shared by quarvel_report.rc, the viewer's sources and the
// tests.
#pragma once

#define IDD_REPORT 141
#define IDC_REPORT_TEXT 1090
#define IDC_REPORT_XML_EXPORT 1092

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
