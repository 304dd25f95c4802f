#include "report/Report.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "CpuSpeed.h"
#include "MessageBoxes.h"
#include "Pelicor.h"
#include "ViewerSettings.h"
#include "quarvel_report_ids.h"
#include "report/EngineReportFacade.h"
#include "report/ReportBuilder.h"
#include "report/ReportSources.h"

namespace quarvel {

namespace {
// The two documents and the flag of the once-per-run pass.
ReportDocument g_document;
bool g_reportBuilt = false;

HINSTANCE moduleInstance()
{
    return GetModuleHandleA(nullptr);
}
} // namespace

ReportInputs collectReportInputs()
{
    ReportInputs in;
    in.cpuSpeedMHz = viewerCpuSpeedMHz();
    in.physxVersion = startupSettings().physxVersion;
    in.isVistaFlag = startupSettings().isVistaFlag;
    addInventoryInputs(in);
    Pelicor* engine = Pelicor::getInstance();
    addLinkInputs(in, engine ? engine->getVendorKind() : 0);
    return in;
}

void buildReport()
{
    if (g_reportBuilt)
        return;
    Pelicor* engine = Pelicor::getInstance();
    if (engine) {
        EngineReportFacade facade(*engine);
        buildReportDocument(facade, collectReportInputs(), g_document);
    }
    g_reportBuilt = true;
}

bool reportBuilt() { return g_reportBuilt; }
const ReportDocument& reportDocument() { return g_document; }

namespace {
enum class XmlWrite { Written, NotOpened, Cut };

XmlWrite writeXmlExport(const char* path)
{
    if (!path || !*path)
        return XmlWrite::NotOpened;
    FILE* file = fopen(path, "w");  // text mode: every "\n" becomes CR LF
    if (!file)
        return XmlWrite::NotOpened;
    const bool written = writeXmlDocument(file, g_document.xmlText());
    const bool closed = fclose(file) == 0;
    if (written && closed)
        return XmlWrite::Written;
    // Opened but not written whole (a full disk): no cut document stays
    // behind looking like an export.
    DeleteFileA(path);
    return XmlWrite::Cut;
}
} // namespace

bool writeXmlExportFile(const char* path)
{
    return writeXmlExport(path) == XmlWrite::Written;
}

bool writeReportTextFile(const char* path)
{
    if (!path || !*path)
        return false;
    FILE* file = fopen(path, "wb");  // the lines already end in CR LF
    if (!file)
        return false;
    const std::string& text = g_document.reportText();
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = fclose(file) == 0;
    return written && closed;
}

int exportXml(HWND owner)
{
    char fileName[MAX_PATH] = {};
    snprintf(fileName, sizeof fileName, "%s", kXmlExportDefaultName);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kXmlExportFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = fileName;
    ofn.nMaxFile = sizeof fileName;
    ofn.lpstrTitle = kXmlExportTitle;
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameA(&ofn))
        return 1;
    const XmlWrite result = writeXmlExport(fileName);
    // A file that cannot be opened says nothing; one opened and then not
    // written whole (a full disk) is said, since the user would take it for saved.
    if (result == XmlWrite::Cut)
        showError("The XML file could not be written completely (is the disk full?):\n%s", fileName);
    return result == XmlWrite::Written ? 0 : 1;
}

INT_PTR CALLBACK reportWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        Pelicor* engine = Pelicor::getInstance();
        char caption[512];
        snprintf(caption, sizeof caption, "%s Full Report - %s", kProductName,
                 engine && engine->getGlRenderer() ? engine->getGlRenderer() : "");
        SetWindowTextA(window, caption);
        buildReport();
        SetDlgItemTextA(window, IDC_REPORT_TEXT, g_document.reportText().c_str());
        // The focus on OK, so the text is not shown all selected.
        SetFocus(GetDlgItem(window, IDOK));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_REPORT_XML_EXPORT:
            exportXml(window);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(window, LOWORD(wParam));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        EndDialog(window, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void openReportWindow(HWND owner)
{
    DialogBoxParamA(moduleInstance(), MAKEINTRESOURCEA(IDD_REPORT), owner, reportWindowProc, 0);
}

// ------------------------------------------------------------ headless

bool runHeadlessExport(const char* reportPath, const char* xmlPath)
{
    buildReport();
    bool ok = true;
    if (reportPath && reportPath[0])
        ok = writeReportTextFile(reportPath) && ok;
    if (xmlPath && xmlPath[0])
        ok = writeXmlExportFile(xmlPath) && ok;
    return ok;
}

} // namespace quarvel
