#include "report/ReportDocument.h"

#include <windows.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#include "ViewerSettings.h"

namespace quarvel {

const char* const kReportAddressLine = "http://www.halvern-works.example/quarvel/";
const char* const kXmlNoticeLine = "(C) 2011 Halvern Works - Quarvel full report, XML export";
const char* const kXmlAddressLine = "http://www.halvern-works.example/quarvel/";

void ReportDocument::appendReport(const char* text, size_t length)
{
    const size_t room = kReportLimit - 1 - report_.size();  // the terminator stays
    if (length > room) {
        length = room;
        reportCut_ = true;
    }
    report_.append(text, length);
}

void ReportDocument::appendReportLine(const char* format, ...)
{
    char line[kLineSize];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        line[0] = '\0';
    appendReport(line, strlen(line));
    appendReport("\r\n", 2);
}

void ReportDocument::appendXml(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[512];
    const int n = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        xml_.append(small, static_cast<size_t>(n));
    } else if (n > 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        vsnprintf(big.data(), big.size(), format, again);
        xml_.append(big.data(), static_cast<size_t>(n));
    }
    va_end(again);
}

namespace {

void appendReference(std::string& out, unsigned codePoint)
{
    char ref[16];
    snprintf(ref, sizeof ref, "&#%u;", codePoint);
    out += ref;
}

void appendCharacter(std::string& out, unsigned c)
{
    switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&apos;"; return;
    case '\t': case '\n': case '\r': appendReference(out, c); return;
    default: break;
    }
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (c < 0x20 || surrogate || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF)
        out += '?';  // not a character XML 1.0 can hold
    else if (c <= 0xFF)
        out += static_cast<char>(c);  // ISO-8859-1 as it is
    else
        appendReference(out, c);
}

} // namespace

std::string XmlEncoder::escape(const char* text) const
{
    std::string out;
    if (!text || !*text)
        return out;
    const UINT codePage = codePage_ ? codePage_ : CP_ACP;
    const int length = static_cast<int>(strlen(text));
    const int wideLength = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (wideLength <= 0) {
        // Not convertible: the bytes as ISO-8859-1 characters.
        for (const char* p = text; *p; ++p)
            appendCharacter(out, static_cast<unsigned char>(*p));
        return out;
    }
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    MultiByteToWideChar(codePage, 0, text, length, wide.data(), wideLength);
    out.reserve(static_cast<size_t>(wideLength) + 16);
    for (size_t i = 0; i < wide.size(); ++i) {
        unsigned c = static_cast<unsigned short>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            const unsigned low = static_cast<unsigned short>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        appendCharacter(out, c);
    }
    return out;
}

std::string xmlFileHeader()
{
    char product[128];
    snprintf(product, sizeof product, "* %s v%d.%d.%d\n", kProductName, kVersionMajor, kVersionMinor,
             kVersionPatch);
    std::string header = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n";
    header += "<!--**********************************************************\n";
    header += product;
    header += std::string("* ") + kXmlNoticeLine + "\n";
    header += std::string("* ") + kXmlAddressLine + "\n";
    header += "***********************************************************-->\n";
    header += "\n<gpu_viewer>";
    return header;
}

bool writeXmlDocument(FILE* file, const std::string& xmlBody)
{
    if (!file)
        return false;
    const std::string header = xmlFileHeader();
    const size_t footerLength = strlen(kXmlFooter);
    bool ok = fwrite(header.data(), 1, header.size(), file) == header.size();
    ok = ok && fwrite(xmlBody.data(), 1, xmlBody.size(), file) == xmlBody.size();
    ok = ok && fwrite(kXmlFooter, 1, footerLength, file) == footerLength;
    ok = ok && fflush(file) == 0;
    return ok;
}

} // namespace quarvel
