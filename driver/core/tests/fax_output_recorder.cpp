#include "fax_output_recorder.h"

#include "core/pdev.h"
#include "devdata/backend_hooks.h"

namespace faxrecorder {

Log& TheLog() {
    static Log log;
    return log;
}

void Reset() { TheLog() = Log{}; }

} // namespace faxrecorder

BOOL CompressPage(PDEV* pdev) {
    faxrecorder::Log& log = faxrecorder::TheLog();
    if (log.failCompress) {
        return FALSE;
    }
    const DWORD w = pdev->dd.sendPageFormat[0];
    const DWORD h = pdev->dd.sendPageFormat[1];
    log.pages.push_back({w, h, std::vector<BYTE>(pdev->pSheet, pdev->pSheet + static_cast<std::size_t>(w) * h)});
    ++pdev->outputPageCount;
    return TRUE;
}

BOOL StartFaxJob(PDEV*) {
    ++faxrecorder::TheLog().jobsStarted;
    return TRUE;
}

void CancelFaxJob(PDEV* pdev) { faxrecorder::TheLog().cancelledJobs.push_back(pdev->jobId); }

void DiscardFaxJob(PDEV* pdev) { faxrecorder::TheLog().discardedJobs.push_back(pdev->jobId); }

// The recorded back end keeps no document buffer of its own.
void ReleaseDocBuffer(PDEV* pdev) { pdev->pDocBuffer = nullptr; }
