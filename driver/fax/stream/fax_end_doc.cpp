// The end of a fax document: the TIFF file is closed, checked against the
// size limit, sent, and every file of the job removed.
#include "fax_files.h"
#include "intake/fax_intake.h"
#include "stream/fax_stream.h"
#include "tiff/tiff_library.h"
#include "trace/driver_trace.h"

namespace {

// Closes the job's TIFF file when one is open; true when it was.
bool CloseJobTiff(FAXJOBSTATE& job) {
    if (job.hTiff == nullptr || job.pfn_endTiff == nullptr) {
        return false;
    }
    QV_TRACE(0, "Close and save Tiff");
    job.pfn_endTiff(job.hTiff);
    job.hTiff = nullptr;
    return true;
}

// The information file is removed too: an aborted or empty document never
// reached the intake that deletes it. The trace keeps the cover and TIFF
// files of a job that was sent.
void RemoveJobFiles(const FaxPdev& pdev, const std::string& tiffPath, bool keepForTrace) {
    std::string folder = FaxWorkFolder();
    if (folder.empty()) {
        return;
    }
    DeleteFaxFile(folder + FaxInfoFileName(pdev.jobId));
    if (keepForTrace) {
        return;
    }
    DeleteFaxFile(folder + FaxCoverFileName(pdev.jobId));
    if (!tiffPath.empty()) {
        DeleteFaxFile(tiffPath);
    }
}

bool SizeWithinLimit(FaxPdev& pdev, const std::string& path) {
    std::uint64_t size = 0;
    if (path.empty() || !FaxFileSize(path, size)) {
        QV_TRACE(0, "CreateFileA open  %s failed!", path.c_str());
        return false;
    }
    if (size > kFaxTiffLimit) {
        QV_TRACE(0, "The Tiff Size is bigger than 12M!");
        pdev.job.FileSizeOut = 1;
        return false;
    }
    return true;
}

} // namespace

BOOL MakeTiffDataParam(const std::string& path, FaxTiffData& tiffData) {
    tiffData = {};
    FaxFileRead read = ReadFaxFile(path, kFaxTiffLimit, tiffData.pTiffData);
    if (read == FaxFileRead::Missing) {
        QV_TRACE(0, "CreateFileA %s failed!", path.c_str());
        return FALSE;
    }
    if (read != FaxFileRead::Ok || tiffData.pTiffData.empty()) {
        QV_TRACE(0, "Read tiff file failed! err: %d", 0);
        tiffData.pTiffData.clear();
        return FALSE;
    }
    tiffData.size = static_cast<std::uint32_t>(tiffData.pTiffData.size());
    if (!DrvTraceEnabled()) {
        DeleteFaxFile(path);
    }
    return TRUE;
}

BOOL StartFaxJob(FaxPdev& pdev, const FaxByteSink& sink) {
    BOOL result = TRUE;
    std::string tiffPath;
    if (CloseJobTiff(pdev.job)) {
        tiffPath = FaxTiffPath(pdev);
        FaxTiffData tiffData;
        if (!SizeWithinLimit(pdev, tiffPath) || !MakeTiffDataParam(tiffPath, tiffData)) {
            QV_TRACE(0, "MakeTiffDataParam failed!");
            result = FALSE;
        } else if (!SendFaxJob(sink, FaxSettingsRecord(pdev.dev), &tiffData)) {
            QV_TRACE(0, "SendFaxJob failed!");
            result = FALSE;
        }
    }
    ReleaseTiffLib(pdev.job);
    RemoveJobFiles(pdev, tiffPath.empty() ? FaxTiffPath(pdev) : tiffPath, DrvTraceEnabled());
    // The raw page dumps served their page; a job that failed keeps them to be looked at.
    if (result) {
        DrvTraceRemoveDumps();
    }
    return result;
}

void DiscardFaxJob(FaxPdev& pdev) {
    CloseJobTiff(pdev.job);
    ReleaseTiffLib(pdev.job);
    RemoveJobFiles(pdev, FaxTiffPath(pdev), false);
}
