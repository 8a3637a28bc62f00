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

// The outside TIFF library's entry points, the constants of the fax block and
// the job state (FAXJOBSTATE) are the device record's, in devdata/devdata.h.

class FaxFrameQueue;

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
    // The record's frames on their way into the TIFF file; null adds each
    // page's frame before its conversion returns.
    FaxFrameQueue* frames = nullptr;
};
