// The test-only back end: every DriverBackEnd hook records its call, and the
// page geometry is whatever the test chose, so the core's flow can be watched
// on small pages.
#pragma once

#include <string>
#include <vector>

#include "core/pdev.h"

namespace recording {

struct Log {
    std::vector<std::string> calls;
    int validated = 0;
    int sized = 0;
    double zoomSeen = 0;
    DWORD dpiSeen = 0;
    DWORD orientationSeen = 0;
    // Each sheet SendEntiePage passed on: its size and pixels.
    struct Sheet {
        DWORD width, height;
        std::vector<BYTE> pixels;
    };
    std::vector<Sheet> sheets;
};

struct Config {
    LONG width = 64; // printable page, portrait
    LONG height = 48;
    bool failStartDoc = false;
    bool failSendPage = false;
    bool failEndDoc = false;
};

// Clears the log and sets the geometry and injected failures.
void Reset(const Config& config = {});
Log& TheLog();

} // namespace recording
