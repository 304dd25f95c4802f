// pelicor: prints every fact the engine knows.
//   pelicor [--json] [--no-cpu-speed] [--gl MAJOR.MINOR]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <io.h>

#include "EngineReport.h"
#include "Pelicor.h"

static void usage() {
    std::fprintf(stderr,
                 "usage: pelicor [--json] [--no-cpu-speed] [--gl MAJOR.MINOR]\n"
                 "  --json          one JSON document instead of key: value lines\n"
                 "  --no-cpu-speed  skip the one-second CPU clock measurement\n"
                 "  --gl M.N        OpenGL version to ask for (default 4.1)\n");
}

int main(int argc, char** argv) {
    bool json = false;
    report::Options options;
    int glMajor = 4, glMinor = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (std::strcmp(argv[i], "--no-cpu-speed") == 0) {
            options.measureCpuSpeed = false;
        } else if (std::strcmp(argv[i], "--gl") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d.%d", &glMajor, &glMinor) != 2) {
                usage();
                return 2;
            }
        } else {
            usage();
            return 2;
        }
    }
    // Driver escapes may print diagnostics on the standard output while the
    // engine probes; send those to the error stream so the report (and its
    // JSON) stays clean.
    std::fflush(stdout);
    const int savedStdout = _dup(1);
    _dup2(2, 1);
    Pelicor* engine = Pelicor::getInstance();
    const bool ok = engine && engine->init(0, 0, 64, 64, glMajor, glMinor);
    report::Json doc;
    if (ok) {
        engine->sortGpusByBusId();  // as the programs list them
        doc = report::buildEngineReport(*engine, options);
    }
    std::fflush(stdout);
    if (savedStdout >= 0) {
        _dup2(savedStdout, 1);
        _close(savedStdout);
    }
    if (!ok) {
        std::fprintf(stderr, "Pelicor Error!\n");
        return 1;
    }
    const std::string text = json ? report::formatJson(doc) : report::formatKeyValue(doc);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    engine->shutdown();
    return 0;
}
