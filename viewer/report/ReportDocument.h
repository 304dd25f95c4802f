// The two documents of the full report: the text report shown in the report
// window and the XML body the export writes between its header and footer.
// Both are written together, in one pass (buildReportDocument).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace quarvel {

#if defined(__GNUC__)
#define QUARVEL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QUARVEL_PRINTF(fmt, args)
#endif

class ReportDocument {
public:
    // The text report holds at most this many bytes (its zero terminator
    // included); the rest of a longer report is not stored.
    static constexpr size_t kReportLimit = 100000;
    // A report line is formatted into a work text of this size.
    static constexpr size_t kLineSize = 4096;

    // Formats one line (at most kLineSize - 1 characters), appends it and CR LF.
    void appendReportLine(const char* format, ...) QUARVEL_PRINTF(2, 3);
    // Formats a fragment and appends it as it is; the XML body grows as
    // needed and is never cut. Texts in its arguments must already be
    // escaped (XmlEncoder).
    void appendXml(const char* format, ...) QUARVEL_PRINTF(2, 3);

    const std::string& reportText() const { return report_; }
    const std::string& xmlText() const { return xml_; }
    bool reportCut() const { return reportCut_; }

private:
    void appendReport(const char* text, size_t length);
    std::string report_;
    std::string xml_;
    bool reportCut_ = false;
};

// XML character data for a text of the system: "&", "<", ">", '"' and "'"
// become entity references; characters outside ISO-8859-1 (after
// conversion from the given code page) become numeric character references,
// so the document is true to its ISO-8859-1 declaration on every code page.
// Tab, CR and LF become numeric references (kept through attribute-value
// normalisation and text-mode files); the other control characters, which
// XML 1.0 cannot carry at all, become "?". A null text is empty.
class XmlEncoder {
public:
    // codePage 0: the system's ANSI code page.
    explicit XmlEncoder(unsigned codePage = 0) : codePage_(codePage) {}
    std::string escape(const char* text) const;

private:
    unsigned codePage_;
};

// The exported file: the declaration, the comment header, the body, the
// footer. Lines end in "\n" here; the file is written in text mode (CR LF).
std::string xmlFileHeader();
constexpr const char* kXmlFooter = "\n\n</gpu_viewer>";
// Writes header, xmlBody and footer to an open text-mode file. False when
// any write fails.
bool writeXmlDocument(FILE* file, const std::string& xmlBody);

// The maker's lines of the report header and the XML comment.
extern const char* const kReportAddressLine;
extern const char* const kXmlNoticeLine;
extern const char* const kXmlAddressLine;

} // namespace quarvel
