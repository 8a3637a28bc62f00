// The fax back end's state of a job (the part of the device record's fax
// block that the device mode does not fill) and the view of the device
// record that the back end's functions work on. The core's fax hooks build a
// FaxPdev from their record and call straight into the back end.
#pragma once

#include <cstddef>

#include "convert/fax_convert.h"
#include "devdata/devdata.h"
#include "platform/records.h"
#include "platform/win_types.h"

// The outside TIFF library's entry points; a frame is handed over as the
// 40-byte AddFrameParam (add_frame_param.h).
using PFN_OpenTiff = void* (*)(const char* path);
using PFN_AddFrame = int (*)(void* tiff, const void* frameParam);
using PFN_CloseTiff = int (*)(void* tiff);

inline constexpr std::size_t kCoverNameSize = 128;
inline constexpr std::size_t kFaxPrefixSize = 32;

struct FAXJOBSTATE {
    DWORD pageTotal = 0; // shown by the trace only
    DWORD coverFlag = 0;
    char coverName[kCoverNameSize] = {};
    SYSTEMTIME jobTime{};
    void* hTiffLib = nullptr;
    void* hTiff = nullptr;
    PFN_OpenTiff pfn_startTiff = nullptr;
    PFN_CloseTiff pfn_endTiff = nullptr;
    PFN_AddFrame fnAddFrame = nullptr;
    DWORD FileSizeOut = 0; // 1 when the job's TIFF file was over the size limit
    char prefix[kFaxPrefixSize] = {};
};

// What the fax back end needs of the device record.
struct FaxPdev {
    DWORD jobId = 0;
    DWORD& outputPageCount;
    FAXDEVDATA& dev; // resolution, paper, fax page size, FaxSettings
    FAXJOBSTATE& job;
    const BYTE* pSheet = nullptr; // the finished sheet, sendPageFormat pixels
    DWORD sendPageFormat[2] = {};
    // Image blocks kept between the pages of a job by the record's owner;
    // null converts each page in blocks of its own.
    FaxScratch* scratch = nullptr;
};
