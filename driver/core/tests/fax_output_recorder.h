// The fax back end's page conversion and job start, recorded for the fax
// build's tests: each converted page is kept with its size.
#pragma once

#include <vector>

#include "platform/win_types.h"

namespace faxrecorder {

struct Page {
    DWORD width, height;
    std::vector<BYTE> pixels;
};

struct Log {
    std::vector<Page> pages;
    int jobsStarted = 0;
    std::vector<DWORD> cancelledJobs;
    std::vector<DWORD> discardedJobs;
    bool failCompress = false;
};

Log& TheLog();
void Reset();

} // namespace faxrecorder
