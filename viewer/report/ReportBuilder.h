// The full report's pass: every section, in order, from the facade and the
// inventories into the text report and the XML body. Each section is a
// table of rows (report line, XML fragment, value, condition) written by
// one loop per kind of row.
#pragma once

#include "report/ReportDocument.h"
#include "report/ReportFacade.h"

namespace quarvel {

// Writes every section into doc (which is appended to, never cleared).
void buildReportDocument(ReportFacade& facade, const ReportInputs& inputs, ReportDocument& doc);

// The text of a video memory type number ("GDDR5", ...; "unknown").
const char* memoryTypeText(int type);
// The report's video memory type: the NVIDIA library's where it names one,
// else the GPU database's (dbType) when it has one, else "unknown".
const char* videoMemoryTypeText(int nvType, const char* dbType);
// The type words of an OpenCL device type, "CPU / GPU" style.
void clDeviceTypeWords(uint64_t type, char* out, size_t size);
// The text between the first "{" of a registry path and the "}" after it
// (at most 255 characters); false when there is none.
bool extractDriverKeyGuid(const char* path, char* out, size_t size);

} // namespace quarvel
