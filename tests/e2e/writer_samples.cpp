// Random documents from the viewer's two writers, for tests/scripts/
// test_reliability_fuzz.sh to read back with Python's XML and csv modules:
//   writer_samples.exe OUTDIR COUNT SEED
// - OUTDIR\xml-N.xml: a full report XML export whose texts (CPU, OS, OpenCL
//   platform and device names, an extension, a driver link) are random bytes
//   in code page 1252, 1251 or 932 (N mod 3), and OUTDIR\xml-N.txt: the code
//   page, then each text in hex, one a line;
// - OUTDIR\bench.csv: COUNT rows through the benchmark log with random bytes
//   in its five text columns, and OUTDIR\csv.txt: those texts in hex, one row
//   a line, blank-separated.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FakeReportFacade.h"
#include "demos/framework/BenchmarkLog.h"
#include "report/ReportBuilder.h"
#include "report/ReportDocument.h"

using namespace quarvel;

namespace {

uint64_t g_state = 1;
uint32_t next()
{
    g_state = g_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return uint32_t(g_state >> 33);
}

// Any byte but zero, with the ones writers must take care of often.
std::string randomText()
{
    static const char special[] = "&<>\"',\r\n\t ;=[]\\";
    std::string s(next() % 24, 'x');
    for (char& c : s) {
        switch (next() % 4) {
        case 0: c = special[next() % (sizeof special - 1)]; break;
        case 1: c = char('a' + next() % 26); break;
        default: c = char(1 + next() % 255); break;
        }
    }
    return s;
}

std::string hex(const std::string& s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = s.empty() ? "-" : "";
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool writeXmlSample(const std::string& dir, int n)
{
    static const unsigned pages[] = {1252, 1251, 932};
    std::vector<std::string> texts;
    for (int i = 0; i < 7; ++i) texts.push_back(randomText());
    quarvel_test::FakeReportFacade f;
    f.cpuName = texts[0].c_str();
    f.osDescription = texts[1].c_str();
    f.extensions.push_back(texts[2]);
    f.glExtensionCount = 1;
    f.primaryAdapterFound = true;
    f.vendorKind = 1;
    ReportInputs in;
    in.codePage = pages[n % 3];
    ReportClPlatform p;
    p.name = texts[3];
    p.vendor = texts[4];
    ReportClDevice d;
    d.name = texts[5];
    p.devices.push_back(d);
    in.clPlatforms.push_back(p);
    in.driverLinksSet = true;
    in.driverLinks.push_back({"", texts[6]});
    ReportDocument doc;
    buildReportDocument(f, in, doc);

    const std::string base = dir + "\\xml-" + std::to_string(n);
    FILE* xml = fopen((base + ".xml").c_str(), "w");  // text mode, as the export writes it
    if (!xml) return false;
    bool ok = writeXmlDocument(xml, doc.xmlText());
    ok = fclose(xml) == 0 && ok;
    FILE* side = fopen((base + ".txt").c_str(), "wb");
    if (!side) return false;
    fprintf(side, "%u\n", in.codePage);
    for (const std::string& t : texts) fprintf(side, "%s\n", hex(t).c_str());
    return fclose(side) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: writer_samples.exe OUTDIR COUNT SEED\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int count = atoi(argv[2]);
    g_state = strtoull(argv[3], nullptr, 10);
    for (int n = 0; n < count; ++n)
        if (!writeXmlSample(dir, n)) {
            fprintf(stderr, "xml sample %d not written\n", n);
            return 1;
        }
    const std::string csv = dir + "\\bench.csv";
    FILE* side = fopen((dir + "\\csv.txt").c_str(), "wb");
    if (!side) return 1;
    for (int n = 0; n < count; ++n) {
        std::string texts[5];
        for (std::string& t : texts) t = randomText();
        BenchmarkRow row;
        row.renderer = texts[0].c_str();
        row.driver = texts[1].c_str();
        row.hasDevice = true;
        row.clName = texts[2].c_str();
        row.clType = "CPU";
        row.clDriver = texts[3].c_str();
        row.testName = texts[4].c_str();
        if (!appendBenchmarkRow(csv.c_str(), formatBenchmarkRow(row))) {
            fprintf(stderr, "csv row %d not written\n", n);
            return 1;
        }
        fprintf(side, "%s %s %s %s %s\n", hex(texts[0]).c_str(), hex(texts[1]).c_str(), hex(texts[2]).c_str(),
                hex(texts[3]).c_str(), hex(texts[4]).c_str());
    }
    return fclose(side) == 0 ? 0 : 1;
}
