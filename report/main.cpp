// pelicor: prints every fact the engine knows.
//   pelicor [--json] [--no-cpu-speed] [--gl MAJOR.MINOR]
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    Pelicor* engine = Pelicor::getInstance();
    if (!engine || !engine->init(0, 0, 64, 64, glMajor, glMinor)) {
        std::fprintf(stderr, "Pelicor Error!\n");
        return 1;
    }
    const report::Json doc = report::buildEngineReport(*engine, options);
    const std::string text = json ? doc.dump(2) + "\n" : report::formatKeyValue(doc);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    engine->shutdown();
    return 0;
}
