#include "tiff/tiff_library.h"

#include <cstdio>

#include "fax_files.h"
#include "platform/win_errors.h"
#include "tiff/add_frame_param.h"
#include "tiff/library_loader.h"
#include "trace/driver_trace.h"

std::string FaxTiffFileName(const SYSTEMTIME& jobTime, DWORD jobId) {
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d%d_%u", jobTime.wYear, jobTime.wMinute, jobTime.wSecond,
                  jobTime.wMilliseconds, jobId);
    return name;
}

std::string FaxTiffPath(const FaxPdev& pdev) {
    std::string folder = FaxWorkFolder();
    if (folder.empty()) {
        return {};
    }
    return folder + FaxTiffFileName(pdev.job.jobTime, pdev.jobId);
}

std::string TiffLibraryPath() {
    std::string directory = PrinterDriverDirectory();
    return directory.empty() ? std::string() : directory + "\\3\\" + "tiffLib.dll";
}

BOOL InitTiffLib(FaxPdev& pdev) {
    FAXJOBSTATE& job = pdev.job;
    if (job.hTiffLib == nullptr) {
        std::string path = TiffLibraryPath();
        if (path.empty()) {
            SetLastError(ERROR_PATH_NOT_FOUND);
        }
        job.hTiffLib = path.empty() ? nullptr : LoadDriverLibrary(path);
        if (job.hTiffLib == nullptr) {
            QV_TRACE(0, "Load %s failed! err: %d", path.c_str(), static_cast<int>(GetLastError()));
            return FALSE;
        }
    }
    if (job.pfn_startTiff == nullptr) {
        job.pfn_startTiff = reinterpret_cast<PFN_OpenTiff>(FindLibraryEntry(job.hTiffLib, "OpenTiff"));
        if (job.pfn_startTiff == nullptr) {
            QV_TRACE(0, "Get pfn_startTiff fn failed! err: %d", static_cast<int>(GetLastError()));
            return FALSE;
        }
    }
    if (job.pfn_endTiff == nullptr) {
        job.pfn_endTiff = reinterpret_cast<PFN_CloseTiff>(FindLibraryEntry(job.hTiffLib, "CloseTiff"));
        if (job.pfn_endTiff == nullptr) {
            QV_TRACE(0, "Get pfn_endTiff fn failed! err: %d", static_cast<int>(GetLastError()));
            return FALSE;
        }
    }
    if (job.fnAddFrame == nullptr) {
        job.fnAddFrame = reinterpret_cast<PFN_AddFrame>(FindLibraryEntry(job.hTiffLib, "AddFrame"));
        if (job.fnAddFrame == nullptr) {
            QV_TRACE(0, "Get fnAddFrame fn failed! err: %d", static_cast<int>(GetLastError()));
            return FALSE;
        }
    }
    if (job.hTiff != nullptr) {
        return TRUE;
    }
    std::string tiffPath = FaxTiffPath(pdev);
    QV_TRACE(0, "-----------");
    QV_TRACE(0, "%s", tiffPath.c_str());
    job.hTiff = tiffPath.empty() ? nullptr : job.pfn_startTiff(tiffPath.c_str());
    if (job.hTiff == nullptr) {
        QV_TRACE(0, "Open Tiff failed! err: %d", static_cast<int>(GetLastError()));
        return FALSE;
    }
    QV_TRACE(0, "Open Tiff with : %s", tiffPath.c_str());
    return TRUE;
}

void ReleaseTiffLib(FAXJOBSTATE& job) {
    if (job.hTiffLib == nullptr) {
        return;
    }
    job.pfn_startTiff = nullptr;
    job.pfn_endTiff = nullptr;
    job.fnAddFrame = nullptr;
    job.hTiff = nullptr;
    FreeDriverLibrary(job.hTiffLib);
    job.hTiffLib = nullptr;
}

AddFrameParam FrameParam(const FaxPdev& pdev, const BYTE* faxImage) {
    AddFrameParam param;
    param.image = faxImage;
    param.frame = pdev.outputPageCount;
    param.width = pdev.dev.faxWidth;
    param.height = pdev.dev.faxHeight;
    param.xDpi = pdev.dev.faxXDpi;
    param.yDpi = pdev.dev.faxYDpi;
    return param;
}

BOOL AddTiffFrame(PFN_AddFrame add, void* tiff, const AddFrameParam& param) {
    QV_TRACE(0, "Compress tiff (%d / %d):", static_cast<int>(param.frame + 1), 0);
    QV_TRACE(0, "%lf x %lf dpi", param.xDpi, param.yDpi);
    QV_TRACE(0, "w: %d h: %d", static_cast<int>(param.width), static_cast<int>(param.height));
    std::array<std::uint8_t, kAddFrameParamSize> bytes = EncodeAddFrameParam(param);
    if (add(tiff, bytes.data()) != 0) {
        QV_TRACE(0, "!!! Compress2Tiff fnAddFrame failed! !!!");
        return FALSE;
    }
    QV_TRACE(0, "Compress tiff OK!");
    return TRUE;
}

bool CanAddFrames(const FAXJOBSTATE& job) { return job.hTiff != nullptr && job.fnAddFrame != nullptr; }

BOOL Compress2Tiff(FaxPdev& pdev, const BYTE* faxImage) {
    FAXJOBSTATE& job = pdev.job;
    if (!CanAddFrames(job) || faxImage == nullptr) {
        QV_TRACE(0, "!!! Compress2Tiff fnAddFrame failed! !!!");
        return FALSE;
    }
    return AddTiffFrame(job.fnAddFrame, job.hTiff, FrameParam(pdev, faxImage));
}
