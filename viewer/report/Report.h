// The full report: the "Report" window (dialog 141) that the Tools page's
// "Full XML Export" opens, the one pass that writes the text report and the
// XML body together, the XML export through the save dialog, and the
// headless export of the command line.
#pragma once
#include <windows.h>

#include "report/ReportDocument.h"
#include "report/ReportFacade.h"

namespace quarvel {

// Runs the report window modally, owned by owner.
void openReportWindow(HWND owner);
INT_PTR CALLBACK reportWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The pass, once per program run: later calls do nothing, so the window
// shows and the export writes the same documents every time.
void buildReport();
bool reportBuilt();
const ReportDocument& reportDocument();

// Asks for a file with the save dialog (owner: the report window) and
// writes the XML export there. 0: written; 1: cancelled, or the file could
// not be created (no message) or written (an error box; the cut file is
// removed).
int exportXml(HWND owner);

// The export's file chooser: filter, initial name and title of the export.
constexpr const char* kXmlExportFilter = "XML data File (*.xml)\0*.xml\0";
constexpr const char* kXmlExportDefaultName = "quarvel_report.xml";
constexpr const char* kXmlExportTitle = "Export Info to XML File (*.xml)";

// Write the built documents: the XML export (declaration, comment header,
// body, footer; text mode, so every line ends in CR LF) and the text report
// (its lines already end in CR LF). False when the file cannot be created
// or written (an XML file cut short is removed).
bool writeXmlExportFile(const char* path);
bool writeReportTextFile(const char* path);

// What the pass reads besides the engine, from the viewer's state: the CPU
// speed (waiting for its measurement), PhysX and Vista flags, the CUDA and
// OpenCL inventories, and the link tables of the primary adapter's vendor.
ReportInputs collectReportInputs();

// ---- headless export: "/export_report=FILE" and "/export_xml=FILE" (the
// command line's option table reads the names)
// Builds the report and writes the files asked for (an empty or null name:
// not asked for); true when all were written.
bool runHeadlessExport(const char* reportPath, const char* xmlPath);

} // namespace quarvel
