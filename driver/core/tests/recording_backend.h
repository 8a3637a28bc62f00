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
    // What reached the printer, one entry per write that took bytes.
    std::vector<std::string> printed;
    int printerCalls = 0;
};

// A scripted answer of the printer write: fails having taken `written` bytes.
struct WriteFailure {
    DWORD written;
};

struct Config {
    LONG width = 64; // printable page, portrait
    LONG height = 48;
    bool failStartDoc = false;
    bool failSendPage = false;
    bool failEndDoc = false;
    // Answers of the next printer writes, in order; a write past them succeeds.
    std::vector<WriteFailure> writeFailures;
};

// Clears the log and sets the geometry and injected failures.
void Reset(const Config& config = {});
Log& TheLog();

// The chunks the back end writes: the job header and each page's data.
inline constexpr char kHeaderChunk[] = "HEAD";
std::string PageChunk(DWORD page); // "P1", "P2", ...

} // namespace recording
